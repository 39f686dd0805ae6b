// Keeps a picture a test drew so that a person can look at it. It always goes to the build
// folder ("screenshots/" below it); the committed pictures under docs/screenshots are replaced
// only when SORVANE_SCREENSHOT_DIR names a folder (scripts/screenshots points it there), so a
// plain test run never changes the source tree.
#pragma once

#include <JuceHeader.h>

namespace sorvane_test
{

inline juce::Array<juce::File> screenshotFolders()
{
    juce::Array<juce::File> folders;
    const auto build = juce::SystemStats::getEnvironmentVariable ("SORVANE_BINARY_DIR", {});
    folders.add (build.isNotEmpty() ? juce::File (build).getChildFile ("screenshots")
                                    : juce::File::getCurrentWorkingDirectory().getChildFile ("screenshots"));
    const auto chosen = juce::SystemStats::getEnvironmentVariable ("SORVANE_SCREENSHOT_DIR", {});
    if (chosen.isNotEmpty())
        folders.addIfNotAlreadyThere (juce::File (chosen));
    return folders;
}

// Writes `image` as `fileName` into every screenshot folder; true when every write worked.
inline bool keepScreenshot (const juce::Image& image, const juce::String& fileName)
{
    if (! image.isValid())
        return false;

    bool allWritten = true;
    for (auto& folder : screenshotFolders())
    {
        folder.createDirectory();
        const auto file = folder.getChildFile (fileName);
        file.deleteFile();
        juce::FileOutputStream out (file);
        allWritten = out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out) && allWritten;
    }
    return allWritten;
}

} // namespace sorvane_test
