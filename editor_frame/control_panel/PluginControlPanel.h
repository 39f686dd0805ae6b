#pragma once

#include <JuceHeader.h>

#include "controls/image/ResizeImage.h"
#include "editor_frame/editor/DelayedCall.h"

#include <functional>
#include <memory>

namespace cmn
{

class PluginEditor;
class ParamControlBase;

// Base of a product's knob panel: a background picture at a fixed scale (0.4) and film-strip
// controls placed at fixed fractions of the panel. The user drags the panel (or the frame
// around it) over the main panel; a long press in touch mode or a pop-up-menu click asks for
// the product's context menu. In late December and late October it offers a seasonal artwork
// that the derived panel draws where it likes.
class PluginControlPanel : public juce::Component, public juce::Timer
{
public:
    // Local date the seasonal artwork is chosen from; tests inject one.
    using Clock = std::function<juce::Time()>;

    explicit PluginControlPanel(PluginEditor& editor, const Clock& clock = {});
    ~PluginControlPanel() override;

    virtual void createControls() = 0;
    virtual void showContextMenu() = 0;

    void mouseMove(const juce::MouseEvent&) override {}
    void mouseExit(const juce::MouseEvent&) override {}
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    // The resource id of the seasonal artwork for a local date, 0 for none.
    static int seasonalArtworkFor(const juce::Time& localTime);

    juce::Drawable* getSeasonalOverlay() const noexcept { return seasonalOverlay.get(); }
    int getSeasonalResourceId() const noexcept { return seasonalResourceId; }
    juce::OwnedArray<ParamControlBase>& getControls() noexcept { return controls; }
    PluginEditor& getEditor() noexcept { return editor; }

    // The long press of touch mode; public so tests can fire it without waiting.
    void timerCallback() override;
    bool isTouchMode() const noexcept { return touchMode > 0; }
    void setTouchModeForTests(bool on) noexcept { touchMode = on ? 1 : 0; }

    static constexpr float backgroundScale = 0.4f;

protected:
    PluginEditor& editor;
    juce::Point<int> dragAnchor;
    ResizedImage background;
    int backgroundWidth = 0;
    int backgroundHeight = 0;
    float scale = backgroundScale;
    juce::OwnedArray<ParamControlBase> controls;
    std::unique_ptr<juce::Drawable> seasonalOverlay;

private:
    DelayedCall dismissMenusAfterTouch;
    void fixTouchMode();

    int touchMode = -1;
    int seasonalResourceId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginControlPanel)
};

} // namespace cmn
