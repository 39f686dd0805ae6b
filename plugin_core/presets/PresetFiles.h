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

// The file or folder `relativePath` below `folder`. Unlike juce::File::getChildFile, a path
// that starts with "~" names an ordinary child ("~Warm"), not the home folder.
juce::File getChildFileNamed(const juce::File& folder, const juce::String& relativePath);

// A preset file for `name` in `folder` that does not exist yet: the name made legal for the
// file system, then "(2)", "(3)", ... before the extension when that is taken. A leading "~"
// is an ordinary character here as well.
juce::File getNonexistentPresetFile(const juce::File& folder, const juce::String& name, const juce::String& extension);

// The full path with every symbolic link resolved, as far as the path exists; the part that
// does not exist yet is appended as it is. Empty when an existing part cannot be resolved (a
// dangling link, no permission).
juce::String getResolvedPath(const juce::File& file);

// True when at least one of the paths carries the processor's preset extension (any case).
bool isInterestedInFileDrag(PluginProcessor& processor, const juce::StringArray& paths);

// Parses a preset file as one whole XML document; null when it is not a regular file, cannot
// be read or parsed, or is too large or too deeply nested to be a preset (see
// XmlDocumentLimits). Never waits on a pipe or device. `problem`, when given, learns why.
std::unique_ptr<juce::XmlElement> readPresetFile(const juce::File& file, juce::String* problem = nullptr);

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
    juce::String problem;   // why the target is not valid, in words for the user
};

// Splits a typed name at "/" (a backslash counts as "/", a "/" between single quotes does not
// split, blank tokens are dropped): the last token is the preset name, the tokens before it
// are subfolders below `userFolder`. A missing name, a name that leaves nothing for a file
// name, tokens "." and "..", and anything that would lead out of `userFolder` once symbolic
// links are resolved, make the target invalid.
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
