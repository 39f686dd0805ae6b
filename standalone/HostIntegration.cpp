#include "standalone/HostIntegration.h"

#if SORVANE_HAVE_RESOURCES
 #include "plugin_core/resources/PluginResources.h"
#endif
#if SORVANE_HAVE_DIALOG
 #include "plugin_core/dialog/FullClientDialog.h"
#endif
#if SORVANE_HAVE_PLUGIN_PROCESSOR
 #include "plugin_core/processor/PluginProcessor.h"
#endif
#if SORVANE_HAVE_LOOK_AND_FEEL
 #include "controls/look_and_feel/PluginLookAndFeel.h"
#endif

namespace cmn::host
{

namespace
{
    constexpr juce::uint32 windowColourArgb = 0xff0e1621;
    constexpr int productLogoId = 1;
}

juce::LookAndFeel& sharedLookAndFeel()
{
   #if SORVANE_HAVE_LOOK_AND_FEEL
    return *PluginLookAndFeel::getInstance();
   #else
    // Until the framework's look and feel is part of the build: JUCE's own, recoloured.
    static juce::LookAndFeel_V4 fallback;
    fallback.setColour(juce::ResizableWindow::backgroundColourId, juce::Colour(windowColourArgb));
    return fallback;
   #endif
}

juce::Colour windowBackgroundColour()
{
   #if SORVANE_HAVE_LOOK_AND_FEEL
    PluginLookAndFeel palette;
    return palette.windowColour;
   #else
    return juce::Colour(windowColourArgb);
   #endif
}

void launchDialog(juce::AudioProcessorEditor& editor, const juce::String& title, juce::Component* content)
{
   #if SORVANE_HAVE_DIALOG
    FullClientDialog::Options options;
    options.showDismissButton = true;
    options.closeOnOutsideClick = true;
    FullClientDialog::launch(&editor, title, content, options);
   #else
    // Until the in-editor dialog is part of the build: a plain modal dialog window.
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned(content);
    options.dialogTitle = title;
    options.componentToCentreAround = &editor;
    options.dialogBackgroundColour = juce::Colour(windowColourArgb);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
   #endif
}

int logoResourceId(juce::AudioProcessor& processor)
{
   #if SORVANE_HAVE_PLUGIN_PROCESSOR
    if (auto* framework = dynamic_cast<PluginProcessor*>(&processor))
        return framework->getLogoResourceId();
   #endif
    juce::ignoreUnused(processor);
    return productLogoId;
}

juce::Image loadEmbeddedImage(int resourceId)
{
   #if SORVANE_HAVE_RESOURCES
    juce::MemoryBlock data;
    if (loadEmbeddedResource(resourceId, data))
        return juce::ImageFileFormat::loadFrom(data.getData(), data.getSize());
   #endif
    juce::ignoreUnused(resourceId);
    return {};
}

juce::PropertiesFile::Options standaloneSettingsOptions()
{
   #if SORVANE_HAVE_RESOURCES
    return makeSettingsOptions("_app", ".cfg");
   #else
    juce::PropertiesFile::Options options;
    options.applicationName = "OV_Sorvane_app";
    options.filenameSuffix = ".cfg";
    options.osxLibrarySubFolder = "Application Support";
    options.folderName = "Orvalis";
    options.commonToAllUsers = false;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 3000;
    return options;
   #endif
}

// The editor frame (toolbar with its input-muted button, main menu) is not part of the build
// yet: no editor counts as the framework's editor and there is no indicator to show.
bool isFrameworkEditor(juce::AudioProcessorEditor* editor)
{
    juce::ignoreUnused(editor);
    return false;
}

void showInputMutedIndicator(juce::AudioProcessorEditor* editor, bool muted)
{
    juce::ignoreUnused(editor, muted);
}

} // namespace cmn::host
