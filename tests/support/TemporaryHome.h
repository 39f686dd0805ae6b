// A fresh, empty HOME for one test: the preset, settings and application-data folders that the
// code under test finds below HOME are then its own, and are deleted afterwards.
#pragma once

#include <JuceHeader.h>
#include <cstdlib>

namespace sorvane_test
{

class TemporaryHome
{
public:
    // Points HOME at a new folder below the temporary folder whose name starts with the prefix.
    juce::File enter(const juce::String& prefix)
    {
        if (const char* h = std::getenv("HOME"))
            savedHome = h;
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(prefix + juce::Uuid().toString());
        folder.createDirectory();
        ::setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
        return folder;
    }

    // Points HOME back where it was and deletes the folder.
    void leave()
    {
        ::setenv("HOME", savedHome.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

private:
    juce::String savedHome;
    juce::File folder;
};

} // namespace sorvane_test
