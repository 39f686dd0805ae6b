/*
 * Keeps one band's handle bound to the band's frequency and gain parameters and shaped by its
 * filter type. Listeners on "used", "powered" and "type" store the new values in atomics. On the
 * message thread they apply a value at once; from any other thread they flag the name, and
 * handleAsyncUpdate applies it later. A type change rebinds the handle (attachDraggers) and
 * resizes its travel area (layoutDraggers). Both read the stored type, so the store must come
 * first.
 */
#include "eq_editor/BandDraggersPanel.h"
#include "engine/eq/constants/BandParamIDs.h"
#include "engine/eq/constants/EqConstants.h"

#include <cmath>

namespace peq
{
namespace
{
const double logFreqSpan = std::log(20000.0 / 10.0);

// Maps 0..1 to a frequency as 10 * exp(ln 2000 * n), and a frequency back as ln(v / 10) / ln 2000:
// n = 0.5 gives about 447 Hz, and 1000 Hz gives about 0.606. The inverse floors v at 1e-6 so that
// zero or a negative value never reaches the logarithm. Every result is clamped to its range.
juce::NormalisableRange<float> makeFreqRange()
{
    return juce::NormalisableRange<float>(
        10.0f, 20000.0f,
        [](float, float, float n) { return juce::jlimit(10.0f, 20000.0f, (float) (10.0 * std::exp(logFreqSpan * n))); },
        [](float, float, float v) {
            return juce::jlimit(0.0f, 1.0f, (float) (std::log(juce::jmax(v, 1.0e-6f) / 10.0) / logFreqSpan));
        },
        [](float, float, float v) { return juce::jlimit(10.0f, 20000.0f, v); });
}

bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

// Groups the type numbers by how their handle moves. The group decides whether the handle's
// vertical axis is bound to gain and how tall its travel area is. Any number outside 0..7 is none.
BandDraggersPanel::TypeClass BandDraggersPanel::classOf(int t)
{
    switch (t)
    {
        case 0: return TypeClass::peak;
        case 1:
        case 3:
        case 7: return TypeClass::shelf;
        case 2:
        case 4:
        case 5:
        case 6: return TypeClass::gainless;
        default: return TypeClass::none;
    }
}

BandDraggersPanel::BandDraggersPanel(unsigned long index, ProEqController<float>& c, UIBase& s)
    : freqRange(makeFreqRange()), bandIndex(index), controller(c), style(s), dragger(s)
{
    dragger.colour = style.getBandColour((int) bandIndex);

    auto& params = *controller.processor->parameters;
    // Each parameter is applied once with its current value, so the handle starts in the band's
    // present state. Only ids that exist are listened to and remembered for removal.
    for (auto* name : { "used", "powered", "type" })
    {
        const auto id = bandParameterID(name);
        if (auto* raw = params.getRawParameterValue(id))
        {
            params.addParameterListener(id, this);
            listenedIDs.add(id);
            parameterChanged(id, raw->load());
        }
    }

    dragger.scale = 1.25f;
    addChildComponent(dragger);
    dragger.onHandleClick = [this] { selectBand(); };

    // The layer lets clicks through its own area; only its children, the handle, can take them.
    setInterceptsMouseClicks(false, true);
    triggerAsyncUpdate();
}

BandDraggersPanel::~BandDraggersPanel()
{
    auto& params = *controller.processor->parameters;
    for (auto& id : listenedIDs)
        params.removeParameterListener(id, this);
    cancelPendingUpdate();
    attachment.reset();
}

juce::String BandDraggersPanel::bandParameterID(const char* name) const
{
    return juce::String(makeBandParamID(name, bandIndex));
}

void BandDraggersPanel::parameterChanged(const juce::String& id, float value)
{
    // Other band parameters, such as freq or gain, return here; the handle follows those through
    // its attachment.
    const auto name = splitBandParamID(id).first;
    if (name == "type")
        type.store((int) value);
    else if (name == "used")
        used.store(value != 0.0f);
    else if (name == "powered")
        powered.store(value != 0.0f);
    else
        return;

    // Components are touched on the message thread only; a change from elsewhere waits for it.
    if (! onMessageThread())
    {
        // The name is flagged and an update triggered; handleAsyncUpdate later applies each
        // flagged name with the value stored above.
        flagAndTrigger(name);
        return;
    }
    if (name == "type")
        applyType();
    else if (name == "used")
        applyUsed();
    else
        applyPowered();
}

void BandDraggersPanel::applyType()
{
    attachDraggers();
    layoutDraggers();
    triggerAsyncUpdate();
}

void BandDraggersPanel::applyUsed()
{
    const bool isUsed = used.load();
    dragger.setVisible(isUsed);
    // The handle never takes clicks itself; its children take them only while the band is used.
    dragger.setInterceptsMouseClicks(false, isUsed);
    triggerAsyncUpdate();
}

void BandDraggersPanel::applyPowered()
{
    dragger.button.setAlpha(powered.load() ? 1.0f : 0.25f);
}

void BandDraggersPanel::handleAsyncUpdate()
{
    // Type is applied first, so a handle that becomes visible in the same update already has its
    // new binding and bounds.
    if (checkAndClear("type"))
        applyType();
    if (checkAndClear("used"))
        applyUsed();
    if (checkAndClear("powered"))
        applyPowered();
    dragger.repaint();
}

void BandDraggersPanel::paint(juce::Graphics&)
{
    dragger.colour = style.getBandColour((int) bandIndex);
}

void BandDraggersPanel::resized()
{
    layoutDraggers();
}

void BandDraggersPanel::attachDraggers()
{
    jassert(onMessageThread());
    const std::lock_guard<std::recursive_mutex> lock(bindingMutex);
    const float db = maximumDb.load();
    // The vertical range is symmetric in steps of 0.01: with maximumDb 30 it runs from -30 to 30
    // dB.
    const juce::NormalisableRange<float> yRange(-db, db, 0.01f, 1.0f);
    const int t = type.load();
    // Type numbers 9 and above leave the existing binding as it is.
    if (t >= 9)
        return;

    auto& params = *controller.processor->parameters;
    auto* freq = params.getParameter(bandParameterID("freq"));
    auto* gain = params.getParameter(bandParameterID("gain"));
    if (freq == nullptr || gain == nullptr)
        return; // a band without both parameters keeps an unbound handle

    // The old attachment is released before the new one is made, so two attachments never drive
    // the handle at once.
    attachment.reset();
    attachment = std::make_unique<DraggerParameterAttach>(*freq, freqRange, *gain, yRange, dragger, params.undoManager);
    // A gainless type has its vertical axis disabled and its handle placed at 0.5, after the
    // initial update has been sent.
    const bool hasGain = classOf(t) != TypeClass::gainless;
    attachment->yEnabled = hasGain;
    attachment->sendInitialUpdate();
    if (! hasGain)
        dragger.placeY(0.5f);
}

void BandDraggersPanel::layoutDraggers()
{
    const float base = style.getBaseSize();
    const float w = (float) getWidth(), h = (float) getHeight();
    const float inset = 0.625f * base;
    dragger.insetLeft = 0.0f;
    dragger.insetRight = dragger.insetTop = dragger.insetBottom = inset;

    // The handles end at 20 kHz while the display's axis runs to 22 kHz: the travel width is
    // w * ln 2000 / ln 2200, so a handle sits exactly over its frequency on the display.
    const float handleWidth = w - juce::jmin(w * 0.012384057f - inset, w);

    // Travel areas for base 16 and height 400: gainless is 20 px tall at top 190, shelf is 204 px
    // at top 98, and peak is 388 px at top 6. Gainless and shelf areas are centred; peak leaves
    // 0.375 of the base at top and bottom.
    float top = 0.0f, height = 0.0f;
    switch (classOf(type.load()))
    {
        case TypeClass::gainless:
            height = 1.25f * base;
            top = (h - height) / 2.0f;
            break;
        case TypeClass::shelf:
            height = h / 2.0f + base / 4.0f;
            top = (h - height) / 2.0f;
            break;
        case TypeClass::peak:
            height = h - 0.75f * base;
            top = 0.375f * base;
            break;
        case TypeClass::none:
            return;
    }
    dragger.setBounds(0, juce::roundToInt(top), juce::roundToInt(handleWidth), juce::roundToInt(height));
    // Refreshes the handle's own layout, since its insets may have changed while its size did not.
    dragger.resized();
}

void BandDraggersPanel::selectBand()
{
    if (! dragger.button.getToggleState())
        return;
    auto* selected = controller.processor->view->getParameter("selected_band_idx");
    if (selected == nullptr)
        return;
    const float wanted = (float) bandIndex / (float) (bandNumbers.size() - 1);
    // Nothing is sent when the parameter's denormalised value, rounded, already equals this band's
    // index.
    if ((unsigned long) juce::roundToInt(selected->convertFrom0to1(selected->getValue())) == bandIndex)
        return;
    selected->beginChangeGesture();
    selected->setValueNotifyingHost(wanted);
    selected->endChangeGesture();
}

void BandDraggersPanel::setBandFocused(bool focused)
{
    wantedFocus.store(focused);
    // The SafePointer becomes null if the panel is deleted before the callback runs, and the
    // callback then does nothing.
    juce::Component::SafePointer<BandDraggersPanel> weak(this);
    juce::MessageManager::callAsync([weak] {
        if (weak == nullptr)
            return;
        const bool focused = weak->wantedFocus.load();
        auto& button = weak->dragger.button;
        if (button.getToggleState() != focused)
            button.setToggleState(focused, juce::sendNotificationSync);
    });
}
} // namespace peq
