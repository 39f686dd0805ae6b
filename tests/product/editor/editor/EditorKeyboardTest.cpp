// The editor's shortcuts (Control with Up and Down collapse and expand the knob panel) as a
// user meets them: in a window like the application's, from the moment it shows, whichever of
// the editor's parts holds the keyboard focus, and again after the toolbar's undo, the main menu
// or a dialog took the focus away. The knob panel's later taking of the focus leaves alone a
// focus the user has put elsewhere.
#include "tests/product/editor/editor/EditorFixture.h"

#include "editor_frame/control_panel/PluginControlPanelFrame.h"
#include "editor_frame/right_panel/PluginRightPanel.h"
#include "editor_frame/side_panel/PluginSidePanel.h"
#include "editor_frame/status_bar/PluginStatusBar.h"
#include "editor_frame/toolbar/PluginToolbar.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <vector>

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
        // The knob panel's frame hands its panel the focus some time after it is made; the
        // tests hold that back and make the hand-over themselves, so that what they look at
        // does not depend on how long the window took to come up.
        savedHandOverDelayMs = cmn::PluginControlPanelFrame::focusHandOverDelayMs;
        cmn::PluginControlPanelFrame::focusHandOverDelayMs = 10 * 60 * 1000;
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
        cmn::PluginControlPanelFrame::focusHandOverDelayMs = savedHandOverDelayMs;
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

    // The window takes the system's focus some time after it shows, and the editor then takes
    // the focus in it: waited for, with a bound for a failing test only.
    bool editorHasFocus()
    {
        return sorvane_test::pumpUntil([this] { return editor->hasKeyboardFocus(true); });
    }

    static juce::String describe(const juce::Component* c)
    {
        if (c == nullptr)
            return "nothing";
        int status = 0;
        const std::unique_ptr<char, decltype(&std::free)> type(abi::__cxa_demangle(typeid(*c).name(), nullptr, nullptr, &status),
                                                               &std::free);
        return juce::String(type != nullptr ? type.get() : typeid(*c).name()) + " '" + c->getName() + "'";
    }

    static juce::String focused() { return describe(juce::Component::getCurrentlyFocusedComponent()); }

    int savedHandOverDelayMs = 0;
    std::unique_ptr<juce::DocumentWindow> window;
    juce::int64 mouseTime = juce::Time::currentTimeMillis();
};

TEST_F(EditorKeyboard, ShortcutsWorkFromTheMomentTheWindowShows)
{
    // Until the knob panel's frame hands over, the editor has only its own taking of the focus
    // to bring the shortcuts to it.
    ASSERT_TRUE(editorHasFocus()) << "focus: " << focused();
    ASSERT_TRUE(frame().isFocusHandOverPending());
    expectShortcutsWork("a window just shown");

    frame().handOverFocusNow();
    EXPECT_TRUE(ctrlPanel().hasKeyboardFocus(true)) << "focus: " << focused();
    expectShortcutsWork("the knob panel handed the focus");
}

TEST_F(EditorKeyboard, ShortcutsWorkWhicheverPartHoldsTheFocus)
{
    // A part takes the focus only while its window holds the system's focus.
    ASSERT_TRUE(editorHasFocus()) << "focus: " << focused();

    // Every part that wants the focus, gathered before the walk changes anything (a disabled
    // part wants none).
    std::vector<juce::Component::SafePointer<juce::Component>> parts;
    std::function<void(juce::Component&)> gather = [&](juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            if (child->getWantsKeyboardFocus())
                parts.emplace_back(child);
            gather(*child);
        }
    };
    gather(*editor);

    // The parts that cannot take the focus in a window just opened, each for a reason.
    auto& toolbar = *editor->getToolbar();
    auto& rightPanel = *editor->getRightPanel();
    const auto whyNot = [&](juce::Component& part) -> juce::String {
        if (rightPanel.isParentOf(&part) && ! rightPanel.isVisible())
            return "the right panel is closed";
        if (&part == &toolbar.getInputMutedButton() && ! part.isVisible())
            return "the input is not muted";
        return {};
    };

    std::vector<juce::Component*> tried;
    juce::StringArray leftOut;
    for (auto& part : parts)
    {
        ASSERT_NE(part.getComponent(), nullptr) << "a part of the editor went away during the walk";
        const auto label = describe(part) + " in " + describe(part->getParentComponent());
        const auto reason = whyNot(*part);
        if (reason.isNotEmpty())
        {
            leftOut.add(label + ": " + reason);
            continue;
        }
        part->grabKeyboardFocus();
        EXPECT_TRUE(part->hasKeyboardFocus(false)) << label << " took no focus; it went to " << focused();
        if (part->hasKeyboardFocus(false))
            expectShortcutsWork(label);
        tried.push_back(part);
    }

    // Each area of the editor has parts that take the focus, and they were among those tried.
    SCOPED_TRACE("tried " + juce::String((int) tried.size()) + " parts; left out: " + leftOut.joinIntoString("; "));
    const std::pair<const char*, juce::Component*> areas[] {
        { "the toolbar", &toolbar },
        { "the status bar", editor->getStatusBar() },
        { "the main panel", editor->getMainPanel() },
        { "the knob panel", editor->getControlPanel() },
        { "the knob panel's frame", frame().getCollapseButton() },
        { "the plot toggles", frame().buttons.getFirst() },
        { "the main menu", editor->getSidePanel() },
    };
    for (const auto& [name, area] : areas)
    {
        ASSERT_NE(area, nullptr) << name;
        EXPECT_TRUE(std::any_of(tried.begin(), tried.end(), [a = area](juce::Component* p) { return p == a || a->isParentOf(p); }))
            << "no part of " << name << " was tried";
    }
}

// The knob panel's frame hands its panel the focus once, a second after the editor opens; by
// then the user may have put the focus elsewhere.
TEST_F(EditorKeyboard, TheKnobPanelsHandOverLeavesTheFocusInTheMainMenu)
{
    ASSERT_TRUE(editorHasFocus()) << "focus: " << focused();
    auto& menu = *editor->getSidePanel();
    click(editor->getToolbar()->getMenuButton());
    ASSERT_TRUE(menu.hasKeyboardFocus(true)) << "focus: " << focused();

    frame().handOverFocusNow();
    EXPECT_TRUE(menu.hasKeyboardFocus(true)) << "the hand-over moved the focus to " << focused();
    press(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(sorvane_test::pumpUntil([&] { return ! menu.isPanelShowing(); })) << "Escape did not close the menu";
}

TEST_F(EditorKeyboard, TheKnobPanelsHandOverLeavesTheFocusInAnotherWindow)
{
    ASSERT_TRUE(editorHasFocus()) << "focus: " << focused();
    // Another program's window: here one of this program's own, outside the editor.
    juce::Component other;
    other.setWantsKeyboardFocus(true);
    other.setBounds(0, 0, 100, 100);
    other.setVisible(true);
    other.addToDesktop(0);
    // The window takes the system's focus once it is mapped.
    ASSERT_TRUE(sorvane_test::pumpUntil([&] {
        other.grabKeyboardFocus();
        return other.hasKeyboardFocus(false);
    }));

    frame().handOverFocusNow();
    EXPECT_TRUE(other.hasKeyboardFocus(false)) << "the hand-over moved the focus to " << focused();
    EXPECT_TRUE(other.getPeer()->isFocused()) << "the hand-over took the system's focus back to the editor's window";
    EXPECT_FALSE(window->getPeer()->isFocused());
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
              }))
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
    // The cases start where a user starts after the first second: the knob panel's frame has
    // handed its panel the focus.
    ASSERT_TRUE(editorHasFocus()) << "focus: " << focused();
    frame().handOverFocusNow();
    ASSERT_TRUE(ctrlPanel().hasKeyboardFocus(true)) << "focus: " << focused();
    for (const auto& c : cases)
    {
        c.act();
        EXPECT_TRUE(editorHasFocus()) << c.label;
        expectShortcutsWork(c.label);
    }
}

} // namespace
} // namespace editor_test
