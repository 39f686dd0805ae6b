#pragma once

#include <JuceHeader.h>

#include <functional>
#include <memory>

namespace cmn
{

class PluginProcessor;

// Documents/<maker>/Plugin_Presets/<product>, names cleaned for the file system. Creates nothing.
juce::File getPresetFolder();

// The "User" folder inside the preset folder: where saved and imported presets go.
juce::File getUserPresetFolder();

// GUID-shaped uid made from a text (a file's full path): "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
// with lower-case hex digits; the same text always gives the same uid.
juce::String makePresetUid(const juce::String& text);

// True when at least one of the paths carries the processor's preset extension (any case).
bool isInterestedInFileDrag(PluginProcessor& processor, const juce::StringArray& paths);

// Parses a preset file as one whole XML document; null when it cannot be read or parsed.
std::unique_ptr<juce::XmlElement> readPresetFile(const juce::File& file);

// Applies the stored-value check to every parameter attribute of a preset element: an
// attribute that is not a finite number is removed (the parameter keeps its value on load),
// any other is clamped to 0..1.
void sanitisePresetElement(PluginProcessor& processor, juce::XmlElement& element);

// Result of resolving a typed "Save preset as" name.
struct PresetSaveTarget
{
    bool valid = false;
    juce::File folder;      // inside the "User" folder
    juce::String name;      // the preset name: the last token, empty when there is none
};

// Splits a typed name at "/" (a backslash counts as "/", a "/" between single quotes does not
// split, blank tokens are dropped): the last token is the preset name, the tokens before it
// are subfolders below `userFolder`. Tokens "." and "..", and anything that would lead out of
// `userFolder`, make the target invalid.
PresetSaveTarget resolvePresetSaveTarget(const juce::File& userFolder, const juce::String& typedName);

// The platform message boxes of the preset file code. Tests replace them; each runs on the
// message thread and blocks until answered.
struct PresetFileDialogs
{
    // Warning with "OK" and "Cancel"; true for "OK".
    static std::function<bool(const juce::String& title, const juce::String& message)> askOkCancel;
    // Warning with one "OK" button.
    static std::function<void(const juce::String& title, const juce::String& message)> showWarning;
};

} // namespace cmn
