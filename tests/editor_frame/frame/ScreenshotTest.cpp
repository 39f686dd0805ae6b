#include "tests/editor_frame/frame/FrameTestSupport.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "editor_frame/toolbar/PluginToolbar.h"
#include "plugin_core/dialog/FullClientDialog.h"
#include "plugin_core/presets/AskUserAboutPresetName.h"
#include "plugin_core/presets/PresetFiles.h"
#include "plugin_core/resources/FrameworkKeys.h"
#include "tests/standalone/e2e/X11Desktop.h"
#include "tests/support/Screenshots.h"

// Xlib's name for its key event hides juce::KeyPress; this file reads no X events.
#undef KeyPress

namespace frametest
{
namespace
{

// The whole frame as the window shows it: GPU-drawn level bars under the painted furniture.
class FrameScreenshot : public FrameFixture
{
protected:
    // The window once the renderer has drawn `probe` in the expected colour (bounded wait).
    juce::Image captureEditor(juce::Point<int> probe, juce::uint32 colour)
    {
        juce::Image image;
        pumpUntil([&] {
            image = desktop.capture((::Window) (juce::pointer_sized_int) editor->getWindowHandle());
            return image.isValid() && image.getPixelAt(probe.x, probe.y).getARGB() == colour;
        }, 30000);
        drainMessages(300);
        return desktop.capture((::Window) (juce::pointer_sized_int) editor->getWindowHandle());
    }

    // The frame with the test panel, on the desktop at the screen's top left corner.
    FrameEditor& makeEditorAtTheCorner()
    {
        auto& e = makeEditor(true, [](cmn::PluginEditor& owner) {
            auto* panel = new TestControlPanel(owner);
            panel->createControls();
            return panel;
        });
        e.setTopLeftPosition(0, 0);
        return e;
    }

    void keep(const juce::Image& image, const juce::String& name)
    {
        EXPECT_TRUE(sorvane_test::keepScreenshot(image, name));
    }

    sorvane_test::X11Desktop desktop;
};

TEST_F(FrameScreenshot, FrameWithTheMenuClosedAndOpen)
{
    ASSERT_TRUE(desktop.isOpen());
    processor->prepareToPlay(44100.0, 512);
    auto& e = makeEditorAtTheCorner();
    ASSERT_TRUE(pumpUntil([&] { return e.getRenderManager().isContextCreated(); }, 30000));

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            const auto s = 0.4f * std::sin(0.05f * (float) (block * 512 + i));
            buffer.setSample(0, i, s);
            buffer.setSample(1, i, 0.7f * s);
        }
        processor->processBlock(buffer, midi);
    }

    const auto closed = captureEditor({ 600, 15 }, 0xff17212b);
    ASSERT_EQ(closed.getWidth(), 1500);
    ASSERT_EQ(closed.getHeight(), 870);
    keep(closed, "editor-frame.png");
    EXPECT_EQ(closed.getPixelAt(600, 15).getARGB(), 0xff17212bu) << "toolbar";
    EXPECT_EQ(closed.getPixelAt(100, 600).getARGB(), 0xff17212bu) << "main panel";
    EXPECT_EQ(closed.getPixelAt(1480, 855).getARGB(), 0xff17212bu) << "status bar's free square";

    e.getSidePanel()->animateMoves = false;
    e.getToolbar()->getMenuButton().triggerClick();
    const auto open = captureEditor({ 100, 20 }, 0xff276899);
    keep(open, "editor-frame-menu.png");
    EXPECT_EQ(open.getPixelAt(100, 20).getARGB(), 0xff276899u) << "menu header";
    // The list's own khaki fill stays behind its opaque viewport; the rows show the menu colour.
    EXPECT_EQ(open.getPixelAt(100, 500).getARGB(), 0xff17212bu) << "menu list";
    const auto dimmed = open.getPixelAt(1000, 600);
    EXPECT_LT(dimmed.getBrightness(), closed.getPixelAt(1000, 600).getBrightness()) << "overlay dims the rest";
}

// Preset names run long or hold line breaks: the combo shows one line cut before its arrow,
// and the menu rows are one line each, cut at the row's width.
TEST_F(FrameScreenshot, PresetComboWithLongAndMultiLineNames)
{
    ASSERT_TRUE(desktop.isOpen());
    const auto write = [](const juce::String& file, const juce::String& name, const juce::String& uid)
    {
        juce::XmlElement e("OV_Sorvane");
        e.setAttribute(cmn::keys::uid, uid);
        e.setAttribute(cmn::keys::presetName, name);
        const auto target = cmn::getPresetFolder().getChildFile(file);
        target.getParentDirectory().createDirectory();
        e.writeTo(target);
    };
    write("a.ovsv_preset", "A preset whose name is far too long to fit into the combo box of the toolbar", "{long}");
    write("b.ovsv_preset", "Three\nlines\nof name", "{lines}");
    write("c.ovsv_preset", "Short", "{short}");
    processor->currentPresetUid = "{long}";

    auto& e = makeEditor(true);
    e.setTopLeftPosition(0, 0);
    ASSERT_TRUE(pumpUntil([&] { return e.getRenderManager().isContextCreated(); }, 30000));

    auto& combo = e.getToolbar()->getPresetCombo();
    ASSERT_TRUE(combo.getText().startsWith("A preset whose name"));
    const auto area = e.getLocalArea(&combo, combo.getLocalBounds());
    const auto closed = captureEditor({ 600, 15 }, 0xff17212b);
    keep(closed.getClippedImage(area.expanded(40, 4)), "preset-combo-long-name.png");

    // Right of the arrow only the combo's own fill shows: the name stops before it.
    const auto fill = closed.getPixelAt(area.getRight() - 6, area.getY() + 4);
    for (int x = area.getRight() - 12; x < area.getRight() - 3; ++x)
        for (int y = area.getY() + 4; y < area.getBottom() - 4; ++y)
            ASSERT_EQ(closed.getPixelAt(x, y).getARGB(), fill.getARGB()) << x << "," << y;

    // The menu's rows as the look and feel draws them, each as wide as it asks to be.
    auto& laf = *cmn::PluginLookAndFeel::getInstance();
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it(combo.presetMenu, true); it.next();)
        texts.add(it.getItem().text);
    ASSERT_EQ(texts.size(), 4);
    juce::Image rows(juce::Image::ARGB, cmn::PluginLookAndFeel::maxPopupMenuItemWidth, 30 * texts.size(), true);
    {
        juce::Graphics g(rows);
        laf.drawPopupMenuBackground(g, rows.getWidth(), rows.getHeight());
        for (int i = 0; i < texts.size(); ++i)
        {
            int width = 0, height = 0;
            laf.getIdealPopupMenuItemSize(texts[i], false, 30, width, height);
            EXPECT_LE(width, cmn::PluginLookAndFeel::maxPopupMenuItemWidth);
            laf.drawPopupMenuItem(g, { 0, 30 * i, width, height }, false, true, i == 1, i == 1, false, texts[i], {},
                                  nullptr, nullptr);
        }
    }
    keep(rows, "preset-combo-long-name-menu.png");
}

// "Save preset as" answered with Return on an empty name: the "Invalid preset name" message
// box opens over the editor, its warning icon beside the title and the message.
TEST_F(FrameScreenshot, InvalidPresetNameMessageOverTheEditor)
{
    ASSERT_TRUE(desktop.isOpen());
    cmn::PresetFileDialogs::showWarning = [this](const juce::String& title, const juce::String& message)
    {
        juce::NativeMessageBox::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message, editor.get());
    };
    auto& e = makeEditorAtTheCorner();
    ASSERT_TRUE(pumpUntil([&] { return e.getRenderManager().isContextCreated(); }, 30000));

    e.getToolbar()->getSaveAsButton().triggerClick();
    cmn::PluginPresetManager::AskUserAboutPresetName* question = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (auto* child : e.getChildren())
            if (auto* dialog = dynamic_cast<cmn::FullClientDialog*>(child))
                question = dynamic_cast<cmn::PluginPresetManager::AskUserAboutPresetName*>(dialog->getContent());
        return question != nullptr && question->nameEditor.hasKeyboardFocus(false);
    }));
    auto& peer = *e.getPeer();
    peer.handleKeyPress(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 'a'));
    peer.handleKeyPress(juce::KeyPress(juce::KeyPress::deleteKey));
    ASSERT_TRUE(question->nameEditor.isEmpty());
    peer.handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));

    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* a = dynamic_cast<juce::AlertWindow*>(juce::Desktop::getInstance().getComponent(i)))
                alert = a->isShowing() ? a : nullptr;
        return alert != nullptr;
    }, 30000)) << "no message box";
    EXPECT_EQ(alert->getName(), "Invalid preset name");

    // The box with some of the editor around it, once the box's body shows its colour.
    const auto box = alert->getScreenBounds();
    const auto area = box.expanded(60).getIntersection(e.getScreenBounds());
    const auto inBox = [&](juce::Point<int> p) { return p - area.getPosition(); };
    const auto bodyColour = cmn::PluginLookAndFeel::getInstance()->windowColour;
    juce::Image picture;
    ASSERT_TRUE(pumpUntil([&] {
        picture = desktop.captureScreen(area);
        return picture.isValid() && picture.getPixelAt(inBox(box.getBottomLeft()).x + 8, inBox(box.getBottomLeft()).y - 8) == bodyColour;
    }, 30000));
    drainMessages(300);
    picture = desktop.captureScreen(area);
    keep(picture, "message-box.png");

    // Above the buttons, the icon's red and the text's white have separate places, the icon at
    // the left.
    int buttonsTop = box.getBottom();
    for (auto* child : alert->getChildren())
        if (dynamic_cast<juce::Button*>(child) != nullptr)
            buttonsTop = juce::jmin(buttonsTop, box.getY() + child->getY());
    juce::Rectangle<int> icon, text;
    const auto add = [](juce::Rectangle<int>& r, int x, int y) { r = r.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : r.getUnion({ x, y, 1, 1 }); };
    for (int y = inBox(box.getPosition()).y + 2; y < inBox({ 0, buttonsTop }).y; ++y)
        for (int x = inBox(box.getPosition()).x + 2; x < inBox(box.getTopRight()).x - 2; ++x)
        {
            const auto c = picture.getPixelAt(x, y);
            if (c.getRed() > c.getGreen() + 40 && c.getRed() > c.getBlue() + 40)
                add(icon, x, y);
            else if (c.getGreen() > 100)
                add(text, x, y);
        }
    ASSERT_FALSE(icon.isEmpty());
    ASSERT_FALSE(text.isEmpty());
    EXPECT_LE(icon.getRight(), text.getX()) << icon.toString() << " / " << text.toString();
}

} // namespace
} // namespace frametest
