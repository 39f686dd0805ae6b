#pragma once

#include <JuceHeader.h>

#include <functional>
#include <memory>

#include "plugin_core/dialog/DismissButton.h"

namespace cmn
{

// Modal overlay that covers an editor's whole client area, dims it and shows a content
// component on a framed, draggable panel with a title band and an optional dismiss button.
//
// The overlay reports nothing itself: a content that wants to end it finds its nearest
// FullClientDialog ancestor and posts closeCommandId to it (see closeFromContent).
class FullClientDialog : public juce::Component
{
public:
    struct Options
    {
        // Adds a DismissButton at the right end of the title band.
        bool showDismissButton = false;
        // Only together with showDismissButton: an outside click, Escape and any blocked input
        // attempt close the overlay, and modal events may reach the plug-in editor.
        bool closeOnOutsideClick = false;
    };

    // Posted with postCommandMessage to close an overlay.
    static constexpr int closeCommandId = 0x3E93FE4B;

    // Marker base of the plug-in editor frame: while an overlay with both options set is open,
    // modal events may still be sent to a component derived from it.
    class ModalEventTarget
    {
    public:
        virtual ~ModalEventTarget() = default;
    };

    // Owns the overlay (defined below); the modal component manager deletes it once the modal
    // state has ended, which deletes the overlay and its content.
    class Callback;

    class MessageBox;

    // Shows `content` (ownership passes to the overlay) over `editor`. The returned overlay is
    // already visible and modal; an empty pointer, and nothing shown, when content is null.
    static juce::Component::SafePointer<FullClientDialog> launch(juce::Component* editor,
                                                                  const juce::String& title,
                                                                  juce::Component* content,
                                                                  const Options& options);

    // Posts closeCommandId to the nearest FullClientDialog that holds `component`; returns false
    // when there is none.
    static bool closeFromContent(juce::Component* component);

    FullClientDialog(const juce::String& title, juce::Component* editor, juce::Component* content,
                     const Options& options);
    ~FullClientDialog() override;

    juce::Component* getContent() const noexcept { return content.get(); }
    DismissButton* getDismissButton() const noexcept { return dismissButton.get(); }
    juce::Rectangle<int> getPanelBounds();
    float getBackgroundAlpha() const noexcept { return backgroundAlpha; }
    int getTitleHeight() const noexcept { return titleHeight; }
    bool isDragging() const noexcept { return dragging; }
    const juce::Image& getShadowImage() const noexcept { return shadowImage; }
    const juce::Path& getPanelPath() const noexcept { return panelPath; }

    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;
    void childBoundsChanged(juce::Component*) override;
    void parentSizeChanged() override;
    void handleCommandMessage(int commandId) override;
    bool canModalEventBeSentToComponent(const juce::Component* target) override;
    void inputAttemptWhenModal() override;

private:
    bool closesOnOutsideInput() const noexcept { return showDismissButton && closeOnOutsideClick; }
    void refreshPanelBounds();
    void placeContentCentred();
    void keepContentOffEdges();
    void layoutDismissButton();
    void rebuildPanelPath();
    void bringModalsToFront();
    juce::Rectangle<int> editorArea() const;

    juce::Component::SafePointer<juce::Component> editor;
    std::unique_ptr<juce::Component> content;
    juce::Rectangle<int> panelBounds;
    std::unique_ptr<DismissButton> dismissButton;
    float backgroundAlpha = 0.25f;
    bool showDismissButton = false;
    bool closeOnOutsideClick = false;
    int titleHeight = 0;
    juce::Path panelPath;
    juce::Image shadowImage;
    bool dragging = false;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    juce::Rectangle<int> lastSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FullClientDialog)
};

class FullClientDialog::Callback : public juce::ModalComponentManager::Callback
{
public:
    Callback(const juce::String& title, juce::Component* editor, juce::Component* content,
             const Options& options);
    void modalStateFinished(int) override {}

    FullClientDialog dialog;
};

} // namespace cmn
