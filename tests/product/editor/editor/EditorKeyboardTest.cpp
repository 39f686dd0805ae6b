// The editor's shortcuts (Control with Up and Down collapse and expand the knob panel) as a
// user meets them: in a window like the application's, from the moment it shows, whichever of
// the editor's parts holds the keyboard focus, and again after the toolbar's undo, the main menu
// or a dialog took the focus away.
#include "tests/product/editor/editor/EditorFixture.h"

#include "editor_frame/side_panel/PluginSidePanel.h"
#include "editor_frame/toolbar/PluginToolbar.h"

namespace editor_test
{
namespace
{

class EditorKeyboard : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
        // The application's window: a document window holding the editor (the window wants the
        // keyboard focus itself), made visible before it is put on the desktop.
        window = std::make_unique<juce::DocumentWindow>("keyboard test", juce::Colours::black, 0, false);
        window->setContentNonOwned(editor.get(), true);
        window->setVisible(true);
        window->addToDesktop();
        drainMessages(100);
    }

    void TearDown() override
    {
        if (window != nullptr)
            window->clearContentComponent();
        window.reset();
        EditorFixture::TearDown();
    }

    void press(const juce::KeyPress& key) { window->getPeer()->handleKeyPress(key); }

    static juce::KeyPress ctrl(int keyCode) { return juce::KeyPress(keyCode, juce::ModifierKeys::ctrlModifier, 0); }

    // Control-Up collapses the knob panel and Control-Down brings it back.
    void expectShortcutsWork(const juce::String& label)
    {
        ASSERT_FALSE(frame().isCollapsed()) << label;
        press(ctrl(juce::KeyPress::upKey));
        EXPECT_TRUE(frame().isCollapsed()) << label << ": Ctrl+Up was lost";
        press(ctrl(juce::KeyPress::downKey));
        EXPECT_FALSE(frame().isCollapsed()) << label << ": Ctrl+Down was lost";
    }

    void click(juce::Component& c)
    {
        const auto at = window->getLocalPoint(&c, c.getLocalBounds().getCentre()).toFloat();
        auto* peer = window->getPeer();
        using Source = juce::MouseInputSource::InputSourceType;
        const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        mouseTime += 1000;
        peer->handleMouseEvent(Source::mouse, at, {}, juce::MouseInputSource::defaultPressure, 0.0f, mouseTime);
        peer->handleMouseEvent(Source::mouse, at, left, juce::MouseInputSource::defaultPressure, 0.0f, mouseTime + 20);
        peer->handleMouseEvent(Source::mouse, at, {}, juce::MouseInputSource::defaultPressure, 0.0f, mouseTime + 40);
    }

    bool editorHasFocus()
    {
        return sorvane_test::pumpUntil([this] { return editor->hasKeyboardFocus(true); }, 3000);
    }

    std::unique_ptr<juce::DocumentWindow> window;
    juce::int64 mouseTime = juce::Time::currentTimeMillis();
};

TEST_F(EditorKeyboard, ShortcutsWorkFromTheMomentTheWindowShows)
{
    // Checked well within a second: the knob panel's frame hands its panel the focus a second
    // after it is made.
    EXPECT_TRUE(sorvane_test::pumpUntil([&] { return editor->hasKeyboardFocus(true); }, 500)) << "focus: "
                                  << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                                          ? juce::Component::getCurrentlyFocusedComponent()->getName()
                                          : juce::String("nothing"));
    expectShortcutsWork("a window just shown");
}

TEST_F(EditorKeyboard, ShortcutsWorkWhicheverPartHoldsTheFocus)
{
    std::function<void(juce::Component&)> visit = [&](juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            if (child->getWantsKeyboardFocus() && child->isShowing() && child->isEnabled())
            {
                child->grabKeyboardFocus();
                if (child->hasKeyboardFocus(false))
                    expectShortcutsWork(juce::String(typeid(*child).name()) + " '" + child->getName() + "'");
            }
            visit(*child);
        }
    };
    visit(*editor);
}

TEST_F(EditorKeyboard, TheFocusComesBackAfterUndoTheMainMenuAndADialog)
{
    auto& toolbar = *editor->getToolbar();
    auto& menu = *editor->getSidePanel();
    struct Case
    {
        const char* label;
        std::function<void()> act;
    };
    const Case cases[] {
        { "the main menu, opened the first time and closed with Escape",
          [&] {
              click(toolbar.getMenuButton());
              ASSERT_TRUE(menu.isPanelShowing());
              // At once, while it slides in: Escape pressed right away closes it too.
              EXPECT_TRUE(menu.hasKeyboardFocus(true)) << "the menu took no focus on opening";
              press(juce::KeyPress(juce::KeyPress::escapeKey));
              EXPECT_TRUE(sorvane_test::pumpUntil([&] {
                  return ! menu.isPanelShowing() && ! menu.isVisible() && ! juce::Desktop::getInstance().getAnimator().isAnimating(&menu);
              }, 3000))
                  << "Escape did not close the menu";
              EXPECT_TRUE(menu.getDismissComponent()->getBounds().isEmpty()) << "the dimming overlay stayed over the editor";
          } },
        { "the about box, closed with Escape",
          [&] {
              for (auto& item : editor->getMenuItems())
                  if (item.name == "About...")
                      item.action();
              ASSERT_TRUE(sorvane_test::pumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
              press(juce::KeyPress(juce::KeyPress::escapeKey));
              ASSERT_TRUE(sorvane_test::pumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
          } },
        { "the toolbar's undo, which then has nothing left to undo",
          [&] {
              processor->undoManager.beginNewTransaction();
              processor->undoManager.perform(new cmn::PluginProcessor::SwitchABStatesAction(*processor));
              ASSERT_TRUE(sorvane_test::pumpUntil([&] { return toolbar.getUndoButton().isEnabled(); }));
              click(toolbar.getUndoButton());
              ASSERT_TRUE(sorvane_test::pumpUntil([&] { return ! toolbar.getUndoButton().isEnabled(); }));
          } },
    };
    // The knob panel's frame hands its panel the focus a second after it is made; that is
    // waited for, so it does not move the focus in the middle of a case. On a busy machine the
    // window may not hold the system's focus by then, and the hand-over changes nothing.
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return ! frame().isFocusHandOverPending(); }, 5000));
    ASSERT_TRUE(editorHasFocus());
    for (const auto& c : cases)
    {
        c.act();
        EXPECT_TRUE(editorHasFocus()) << c.label;
        expectShortcutsWork(c.label);
    }
}

} // namespace
} // namespace editor_test
