/*
 * Checks the full-client overlay dialog against a real editor placed on the desktop: where it puts
 * the content, panel, title band and dismiss button, what it paints, how dragging moves the
 * content, and which actions close it under each combination of its two options. The fixture
 * launches overlays through a helper that wraps a TrackedContent, so a close can be confirmed by
 * the content's destructor. TearDown ends all modal state and pumps messages until no overlay is
 * left before it destroys the editor. A parameterised suite runs each closing action against the
 * options it needs.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "plugin_core/dialog/FullClientDialog.h"
#include "plugin_core/dialog/MessageBox.h"
#include "plugin_core/processor/NullAudioProcessor.h"
#include "tests/support/MessagePump.h"

namespace full_client_dialog_test
{
using cmn::FullClientDialog;

using sorvane_test::pumpUntil;

// Stands in for the plug-in editor frame.
struct TestEditor : juce::AudioProcessorEditor, FullClientDialog::ModalEventTarget
{
    // The 800 by 600 size is what every expected position below is worked out from. Deriving from
    // ModalEventTarget makes this editor the kind of component that canModalEventBeSentToComponent
    // accepts when both options are set.
    explicit TestEditor(juce::AudioProcessor& p) : juce::AudioProcessorEditor(p) { setSize(800, 600); }
};

// A content that records its deletion.
struct TrackedContent : juce::Component
{
    // deletedFlag may be null. When it is given, it must outlive the content, which is why
    // DialogCloseTest keeps its flag in the fixture.
    TrackedContent(int w, int h, bool* deletedFlag) : deleted(deletedFlag) { setSize(w, h); }
    ~TrackedContent() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }
    bool* deleted;
};

// Builds a left-button press at pos with c as both the event component and the originating
// component, stamped now, with a click count of one. The tests use it to call the dialog's mouse
// handlers directly, without a real pointer.
juce::MouseEvent mouseAt(juce::Component& c, juce::Point<float> pos)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), pos,
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, pos, now, 1,
                            false);
}

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = std::make_unique<TestEditor>(processor);
        // The editor is put on the desktop and shown so that launched overlays have a visible
        // parent, which the checks on isVisible and isCurrentlyModal depend on.
        editor->addToDesktop(0);
        editor->setVisible(true);
    }

    void TearDown() override
    {
        // An overlay still open at the end would outlive the test body. Ending every modal state
        // lets it close, and pumping until none is left makes sure no overlay is deleted after the
        // editor it covers.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpUntil([this] { return countOverlays() == 0; });
        editor.reset();
    }

    int countOverlays() const
    {
        int n = 0;
        // Counts only direct children of the editor that are overlays, which is where launched
        // overlays sit, since each one covers the editor's local bounds.
        for (auto* child : editor->getChildren())
            if (dynamic_cast<FullClientDialog*>(child) != nullptr)
                ++n;
        return n;
    }

    juce::Component::SafePointer<FullClientDialog> launch(int w, int h, FullClientDialog::Options options,
                                                          bool* deleted = nullptr)
    {
        // The dialog is handed freshly allocated content. The close tests expect that content to
        // be deleted when the dialog closes, and the optional deleted flag records this.
        return FullClientDialog::launch(editor.get(), "Title", new TrackedContent(w, h, deleted), options);
    }

    cmn::NullAudioProcessor processor;
    std::unique_ptr<TestEditor> editor;
};
} // namespace full_client_dialog_test
using namespace full_client_dialog_test;

//==============================================================================
TEST_F(DialogTest, NullContentShowsNothing)
{
    // Null content is refused: launch returns an empty pointer and adds no overlay.
    const auto dialog = FullClientDialog::launch(editor.get(), "Title", nullptr, { true, true });
    EXPECT_EQ(dialog.getComponent(), nullptr);
    EXPECT_EQ(countOverlays(), 0);
}

TEST_F(DialogTest, CoversTheEditorCentresTheContentAndIsModal)
{
    const auto dialog = launch(300, 200, { true, true });
    ASSERT_NE(dialog.getComponent(), nullptr);

    EXPECT_EQ(dialog->getName(), "Title");
    EXPECT_EQ(dialog->getBounds(), editor->getLocalBounds());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isCurrentlyModal(false));
    EXPECT_FLOAT_EQ(dialog->getBackgroundAlpha(), 0.25f);
    EXPECT_EQ(dialog->getTitleHeight(), 22);

    // A 300 by 200 content is centred in the 800 by 600 editor: x = (800 - 300) / 2 = 250 and y =
    // (600 - 200) / 2 = 200.
    EXPECT_EQ(dialog->getContent()->getBounds(), juce::Rectangle<int>(250, 200, 300, 200));
    // The panel adds 20 on the left, right and bottom, and a 22-high title band plus 20 on top:
    // 250 - 20 = 230, 200 - 22 - 20 = 158, 300 + 40 = 340 and 200 + 22 + 40 = 262.
    EXPECT_EQ(dialog->getPanelBounds(), juce::Rectangle<int>(230, 158, 340, 262));
    ASSERT_NE(dialog->getDismissButton(), nullptr);
    // The 40 by 22 button sits in the title band, flush with the content's right edge: 550 - 40 =
    // 510 and 200 - 22 = 178.
    EXPECT_EQ(dialog->getDismissButton()->getBounds(), juce::Rectangle<int>(510, 178, 40, 22));
    EXPECT_EQ(dialog->getDismissButton()->getName(), "dismiss_btn");
    EXPECT_EQ(dialog->getDismissButton()->getTooltip(), "Dismiss");
    EXPECT_FALSE(dialog->getDismissButton()->getWantsKeyboardFocus());
}

TEST_F(DialogTest, SecondOverlayDoesNotDarkenAgainButDrawsItsOwnPanel)
{
    const auto first = launch(300, 200, { true, true });
    // The second overlay asks for neither a dismiss button nor closing on an outside click.
    // Because another overlay already covers the editor, it gets a background alpha of 0.
    const auto second = launch(200, 100, { false, false });
    ASSERT_NE(second.getComponent(), nullptr);
    EXPECT_FLOAT_EQ(first->getBackgroundAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(second->getBackgroundAlpha(), 0.0f);
    EXPECT_EQ(second->getDismissButton(), nullptr);

    juce::Image image(juce::Image::ARGB, 800, 600, true);
    {
        juce::Graphics g(image);
        // The image starts fully transparent, so after painting it shows only what this one
        // overlay draws.
        second->paint(g);
    }

    // (5, 5) lies outside the panel, so any dimming would show there.
    EXPECT_EQ(image.getPixelAt(5, 5).getAlpha(), 0); // no dimming
    EXPECT_TRUE(second->getShadowImage().isValid());
    // The cached shadow image is exactly as wide as the panel.
    EXPECT_EQ(second->getShadowImage().getBounds().getWidth(), second->getPanelBounds().getWidth());
    // The 200 by 100 content starts at y = 250, so (400, 240) falls in the title band from 228 to
    // 250. That point is inside the panel but above the content.
    EXPECT_EQ(image.getPixelAt(400, 300 - 60).getARGB(), 0xff17212bu); // the panel around the content
}

TEST_F(DialogTest, DismissButtonKeepsToTheRightEndOfTheTitleBand)
{
    // 30 is narrower than the 40-wide button. In that case the button starts at the content's left
    // edge instead of ending at its right edge.
    for (int width : { 300, 30 })
    {
        const auto dialog = launch(width, 100, { true, false });
        const auto content = dialog->getContent()->getBounds();
        const auto button = dialog->getDismissButton()->getBounds();
        EXPECT_EQ(button.getX(), width < 40 ? content.getX() : content.getRight() - 40) << width;
        EXPECT_EQ(button.getWidth(), 40);
        EXPECT_EQ(button.getHeight(), 22);
        EXPECT_EQ(button.getBottom(), content.getY());
        // Each pass closes its overlay and waits until it is gone, so the next launch is again the
        // only overlay.
        dialog->postCommandMessage(FullClientDialog::closeCommandId);
        EXPECT_TRUE(pumpUntil([&] { return dialog == nullptr; }));
    }
}

TEST_F(DialogTest, ContentStaysTwentyPixelsFromTheTopAndLeft)
{
    const auto dialog = launch(300, 200, { true, true });
    auto* content = dialog->getContent();

    // Moving the content directly is corrected by the dialog: (3, 7) ends up at (20, 20).
    content->setTopLeftPosition(3, 7);
    EXPECT_EQ(content->getPosition(), juce::Point<int>(20, 20));

    // Content larger than the 800 by 600 editor cannot be centred in it, so it is placed at the
    // same (20, 20) minimum.
    const auto big = launch(1000, 900, { true, true });
    EXPECT_EQ(big->getContent()->getPosition(), juce::Point<int>(20, 20));
}

TEST_F(DialogTest, FollowsTheEditorsSizeAndRecentres)
{
    const auto dialog = launch(300, 200, { true, true });
    // The overlay follows the editor's new size at once, with no messages pumped. The content is
    // centred again at (1000 / 2, 700 / 2) = (500, 350).
    editor->setSize(1000, 700);
    EXPECT_EQ(dialog->getBounds(), juce::Rectangle<int>(0, 0, 1000, 700));
    EXPECT_EQ(dialog->getContent()->getBounds().getCentre(), juce::Point<int>(500, 350));
}

TEST_F(DialogTest, ShadowIsKeptOnAMoveAndRemadeOnAResize)
{
    const auto dialog = launch(300, 200, { true, true });
    juce::Image image(juce::Image::ARGB, 800, 600, true);
    {
        juce::Graphics g(image);
        // The shadow is valid after the first paint, and the later checks compare against that
        // image.
        dialog->paint(g);
    }
    const auto shadow = dialog->getShadowImage();
    ASSERT_TRUE(shadow.isValid());

    // A move keeps the panel size, so the cached image must be the very same one. Resizing the
    // content to 200 by 200 changes the panel size, and afterwards no valid shadow is held.
    dialog->getContent()->setTopLeftPosition(100, 100);
    dialog->getPanelBounds();
    EXPECT_EQ(dialog->getShadowImage(), shadow);

    dialog->getContent()->setSize(200, 200);
    dialog->getPanelBounds();
    EXPECT_FALSE(dialog->getShadowImage().isValid());
}

TEST_F(DialogTest, DraggingThePanelMovesTheContentButKeepsItInside)
{
    const auto dialog = launch(300, 200, { true, true });
    auto* content = dialog->getContent();
    // The content starts at (250, 200), so this point is (255, 190). That lies inside the title
    // band, which runs from y = 178 to 200.
    const auto titlePoint = content->getPosition().toFloat() + juce::Point<float>(5.0f, -10.0f);

    dialog->mouseDown(mouseAt(*dialog, titlePoint));
    EXPECT_TRUE(dialog->isDragging());

    dialog->mouseDrag(mouseAt(*dialog, titlePoint + juce::Point<float>(50.0f, 30.0f)));
    // Dragging by (50, 30) moves the content by the same amount: (250 + 50, 200 + 30).
    EXPECT_EQ(content->getPosition(), juce::Point<int>(300, 230));

    dialog->mouseDrag(mouseAt(*dialog, { 2000.0f, 2000.0f }));
    // A drag far past the bottom-right is clamped, so the whole content stays inside the overlay.
    EXPECT_TRUE(dialog->getLocalBounds().contains(content->getBounds())) << content->getBounds().toString();

    dialog->mouseDrag(mouseAt(*dialog, { -2000.0f, -2000.0f }));
    // Far past the top-left, the content stops at the 20-pixel minimum from the top and left.
    EXPECT_EQ(content->getPosition(), juce::Point<int>(20, 20));

    dialog->mouseUp(mouseAt(*dialog, { 0.0f, 0.0f }));
    EXPECT_FALSE(dialog->isDragging());
    // Releasing after a drag is not taken as an outside click, so the overlay stays open.
    EXPECT_NE(dialog.getComponent(), nullptr);
}

//==============================================================================
struct CloseCase
{
    // name becomes the instantiated test's suffix. act performs the closing attempt, and closes
    // says whether the overlay must go away.
    const char* name;
    FullClientDialog::Options options;
    std::function<void(FullClientDialog&)> act;
    bool closes;
};

class DialogCloseTest : public DialogTest, public ::testing::WithParamInterface<CloseCase>
{
protected:
    // Set by the content's destructor. An overlay that stays open outlives the test body and is
    // only deleted when TearDown ends the modal state, so the flag lives in the fixture.
    bool deleted = false;
};

TEST_P(DialogCloseTest, ClosesOnlyWhereTheOptionsAllow)
{
    const auto& c = GetParam();
    const auto dialog = launch(300, 200, c.options, &deleted);
    ASSERT_NE(dialog.getComponent(), nullptr);

    c.act(*dialog);

    // A close may be posted rather than done at once, so this branch pumps messages until the
    // SafePointer goes null, then checks that the content was deleted too.
    if (c.closes)
    {
        EXPECT_TRUE(pumpUntil([&] { return dialog == nullptr; }));
        EXPECT_TRUE(deleted);
        EXPECT_EQ(countOverlays(), 0);
    }
    else
    {
        // Anything the action posted has run once the loop is empty; the overlay must remain.
        sorvane_test::flushMessages(20);
        EXPECT_NE(dialog.getComponent(), nullptr);
        EXPECT_FALSE(deleted);
    }
}

// Options read { dismiss button, close on outside click }. The close command and closeFromContent
// close under any options. Escape, a click outside the panel and blocked input close only when
// both options are set. A command other than closeCommandId and an unhandled key close nothing.
// (235, 300) is right of the panel edge at 230 but left of the content at 250, so it hits the
// panel margin.
INSTANTIATE_TEST_SUITE_P(
    Actions, DialogCloseTest,
    ::testing::Values(
        CloseCase { "dismissButton", { true, false }, [](FullClientDialog& d) { d.getDismissButton()->triggerClick(); }, true },
        CloseCase { "closeCommand", { false, false }, [](FullClientDialog& d) { d.postCommandMessage(FullClientDialog::closeCommandId); }, true },
        CloseCase { "otherCommand", { true, true }, [](FullClientDialog& d) { d.postCommandMessage(42); }, false },
        CloseCase { "fromContent", { false, false }, [](FullClientDialog& d) { FullClientDialog::closeFromContent(d.getContent()); }, true },
        CloseCase { "escapeBothOptions", { true, true }, [](FullClientDialog& d) { EXPECT_TRUE(d.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey))); }, true },
        CloseCase { "escapeNoOutsideClick", { true, false }, [](FullClientDialog& d) { EXPECT_TRUE(d.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey))); }, false },
        CloseCase { "otherKey", { true, true }, [](FullClientDialog& d) { EXPECT_FALSE(d.keyPressed(juce::KeyPress('a'))); }, false },
        CloseCase { "outsideClickBothOptions", { true, true }, [](FullClientDialog& d) { d.mouseDown(mouseAt(d, { 5.0f, 5.0f })); }, true },
        CloseCase { "outsideClickNoDismissButton", { false, true }, [](FullClientDialog& d) { d.mouseDown(mouseAt(d, { 5.0f, 5.0f })); }, false },
        CloseCase { "outsideClickNoOutsideOption", { true, false }, [](FullClientDialog& d) { d.mouseDown(mouseAt(d, { 5.0f, 5.0f })); }, false },
        CloseCase { "clickInPanelMargin", { true, true }, [](FullClientDialog& d) { d.mouseDown(mouseAt(d, { 235.0f, 300.0f })); }, false },
        CloseCase { "blockedInputBothOptions", { true, true }, [](FullClientDialog& d) { d.inputAttemptWhenModal(); }, true },
        CloseCase { "blockedInputOneOption", { false, true }, [](FullClientDialog& d) { d.inputAttemptWhenModal(); }, false }),
    [](const auto& info) { return std::string(info.param.name); });

//==============================================================================
TEST_F(DialogTest, ModalEventsReachOnlyAlertsAndTheEditorWhenBothOptionsAreSet)
{
    // A real alert window stands for the components that may receive modal events under either
    // option.
    juce::Component plain;
    juce::AlertWindow alert("a", "b", juce::MessageBoxIconType::NoIcon);

    struct Case { FullClientDialog::Options options; const juce::Component* target; bool expected; };
    const auto both = FullClientDialog::Options { true, true };
    const auto one = FullClientDialog::Options { true, false };
    const Case cases[] = {
        { both, editor.get(), true }, { one, editor.get(), false },
        { both, &alert, true },       { one, &alert, true },
        { both, &plain, false },      { both, nullptr, false },
    };

    for (const auto& c : cases)
    {
        // A dialog built directly, without launch, is enough to ask where modal events may go.
        // Alerts pass under either option, the editor only under both, and a plain component or
        // null never.
        FullClientDialog dialog("t", editor.get(), new juce::Component(), c.options);
        EXPECT_EQ(dialog.canModalEventBeSentToComponent(c.target), c.expected);
    }
}

TEST_F(DialogTest, DismissCrossColourFollowsTheButtonState)
{
    const auto dialog = launch(300, 200, { true, true });
    auto* button = dialog->getDismissButton();

    // The first flag changes the cross from its idle colour to a brighter one. The second flag,
    // and likewise a disabled dialog, lowers the alpha to 153.
    EXPECT_EQ(button->getCrossColour(false, false).getARGB(), 0xff708499u);
    EXPECT_EQ(button->getCrossColour(true, false).getARGB(), 0xfffcfcfcu);
    EXPECT_EQ(button->getCrossColour(true, true).getAlpha(), 153);
    dialog->setEnabled(false);
    EXPECT_EQ(button->getCrossColour(false, false).getAlpha(), 153);
}

TEST_F(DialogTest, MessageBoxReportsTheButtonAfterClosing)
{
    int result = -1;
    // The box passes the clicked button's index to the callback and is launched like any other
    // content.
    auto* box = new FullClientDialog::MessageBox("Replace the preset?", { "OK", "Cancel" },
                                                 [&](int index) { result = index; });
    const auto dialog = FullClientDialog::launch(editor.get(), "Question", box, { false, false });
    ASSERT_EQ(box->getNumButtons(), 2);

    box->getButton(1)->triggerClick();
    // Both must hold: the callback has run and the overlay has closed.
    EXPECT_TRUE(pumpUntil([&] { return result != -1 && dialog == nullptr; }));
    EXPECT_EQ(result, 1);
}
