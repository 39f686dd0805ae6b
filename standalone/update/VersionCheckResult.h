#pragma once

#include <JuceHeader.h>

namespace cmn
{

class PluginLatestVersionChecker;

// What the editor shows when an update check has ended; the body of the editor's
// PluginLatestVersionChecker::Listener::versionCheckFinished, which calls
//
//     showVersionCheckResult(this, checker);
//
// on the message thread. With a newer version it opens the new-version window
// (PluginLatestVersionUserDialog::launch); otherwise it shows versionCheckMessage over
// `editor` with showVersionMessageDialog. A null checker shows nothing.
void showVersionCheckResult(juce::Component* editor, PluginLatestVersionChecker* checker);

// The message for a check that found no newer version: up to date, or, when the check could
// not be completed, that it failed, with the reason on its own line.
juce::String versionCheckMessage(const PluginLatestVersionChecker& checker);

} // namespace cmn
