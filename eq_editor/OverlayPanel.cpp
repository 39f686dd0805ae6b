/*
 * Keeps the three band handle layers in step with the processor's parameters and turns mouse input
 * on the display into parameter writes. Most parameter callbacks store their values in atomics,
 * then apply them at once on the message thread or flag their key for handleAsyncUpdate. The timer
 * polls the hover, which is written to the view's highlighted_band_idx; that change coming back
 * opens or closes the band pop-up. Changes the editor itself makes to the focused band's freq,
 * gain or q are repeated on the other lasso-selected bands.
 */
#include "eq_editor/OverlayPanel.h"
#include "eq_editor/BandPopup.h"
#include "eq_editor/DisplayMaps.h"
#include "engine/eq/constants/BandParamIDs.h"
#include "engine/eq/constants/EqConstants.h"

#include <cmath>

namespace peq
{
namespace
{
// These three parameters are listened to on the focused band only; applySelectedBand moves these
// listeners whenever the selected band changes.
const char* const focusedNames[] { "freq", "gain", "q" };
const char* const viewIDs[] { "maximum_db", "selected_band_idx", "highlighted_band_idx" };

// Wraps the single write in a begin/end pair so the host sees one complete change gesture.
void writeAsGesture(juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost(normalised);
    parameter.endChangeGesture();
}

// Whether p (in root's coordinates) lies over a visible descendant named "menu": JUCE's menu
// windows carry that name, and the pop-up's selectors open their menus inside the overlay.
bool isMenuUnder(juce::Component& root, juce::Component& c, juce::Point<int> p)
{
    for (auto* child : c.getChildren())
    {
        if (! child->isVisible())
            continue;
        if (child->getName() == "menu" && child->getLocalBounds().contains(child->getLocalPoint(&root, p)))
            return true;
        if (isMenuUnder(root, *child, p))
            return true;
    }
    return false;
}
} // namespace

OverlayPanel::OverlayPanel(ProEqController<float>& c, UIBase& s) : controller(c), style(s)
{
    setPadding(0.0f, 0.0f, 0.0f, 0.0f);
    pointerState = [this] { return handledPointer(); };

    auto& params = *controller.processor->parameters;
    for (unsigned long band = 0; band < (unsigned long) numBands; ++band)
    {
        auto& layer = bandLayers[band];
        layer = std::make_unique<BandDraggersPanel>(band, controller, style);
        // Only the focused band, and only while its handle button is toggled on, rebinds the wheel
        // against that band's current record.
        layer->getDragger().onHandleStateChange = [this, band] {
            if (band == focusedBand.load() && bandLayers[band]->getDragger().button.getToggleState())
                updateWheelAttachment();
        };
        const auto id = bandParameterID("used", band);
        params.addParameterListener(id, this);
        // Feeding the current value through parameterChanged fills usedBands before applyUsed runs
        // below, so the layers start with the right visibility.
        if (auto* raw = params.getRawParameterValue(id))
            parameterChanged(id, raw->load());
    }

    auto& view = *controller.processor->view;
    for (auto* id : viewIDs)
    {
        view.addParameterListener(id, this);
        // Seeding the view the same way applies or flags the selected band, and applying it also
        // attaches the listeners on that band's freq, gain and q.
        if (auto* raw = view.getRawParameterValue(id))
            parameterChanged(id, raw->load());
    }

    for (auto& layer : bandLayers)
        addChildComponent(*layer);
    applyUsed();
    addChildComponent(lasso);

    selection.addChangeListener(this);
    hoverTimer = std::make_unique<CheckMousePosTimer>(*this);
    addMouseListener(hoverTimer.get(), true);
    hoverTimer->startTimer(CheckMousePosTimer::intervalMs);
}

OverlayPanel::~OverlayPanel()
{
    // Listeners go first so no callback reaches a half-destroyed panel; freq, gain and q listeners
    // are removed for every band, covering whichever band they were attached to.
    auto& view = *controller.processor->view;
    for (auto* id : viewIDs)
        view.removeParameterListener(id, this);
    auto& params = *controller.processor->parameters;
    for (unsigned long band = 0; band < (unsigned long) numBands; ++band)
    {
        params.removeParameterListener(bandParameterID("used", band), this);
        for (auto* name : focusedNames)
            params.removeParameterListener(bandParameterID(name, band), this);
    }
    removeMouseListener(hoverTimer.get());
    hoverTimer.reset();
    deletePopup();
    cancelPendingUpdate();
    selection.removeChangeListener(this);
    {
        const std::lock_guard<std::recursive_mutex> lock(wheelMutex);
        wheelBinding.reset();
    }
    for (size_t band = bandLayers.size(); band-- > 0;)
        bandLayers[band].reset();
}

juce::String OverlayPanel::bandParameterID(const char* name, unsigned long band) const
{
    return juce::String(makeBandParamID(name, band));
}

bool OverlayPanel::isOwnEdit() const
{
    // ownEdits is a plain int changed on the message thread, so a change arriving on any other
    // thread never counts as the editor's own.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return false;
    if (ownEdits > 0)
        return true;
    for (auto& layer : bandLayers)
        if (layer != nullptr && layer->getDragger().dragging)
            return true;
    return false;
}

void OverlayPanel::onMessageThread(const juce::String& key)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        flagAndTrigger(key);
        return;
    }
    if (key == "selected_band_idx")
        applySelectedBand();
    else if (key == "maximum_db")
        applyMaximumDb();
    else if (key == "used")
        applyUsed();
}

//==============================================================================
void OverlayPanel::parameterChanged(const juce::String& id, float value)
{
    if (id == "selected_band_idx")
    {
        // The value is rounded, then clamped, so 2.6 becomes 3 and then 2.
        pendingSelectedBand.store((unsigned long) juce::jlimit(0, numBands - 1, juce::roundToInt(value)));
        onMessageThread(id);
        return;
    }
    if (id == "maximum_db")
    {
        // Zero or negative gives index 0; 2.9 truncates to 2.
        pendingMaximumIndex.store(value > 0.0f ? (int) value : 0);
        onMessageThread(id);
        return;
    }
    if (id == "highlighted_band_idx")
    {
        // Highlight work is always deferred, even on the message thread, and is flagged only when
        // the band changes.
        const int band = (int) value;
        if (band != highlightedBand.load())
        {
            highlightedBand.store(band);
            flagAndTrigger(id);
        }
        return;
    }

    const auto [name, band] = splitBandParamID(id);
    if (name == "used" && band >= 0 && band < numBands)
    {
        usedBands[(size_t) band].store(value != 0.0f);
        onMessageThread("used");
        return;
    }
    // Only the focused band leads a group edit; a band of -1 cast to unsigned long never matches.
    if ((name == "freq" || name == "gain" || name == "q") && (unsigned long) band == focusedBand.load())
        groupEdit(name, value);
}

void OverlayPanel::applySelectedBand()
{
    const unsigned long band = pendingSelectedBand.load();
    auto& params = *controller.processor->parameters;

    for (auto* name : focusedNames)
    {
        if (listeningToFocusedBand)
            params.removeParameterListener(bandParameterID(name, listenedBand), this);
        params.addParameterListener(bandParameterID(name, band), this);
    }
    listenedBand = band;
    listeningToFocusedBand = true;

    // A missing parameter reads as 0.0, which makes groupEdit's next freq or Q ratio not finite,
    // and that edit is then skipped.
    const auto read = [&](const char* name) {
        auto* raw = params.getRawParameterValue(bandParameterID(name, band));
        return raw != nullptr ? (double) raw->load() : 0.0;
    };
    // Seeding from the new band makes the next groupEdit measure its change against this band
    // rather than the previous one.
    lastFreq.store(read("freq"));
    lastGain.store(read("gain"));
    lastQ.store(read("q"));
    focusedBand.store(band);

    for (unsigned long b = 0; b < (unsigned long) numBands; ++b)
        bandLayers[b]->setBandFocused(b == band);
    updateWheelAttachment();

    // The band's layer is raised first and the pop-up after it, so the pop-up stays on top; the
    // SafePointer drops the call if the panel is gone by then.
    juce::Component::SafePointer<OverlayPanel> weak(this);
    juce::MessageManager::callAsync([weak, band] {
        if (weak == nullptr)
            return;
        weak->bandLayers[band]->toFront(false);
        if (weak->popup != nullptr)
            weak->popup->toFront(false);
    });
}

void OverlayPanel::applyMaximumDb()
{
    // Every layer, shown or not, takes the new range and re-attaches and re-lays out its draggers;
    // maximumDb then bounds follow edits and double-click gains.
    const float db = display::maximumDbForIndex((unsigned) pendingMaximumIndex.load());
    for (auto& layer : bandLayers)
    {
        if (layer == nullptr)
            continue;
        layer->setMaximumDb(db);
        layer->attachDraggers();
        layer->layoutDraggers();
    }
    maximumDb.store(db);
}

void OverlayPanel::applyUsed()
{
    for (size_t band = 0; band < bandLayers.size(); ++band)
    {
        if (bandLayers[band] == nullptr)
            continue;
        const bool isUsed = usedBands[band].load();
        bandLayers[band]->setVisible(isUsed);
        if (! isUsed && popup != nullptr && popup->getBandIndex() == (int) band)
            deletePopup();
    }
    // resized sizes only visible layers, so a layer shown here gets its bounds now.
    resized();
}

void OverlayPanel::groupEdit(const juce::String& name, float newValue)
{
    // Other bands follow only for the editor's own edit, only when the focused band is itself
    // lasso-selected, and only when the selection is not empty.
    const bool carryOthers = isOwnEdit() && lassoSelected[(size_t) focusedBand.load()].load() && selection.getNumSelected() > 0;
    const auto leader = focusedBand.load();
    auto& params = *controller.processor->parameters;

    const auto follow = [&](const char* param, const std::function<float(float)>& next) {
        for (auto band : selection)
        {
            if (band == leader)
                continue;
            // Values are changed in plain units between convertFrom0to1 and convertTo0to1. These
            // writes never come back here, because only the focused band's freq, gain and q are
            // listened to.
            if (auto* p = params.getParameter(bandParameterID(param, band)))
                writeAsGesture(*p, p->convertTo0to1(next(p->convertFrom0to1(p->getValue()))));
        }
    };

    if (name == "freq")
    {
        // exchange stores the new value even when no band follows, so the next ratio starts from
        // here. 1000 Hz going to 1500 Hz gives a ratio of 1.5, which moves a selected band at 200
        // Hz to 300 Hz before snapping and the 10 to 20000 limit.
        const double ratio = (double) newValue / lastFreq.exchange((double) newValue);
        if (carryOthers && std::isfinite(ratio))
            follow("freq", [ratio](float v) { return juce::jlimit(10.0f, 20000.0f, freqRange.snapToLegalValue(v * (float) ratio)); });
    }
    else if (name == "q")
    {
        const double ratio = (double) newValue / lastQ.exchange((double) newValue);
        if (carryOthers && std::isfinite(ratio))
            follow("q", [ratio](float v) { return juce::jlimit(0.025f, 40.0f, qRange.snapToLegalValue(v * (float) ratio)); });
    }
    else
    {
        // Gain moves by an offset: 3 dB going to 5 dB adds 2 dB, so a band at 29 dB under a 30 dB
        // maximum stops at 30.
        const double offset = (double) newValue - lastGain.exchange((double) newValue);
        const float db = maximumDb.load();
        if (carryOthers)
            follow("gain", [offset, db](float v) { return juce::jlimit(-db, db, v + (float) offset); });
    }
}

//==============================================================================
void OverlayPanel::handleAsyncUpdate()
{
    if (checkAndClear("selected_band_idx"))
        applySelectedBand();
    if (checkAndClear("maximum_db"))
        applyMaximumDb();
    if (checkAndClear("used"))
        applyUsed();

    if (checkAndClear("highlighted_band_idx"))
    {
        const int band = highlightedBand.load();
        // The same highlight arriving again only repaints, so an open pop-up is not rebuilt.
        if (popup != nullptr && popup->getBandIndex() == band)
        {
            repaint();
            return;
        }
        deletePopup();
        // A new pop-up opens only for an in-range band that is used, so -1 leaves none open.
        if (band >= 0 && band < numBands && usedBands[(size_t) band].load())
        {
            popup = std::make_unique<BandPopup>(*this, band);
            addAndMakeVisible(*popup);
            popup->toFront(false);
        }
        repaint();
    }
}

void OverlayPanel::deletePopup()
{
    if (popup == nullptr)
        return;
    popup->setVisible(false);
    removeChildComponent(popup.get());
    popup.reset();
}

void OverlayPanel::resized()
{
    wheelSlider.setBounds(getLocalBounds());
    for (auto& layer : bandLayers)
        if (layer != nullptr && layer->isVisible())
            layer->setBounds(getLocalBounds());
}

//==============================================================================
void OverlayPanel::mouseDown(const juce::MouseEvent& e)
{
    // A press that reaches the panel itself clears the band focus, the wheel binding and the
    // selection before a new lasso starts.
    for (auto& layer : bandLayers)
        layer->setBandFocused(false);
    {
        const std::lock_guard<std::recursive_mutex> lock(wheelMutex);
        wheelBinding.reset();
        wheelParameterID.clear();
    }
    selection.deselectAll();

    const auto text = style.getSchemeColour(0);
    lasso.setColour(juce::LassoComponent<unsigned long>::lassoFillColourId, text.withMultipliedAlpha(0.25f));
    lasso.setColour(juce::LassoComponent<unsigned long>::lassoOutlineColourId, text.withMultipliedAlpha(0.375f));
    lasso.setVisible(true);
    lasso.beginLasso(e.getEventRelativeTo(this), this);
}

void OverlayPanel::mouseDrag(const juce::MouseEvent& e)
{
    lasso.dragLasso(e.getEventRelativeTo(this));
}

void OverlayPanel::mouseUp(const juce::MouseEvent&)
{
    lasso.endLasso();
}

void OverlayPanel::findLassoItemsInArea(juce::Array<unsigned long>& results, const juce::Rectangle<int>& area)
{
    for (unsigned long band = 0; band < (unsigned long) numBands; ++band)
    {
        auto& layer = *bandLayers[band];
        if (! layer.isVisible())
            continue;
        auto& button = layer.getDragger().button;
        // A band is caught when the centre of its visible handle button, converted to panel
        // coordinates and rounded, lies inside the lasso.
        const auto centre = getLocalPoint(&button, button.getLocalBounds().toFloat().getCentre()).roundToInt();
        if (area.contains(centre))
            results.add(band);
    }
}

void OverlayPanel::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source != &selection)
        return;
    for (unsigned long band = 0; band < (unsigned long) numBands; ++band)
    {
        const bool selected = selection.isSelected(band);
        // The atomics mirror the selection for groupEdit; a dragger's own flag is set and
        // repainted only on visible layers, and only when it differs.
        lassoSelected[band].store(selected);
        auto& layer = *bandLayers[band];
        if (layer.isVisible() && layer.getDragger().lassoSelected.load() != selected)
        {
            layer.getDragger().lassoSelected.store(selected);
            layer.repaint();
        }
    }
}

void OverlayPanel::mouseDoubleClick(const juce::MouseEvent& e)
{
    auto& params = *controller.processor->parameters;
    int band = -1;
    // The first slot whose used value is 0 takes the new band; with every slot used, the
    // double-click does nothing.
    for (int b = 0; b < numBands && band < 0; ++b)
        if (auto* raw = params.getRawParameterValue(bandParameterID("used", (unsigned long) b)); raw != nullptr && raw->load() == 0.0f)
            band = b;
    if (band < 0)
        return;

    const auto inner = innerArea((float) getWidth(), (float) getHeight());
    if (inner.isEmpty())
        return;
    const auto p = e.getEventRelativeTo(this).position;
    const float db = maximumDb.load();

    BandSettings record;
    record.used = true;
    record.powered = true;
    record.type = 9;
    // x maps logarithmically from 10 Hz at the inner left edge, the exponent being x's share of
    // the inner width times logRange.
    record.freq = (float) (10.0 * std::exp((double) (p.x - inner.left) / (double) inner.width * display::logRange));
    // The vertical centre is 0 dB and the inner top is the maximum; with top 0, height 200, y 50
    // and maximum 30, the gain is (100 - 50) / 100 * 30 = 15 dB.
    record.gain = (inner.top + inner.height / 2.0f - p.y) / (inner.height / 2.0f) * db;
    record.q = 0.707f;
    record.slope = 12.0f;
    record.routing = 0;
    record.minGain = -db;
    record.maxGain = db;
    record.canEditType = record.canEditGain = record.canEditQ = record.wheelEditsSlope = true;
    controller.setBand(band, record, true);
}

void OverlayPanel::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // While this guard lives, a change written through the slider attachment counts as the
    // editor's own, so lasso-selected bands follow a Q change.
    const ScopedOwnEdit own(*this);
    wheelSlider.mouseWheelMove(e.getEventRelativeTo(&wheelSlider), wheel);
}

void OverlayPanel::updateWheelAttachment()
{
    // Q wins when it is editable, slope is used when the record lets the wheel edit it, and
    // otherwise the wheel stays unbound; the ID is kept only once an attachment exists.
    const std::lock_guard<std::recursive_mutex> lock(wheelMutex);
    wheelBinding.reset();
    wheelParameterID.clear();

    const auto band = focusedBand.load();
    const auto& record = controller.bands[band];
    const char* name = record.canEditQ ? "q" : (record.wheelEditsSlope ? "slope" : nullptr);
    if (name == nullptr)
        return;
    const auto id = bandParameterID(name, band);
    auto& params = *controller.processor->parameters;
    if (params.getParameter(id) == nullptr)
        return;
    wheelBinding = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(params, id, wheelSlider);
    wheelParameterID = id;
}

//==============================================================================
void OverlayPanel::setHighlightedBand(int band)
{
    // Only changes from the last hover result are written; the view value coming back through
    // parameterChanged is what opens or closes the pop-up.
    if (band == lastHoverResult)
        return;
    lastHoverResult = band;
    if (auto* p = controller.processor->view->getParameter("highlighted_band_idx"))
        writeAsGesture(*p, p->convertTo0to1((float) band));
}

OverlayPanel::PointerState OverlayPanel::handledPointer() const
{
    const auto handled = hoverTimer != nullptr ? hoverTimer->lastEventPosition() : std::nullopt;
    const auto position = handled ? *handled : juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    return { position, juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() };
}

void OverlayPanel::checkMousePosition()
{
    const auto pointer = pointerState();
    if (pointer.buttonHeld)
        return;

    const auto p = getLocalPoint(nullptr, pointer.screenPosition).roundToInt();
    if (! getLocalBounds().contains(p))
    {
        setHighlightedBand(-1);
        // Nothing to follow until the pointer is back over the panel.
        if (hoverTimer != nullptr)
            hoverTimer->stopTimer();
        return;
    }
    // Over the pop-up or a menu open inside the overlay, the highlight is kept so the pop-up
    // stays.
    if (popup != nullptr)
    {
        if (popup->getBounds().contains(p) || isMenuUnder(*this, *this, p))
            return;
    }
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
    {
        setHighlightedBand(-1);
        return;
    }

    // The nearest visible handle within a tenth of the width wins. At width 800 the limit is 80
    // px, so handles 50 and 30 px away pick the closer one, and ties keep the lower band since the
    // test is strict.
    const float limit = 0.1f * (float) getWidth();
    int best = -1;
    float bestDistance = limit;
    for (int band = 0; band < numBands; ++band)
    {
        auto& layer = *bandLayers[(size_t) band];
        if (! layer.isVisible())
            continue;
        auto& button = layer.getDragger().button;
        const auto centre = getLocalPoint(&button, button.getLocalBounds().toFloat().getCentre());
        const float distance = centre.getDistanceFrom(p.toFloat());
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = band;
        }
    }
    setHighlightedBand(best);
}
} // namespace peq
