/*
 * Collects small adapters through which the standalone host reaches the framework: the shared look
 * and feel and its palette, the in-editor dialog, the logo id, embedded image decoding,
 * settings-file options and the editor toolbar. Several helpers test the editor or processor with
 * dynamic_cast and fall back when it is not the framework's own type.
 */
#include "standalone/HostIntegration.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "editor_frame/editor/PluginEditor.h"
#include "editor_frame/toolbar/PluginToolbar.h"
#include "plugin_core/dialog/FullClientDialog.h"
#include "plugin_core/processor/PluginProcessor.h"
#include "plugin_core/resources/PluginResources.h"

namespace cmn::host
{

namespace
{
    // Logo id returned when the processor does not derive from the framework's PluginProcessor.
    constexpr int productLogoId = 1;
}

juce::LookAndFeel& sharedLookAndFeel()
{
    return *PluginLookAndFeel::getInstance();
}

juce::Colour windowBackgroundColour()
{
    PluginLookAndFeel palette;
    return palette.windowColour;
}

void launchDialog(juce::AudioProcessorEditor& editor, const juce::String& title, juce::Component* content)
{
    FullClientDialog::Options options;
    options.showDismissButton = true;
    options.closeOnOutsideClick = true;
    FullClientDialog::launch(&editor, title, content, options);
}

int logoResourceId(juce::AudioProcessor& processor)
{
    if (auto* framework = dynamic_cast<PluginProcessor*>(&processor))
        return framework->getLogoResourceId();
    return productLogoId;
}

juce::Image loadEmbeddedImage(int resourceId)
{
    juce::MemoryBlock data;
    if (loadEmbeddedResource(resourceId, data))
        return juce::ImageFileFormat::loadFrom(data.getData(), data.getSize());
    return {};
}

juce::PropertiesFile::Options standaloneSettingsOptions()
{
    return makeSettingsOptions("_app", ".cfg");
}

bool isFrameworkEditor(juce::AudioProcessorEditor* editor)
{
    return dynamic_cast<PluginEditor*>(editor) != nullptr;
}

void showInputMutedIndicator(juce::AudioProcessorEditor* editor, bool muted)
{
    auto* frameworkEditor = dynamic_cast<PluginEditor*>(editor);
    if (frameworkEditor == nullptr)
        return;
    if (auto* toolbar = frameworkEditor->getToolbar())
    {
        toolbar->getInputMutedButton().setVisible(muted);
        // Showing or hiding the button changes what the toolbar must fit, so resized() is called
        // directly to place its children again.
        toolbar->resized();
    }
}

} // namespace cmn::host
