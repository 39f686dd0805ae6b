// A fresh, empty HOME for one test: the preset, settings and application-data folders that the
// code under test finds below HOME (or below XDG_CONFIG_HOME, which is pointed inside it too)
// are then its own, and are deleted afterwards.
#pragma once

#include "tests/support/ScopedEnvironment.h"

#include <JuceHeader.h>

#include <optional>

namespace sorvane_test
{

class TemporaryHome
{
public:
    // Points HOME at a new folder below the temporary folder whose name starts with the prefix,
    // and XDG_CONFIG_HOME at its .config folder.
    juce::File enter(const juce::String& prefix)
    {
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(prefix + juce::Uuid().toString());
        folder.createDirectory();
        home.emplace("HOME", folder.getFullPathName());
        configHome.emplace("XDG_CONFIG_HOME", folder.getChildFile(".config").getFullPathName());
        return folder;
    }

    // Points HOME and XDG_CONFIG_HOME back where they were and deletes the folder.
    void leave()
    {
        configHome.reset();
        home.reset();
        folder.deleteRecursively();
    }

private:
    std::optional<ScopedEnvironment> home, configHome;
    juce::File folder;
};

} // namespace sorvane_test
