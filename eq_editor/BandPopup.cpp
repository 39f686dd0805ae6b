/*
 * Builds and runs the small floating editor for one equaliser band, shown beside that band's
 * handle on the overlay. BandPopup creates its child controls from the band's record, binds them
 * to the band's parameters, and gives all of them one PopupLookAndFeel built from the overlay's
 * style. Parameter changes can arrive off the message thread, so they are stored or flagged and
 * then applied in async updates on the message thread. updateLayout stacks the controls, adds a
 * margin for the glow, and positions the pop-up next to the handle. It runs again whenever the
 * handle moves or the band type changes.
 */
#include "eq_editor/BandPopup.h"
#include "eq_editor/OverlayPanel.h"
#include "engine/eq/constants/BandParamIDs.h"
#include "engine/eq/constants/EqConstants.h"

#include <cmath>

namespace peq
{
namespace
{
// The glow image is this many pixels square; paint scales it to the pop-up's size, and
// updateLayout derives the glow insets from it.
constexpr int glowSide = 96;
// Alpha of the glow by distance from the nearer edge; 255 further inside.
constexpr int rampValues[] { 0, 1, 5, 13, 28, 48, 75, 106, 140, 172, 199, 220, 234, 243, 248, 251, 253, 253, 254, 254, 255 };

// Text widths are rounded up, so a field sized from them is never narrower than its text.
int textWidth(const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil(font.getStringWidthFloat(text));
}
} // namespace

//==============================================================================
BandPopup::PopupLookAndFeel::PopupLookAndFeel(BandPopup& o) : owner(o)
{
}

// Only a focused editor gets a background, so an unfocused field shows the pop-up's own fill
// through it.
void BandPopup::PopupLookAndFeel::fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (editor.hasKeyboardFocus(true))
    {
        g.setColour(highlight);
        g.fillRect(0, 0, width, height);
    }
}

void BandPopup::PopupLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    g.fillAll(background);
}

// Takes the standard item size and makes it a quarter taller, for example a standard height of 20
// becomes 25.
void BandPopup::PopupLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardHeight,
                                                           int& idealWidth, int& idealHeight)
{
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize(text, isSeparator, standardHeight, idealWidth, idealHeight);
    idealHeight = juce::roundToInt((float) idealHeight * 1.25f);
}

// The constructor sets menuParent to the overlay, so combo box menus open inside the overlay
// rather than on the desktop. Without it, the menu options' parent is used, and the pop-up's own
// parent after that.
juce::Component* BandPopup::PopupLookAndFeel::getParentComponentForMenuOptions(const juce::PopupMenu::Options& options)
{
    if (menuParent != nullptr)
        return menuParent;
    if (auto* parent = options.getParentComponent())
        return parent;
    return owner.getParentComponent();
}

// Fills the whole box with the highlight while it is pressed or its menu is open. It then draws a
// downward triangle in a square at the right end. For a box 100 wide and 20 high, the arrow area
// starts at x 83 and is 17 wide, giving a triangle from (85, 7) to (98, 7) with its tip at (91.5,
// 13).
void BandPopup::PopupLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int, int,
                                              int, int, juce::ComboBox& box)
{
    const float bw = (float) width, bh = (float) height;
    if (isButtonDown || box.isPopupActive())
    {
        g.setColour(highlight);
        g.fillRect(0.0f, 0.0f, bw, bh);
    }

    const juce::Rectangle<float> arrowArea(bw - bh + 3.0f, 0.0f, bh - 3.0f, bh);
    const float ax = arrowArea.getX() + 0.1f * bh, ay = 0.35f * bh;
    const float aw = juce::jmax(0.0f, arrowArea.getWidth() - 0.2f * bh), ah = juce::jmax(0.0f, bh - 0.7f * bh);
    juce::Path arrow;
    arrow.addTriangle(ax, ay, ax + aw, ay, ax + aw / 2.0f, ay + ah);
    // A disabled box draws its arrow much fainter than an enabled one.
    g.setColour(text.withAlpha((juce::uint8) (box.isEnabled() ? 0xe6 : 0x33)));
    g.fillPath(arrow);
}

void BandPopup::PopupLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // The label leaves out the arrow square on the right and a 1-pixel border, so centred text
    // stays clear of the arrow.
    label.setBounds(1, 1, box.getWidth() - box.getHeight() + 2, box.getHeight() - 2);
    label.setFont(font);
    label.setJustificationType(juce::Justification::centred);
    label.setMouseCursor(box.getMouseCursor());
}

//==============================================================================
BandPopup::PopupComboBox::PopupComboBox(BandPopup& o, const juce::StringArray& items) : owner(o)
{
    // These colours are set on the pop-up's shared look-and-feel, so they apply to every
    // selector's menu, not only this box.
    auto& lf = owner.getPopupLookAndFeel();
    setColour(juce::ComboBox::textColourId, lf.text);
    setColour(juce::ComboBox::arrowColourId, lf.text);
    lf.setColour(juce::PopupMenu::textColourId, lf.text);
    lf.setColour(juce::PopupMenu::highlightedTextColourId, lf.text);
    lf.setColour(juce::PopupMenu::highlightedBackgroundColourId, lf.highlight);
    // Item IDs start at 1; the selector's attachment and handleAsyncUpdate's setItemEnabled(1,
    // ...) both work in these IDs.
    addItemList(items, 1);
    setScrollWheelEnabled(false);
    setLookAndFeel(&lf);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

BandPopup::PopupComboBox::~PopupComboBox()
{
    setLookAndFeel(nullptr);
}

//==============================================================================
BandPopup::PopupEditor::PopupEditor(BandPopup& o, int band, const juce::String& name, EntryField f)
    : owner(o), field(f), parameterID(makeBandParamID(name.toStdString(), (unsigned long) band))
{
    // The lookup can give nullptr, and every method that reads the value checks for that.
    parameter = owner.owner.getController().processor->parameters->getParameter(parameterID);
    auto& lf = owner.getPopupLookAndFeel();
    setFont(lf.font);
    setColour(juce::TextEditor::textColourId, lf.text);
    setColour(juce::TextEditor::highlightedTextColourId, lf.text);
    setBorder(juce::BorderSize<int>(0));
    setJustification(juce::Justification::centred);
    setSelectAllWhenFocused(false);
    setLookAndFeel(&lf);
    // Keys that cannot be part of an entry of this field are refused as they are typed.
    setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(8, fieldEntryCharacters(field)), true);

    // Return and Escape both hand the focus away. That focus loss calls commit again, which does
    // nothing because the shown text already matches.
    onReturnKey = [this] {
        commit();
        giveAwayKeyboardFocus();
    };
    onEscapeKey = [this] {
        revert();
        giveAwayKeyboardFocus();
    };
    onFocusLost = [this] { commit(); };

    // The first text is set asynchronously. At this point both the text and shownText are empty,
    // so the field is not edited and handleAsyncUpdate fills in the parameter's value.
    owner.owner.getController().processor->parameters->addParameterListener(parameterID, this);
    triggerAsyncUpdate();
}

// The listener is removed before pending updates are cancelled, so no new update can be triggered
// after the cancel.
BandPopup::PopupEditor::~PopupEditor()
{
    setLookAndFeel(nullptr);
    owner.owner.getController().processor->parameters->removeParameterListener(parameterID, this);
    cancelPendingUpdate();
}

void BandPopup::PopupEditor::parameterChanged(const juce::String&, float newValue)
{
    // The text is set on the message thread only; a change from elsewhere is shown from there.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        triggerAsyncUpdate();
    else if (! isEdited())
        showValue(newValue);
}

// Reads the current value rather than a queued one. Several changes from another thread therefore
// show only the latest value, and only while the user has no entry pending.
void BandPopup::PopupEditor::handleAsyncUpdate()
{
    if (parameter != nullptr && ! isEdited())
        showValue(parameter->convertFrom0to1(parameter->getValue()));
}

// Returning false passes Ctrl+Up and Ctrl+Down to the parent components.
bool BandPopup::PopupEditor::keyPressed(const juce::KeyPress& key)
{
    // Control with the vertical arrows belongs to the editor around the display (it scrolls
    // nothing in a one-line field).
    const bool vertical = key.getKeyCode() == juce::KeyPress::upKey || key.getKeyCode() == juce::KeyPress::downKey;
    if (vertical && key.getModifiers().isCtrlDown())
        return false;
    return juce::TextEditor::keyPressed(key);
}

// Entries out of range are clamped, not refused. With a range of 20 to 20000, an entry of 30000 is
// written as 20000 and so becomes 1.0 normalised.
std::optional<float> BandPopup::PopupEditor::normalisedFromText(const juce::String& text) const
{
    const auto value = parseFieldEntry(text, field);
    if (! value || parameter == nullptr)
        return std::nullopt;
    const auto& range = parameter->getNormalisableRange();
    return range.convertTo0to1((float) juce::jlimit((double) range.start, (double) range.end, *value));
}

// Does nothing when the text equals what was last shown, so a repeated call after Return or Escape
// writes nothing.
void BandPopup::PopupEditor::commit()
{
    if (! isEdited() || parameter == nullptr)
        return;
    const auto normalised = textToNormalised(getText());
    // Shown before the write, so the field counts as no longer edited when the change arrives.
    show(getText());
    if (normalised)
    {
        // The write runs inside OverlayPanel::ScopedOwnEdit on the overlay. Starting a new undo
        // transaction keeps this entry a separate undo step from earlier changes, and the gesture
        // calls frame the single write for the host.
        const OverlayPanel::ScopedOwnEdit own(owner.owner);
        if (auto* undo = owner.owner.getController().processor->parameters->undoManager)
            undo->beginNewTransaction();
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(*normalised);
        parameter->endChangeGesture();
    }
    // The parameter may have kept its value (no number, or an entry that snaps to it): show it
    // as it is.
    showValue(parameter->convertFrom0to1(parameter->getValue()));
}

void BandPopup::PopupEditor::revert()
{
    if (parameter != nullptr)
        showValue(parameter->convertFrom0to1(parameter->getValue()));
}

// shownText must change together with the text; isEdited compares the two to detect a pending
// entry.
void BandPopup::PopupEditor::show(const juce::String& text)
{
    shownText = text;
    setText(text, juce::dontSendNotification);
}

// For example, 1000 gives "1000.0Hz".
juce::String BandPopup::freqText(float hz)
{
    return juce::String(hz, 1) + "Hz";
}

// A plus sign is added only above zero: 3 gives "+3.0dB", -2.5 gives "-2.5dB" and 0 gives "0.0dB".
juce::String BandPopup::gainText(float db)
{
    return (db > 0.0f ? "+" : "") + juce::String(db, 1) + "dB";
}

// For example, 0.707 gives "Q:0.707".
juce::String BandPopup::qText(float q)
{
    return "Q:" + juce::String(q, 3);
}

void BandPopup::FreqEditor::showValue(float v)
{
    show(freqText(v));
}

void BandPopup::GainEditor::showValue(float v)
{
    show(gainText(v));
}

void BandPopup::QEditor::showValue(float v)
{
    show(qText(v));
}

//==============================================================================
int BandPopup::glowRamp(int d)
{
    // Distances beyond the table are fully opaque, so for example d 3 gives 13 and d 25 gives 255.
    if (d < 0)
        return 0;
    return d < (int) std::size(rampValues) ? rampValues[d] : 255;
}

juce::Image BandPopup::makeGlowImage(juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, glowSide, glowSide, true);
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < glowSide; ++y)
        for (int x = 0; x < glowSide; ++x)
        {
            // Each axis uses the distance to the nearer edge, and the two alphas are multiplied.
            // At (5, 5) this gives 48 * 48 / 255 = 9, while a pixel 10 from one edge and deep
            // inside on the other axis keeps 199, so corners fade on both axes.
            const int rx = glowRamp(juce::jmin(x, glowSide - 1 - x));
            const int ry = glowRamp(juce::jmin(y, glowSide - 1 - y));
            pixels.setPixelColour(x, y, colour.withAlpha((juce::uint8) (rx * ry / 255)));
        }
    return image;
}

// Builds an open ring with a gap at the top, plus a vertical bar through that gap, as two
// subpaths. The button fills them using non-zero winding.
juce::Path BandPopup::makePowerIcon()
{
    juce::Path p;
    p.setUsingNonZeroWinding(true);
    p.startNewSubPath(39.608f, 107.806f);
    p.cubicTo(39.608f, 143.276f, 68.465f, 172.132f, 103.935f, 172.132f);
    p.cubicTo(139.404f, 172.132f, 168.260f, 143.276f, 168.260f, 107.806f);
    p.cubicTo(168.260f, 84.925f, 155.941f, 63.577f, 136.111f, 52.094f);
    p.lineTo(154.020f, 21.168f);
    p.cubicTo(184.847f, 39.021f, 203.996f, 72.218f, 203.996f, 107.806f);
    p.cubicTo(203.996f, 162.981f, 159.109f, 207.868f, 103.934f, 207.868f);
    p.cubicTo(48.759f, 207.868f, 3.871f, 162.980f, 3.871f, 107.806f);
    p.cubicTo(3.871f, 72.219f, 23.020f, 39.022f, 53.847f, 21.168f);
    p.lineTo(71.757f, 52.094f);
    p.cubicTo(51.927f, 63.578f, 39.608f, 84.926f, 39.608f, 107.806f);
    p.closeSubPath();
    p.startNewSubPath(86.066f, 0.0f);
    p.lineTo(121.804f, 0.0f);
    p.lineTo(121.804f, 110.189f);
    p.lineTo(86.066f, 110.189f);
    p.closeSubPath();
    return p;
}

//==============================================================================
BandPopup::BandPopup(OverlayPanel& o, int b)
    : owner(o), band(b), handle(o.getBandLayer(b).getDragger())
{
    // The handle reference is taken from the band layer's dragger. The pop-up listens to that
    // button, so it must not outlive the layer.
    auto& style = owner.getStyle();
    auto& params = *owner.getController().processor->parameters;
    glowImage = makeGlowImage(style.getBandColour(band));

    lookAndFeel = std::make_unique<PopupLookAndFeel>(*this);
    // The font height is clamped to a positive, bounded size even when the style's base size is
    // zero or extreme.
    lookAndFeel->font = juce::Font(juce::jlimit(0.1f, 10000.0f, style.fontRatio * style.getBaseSize()));
    lookAndFeel->text = style.text;
    lookAndFeel->background = style.background;
    lookAndFeel->highlight = style.highlight;
    lookAndFeel->menuParent = &owner;
    setLookAndFeel(lookAndFeel.get());

    const auto& record = owner.getController().bands[(size_t) band];
    // Each selector is created only when the band's record allows it, and is attached to the
    // parameter named here, so the box and the parameter stay in step both ways.
    const auto addSelector = [&](std::unique_ptr<PopupComboBox>& box, const juce::StringArray& items, const char* name) {
        box = std::make_unique<PopupComboBox>(*this, items);
        selectorAttachments.add(new juce::AudioProcessorValueTreeState::ComboBoxAttachment(params, bandParameterID(name), *box));
        addAndMakeVisible(*box);
    };
    if (record.canEditType)
        addSelector(typeSelector, filterTypes, "type");
    if (record.wheelEditsSlope)
        addSelector(slopeSelector, filterSlopes, "slope");

    powerButton = makePathButton("P", style);
    juce::MemoryOutputStream iconData;
    makePowerIcon().writePathToStream(iconData);
    // The icon goes to the button as serialised path data; the transparent colour is the one this
    // call passes.
    powerButton->setPathData(iconData.getData(), iconData.getDataSize(), juce::Colour(0x00000000));
    powerButton->setOnColour(style.accent);
    powerButton->setClickingTogglesState(true);
    buttonAttachments.add(new juce::AudioProcessorValueTreeState::ButtonAttachment(params, bandParameterID("powered"), *powerButton));
    addAndMakeVisible(*powerButton);

    freqField = std::make_unique<FreqEditor>(*this, band);
    addAndMakeVisible(*freqField);
    if (record.canEditQ)
    {
        qField = std::make_unique<QEditor>(*this, band);
        addAndMakeVisible(*qField);
    }
    if (record.canEditGain)
    {
        gainField = std::make_unique<GainEditor>(*this, band);
        addAndMakeVisible(*gainField);
    }

    // The current type is pushed through parameterChanged once, so the first layout and the slope
    // item's state follow the band's type without waiting for a change.
    const auto typeID = bandParameterID("type");
    params.addParameterListener(typeID, this);
    if (auto* raw = params.getRawParameterValue(typeID))
        parameterChanged(typeID, raw->load());

    // Every move or resize of the handle button calls componentMovedOrResized, which reruns
    // updateLayout so the pop-up follows the handle.
    handle.button.addComponentListener(this);
    setAlpha(0.8f);
}

BandPopup::~BandPopup()
{
    // The fields commit when they lose the focus, which comes as a message this pop-up would not
    // live to receive: an entry still pending is written now.
    commitPendingEntries();
    // Menus are parented to the overlay and can outlive this pop-up, so they are closed before the
    // selectors and their look-and-feel go.
    juce::PopupMenu::dismissAllActiveMenus();
    // Attachments refer to their controls, so each attachment is cleared before the control it
    // watches. Fields and children drop the look-and-feel before lookAndFeel itself is destroyed
    // last.
    selectorAttachments.clear();
    typeSelector.reset();
    slopeSelector.reset();
    for (auto* child : getChildren())
        child->setLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
    owner.getController().processor->parameters->removeParameterListener(bandParameterID("type"), this);
    handle.button.removeComponentListener(this);
    freqField.reset();
    qField.reset();
    gainField.reset();
    buttonAttachments.clear();
    powerButton.reset();
    lookAndFeel.reset();
    cancelPendingUpdate();
}

void BandPopup::commitPendingEntries()
{
    for (auto* field : { freqField.get(), gainField.get(), qField.get() })
        if (field != nullptr)
            field->commit();
}

juce::String BandPopup::bandParameterID(const char* name) const
{
    return juce::String(makeBandParamID(name, (unsigned long) band));
}

// May run on any thread. It only stores the type and flags it; the layout work happens in
// handleAsyncUpdate on the message thread.
void BandPopup::parameterChanged(const juce::String& id, float value)
{
    if (splitBandParamID(id).first != "type")
        return;
    type.store((int) value);
    flagAndTrigger("type");
}

void BandPopup::handleAsyncUpdate()
{
    // Only a flagged type change leads to work here.
    if (! checkAndClear("type"))
        return;
    if (slopeSelector != nullptr)
    {
        const int t = type.load();
        // The slope's first item is disabled for types 0, 5 and 6 and enabled for every other
        // type.
        slopeSelector->setItemEnabled(1, t != 0 && t != 5 && t != 6);
    }
    updateLayout();
}

void BandPopup::componentMovedOrResized(juce::Component&, bool, bool)
{
    updateLayout();
}

int BandPopup::preferredSide(int t, float handleCentreY, float overlayHeight)
{
    // The handle's height is measured from the overlay's middle, as a fraction of its height. With
    // height 400, a centre at 300 gives 0.25, so types 1, 3 and 7 and type 0 all go below (+1). A
    // centre at 50 gives -0.375, which sends every type above.
    const float yN = (handleCentreY - overlayHeight / 2.0f) / overlayHeight;
    switch (t)
    {
        case 1:
        case 3:
        case 7: return yN > 0.0f ? 1 : -1;
        case 0: return (yN > 0.0f && yN < 0.5f) || yN < -0.5f ? 1 : -1;
        default: return -1;
    }
}

juce::Point<float> BandPopup::placement(juce::Rectangle<float> h, float w, float ht, float oW, float oH, int side, float base)
{
    // The pop-up is centred on the handle but shifted to stay within the overlay's width. With
    // width 100 and a handle centre at 20, the centre becomes 50 and the left edge 0.
    const float centre = juce::jmax(w / 2.0f, juce::jmin(h.getCentreX(), oW - w / 2.0f));
    const float below = h.getBottom() + base, above = h.getY() - base - ht;
    float y;
    // A pop-up meant to go below moves above only if it would overflow the bottom and fits above.
    // One meant to go above falls back to below only if it would cross the top.
    if (side > 0)
        y = below + ht <= oH ? below : (above >= 0.0f ? above : below);
    else
        y = above >= 0.0f ? above : below;
    return { centre - w / 2.0f, y };
}

void BandPopup::updateLayout()
{
    auto* overlay = getParentComponent();
    // Nothing is placed until both the pop-up and the handle have parents, since the handle's area
    // has to be mapped into the overlay.
    if (overlay == nullptr || handle.button.getParentComponent() == nullptr)
        return;

    const auto handleBounds = overlay->getLocalArea(&handle.button, handle.button.getLocalBounds()).toFloat();
    const float oW = (float) overlay->getWidth(), oH = (float) overlay->getHeight();
    const int side = preferredSide(type.load(), handleBounds.getCentreY(), oH);

    const float base = owner.getStyle().getBaseSize();
    const float g = 0.25f * base, R = 1.3f * base;
    const juce::Font font(base);

    // Field width is the widest of the sample texts for the fields that exist. Selector width is
    // the widest item plus room for the arrow.
    int eW = 0;
    if (freqField != nullptr)
        eW = juce::jmax(eW, textWidth(font, "0000000 HZ"));
    if (gainField != nullptr)
        eW = juce::jmax(eW, textWidth(font, "0000 DB"));
    if (qField != nullptr)
        eW = juce::jmax(eW, textWidth(font, "Q000000"));
    int cW = 0;
    for (auto* box : { typeSelector.get(), slopeSelector.get() })
        if (box != nullptr)
            for (int i = 0; i < box->getNumItems(); ++i)
                cW = juce::jmax(cW, textWidth(font, box->getItemText(i) + "00000"));

    const auto place = [](juce::Component& c, float x, float y, float w, float h) {
        c.setBounds(juce::roundToInt(x), juce::roundToInt(y), juce::roundToInt(w), juce::roundToInt(h));
    };

    // Power button column, then the stacked fields, then a spacer.
    const float buttonBottom = g + R + g;
    // With base 16, g is 4 and R is 20.8. Three fields start at y 4, 28.8 and 53.6, so bottom is
    // 78.4 and the power button's top is round(28.8) = 29, centring it on the stack.
    float fieldY = g;
    const float fieldX = R + 3.0f * g;
    for (auto* field : { freqField.get(), gainField.get(), qField.get() })
        if (field != nullptr)
        {
            place(*field, fieldX, fieldY, (float) eW, R);
            fieldY += R + g;
        }
    const float bottom = juce::jmax(buttonBottom, fieldY);
    place(*powerButton, g, (float) juce::roundToInt((bottom - R) / 2.0f), R, R);

    const float rowWidth = R + (float) eW + 6.0f * g;
    float rowY = bottom;
    for (auto* box : { typeSelector.get(), slopeSelector.get() })
        if (box != nullptr)
        {
            // Selectors are centred under the power button and field row, one per row below the
            // taller of the two.
            place(*box, g + (rowWidth - (float) cW) / 2.0f, rowY, (float) cW, R);
            rowY += R + g;
        }

    int contentW = 0, contentH = 0;
    for (auto* child : getChildren())
        if (child->isVisible())
        {
            contentW = juce::jmax(contentW, child->getRight());
            contentH = juce::jmax(contentH, child->getBottom());
        }
    float w = (float) contentW + g, h = (float) contentH + g;

    // Insets are 9/96 of the content width and 8/96 of its height, measured before they are added.
    // A width of 200 gives 19. Every child is then shifted in by the insets, so the glow margin
    // surrounds the body.
    glowInsetX = juce::roundToInt(9.0f * w / (float) glowSide);
    glowInsetY = juce::roundToInt(8.0f * h / (float) glowSide);
    w += 2.0f * (float) glowInsetX;
    h += 2.0f * (float) glowInsetY;
    for (auto* child : getChildren())
        child->setTopLeftPosition(child->getX() + glowInsetX, child->getY() + glowInsetY);

    // The size is also kept in units of the base size.
    widthInBase = w / base;
    heightInBase = h / base;
    w = base * widthInBase;
    h = base * heightInBase;

    const auto topLeft = placement(handleBounds, w, h, oW, oH, side, base);
    setBounds(juce::roundToInt(topLeft.x), juce::roundToInt(topLeft.y), juce::roundToInt(w), juce::roundToInt(h));
}

void BandPopup::paint(juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> body((float) glowInsetX, (float) glowInsetY, juce::jmax(0.0f, w - 2.0f * (float) glowInsetX),
                                      juce::jmax(0.0f, h - 2.0f * (float) glowInsetY));
    auto& style = owner.getStyle();
    if (glowImage.isValid())
    {
        // The body's area is excluded from the clip while the glow is drawn, so the glow appears
        // only in the margin around the body.
        juce::Graphics::ScopedSaveState state(g);
        g.excludeClipRegion(body.getSmallestIntegerContainer());
        g.drawImageTransformed(glowImage, juce::AffineTransform::scale(w / (float) glowSide, h / (float) glowSide));
    }
    g.setColour(style.background);
    g.fillRect(body);
    g.setColour(style.contrast.withAlpha((juce::uint8) 0x66));
    g.drawRect(body, 1.0f);
}
} // namespace peq
