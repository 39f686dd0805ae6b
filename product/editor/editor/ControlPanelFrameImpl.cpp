/*
 * Builds the control-panel frame's four plot toggles from a spec table, sets their first states
 * from the main panel's shown plots, and lays them out in the header or, when collapsed, in a
 * column. A click first flips the toggle in clicked(), then JUCE calls onClick, which gathers the
 * bits of all toggles that are on and passes them to the main panel's setShowPlots. Each toggle
 * owns a look and feel that paints it in its plot colour while it is on.
 */
#include "product/editor/editor/SorvaneEditor.h"

#include "product/editor/editor/SorvanePanel.h"

using Frame = SorvaneEditor::ControlPanelFrameImpl;

namespace
{
// How far the pressed and hovered colours are darkened and brightened from a toggle's on colour.
constexpr float toggleColourAmount = 0.4f;
constexpr juce::uint8 toggleTextAlpha = 0xa6;
} // namespace

// Caption, plot bit and plot colour of each toggle. The bits match the main panel's mask (1, 2, 4,
// 8), and the order here is the layout order, since the constructor fills the buttons from this
// table by index.
const Frame::ToggleSpec Frame::toggleSpecs[4] = {
    { "Input", 1, 0xff3e82a6 },
    { "Output", 2, 0xffffcc02 },
    { "Gain Reduce", 4, 0xfff75555 },
    { "Knee", 8, 0xff008080 },
};

//==============================================================================
Frame::ShowSwitchBtnLookAndFeel::ShowSwitchBtnLookAndFeel(ShowSwitchBtn& button)
    : onColour(button.colour),
      onDownColour(onColour.darker(toggleColourAmount)),
      onOverColour(onColour.brighter(toggleColourAmount)),
      owner(&button)
{
}

// The overrides hand back references to this object's own colours while the owning button is on,
// and fall back to the shared button colours while it is off.
juce::Colour& Frame::ShowSwitchBtnLookAndFeel::getButtonColour()
{
    return owner->getToggleState() ? onColour : cmn::PluginLookAndFeel::getButtonColour();
}

juce::Colour& Frame::ShowSwitchBtnLookAndFeel::getButtonOverColour()
{
    return owner->getToggleState() ? onOverColour : cmn::PluginLookAndFeel::getButtonOverColour();
}

juce::Colour& Frame::ShowSwitchBtnLookAndFeel::getButtonDownColour()
{
    return owner->getToggleState() ? onDownColour : cmn::PluginLookAndFeel::getButtonDownColour();
}

//==============================================================================
Frame::ShowSwitchBtn::ShowSwitchBtn(juce::Colour plotColour, int plotBit)
    : colour(plotColour.withAlpha((juce::uint8) 0x80)), bit(plotBit)
{
    // The on colour has half alpha, so the button cannot claim to cover its area.
    setOpaque(false);
    // The look and feel keeps a pointer back to this button, and the unique_ptr keeps it alive for
    // exactly as long as the button.
    lookAndFeel = std::make_unique<ShowSwitchBtnLookAndFeel>(*this);
    // getButtonTextColour returns a reference, so this assignment sets the text colour of this
    // button's own look and feel only.
    lookAndFeel->getButtonTextColour() = cmn::PluginLookAndFeel::getInstance()->mainTextColour.withAlpha(toggleTextAlpha);
    setLookAndFeel(lookAndFeel.get());
}

Frame::ShowSwitchBtn::~ShowSwitchBtn()
{
    // Runs before the lookAndFeel member is destroyed, so the component never points at a look and
    // feel that has gone.
    setLookAndFeel(nullptr);
}

void Frame::ShowSwitchBtn::clicked()
{
    // JUCE calls onClick after clicked(), so toggleClicked already sees the new state.
    setToggleState(! getToggleState(), juce::dontSendNotification);
}

//==============================================================================
Frame::ControlPanelFrameImpl(cmn::PluginEditor& ownerEditor, cmn::PluginControlPanel& panel)
    : cmn::PluginControlPanelFrame(ownerEditor, panel)
{
    // The collapsed frame shows the toggle column, not the logo.
    logo.setOriginal({});

    // Member i is filled from toggleSpecs[i].
    std::unique_ptr<ShowSwitchBtn>* members[] = { &inputButton, &outputButton, &gainReduceButton, &kneeButton };
    const auto& font = cmn::PluginLookAndFeel::getInstance()->boldFont;
    for (int i = 0; i < 4; ++i)
    {
        const auto& spec = toggleSpecs[i];
        *members[i] = std::make_unique<ShowSwitchBtn>(juce::Colour(spec.plotColour), spec.bit);
        (*members[i])->setButtonText(spec.text);
        buttons.add(members[i]->get());
        // buttonWidth ends as the widest caption in the bold font plus headerHeight as padding.
        // For example, a caption 80.3 px wide with a headerHeight of 24 gives 81 + 24 = 105.
        buttonWidth = juce::jmax(buttonWidth, (int) std::ceil(font.getStringWidthFloat(spec.text)) + headerHeight);
    }

    int mask = 0;
    // The mask stays 0, so all toggles start off, unless the editor is a SorvaneEditor whose main
    // panel is already a SorvanePanel.
    if (auto* sorvane = dynamic_cast<SorvaneEditor*>(&editor))
        if (auto* main = dynamic_cast<SorvanePanel*>(sorvane->getMainPanelRef()))
            mask = main->shownPlots();

    for (auto* button : buttons)
    {
        // The state is set before onClick is attached, so the initial state is not sent back to
        // the panel.
        button->setToggleState((button->bit & mask) != 0, juce::dontSendNotification);
        addAndMakeVisible(button);
        button->onClick = [this] { toggleClicked(); };
    }

    updateBounds();
    resized();
}

Frame::~ControlPanelFrameImpl()
{
    // Only the raw pointers are cleared here; the unique_ptr members destroy the buttons
    // afterwards.
    buttons.clear();
}

// ORs the bits of the toggles that are on. For example, Input and Knee on gives 1 | 8 = 9.
int Frame::currentMask() const
{
    int mask = 0;
    for (auto* button : buttons)
        if (button->getToggleState())
            mask |= button->bit;
    return mask;
}

Frame::ShowSwitchBtn* Frame::findToggle(int bit) const
{
    for (auto* button : buttons)
        if (button->bit == bit)
            return button;
    return nullptr;
}

void Frame::toggleClicked()
{
    // Does nothing beyond reading the mask if the editor or its main panel has an unexpected type.
    const auto mask = currentMask();
    if (auto* sorvane = dynamic_cast<SorvaneEditor*>(&editor))
        if (auto* main = dynamic_cast<SorvanePanel*>(sorvane->getMainPanelRef()))
            main->setShowPlots(mask);
}

int Frame::getCollapsedWidth()
{
    // At least 120 px. A buttonWidth of 105 gives max(120, 125) = 125.
    return juce::jmax(120, 20 + buttonWidth);
}

int Frame::getCollapsedHeight()
{
    const int h = headerHeight;
    // One header row plus 1.5 header heights per button. With h = 24 and four buttons: 24 + 4 × 36
    // = 168, the same height the collapsed layout in resized uses (48 + 4 × 30).
    return h + buttons.size() * (h + h / 2);
}

void Frame::paint(juce::Graphics& g)
{
    cmn::PluginControlPanelFrame::paint(g);
}

void Frame::resized()
{
    cmn::PluginControlPanelFrame::resized();

    const int h = headerHeight;
    const int w = getWidth();
    const int ht = getHeight();
    // Leaves 4 px free at the right and bottom, clamped so a frame smaller than 4 px gives an
    // empty area rather than a negative one.
    juce::Rectangle<int> area(0, 0, w - juce::jmin(w, 4), ht - juce::jmin(ht, 4));
    const int count = buttons.size();
    if (count == 0)
        return;

    // A single button connects no edges. The first button connects only toward the next one, the
    // last only toward the previous one, and middle buttons both ways, so the row or column reads
    // as one segmented control.
    auto edgesFor = [count](int index, int first, int middle, int last) {
        if (count == 1)
            return 0;
        if (index == 0)
            return first;
        return index == count - 1 ? last : middle;
    };

    if (! isCollapsed())
    {
        const auto header = area.removeFromTop(juce::jmin(h, area.getHeight()));
        // The row is count × buttonWidth wide and centred in the header.
        auto row = header.withSizeKeepingCentre(count * buttonWidth, h);
        for (int i = 0; i < count; ++i)
        {
            auto* button = buttons[i];
            button->setBounds(row.removeFromLeft(juce::jmin(buttonWidth, row.getWidth())));
            button->setConnectedEdges(edgesFor(i, juce::Button::ConnectedOnRight,
                                               juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight,
                                               juce::Button::ConnectedOnLeft));
        }
        return;
    }

    // Collapsed: skips two header heights, then gives each button a strip of 1.25 h (30 px when h
    // = 24) and centres the button in it. Once the area runs out the strips are empty, but each
    // button keeps its full size.
    area.removeFromTop(juce::jmin(2 * h, area.getHeight()));
    const int r = juce::roundToInt(1.25f * (float) h);
    for (int i = 0; i < count; ++i)
    {
        auto* button = buttons[i];
        const auto strip = area.removeFromTop(juce::jmin(r, area.getHeight()));
        button->setBounds(strip.withSizeKeepingCentre(buttonWidth, r));
        button->setConnectedEdges(edgesFor(i, juce::Button::ConnectedOnBottom,
                                           juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom,
                                           juce::Button::ConnectedOnTop));
    }
}
