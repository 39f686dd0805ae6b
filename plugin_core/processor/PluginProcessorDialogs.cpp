// Dialogs the framework requests through the processor: shown in an overlay over the active
// editor, never while no editor is open. Requests from other threads are posted to the
// message thread, where the content is built.

#include "plugin_core/processor/PluginProcessor.h"

#include "plugin_core/dialog/MessageBox.h"

namespace cmn
{

void PluginProcessor::showDialog(const juce::String& title, juce::Component* content,
                                 const FullClientDialog::Options& options)
{
    // The content is held in a shared unique_ptr so the posted lambda can be copied; it is
    // released only when a dialog is launched, and otherwise deleted when the last holder goes,
    // including when no editor is open.
    auto owned = std::make_shared<std::unique_ptr<juce::Component>>(content);

    // Requests from other threads are re-posted to the message thread unchanged and handled there
    // by this same method.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // The weak reference makes the posted call do nothing if the processor has been destroyed
        // before the message thread runs it.
        juce::WeakReference<PluginProcessor> self(this);
        juce::MessageManager::callAsync([self, title, owned, options] {
            if (auto* processor = self.get())
                processor->showDialog(title, owned->release(), options);
        });
        return;
    }

    // With no editor open, `owned` keeps the content and deletes it on return.
    if (auto* editor = getActiveEditor())
        FullClientDialog::launch(editor, title, owned->release(), options);
}

void PluginProcessor::showErrorMessage(const juce::String& title, const juce::String& message)
{
    // A single "OK" button and no callback, so the box closes without reporting anything.
    showAskUser(title, message, { "OK" }, nullptr);
}

void PluginProcessor::showAskUser(const juce::String& title, const juce::String& message,
                                  const juce::StringArray& buttons,
                                  juce::ModalComponentManager::Callback* callback)
{
    // The shared_ptr takes ownership of the raw callback, which may be null, and keeps it alive as
    // long as the box's lambda holds a copy.
    showQuestion(title, message, buttons, std::shared_ptr<juce::ModalComponentManager::Callback>(callback));
}

void PluginProcessor::showQuestion(const juce::String& title, const juce::String& message,
                                   const juce::StringArray& buttons,
                                   std::shared_ptr<juce::ModalComponentManager::Callback> callback)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::WeakReference<PluginProcessor> self(this);
        juce::MessageManager::callAsync([self, title, message, buttons, callback] {
            if (auto* processor = self.get())
                processor->showQuestion(title, message, buttons, callback);
        });
        return;
    }

    // Checked before the box is built, so nothing is allocated when no editor is open.
    if (getActiveEditor() == nullptr)
        return;

    // The box reports a zero-based button index, but the callback receives it plus one: the first
    // button gives 1, the second 2.
    auto* box = new FullClientDialog::MessageBox(message, buttons, [callback](int buttonIndex) {
        if (callback != nullptr)
            callback->modalStateFinished(buttonIndex + 1);
    });
    showDialog(title, box, FullClientDialog::Options {});
}

} // namespace cmn
