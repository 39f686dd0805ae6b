// Dialogs requested through the processor appear over its active editor and nowhere else.

#include <gtest/gtest.h>

#include <thread>

#include "plugin_core/dialog/MessageBox.h"
#include "tests/plugin_core/processor/TestProcessor.h"

namespace
{

using test::TestProcessor;

// Checks how dialogs requested through TestProcessor reach the user. With no editor, content and
// callbacks are deleted at once and nothing turns modal. With an editor, each request adds a modal
// cmn::FullClientDialog as a direct child of it. Tracked and ResultCallback write into
// caller-owned variables when they are destroyed or get a result, so a test can see when ownership
// ends and what was reported. openEditor must run before a test looks for a dialog. TearDown
// cancels modal state, pumps messages until overlays are gone, and then deletes the editor.
struct Tracked : juce::Component
{
    explicit Tracked(bool& deletedFlag) : deleted(deletedFlag) { setSize(200, 100); }
    ~Tracked() override { deleted = true; }
    bool& deleted;
};

// Stores the modal result and its own deletion in caller-owned variables; the tests start result
// at -1 so an unreported result stays visible.
struct ResultCallback : juce::ModalComponentManager::Callback
{
    ResultCallback(int& resultOut, bool& deletedOut) : result(resultOut), deleted(deletedOut) {}
    ~ResultCallback() override { deleted = true; }
    void modalStateFinished(int r) override { result = r; }
    int& result;
    bool& deleted;
};

// Looks only at the editor's direct children and returns the first dialog, or null when none is
// attached.
cmn::FullClientDialog* findDialog(juce::Component& editor)
{
    for (auto* c : editor.getChildren())
        if (auto* dialog = dynamic_cast<cmn::FullClientDialog*>(c))
            return dialog;
    return nullptr;
}

class ProcessorDialogs : public ::testing::Test
{
protected:
    void openEditor()
    {
        // The factory must be set before createEditorIfNeeded, which builds the editor through it.
        p.editorFactory = [this] {
            auto* editor = new juce::GenericAudioProcessorEditor(p);
            editor->setSize(800, 600);
            return editor;
        };
        editor = p.createEditorIfNeeded();
        ASSERT_NE(editor, nullptr);
    }

    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        // An overlay is deleted (with its content) a little after its modal state ends; wait
        // for that too, so no content outlives the test whose locals it refers to.
        test::pumpUntil([this] {
            return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0
                && (editor == nullptr || findDialog(*editor) == nullptr);
        });
        // The editor is deleted only after the wait, because the overlay sits among its children
        // until it goes.
        delete editor;
    }

    TestProcessor p;
    juce::AudioProcessorEditor* editor = nullptr;
    // Set when a dialog's content goes. A member, not a local of the test: a dialog left open
    // at the end of a test goes in TearDown, after the test's locals.
    bool contentDeleted = false;
};

TEST_F(ProcessorDialogs, NothingIsShownWithoutAnEditor)
{
    bool callbackDeleted = false;
    int result = -1;

    p.showDialog("Title", new Tracked(contentDeleted), {});
    p.showAskUser("Question", "Sure?", { "Yes", "No" }, new ResultCallback(result, callbackDeleted));
    p.showErrorMessage("Error", "Something failed");

    // Without an editor, the content and the callback are already gone when the calls return, and
    // the callback never received a result.
    EXPECT_TRUE(contentDeleted);
    EXPECT_TRUE(callbackDeleted);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F(ProcessorDialogs, ContentOpensInAnOverlayOverTheEditor)
{
    openEditor();
    p.showDialog("Settings", new Tracked(contentDeleted), { true, true });

    // The overlay is attached before showDialog returns, so no message pumping is needed here.
    auto* dialog = findDialog(*editor);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName(), "Settings");
    EXPECT_TRUE(dialog->isCurrentlyModal());
    EXPECT_NE(dynamic_cast<Tracked*>(dialog->getContent()), nullptr);
    EXPECT_NE(dialog->getDismissButton(), nullptr);
    EXPECT_FALSE(contentDeleted);
}

TEST_F(ProcessorDialogs, QuestionReportsTheChosenButton)
{
    openEditor();
    bool callbackDeleted = false;
    int result = -1;
    p.showAskUser("Question", "Replace it?", { "Yes", "No" }, new ResultCallback(result, callbackDeleted));

    auto* dialog = findDialog(*editor);
    ASSERT_NE(dialog, nullptr);
    auto* box = dynamic_cast<cmn::FullClientDialog::MessageBox*>(dialog->getContent());
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->getNumButtons(), 2);
    EXPECT_EQ(box->getMessage(), "Replace it?");

    // Clicking the button at index 1 must report 2, and the result arrives through the message
    // loop, which is why the pump follows.
    box->getButton(1)->triggerClick();
    ASSERT_TRUE(test::pumpUntil([&] { return result != -1; }));
    EXPECT_EQ(result, 2);
    ASSERT_TRUE(test::pumpUntil([&] { return findDialog(*editor) == nullptr; }));
}

TEST_F(ProcessorDialogs, RequestsFromOtherThreadsArePostedToTheMessageThread)
{
    openEditor();
    std::thread worker([this] { p.showErrorMessage("Write error!", "Unable to write file"); });
    // Joining ensures the request was made before the check below, so an absent dialog shows the
    // request was posted rather than shown from the worker.
    worker.join();

    EXPECT_EQ(findDialog(*editor), nullptr);
    ASSERT_TRUE(test::pumpUntil([&] { return findDialog(*editor) != nullptr; }));
    EXPECT_EQ(findDialog(*editor)->getName(), "Write error!");
}

} // namespace
