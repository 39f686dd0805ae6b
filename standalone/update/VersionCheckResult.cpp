/*
 * Picks what the editor shows once a check has ended, going by the checker's checkFinished,
 * newVersionAvailable and failureReason.
 */
#include "standalone/update/VersionCheckResult.h"

#include "plugin_core/resources/FrameworkKeys.h"
#include "standalone/update/PluginLatestVersionChecker.h"
#include "standalone/update/PluginLatestVersionUserDialog.h"
#include "standalone/update/VersionIsAppOfDateDialog.h"

namespace cmn
{

juce::String versionCheckMessage(const PluginLatestVersionChecker& checker)
{
    // The check counts as up to date only when it finished without a reason. A finished check with
    // a reason, and any unfinished check, is reported as failed.
    if (checker.checkFinished && checker.failureReason.isEmpty())
        return juce::String("The current version of \"_APP_\" is up to date.").replace("_APP_", keys::productName);

    const auto reason = checker.failureReason.isNotEmpty() ? checker.failureReason
                                                           : juce::String("The check did not finish.");
    // Each CR or LF in the reason becomes a space, which keeps the reason to the one line after
    // the heading.
    return juce::String("The check for a new version of \"_APP_\" failed.").replace("_APP_", keys::productName)
           + "\n" + reason.replaceCharacters("\r\n", "  ");
}

void showVersionCheckResult(juce::Component* editor, PluginLatestVersionChecker* checker)
{
    if (checker == nullptr)
        return;

    // Only a finished check that offers a newer version opens the separate window, and that window
    // does not need the editor.
    if (checker->checkFinished && checker->newVersionAvailable)
    {
        PluginLatestVersionUserDialog::launch(*checker);
        return;
    }

    showVersionMessageDialog(editor, versionCheckMessage(*checker));
}

} // namespace cmn
