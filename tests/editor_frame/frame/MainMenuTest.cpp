/*
 * Tests the editor's side-panel main menu. They cover which rows it lists in a plug-in and in the
 * standalone application, and the panel's geometry at the editor's 870-pixel height. They also
 * check the footer texts and the header fill, and that choosing a row hides the panel and runs the
 * row's action only on a later message-loop turn. Actions still queued when the editor is
 * destroyed run nothing. The UpdateCheck fixture swaps the update command's probe, message display
 * and check hooks for recorders, so a test can hold the probe on another thread with an atomic
 * flag. Row indices follow the plug-in order: 0 reset, 1 preset folder, 2 update, 3 about.
 */
#include "tests/editor_frame/frame/FrameTestSupport.h"

#include "editor_frame/about/PluginAboutBox.h"
#include "editor_frame/editor/MainMenu.h"
#include "editor_frame/editor/UpdateCommand.h"
#include "editor_frame/toolbar/PluginToolbar.h"
#include "plugin_core/resources/FrameworkKeys.h"
#include "tests/support/ScopedStandalone.h"

#include <atomic>
#include <thread>

namespace frametest
{
namespace
{

using Rect = juce::Rectangle<int>;

using sorvane_test::ScopedStandalone;

// Collects the editor's menu item names in list order, so a whole row list can be compared in one
// expectation.
juce::StringArray rowNames(cmn::PluginEditor& e)
{
    juce::StringArray names;
    for (auto& item : e.getMenuItems())
        names.add(item.name);
    return names;
}

class MainMenu : public FrameFixture
{
protected:
    cmn::PluginEditor::MainMenuContent& content()
    {
        // Requires the side panel's content to be a MainMenuContent: the cast result is
        // dereferenced with no check.
        return *dynamic_cast<cmn::PluginEditor::MainMenuContent*>(editor->getSidePanel()->getContent());
    }

    template <typename T>
    T* findDialogContent()
    {
        // Only the editor's direct children are searched. The first FullClientDialog whose content
        // is a T wins, and nullptr means no such dialog is showing yet, so callers can poll this
        // inside pumpUntil.
        for (auto* child : editor->getChildren())
            if (auto* dialog = dynamic_cast<cmn::FullClientDialog*>(child))
                if (auto* c = dynamic_cast<T*>(dialog->getContent()))
                    return c;
        return nullptr;
    }
};

TEST_F(MainMenu, RowsInThePlugInAndInTheStandaloneApplication)
{
    makeEditor(false);
    EXPECT_EQ(rowNames(*editor), juce::StringArray({ "Reset to defaults", "Open preset folder...",
                                                     "Check for latest update...", "About..." }));
    // The plug-in editor must go before a new one is made. The standalone guard ends before
    // rowNames reads the rows, yet the standalone rows are still there, so the row list is fixed
    // when the editor is built.
    editor.reset();
    {
        ScopedStandalone standalone;
        makeEditor(false);
    }
    EXPECT_EQ(rowNames(*editor),
              juce::StringArray({ "Audio/MIDI Settings...", "Reset to defaults", "Open preset folder...",
                                  "Check for latest update...", "About...", "Quit" }));
    EXPECT_EQ(editor->getNumRows(), 6);
}

TEST_F(MainMenu, PanelGeometryAt870Pixels)
{
    auto& e = makeEditor(false);
    auto& panel = *e.getSidePanel();
    EXPECT_EQ(panel.getParentComponent(), &e);
    // While hidden, the panel sits its full 250-pixel width off the left edge (x = -250). Once
    // shown it moves to x = 0, as the click test below expects.
    EXPECT_EQ(panel.getBounds(), Rect(-250, 0, 250, 870));
    EXPECT_EQ(panel.getTitleBarComponent()->getBounds(), Rect(0, 0, 250, 60));
    // Of the 870-pixel height, the 60-pixel title bar leaves 810 for the content. The footer takes
    // the last 60 of those (y 750 to 810), and the list gets the first 750.
    EXPECT_EQ(content().getBounds(), Rect(0, 60, 250, 810));
    EXPECT_EQ(content().getFooter().getBounds(), Rect(0, 750, 250, 60));
    EXPECT_EQ(content().getList().getBounds(), Rect(0, 0, 250, 750));
    // Row height is 2.5 menu-font heights, and the menu font is 1.1 times the look and feel's
    // regular font. For example, a 12-pixel regular font gives 13.2, and rows of 33.
    EXPECT_EQ(content().getList().getRowHeight(), juce::roundToInt(e.getMenuFont().getHeight() * 2.5f));
    EXPECT_FLOAT_EQ(e.getMenuFont().getHeight(), cmn::PluginLookAndFeel::getInstance()->regularFont.getHeight() * 1.1f);
    EXPECT_EQ(panel.getDismissButton()->getBounds(), Rect(218, 6, 26, 26));
    EXPECT_EQ(panel.getShadowWidth(), 0);
}

TEST_F(MainMenu, FooterAndHeaderTexts)
{
    makeEditor(false);
    using Footer = cmn::PluginEditor::MainMenuContent::MainMenuFooter;
    EXPECT_EQ(Footer::makerLine(), "Orvalis OV Sorvane");
    EXPECT_EQ(Footer::versionLine(), "Version 2.3.0");

    auto& header = *editor->getSidePanel()->getTitleBarComponent();
    const auto image = snapshot(header);
    // Two pixels far apart in the title bar carry the same colour, showing the header fill covers
    // the whole bar.
    EXPECT_EQ(image.getPixelAt(5, 5).getARGB(), 0xff276899u);
    EXPECT_EQ(image.getPixelAt(200, 50).getARGB(), 0xff276899u);
}

TEST_F(MainMenu, MenuButtonShowsThePanelAndChoosingARowClosesItThenRunsTheCommand)
{
    auto& e = makeEditor(true);
    auto& panel = *e.getSidePanel();
    // Without animation the panel moves at once, so its bounds can be checked right after the
    // click.
    panel.animateMoves = false;

    int runs = 0;
    // A counting action stands in for row 0's real command, so only the timing of the call is
    // observed.
    e.getMenuItems()[0].action = [&] { ++runs; };

    e.getToolbar()->getMenuButton().triggerClick();
    drainMessages();
    EXPECT_TRUE(panel.isPanelShowing());
    EXPECT_EQ(panel.getBounds(), Rect(0, 0, 250, 870));

    // Selecting a row hides the panel and clears the selection at once. The action itself waits
    // for the message queue: runs stays 0 until the queue is drained.
    content().getList().selectRow(0);
    EXPECT_FALSE(panel.isPanelShowing());
    EXPECT_EQ(content().getList().getNumSelectedRows(), 0);
    EXPECT_EQ(runs, 0);
    drainMessages();
    EXPECT_EQ(runs, 1);
}

TEST_F(MainMenu, ARowChosenJustBeforeTheEditorGoesRunsNothing)
{
    auto& e = makeEditor(false);
    int runs = 0;
    e.getMenuItems()[1].action = [&] { ++runs; };
    // Row 1's action is queued, then the editor is destroyed before the queue runs. The queued
    // call must find nothing to act on, so the counter stays 0.
    e.selectedRowsChanged(1);
    editor.reset();
    drainMessages();
    EXPECT_EQ(runs, 0);
}

TEST_F(MainMenu, AboutOpensTheAboutBoxInADialog)
{
    auto& e = makeEditor(true);
    e.selectedRowsChanged(3);
    // The about box arrives asynchronously, so the test polls for it before reading its 400 by 400
    // size.
    ASSERT_TRUE(pumpUntil([&] { return findDialogContent<cmn::PluginAboutBox>() != nullptr; }));
    auto* box = findDialogContent<cmn::PluginAboutBox>();
    EXPECT_EQ(box->getWidth(), 400);
    EXPECT_EQ(box->getHeight(), 400);
}

TEST_F(MainMenu, OpenPresetFolderRecreatesAMissingFolderAndOpensItWithoutAShell)
{
    auto& e = makeEditor(false);
    // The launcher collects what the command asks to open. The expectation below wants exactly one
    // entry, the folder's full path.
    RecordingLauncher launcher;
    auto& opened = launcher.opened;
    const auto folder = cmn::getPresetFolder();
    // Deleting the folder first makes the command recreate it. The processor's factoryInstalls
    // counter must then rise by exactly one.
    folder.deleteRecursively();
    const auto installsBefore = processor->factoryInstalls;

    e.selectedRowsChanged(1);
    drainMessages();

    EXPECT_TRUE(folder.isDirectory());
    EXPECT_EQ(processor->factoryInstalls, installsBefore + 1);
    EXPECT_EQ(opened, juce::StringArray { folder.getFullPathName() });
}

TEST_F(MainMenu, ResetToDefaultsSelectsTheDefaultState)
{
    // A preset file with ratio 0.9 and its own uid is written before the editor exists, so the
    // preset manager lists it. With "default" as item 1, it becomes item 2.
    juce::XmlElement preset("OV_Sorvane");
    preset.setAttribute("ratio", "0.9");
    preset.setAttribute("uid", "{other}");
    preset.setAttribute("preset_name", "Other");
    auto file = cmn::getPresetFolder().getChildFile("Mix/Other.ovsv_preset");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE(preset.writeTo(file));

    auto& e = makeEditor(false);
    e.getPresetManager()->selectPreset(2);
    ASSERT_TRUE(pumpUntil([&] { return processor->currentPresetUid == "{other}"; }));
    // Row 0 is "Reset to defaults". It must bring back the default preset uid and the ratio's
    // default 0.5, both asynchronously.
    e.selectedRowsChanged(0);
    EXPECT_TRUE(pumpUntil([&] { return processor->currentPresetUid == cmn::keys::defaultPresetUid; }));
    EXPECT_TRUE(pumpUntil([&] { return processor->parameters.getParameter("ratio")->getValue() == 0.5f; }));
}

//==============================================================================
class UpdateCheck : public MainMenu
{
protected:
    // Gives the editor a version checker (never started: the check is replaced too) and the
    // command a probe and recorders.
    void arm(cmn::PluginEditor& e, std::function<bool()> probe)
    {
        // The checker only has to exist: startCheck is replaced below, so the checker's address is
        // never fetched.
        e.setVersionChecker(std::make_unique<cmn::PluginLatestVersionChecker>("http://127.0.0.1:9/OV_Sorvane.json"));
        auto& command = e.getUpdateCommand();
        command.probe = std::move(probe);
        command.showMessage = [this](const juce::String& text) { messages.add(text); };
        // Reports the fixture's flag, which startCheck sets. A run after a started check therefore
        // sees a check in progress.
        command.isCheckRunning = [this] { return checkRunning; };
        command.startCheck = [this] {
            ++checksStarted;
            checkRunning = true;
        };
    }

    // Every text passed to showMessage, in order.
    juce::StringArray messages;
    // How many times startCheck was called.
    int checksStarted = 0;
    bool checkRunning = false;
};

TEST_F(UpdateCheck, UnreachableSitesShowTheFailureTextAndStartNoCheck)
{
    auto& e = makeEditor(false);
    // A probe answering false means no site is reachable. The command shows noConnectionText once,
    // starts no check, and is no longer busy afterwards.
    arm(e, [] { return false; });
    e.selectedRowsChanged(2);
    ASSERT_TRUE(pumpUntil([&] { return messages.size() == 1; }));
    EXPECT_EQ(messages[0], cmn::UpdateCommand::noConnectionText);
    EXPECT_TRUE(messages[0].startsWith("No internet sites seem to be accessible from your computer."));
    EXPECT_EQ(checksStarted, 0);
    EXPECT_FALSE(e.getUpdateCommand().isBusy());
}

TEST_F(UpdateCheck, WithoutAVersionCheckerTheCommandDoesNothing)
{
    auto& e = makeEditor(false);
    std::atomic<bool> release { false };
    // This probe would block until released. With the checker removed, the command must not start
    // the probe at all: isProbing stays false, and nothing shows once the block is lifted.
    arm(e, [&] {
        while (! release)
            std::this_thread::yield();
        return false;
    });
    e.setVersionChecker(nullptr);

    e.selectedRowsChanged(2);
    drainMessages();
    EXPECT_FALSE(e.getUpdateCommand().isProbing());
    release = true;
    drainMessages();
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(UpdateCheck, ProbeRunsOffTheMessageThreadAndAClickWhileBusyDoesNothing)
{
    auto& e = makeEditor(false);
    std::atomic<bool> release { false };
    std::atomic<int> probes { 0 };
    std::atomic<bool> onMessageThread { true };
    arm(e, [&] {
        ++probes;
        onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        while (! release)
            std::this_thread::yield();
        return true;
    });

    // The first run starts the probe off the message thread and makes the command busy. The second
    // run, while busy, is ignored, so the probe runs once. Its true answer leads to exactly one
    // startCheck.
    e.getUpdateCommand().run();
    EXPECT_TRUE(e.getUpdateCommand().isBusy());
    e.getUpdateCommand().run();
    release = true;
    ASSERT_TRUE(pumpUntil([&] { return checksStarted == 1; }));
    EXPECT_EQ(probes, 1);
    EXPECT_FALSE(onMessageThread);

    // A check in progress: the command does nothing.
    e.getUpdateCommand().run();
    drainMessages();
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(checksStarted, 1);
}

TEST_F(UpdateCheck, AnEditorDeletedDuringTheProbeReceivesNothing)
{
    auto& e = makeEditor(false);
    std::atomic<bool> release { false };
    std::atomic<bool> finished { false };
    arm(e, [&] {
        while (! release)
            std::this_thread::yield();
        finished = true;
        return false;
    });
    e.getUpdateCommand().run();
    // The editor goes while the probe is still blocked. After the probe finishes, its result must
    // reach neither showMessage nor startCheck. The 50-message drain gives any queued callback
    // time to run.
    editor.reset();
    release = true;
    ASSERT_TRUE(pumpUntil([&] { return finished.load(); }));
    drainMessages(50);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(checksStarted, 0);
}

} // namespace
} // namespace frametest
