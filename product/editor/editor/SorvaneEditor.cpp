/*
 * Builds the editor in a fixed order. It installs the product look and feel as the application
 * default and keeps the previous default, adds the "Mix" slider, and sizes the window. It then
 * creates the main panel before the control panel and its frame, because the frame reads the shown
 * plots from the main panel, and only then syncs the "Knee" toggle. Size limits are derived from
 * the control panel and applied last. The destructor restores the previous default look and feel.
 */
#include "product/editor/editor/SorvaneEditor.h"

#include "editor_frame/editor/ProductInfo.h"
#include "editor_frame/status_bar/PluginStatusBar.h"
#include "product/editor/ctrl_panel/SorvaneCtrlPanel.h"
#include "product/editor/editor/SorvanePanel.h"
#include "standalone/update/PluginLatestVersionChecker.h"

namespace
{
// The largest first size, and the gap kept from the display's user area.
constexpr int firstWidthLimit = 1500;
constexpr int firstHeightLimit = 870;
constexpr int displayMargin = 40;
constexpr juce::uint32 mixLabelColour = 0xbffcfcfc;
} // namespace

// Empty by default, so the real primary display is used.
SorvaneEditor::DisplayAreaSource SorvaneEditor::displayAreaSource;

// A test source takes priority. With no source and no primary display, this returns an empty
// rectangle.
juce::Rectangle<int> SorvaneEditor::primaryDisplayUserArea()
{
    if (displayAreaSource)
        return displayAreaSource();
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;
    return {};
}

// -1 marks a size that was not saved, and only a pair of saved values is used. A 1920 × 1080 user
// area gives 1500 × 870; a 1280 × 800 user area gives 1240 × 760.
juce::Point<int> SorvaneEditor::firstSize(juce::Rectangle<int> userArea, int savedWidth, int savedHeight)
{
    if (savedWidth != -1 && savedHeight != -1)
        return { savedWidth, savedHeight };
    return { juce::jmin(firstWidthLimit, userArea.getWidth() - displayMargin),
             juce::jmin(firstHeightLimit, userArea.getHeight() - displayMargin) };
}

juce::String SorvaneEditor::versionDocumentAddress()
{
    // The product name with spaces turned into underscores plus ".json", appended to the maker's
    // web site: "OV_Sorvane.json".
    return cmn::product::makerWebSite + juce::String("OV Sorvane").replace(" ", "_") + ".json";
}

// The capture object is built as an argument, before the framework editor's constructor replaces
// the default look and feel.
SorvaneEditor::SorvaneEditor(cmn::PluginProcessor& p)
    : SorvaneEditor(DefaultLookAndFeelCapture(), p)
{
}

SorvaneEditor::SorvaneEditor(DefaultLookAndFeelCapture capture, cmn::PluginProcessor& p)
    : cmn::PluginEditor(p)
{
    productLookAndFeel = std::make_unique<SorvaneLookAndFeel>();
    // Held weakly, so a previous default that has since been destroyed reads as null.
    previousDefaultLookAndFeel = capture.captured;
    juce::LookAndFeel::setDefaultLookAndFeel(productLookAndFeel.get());
    setLookAndFeel(productLookAndFeel.get());

    setResizable(true, true);

    if (auto* bar = getStatusBar())
    {
        auto* mix = new cmn::PluginStatusBar::StatusBarSlider(*bar, "Mix");
        bar->setProductSlider(mix);
        mix->labelColour = juce::Colour(mixLabelColour);
        mix->getSlider().setTextValueSuffix("%");
        // Binds the status-bar slider to "dry_wet" in both directions. The destructor resets it
        // before the look and feel goes.
        mixAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
            processor.parameters, "dry_wet", mix->getSlider());
        bar->layoutHook = [](cmn::PluginStatusBar&, juce::Rectangle<int>&) {};
    }

    // Opens at the computed first size, then switches to the processor's remembered size when both
    // of its values are set.
    const auto size = firstSize(primaryDisplayUserArea(), -1, -1);
    setSize(size.x, size.y);
    if (processor.editorWidth != -1 && processor.editorHeight != -1)
        setSize(processor.editorWidth, processor.editorHeight);

    // The main panel must exist before the frame, whose constructor reads its shown plots.
    setMainPanel(createMainPanel());
    if (auto* panel = getMainPanel())
    {
        panel->initPanel();
        addAndMakeVisible(*panel);
    }

    setControlPanel(createControlPanel());
    if (auto* panel = getControlPanel())
    {
        // The controls are created before the frame is built around the panel.
        panel->createControls();
        setControlPanelFrame(createControlPanelFrame(*this, *panel));
        if (auto* frame = getControlPanelFrame())
            addAndMakeVisible(*frame);
    }

    // The "Knee" toggle's enabled state follows easy mode; the frame exists only now.
    if (auto* panel = dynamic_cast<SorvanePanel*>(mainPanelRef.get()))
        panel->updateKneeToggle();

    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    getSizeLimits(minW, minH, maxW, maxH);
    // Grows the window to the minimum if needed. Otherwise resized() is called directly, because
    // setSize with an unchanged size would not lay out the panels added since the last setSize.
    if (getWidth() < minW || getHeight() < minH)
        setSize(juce::jmax(getWidth(), minW), juce::jmax(getHeight(), minH));
    else
        resized();
    setResizeLimits(minW, minH, maxW, maxH);

    setVersionChecker(std::make_unique<cmn::PluginLatestVersionChecker>(versionDocumentAddress()));

    setRememberSize(true);
    setWantsKeyboardFocus(true);
}

SorvaneEditor::~SorvaneEditor()
{
    // Restores the previous default before the product look and feel is destroyed. A null pointer
    // makes JUCE fall back to its built-in default.
    juce::LookAndFeel::setDefaultLookAndFeel(previousDefaultLookAndFeel.get());
    setLookAndFeel(nullptr);
    mainPanelRef = nullptr;
    mixAttachment.reset();
    productLookAndFeel.reset();
}

// For example, a 700 × 300 control panel in a plug-in gives a minimum of 820 × max(500, 600) = 820
// × 600. Without a control panel the minimum is 1024 × 600.
void SorvaneEditor::getSizeLimits(int& minW, int& minH, int& maxW, int& maxH)
{
    maxW = maxH = 10000;
    if (auto* panel = getControlPanel())
    {
        minW = panel->getWidth() + 120;
        minH = isStandaloneApplication() ? 600 : panel->getHeight() + 200;
        minH = juce::jmax(minH, 600);
        return;
    }
    minW = 1024;
    minH = 600;
}

cmn::PluginPanel* SorvaneEditor::createMainPanel()
{
    auto* panel = new SorvanePanel(*this);
    // Kept as a weak reference so the frame and the Knee-toggle sync can reach the panel by type.
    mainPanelRef = panel;
    return panel;
}

cmn::PluginControlPanel* SorvaneEditor::createControlPanel()
{
    return new SorvaneCtrlPanel(*this);
}

cmn::PluginControlPanelFrame* SorvaneEditor::createControlPanelFrame(cmn::PluginEditor& editor, cmn::PluginControlPanel& panel)
{
    return new ControlPanelFrameImpl(editor, panel);
}
