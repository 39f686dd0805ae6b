#pragma once

#include <JuceHeader.h>

#include <functional>
#include <memory>

namespace cmn
{

// A panel that slides in from one side of its parent (the editor) and carries a title bar and
// a content component. Shown and hidden through the desktop's component animator (or at once
// when animateMoves is false); while any part of it is over the parent, a dimming overlay
// covers the parent and closes the panel when clicked. Escape closes it, and dragging it
// outward by more than half its width dismisses it.
class PluginSidePanel : public juce::Component,
                        private juce::ComponentListener,
                        private juce::ChangeListener
{
public:
    class DismissComponent;

    PluginSidePanel(juce::StringRef title, int width, bool positionOnLeft,
                    juce::Component* content = nullptr, bool deleteContentWhenNoLongerNeeded = true);
    ~PluginSidePanel() override;

    void showOrHide(bool show);
    bool isPanelShowing() const noexcept { return isShowing; }

    void setContent(juce::Component* content, bool deleteWhenNoLongerNeeded = true);
    juce::Component* getContent() const noexcept { return contentComponent.get(); }
    void setTitleBarComponent(juce::Component* component, bool keepDismissButton,
                              bool deleteWhenNoLongerNeeded = true);
    juce::Component* getTitleBarComponent() const noexcept { return titleBarComponent.get(); }

    void setShadowWidth(int width);
    int getShadowWidth() const noexcept { return shadowWidth; }
    void setDismissOverlayEnabled(bool enable);

    int getPanelWidth() const noexcept { return panelWidth; }
    bool isPanelOnLeft() const noexcept { return isOnLeft; }
    juce::DrawableButton* getDismissButton() const noexcept { return dismissButton.get(); }
    DismissComponent* getDismissComponent() const noexcept { return dismissComponent.get(); }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }

    // The panel's bounds within a parent of the given size, on screen or hidden beside it.
    juce::Rectangle<int> boundsInParent(juce::Rectangle<int> parentBounds, bool showing) const;

    std::function<void()> onPanelMove;
    std::function<void(bool)> onPanelShowHide;

    bool animateMoves = true;
    int titleBarHeight = 30;

    // juce::Component
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;
    void moved() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void componentMovedOrResized(juce::Component&, bool wasMoved, bool wasResized) override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void attachOverlayToParent();

    juce::Component* parent = nullptr;
    juce::OptionalScopedPointer<juce::Component> titleBarComponent;
    juce::OptionalScopedPointer<juce::Component> contentComponent;
    juce::Label titleLabel { "titleLabel" };
    std::unique_ptr<juce::DrawableButton> dismissButton;
    juce::Rectangle<int> shadowArea;
    bool isOnLeft = false;
    bool isShowing = false;
    int panelWidth = 0;
    int shadowWidth = 15;
    juce::Rectangle<int> dragStartBounds;
    bool dragInProgress = false;
    int dragDistance = 0;
    bool shouldShowDismissButton = true;
    bool dismissOverlayEnabled = true;
    std::unique_ptr<DismissComponent> dismissComponent;

    JUCE_DECLARE_WEAK_REFERENCEABLE(PluginSidePanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginSidePanel)
};

// Dims the parent while the panel is over it and closes the panel when clicked.
class PluginSidePanel::DismissComponent : public juce::Component, private juce::ComponentListener
{
public:
    explicit DismissComponent(PluginSidePanel& owner);
    ~DismissComponent() override;

    // Covers the whole parent when forced or while the owner overlaps it, else shrinks to
    // nothing; nothing without a parent.
    void updateBounds(bool force);

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

private:
    void componentMovedOrResized(juce::Component&, bool wasMoved, bool wasResized) override;

    PluginSidePanel& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DismissComponent)
};

} // namespace cmn
