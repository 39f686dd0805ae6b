// The main menu's "Check for latest update..." in the product editor, through the editor's own
// update command and version checker, answered by a server on this machine: what the server
// says reaches the user as the up-to-date message, the failure message or the new-version
// window.
#include "tests/product/editor/editor/EditorFixture.h"

#include "editor_frame/editor/MainMenu.h"
#include "editor_frame/editor/UpdateCommand.h"
#include "editor_frame/toolbar/PluginToolbar.h"
#include "standalone/update/PluginLatestVersionUserDialog.h"
#include "standalone/update/VersionIsAppOfDateDialog.h"
#include "tests/standalone/update/LoopbackHttpServer.h"

namespace editor_test
{
namespace
{

juce::String versionDocument(const juce::String& version)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty("version", version);
    entry->setProperty("url", "https://www.example.com/download/OV_Sorvane_" + version + ".deb");
    entry->setProperty("notes", "Notes of " + version);
    auto* root = new juce::DynamicObject();
    root->setProperty(cmn::PluginLatestVersionChecker::systemEntryName(), juce::var(entry));
    return juce::JSON::toString(juce::var(root));
}

// The message the editor shows in its overlay, if any.
juce::String shownMessage(juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* dialog = dynamic_cast<cmn::FullClientDialog*>(child))
            if (auto* message = dynamic_cast<cmn::VersionIsAppOfDateDialog*>(dialog->getContent()))
                return message->getMessage();
    return {};
}

// The title of the new-version window, if one is open.
juce::String newVersionWindowTitle()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* window = dynamic_cast<juce::DialogWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
            if (window->isVisible())
                return window->getName();
    return {};
}

TEST_F(EditorFixture, MenuUpdateCheckShowsWhatTheServerAnswered)
{
    sorvane_test::LoopbackHttpServer server;
    auto& e = openEditor(true);
    // The only stand-ins: the connectivity probe asks this machine's server instead of public
    // sites (the tests have no network), and the checker asks it for the version document. The
    // server always answers: the probe's time-out only ends the wait of a failing test.
    e.getUpdateCommand().probe = [&server] {
        const auto options = juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress).withConnectionTimeoutMs(30000);
        return juce::URL(server.address("/")).createInputStream(options) != nullptr;
    };
    e.setVersionChecker(std::make_unique<cmn::PluginLatestVersionChecker>(server.address()));

    auto& items = e.getMenuItems();
    const auto row = (int) std::distance(items.begin(), std::find_if(items.begin(), items.end(), [](const auto& item) {
        return item.name == "Check for latest update...";
    }));
    ASSERT_LT(row, (int) items.size());
    auto& list = dynamic_cast<cmn::PluginEditor::MainMenuContent&>(*e.getSidePanel()->getContent()).getList();

    const struct
    {
        int status;
        juce::String body, message, window;
    } cases[] = {
        { 200, versionDocument("2.3.0"), "The current version of \"OV Sorvane\" is up to date.", {} },
        { 404, "missing", "The check for a new version of \"OV Sorvane\" failed.\nThe update server answered with status 404.", {} },
        { 200, versionDocument("2.4.0"), {}, cmn::PluginLatestVersionUserDialog::windowTitle() },
    };
    for (const auto& c : cases)
    {
        server.respond(c.status, c.body);
        e.getToolbar()->getMenuButton().triggerClick();
        drainMessages();
        list.selectRow(row);
        EXPECT_TRUE(sorvane_test::pumpUntil([&] { return shownMessage(e).isNotEmpty() || newVersionWindowTitle().isNotEmpty(); }, 30000))
            << c.status << " " << c.body;
        EXPECT_EQ(shownMessage(e), c.message);
        EXPECT_EQ(newVersionWindowTitle(), c.window);

        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        EXPECT_TRUE(sorvane_test::pumpUntil([&] { return shownMessage(e).isEmpty() && newVersionWindowTitle().isEmpty(); }, 30000));
        EXPECT_TRUE(sorvane_test::pumpUntil([&] { return ! e.getUpdateCommand().isBusy(); }, 30000));
    }
    EXPECT_TRUE(server.requests().contains("GET /OV_Sorvane.json HTTP/1.1"));
}

} // namespace
} // namespace editor_test
