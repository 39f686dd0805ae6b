/*
 * Creates the processor's editor inside the window's content and keeps three things in step with
 * it: the content's size follows the editor, the frame's resize limits follow the editor's
 * constrainer, and the input-muted indicator follows the holder's mute value. The constructor
 * wires the component and value listeners, and the destructor unhooks them before the editor goes.
 * Sizing runs both ways through the editor's transform: an editor resize makes sizeToEditor grow
 * the content, and resized maps the content's bounds back into the editor.
 */
#include "standalone/StndlPluginClientWnd.h"

#include "standalone/HostIntegration.h"
#include "standalone/StndlPluginFrameWnd.h"

namespace cmn
{

StndlPluginClientWnd::StndlPluginClientWnd(StndlPluginFrameWnd& frame)
    : owner(frame)
{
    auto* holder = owner.getPluginHolder();
    // The holder and the processor may each be null. The editor then stays null, and every method
    // below checks for that before using it.
    auto* processor = holder != nullptr ? holder->processor.get() : nullptr;

    if (processor != nullptr)
        editor.reset(processor->createEditorIfNeeded());

    // The value refers to the holder's own mute value, so a change made anywhere, such as in the
    // settings page, reaches valueChanged here.
    if (holder != nullptr)
        inputMutedValue.referTo(holder->getMuteInputValue());

    if (editor != nullptr)
    {
        editor->addComponentListener(this);
        sizeToEditor();
        addAndMakeVisible(editor.get());
    }

    bool muted = false;
    // Only a processor with both inputs and outputs listens to the mute value. Any other processor
    // shows the unmuted state once and is never updated.
    if (holder != nullptr && holder->getProcessorHasPotentialFeedbackLoop())
    {
        inputMutedValue.addListener(this);
        muted = (bool) inputMutedValue.getValue();
    }

    // This is called even when nothing listens, because it also hands the editor's size limits to
    // the frame and sets the first indicator state.
    inputMutedChanged(muted);
}

StndlPluginClientWnd::~StndlPluginClientWnd()
{
    inputMutedValue.removeListener(this);

    if (editor != nullptr)
    {
        editor->removeComponentListener(this);
        // The processor is told before the unique_ptr deletes the editor, so it no longer points
        // at the editor it showed.
        if (auto* holder = owner.getPluginHolder())
            if (auto* processor = holder->processor.get())
                processor->editorBeingDeleted(editor.get());
        editor = nullptr;
    }
}

void StndlPluginClientWnd::sizeToEditor()
{
    // The size is mapped through the editor's transform: an editor of 400x300 at scale 2 gives a
    // content of 800x600.
    const auto area = getLocalArea(editor.get(), editor->getLocalBounds());
    setSize(area.getWidth(), area.getHeight());
}

void StndlPluginClientWnd::inputMutedChanged(bool muted)
{
    if (editor == nullptr)
        return;

    if (auto* constrainer = editor->getConstrainer())
    {
        const auto border = owner.getContentComponentBorder();
        const int bw = border.getLeftAndRight();
        const int bh = border.getTopAndBottom();
        // The editor's limits are widened by the frame's border, so they apply to the whole
        // window. A minimum width of 200 with a border of 2 on each side gives 204, and no minimum
        // falls below 10.
        owner.setResizeLimits(juce::jmax(10, constrainer->getMinimumWidth() + bw),
                              juce::jmax(10, constrainer->getMinimumHeight() + bh),
                              constrainer->getMaximumWidth() + bw,
                              constrainer->getMaximumHeight() + bh);
    }

    sizeToEditor();

    host::showInputMutedIndicator(editor.get(), muted);
}

void StndlPluginClientWnd::valueChanged(juce::Value& value)
{
    inputMutedChanged((bool) value.getValue());
}

void StndlPluginClientWnd::componentMovedOrResized(juce::Component&, bool, bool)
{
    if (editor != nullptr)
        sizeToEditor();
}

void StndlPluginClientWnd::resized()
{
    if (editor == nullptr)
        return;

    const auto area = getLocalBounds();
    // This is the reverse of sizeToEditor: the corner is placed through the inverse transform, and
    // the size is taken in the editor's own space.
    const auto topLeft = area.getTopLeft().toFloat().transformedBy(editor->getTransform().inverted());
    const auto size = editor->getLocalArea(this, area.toFloat());
    const auto bounds = size.withPosition(topLeft).toNearestInt();

    // The constrained call lets the editor's constrainer clip a size that the frame allows but the
    // editor does not.
    if (editor->getConstrainer() != nullptr)
        editor->setBoundsConstrained(bounds);
    else
        editor->setBounds(bounds);
}

void StndlPluginClientWnd::parentHierarchyChanged()
{
    if (getParentComponent() == nullptr || editor == nullptr)
        return;

    auto* holder = owner.getPluginHolder();
    if (holder == nullptr || holder->processor == nullptr)
        return;

    // The icon is only loaded once the content sits in a parent, and it is applied only once a
    // peer exists. A missing resource leaves the default icon.
    const auto icon = host::loadEmbeddedImage(host::logoResourceId(*holder->processor));
    if (! icon.isValid())
        return;

    if (auto* peer = getPeer())
    {
        if (auto* window = dynamic_cast<juce::DocumentWindow*>(&peer->getComponent()))
        {
            // The title bar is repainted so the new icon shows. This happens only when the peer's
            // component is a DocumentWindow.
            window->setIcon(icon);
            window->repaint(window->getTitleBarArea());
        }
        peer->setIcon(icon);
    }
}

void StndlPluginClientWnd::notificationAreaClicked()
{
    auto* holder = owner.getPluginHolder();
    if (holder == nullptr)
        return;

    // A framework editor answers a click on the notification area with the audio settings. Any
    // other editor answers it by unmuting the input.
    if (editor != nullptr && host::isFrameworkEditor(editor.get()))
        holder->showAudioSettingsDialog(*editor);
    else
        holder->getMuteInputValue() = false;
}

} // namespace cmn
