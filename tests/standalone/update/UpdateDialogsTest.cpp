/*
 * Covers what the user sees after a version check. When the version is up to date, the message
 * goes into a VersionIsAppOfDateDialog shown as a modal FullClientDialog overlay inside the
 * editor. When a version is offered, a PluginLatestVersionUserDialog opens in its own modal
 * desktop DialogWindow. The fixture puts the editor on the desktop, marks the checker as finished
 * with status 200 and installs a RecordingLauncher through ExternalLauncher::ScopedOverride, so
 * each test sets only the checker fields it needs. Tests click through real peer mouse events and
 * pump the message loop until windows go. TearDown cancels every modal and waits for all dialog
 * windows to close, so no test inherits another's window.
 */
#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "plugin_core/launch/ExternalLauncher.h"
#include "standalone/update/PluginLatestVersionChecker.h"
#include "standalone/update/PluginLatestVersionUserDialog.h"
#include "standalone/update/VersionCheckResult.h"
#include "standalone/update/VersionIsAppOfDateDialog.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using cmn::FullClientDialog;
using cmn::PluginLatestVersionChecker;
using sorvane_test::pumpUntil;

// Stands in for the plug-in editor frame.
struct TestEditor : juce::Component, FullClientDialog::ModalEventTarget
{
    // The overlay dialog is expected at 500 by 200, which fits inside this 800 by 600 editor.
    TestEditor() { setSize(800, 600); }
};

// Records what would have been opened, and whether any dialog window was still on screen then.
struct RecordingLauncher : cmn::ExternalLauncher
{
    // Records each target together with the screen state at the moment of opening, so a test can
    // tell whether the dialog had already closed. Returns true to report that the open succeeded.
    bool open(const juce::String& target) override
    {
        opened.add(target);
        bool windowShown = false;
        // Scans every top-level window, because the new-version window has no parent component.
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* w = dynamic_cast<juce::DialogWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
                windowShown = windowShown || w->isVisible();
        dialogShownWhenOpened.add(windowShown);
        modalsWhenOpened.add(juce::ModalComponentManager::getInstance()->getNumModalComponents());
        return true;
    }
    juce::StringArray opened;
    juce::Array<bool> dialogShownWhenOpened;
    juce::Array<int> modalsWhenOpened;
};

// A real mouse click through the component's window, so the button sees the pointer over it.
void click(juce::Component& c)
{
    // Peer events need a peer, which exists only for a component on the desktop. The centre is
    // converted into the peer component's coordinates because events arrive there.
    auto* peer = c.getPeer();
    ASSERT_NE(peer, nullptr);
    const auto at = peer->getComponent().getLocalPoint(&c, c.getLocalBounds().getCentre()).toFloat();
    const auto now = juce::Time::currentTimeMillis();
    using Source = juce::MouseInputSource::InputSourceType;
    const juce::ModifierKeys none, left(juce::ModifierKeys::leftButtonModifier);
    const auto pressure = juce::MouseInputSource::defaultPressure;
    // A move with no button, then a press, then a release at one point, each a millisecond later,
    // give the button a whole click with the pointer over it.
    peer->handleMouseEvent(Source::mouse, at, none, pressure, 0.0f, now);
    peer->handleMouseEvent(Source::mouse, at, left, pressure, 0.0f, now + 1);
    peer->handleMouseEvent(Source::mouse, at, none, pressure, 0.0f, now + 2);
}

// Searches direct children only. Returns null when no child has that name or the named child is
// another type.
template <typename Type>
Type* findChild(juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return dynamic_cast<Type*>(child);
    return nullptr;
}

// Returns the first DialogWindow among the top-level windows, or null. TearDown uses it to wait
// until none remain.
juce::DialogWindow* openDialogWindow()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = dynamic_cast<juce::DialogWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
            return w;
    return nullptr;
}

class UpdateDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Putting the editor on the desktop gives it a peer, so overlays inside it can take real
        // clicks.
        editor.addToDesktop(0);
        editor.setVisible(true);
        // A finished check with status 200, an empty failureReason and no new version is the
        // up-to-date case. Tests change only what they need from here.
        checker.checkFinished = true;
        checker.statusCode = 200;
    }

    void TearDown() override
    {
        // Closes anything a failed test left open; the closing is asynchronous, so the loop is
        // pumped until it completes.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpUntil([] { return openDialogWindow() == nullptr
                              && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
    }

    void offerNewVersion(const juce::String& notes)
    {
        checker.newVersionAvailable = true;
        checker.downloadUrl = "https://www.example.com/download/OV_Sorvane_2.4.0.deb";
        checker.releaseNotes = notes;
    }

    TestEditor editor;
    // This address is never contacted: no test here starts the checker's thread, and every result
    // field is set directly.
    PluginLatestVersionChecker checker { "http://127.0.0.1:9/OV_Sorvane.json" };
    RecordingLauncher launcher;
    // Declared after launcher, so it is destroyed first and the override ends before the launcher
    // it points to goes.
    cmn::ExternalLauncher::ScopedOverride useLauncher { launcher };
};

TEST_F(UpdateDialogsTest, MessagesNameTheProductAndGiveTheFailureReason)
{
    // With an empty failureReason the message reports the version as up to date. Once a reason is
    // set, the failed message is followed by a newline and that reason.
    EXPECT_EQ(cmn::versionCheckMessage(checker), "The current version of \"OV Sorvane\" is up to date.");

    checker.failureReason = "The update server answered with status 400.";
    EXPECT_EQ(cmn::versionCheckMessage(checker),
              "The check for a new version of \"OV Sorvane\" failed.\nThe update server answered with status 400.");

    EXPECT_EQ(cmn::PluginLatestVersionUserDialog::windowTitle(), "A new version of 'OV Sorvane' is available");
}

TEST_F(UpdateDialogsTest, MessageDialogLaysOutItsButtonIconAndText)
{
    cmn::VersionIsAppOfDateDialog dialog(&editor, "message");
    EXPECT_EQ(dialog.getOkButton().getButtonText(), "Ok");
    EXPECT_TRUE(dialog.getOkButton().isVisible());

    dialog.setSize(500, 200);
    // At 500 by 200 the layout is fixed to these rectangles. At a height of 30 the button shrinks
    // to 10 pixels high and the icon and text collapse to empty. At 15 by 15 the button width
    // clamps to 0 rather than going negative.
    EXPECT_EQ(dialog.getOkButton().getBounds(), juce::Rectangle<int>(182, 166, 129, 24));
    EXPECT_EQ(dialog.getIconBounds(), juce::Rectangle<int>(33, 33, 94, 94));
    EXPECT_EQ(dialog.getTextBounds(), juce::Rectangle<int>(150, 30, 340, 100));

    dialog.setSize(500, 30);
    EXPECT_EQ(dialog.getOkButton().getBounds(), juce::Rectangle<int>(182, 10, 129, 10));
    EXPECT_TRUE(dialog.getIconBounds().isEmpty());
    EXPECT_EQ(dialog.getTextBounds().getHeight(), 0);

    dialog.setSize(15, 15);
    EXPECT_EQ(dialog.getOkButton().getWidth(), 0);
}

TEST_F(UpdateDialogsTest, MessageDialogPaintsTheDiscWithAHoleAndTheText)
{
    cmn::VersionIsAppOfDateDialog dialog(&editor, "The current version of \"OV Sorvane\" is up to date.");
    dialog.setSize(500, 200);
    // Hiding the button leaves only the painted disc and text in the snapshot.
    dialog.getOkButton().setVisible(false);
    const auto image = dialog.createComponentSnapshot(dialog.getLocalBounds(), true, 1.0f);

    const auto window = cmn::PluginLookAndFeel::getInstance()->windowColour;
    // Pixels are matched within 2 per channel, which allows for blending and rounding.
    const auto disc = window.overlaidWith(juce::Colour(0x6600b0b9));
    auto near = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2
               && std::abs(a.getBlue() - b.getBlue()) <= 2;
    };

    EXPECT_TRUE(near(image.getPixelAt(3, 3), window));
    // The left of the disc is solid; the question mark's dot, near the bottom centre, is a hole.
    EXPECT_TRUE(near(image.getPixelAt(45, 80), disc));
    // Column 80, rows 100 to 126, crosses the question mark's dot. Any window-coloured pixel there
    // shows that the dot is cut out of the disc.
    int holes = 0;
    for (int y = 100; y < 127; ++y)
        holes += near(image.getPixelAt(80, y), window) ? 1 : 0;
    EXPECT_GT(holes, 0);

    // Light text lies in the text area only.
    int lightInText = 0;
    // Scans the text bounds found in the layout test, 150,30 by 340 by 100.
    for (int y = 30; y < 130; ++y)
        for (int x = 150; x < 490; ++x)
            lightInText += image.getPixelAt(x, y).getBrightness() > 0.7f ? 1 : 0;
    EXPECT_GT(lightInText, 50);
}

TEST_F(UpdateDialogsTest, UpToDateMessageShowsInTheEditorOverlayAndOkClosesIt)
{
    // A null editor shows nothing and returns null.
    EXPECT_EQ(cmn::showVersionMessageDialog(nullptr, "x"), nullptr);

    cmn::showVersionCheckResult(&editor, &checker);
    // The up-to-date result becomes the currently modal component, an overlay parented to the
    // editor rather than a window.
    auto* overlay = dynamic_cast<FullClientDialog*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(overlay, nullptr);
    // OK may delete the overlay, so the SafePointer lets the wait accept either deletion or no
    // longer being modal.
    juce::Component::SafePointer<FullClientDialog> safe(overlay);
    EXPECT_EQ(overlay->getParentComponent(), &editor);
    EXPECT_EQ(overlay->getName(), "Latest Version Checker");
    EXPECT_NE(overlay->getDismissButton(), nullptr);

    auto* dialog = dynamic_cast<cmn::VersionIsAppOfDateDialog*>(overlay->getContent());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getMessage(), "The current version of \"OV Sorvane\" is up to date.");
    EXPECT_EQ(dialog->getWidth(), 500);
    EXPECT_EQ(dialog->getHeight(), 200);

    click(dialog->getOkButton());
    EXPECT_TRUE(pumpUntil([&] { return safe == nullptr || ! safe->isCurrentlyModal(); }));
    EXPECT_TRUE(launcher.opened.isEmpty());
}

TEST_F(UpdateDialogsTest, NewVersionOpensItsOwnWindowLaidOutAsDrawn)
{
    offerNewVersion("Line one\nLine two");
    cmn::showVersionCheckResult(&editor, &checker);

    // An offered version opens a separate desktop window that is modal, has no parent component
    // and uses the native title bar.
    auto* window = openDialogWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), "A new version of 'OV Sorvane' is available");
    EXPECT_TRUE(window->isCurrentlyModal());
    EXPECT_TRUE(window->isOnDesktop());
    EXPECT_TRUE(window->isUsingNativeTitleBar());
    EXPECT_FALSE(window->isResizable());
    EXPECT_EQ(window->getBackgroundColour(), juce::Colour(0xff0e1621));
    EXPECT_EQ(window->getParentComponent(), nullptr);

    auto* dialog = dynamic_cast<cmn::PluginLatestVersionUserDialog*>(window->getContentComponent());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getWidth(), 518);
    EXPECT_EQ(dialog->getHeight(), 269);
    EXPECT_TRUE(dialog->hasIcon());

    // Expected child bounds inside the 518 by 269 content. Labels must be 15 high, top-left
    // justified and not editable. The notes editor must be read-only and multi-line, with no caret
    // or popup menu.
    const struct { const char* name; juce::Rectangle<int> bounds; juce::String text; } children[] = {
        { "Content Label", { 88, 40, 397, 51 },
          "A new version of 'OV Sorvane' is available - would you like to download it?" },
        { "Change Log Label", { 22, 92, 341, 24 }, "Release Notes:" },
        { "Change Log", { 24, 112, 476, 102 }, "Line one\nLine two" },
        { "OK Button", { 340, 232, 70, 28 }, "OK" },
        { "Cancel Button", { 424, 232, 70, 28 }, "Cancel" },
    };
    // Each child is checked according to its actual type: label, button or text editor.
    for (const auto& c : children)
    {
        auto* child = findChild<juce::Component>(*dialog, c.name);
        ASSERT_NE(child, nullptr) << c.name;
        EXPECT_EQ(child->getBounds(), c.bounds) << c.name;
        if (auto* label = dynamic_cast<juce::Label*>(child))
        {
            EXPECT_EQ(label->getText(), c.text);
            EXPECT_EQ(label->getFont().getHeight(), 15.0f);
            EXPECT_EQ(label->getJustificationType(), juce::Justification::topLeft);
            EXPECT_FALSE(label->isEditable());
        }
        else if (auto* button = dynamic_cast<juce::Button*>(child))
            EXPECT_EQ(button->getButtonText(), c.text);
        else if (auto* notes = dynamic_cast<juce::TextEditor*>(child))
        {
            EXPECT_EQ(notes->getText(), c.text);
            EXPECT_TRUE(notes->isMultiLine());
            EXPECT_TRUE(notes->isReadOnly());
            EXPECT_FALSE(notes->isCaretVisible());
            EXPECT_FALSE(notes->isPopupMenuEnabled());
            EXPECT_TRUE(notes->getReturnKeyStartsNewLine());
        }
    }

    // The background is the window colour and the icon is drawn in its square.
    const auto image = dialog->createComponentSnapshot(dialog->getLocalBounds(), true, 1.0f);
    // Point 5,250 lies left of every child, whose left edges start at 22, so only background shows
    // there.
    EXPECT_EQ(image.getPixelAt(5, 250), juce::Colour(0xff0e1621));
    int iconPixels = 0;
    // The icon square spans 64 by 64 from 20,17, and more than 200 of its 4096 pixels must differ
    // from the background.
    for (int y = 17; y < 81; ++y)
        for (int x = 20; x < 84; ++x)
            iconPixels += image.getPixelAt(x, y) != juce::Colour(0xff0e1621) ? 1 : 0;
    EXPECT_GT(iconPixels, 200);
}

TEST_F(UpdateDialogsTest, EmptyReleaseNotesStillOpenTheWindow)
{
    // Empty notes leave the Change Log empty, but the window still opens.
    offerNewVersion({});
    cmn::showVersionCheckResult(&editor, &checker);
    auto* window = openDialogWindow();
    ASSERT_NE(window, nullptr);
    auto* notes = findChild<juce::TextEditor>(*window->getContentComponent(), "Change Log");
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->getText().isEmpty());
}

TEST_F(UpdateDialogsTest, OkClosesTheWindowBeforeOpeningTheDownloadPage)
{
    offerNewVersion("notes");
    cmn::showVersionCheckResult(&editor, &checker);
    juce::Component::SafePointer<juce::DialogWindow> window(openDialogWindow());
    ASSERT_NE(window, nullptr);

    click(*findChild<juce::Button>(*window->getContentComponent(), "OK Button"));

    // Exactly one open, of downloadUrl. When it happened no dialog window was visible and no modal
    // component was left, so the window closed first.
    ASSERT_EQ(launcher.opened, juce::StringArray(checker.downloadUrl));
    EXPECT_FALSE(launcher.dialogShownWhenOpened[0]);
    EXPECT_EQ(launcher.modalsWhenOpened[0], 0);
    // The window is deleted asynchronously, so the loop is pumped until the SafePointer clears.
    EXPECT_TRUE(pumpUntil([&] { return window == nullptr; }));
}

TEST_F(UpdateDialogsTest, CancelAndEscapeCloseTheWindowAndOpenNothing)
{
    offerNewVersion("notes");

    // Runs the same flow twice, first with a Cancel click and then with Escape on the peer. Each
    // must delete the window, and neither may launch anything.
    for (const bool escape : { false, true })
    {
        cmn::showVersionCheckResult(&editor, &checker);
        juce::Component::SafePointer<juce::DialogWindow> window(openDialogWindow());
        ASSERT_NE(window, nullptr);

        if (escape)
            window->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
        else
            click(*findChild<juce::Button>(*window->getContentComponent(), "Cancel Button"));

        EXPECT_TRUE(pumpUntil([&] { return window == nullptr; })) << (escape ? "Escape" : "Cancel");
    }

    EXPECT_TRUE(launcher.opened.isEmpty());
}

TEST_F(UpdateDialogsTest, AButtonOutsideAWindowDoesNothing)
{
    offerNewVersion("notes");
    // This dialog sits in no window; calling buttonClicked directly with its OK button must open
    // nothing.
    cmn::PluginLatestVersionUserDialog dialog(checker);
    dialog.buttonClicked(findChild<juce::Button>(dialog, "OK Button"));
    EXPECT_TRUE(launcher.opened.isEmpty());
}

} // namespace
