#pragma once

#include <JuceHeader.h>

#include "controls/image/ResizeImage.h"
#include "editor_frame/editor/DelayedCall.h"

#include <memory>

namespace cmn
{

class PluginEditor;
class PluginControlPanel;

// The floating frame around the product's control panel: a 20-px header, a drop shadow and a
// button that collapses the frame to a small box with the product logo. Dragging it (or the
// panel inside it) reports the wanted centre to the editor, which stores it as fractions of the
// main panel and places the frame; the frame never moves itself.
class PluginControlPanelFrame : public juce::Component
{
public:
    class CollapseButton;

    PluginControlPanelFrame(PluginEditor& editor, PluginControlPanel& panel);
    ~PluginControlPanelFrame() override;

    virtual int getCollapsedWidth() { return 120; }
    virtual int getCollapsedHeight() { return 100; }

    void setCollapsed(bool collapsed);
    bool isCollapsed() const noexcept { return collapsed; }

    // Sizes the frame for its state, keeping its right edge and top.
    void updateBounds();

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    CollapseButton* getCollapseButton() const noexcept { return collapseButton.get(); }
    int getHeaderHeight() const noexcept { return headerHeight; }

    // The widest of the button's two texts in the shared bold font, rounded up.
    static int widestButtonText();

    // Whether the frame has yet to hand its panel the keyboard focus, which it does once,
    // focusHandOverDelayMs after it was made, if the editor itself holds the focus then.
    bool isFocusHandOverPending() const noexcept { return focusPanel.isPending(); }

    // Makes a pending hand-over at once.
    void handOverFocusNow() { focusPanel.callNow(); }

    // The time from a frame's making to its hand-over, for the frames made from then on: a
    // second. A test that looks at the editor before the hand-over sets it longer than itself.
    static int focusHandOverDelayMs;

protected:
    PluginEditor& editor;
    PluginControlPanel& controlPanel;
    juce::DropShadow shadow { juce::Colour(0x66000000), 19, { 2, 2 } };
    std::unique_ptr<CollapseButton> collapseButton;
    int headerHeight = 20;
    bool collapsed = false;
    juce::Point<int> dragAnchor;
    std::unique_ptr<juce::Drawable> headerIcon;
    ResizedImage logo;

private:
    DelayedCall focusPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginControlPanelFrame)
};

class PluginControlPanelFrame::CollapseButton : public juce::TextButton
{
public:
    explicit CollapseButton(PluginControlPanelFrame& frame);

    void paintButton(juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

    juce::StringArray texts { "Expand", "Collapse" };
    bool collapsed = false;

private:
    PluginControlPanelFrame& frame;
    std::unique_ptr<juce::Drawable> expandedIcon;
    std::unique_ptr<juce::Drawable> collapsedIcon;
};

} // namespace cmn
