#pragma once

#include <JuceHeader.h>

// The places where the standalone host meets the framework's look and feel, in-editor dialog,
// resource store, processor base and editor frame.
namespace cmn::host
{

// The shared look and feel of the framework's windows.
juce::LookAndFeel& sharedLookAndFeel();

// Window background colour of the shared palette (0xff0e1621), read from a short-lived
// look-and-feel object rather than the shared one.
juce::Colour windowBackgroundColour();

// Shows `content` (ownership passes on) as a modal in-editor dialog with a dismiss button that
// also closes on a click outside the content.
void launchDialog(juce::AudioProcessorEditor& editor, const juce::String& title, juce::Component* content);

// The embedded resource id of the processor's logo, which is also the window icon.
int logoResourceId(juce::AudioProcessor& processor);

// Decodes an embedded image; a null image when the id is absent or the data is no image.
juce::Image loadEmbeddedImage(int resourceId);

// Settings-file options of the standalone application (~/.config/Orvalis/OV_Sorvane_app.cfg).
juce::PropertiesFile::Options standaloneSettingsOptions();

// Whether the editor is the framework's editor (with toolbar and main menu).
bool isFrameworkEditor(juce::AudioProcessorEditor* editor);

// Shows or hides the toolbar's input-muted button of a framework editor and lays the toolbar
// out again; nothing for other editors.
void showInputMutedIndicator(juce::AudioProcessorEditor* editor, bool muted);

} // namespace cmn::host
