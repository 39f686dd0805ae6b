/*
 * Checks the preset combo box: which menu entries are ticked for the selection, what the menu
 * falls back to without presets, how a popup choice reaches the manager, where the modified mark
 * is drawn, and how names taken from files are shown on one line and clipped before the arrow.
 * Presets are written into the fixture's preset folder before makeManager builds the manager,
 * which fills combo and its presetMenu from them. The last test checks singleLineText on its own.
 */
#include "PresetTestSupport.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"

using namespace presettest;

namespace preset_combo_test
{
class PresetCombo : public PresetFixture
{
};

// Walks one menu level without descending and recurses into each submenu itself. It collects the
// text of every ticked item with its folder path in front, for example "Drums/Kick/Hard".
juce::StringArray ticked(const juce::PopupMenu& menu, const juce::String& prefix = {})
{
    juce::StringArray out;
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isTicked)
            out.add(prefix + item.text);
        if (item.subMenu != nullptr)
            out.addArray(ticked(*item.subMenu, prefix + item.text + "/"));
    }
    return out;
}
} // namespace preset_combo_test
using namespace preset_combo_test;

TEST_F(PresetCombo, MenuTicksTheSelectedPresetAndEveryFolderOnTheWay)
{
    writePreset(presetFolder().getChildFile("Drums/Kick/Hard.ovsv_preset"), presetAttributes("Hard", "{hard}"));
    writePreset(presetFolder().getChildFile("Drums/Snare.ovsv_preset"), presetAttributes("Snare", "{snare}"));
    writePreset(presetFolder().getChildFile("Top.ovsv_preset"), presetAttributes("Top", "{top}"));
    makeManager();

    combo->setSelectedId(idOfName("Hard"), juce::dontSendNotification);
    // Hard lies in Drums/Kick, so both folders and the preset are ticked. Top lies at the root, so
    // only Top is ticked.
    EXPECT_EQ(ticked(combo->buildPopupMenu()), juce::StringArray({ "Drums", "Drums/Kick", "Drums/Kick/Hard" }));

    combo->setSelectedId(idOfName("Top"), juce::dontSendNotification);
    EXPECT_EQ(ticked(combo->buildPopupMenu()), juce::StringArray({ "Top" }));
}

TEST_F(PresetCombo, WithoutAPresetMenuTheOwnListIsShownOrADisabledPlaceholder)
{
    // No presets are loaded, so the menu is built from the combo's own items, and the tick follows
    // the selected ID 7.
    combo->addItem("One", 4);
    combo->addItem("Two", 7);
    combo->setSelectedId(7, juce::dontSendNotification);
    EXPECT_EQ(ticked(combo->buildPopupMenu()), juce::StringArray({ "Two" }));

    // With no items left, the menu holds a single disabled row that shows the no-choices text and
    // has ID 1.
    combo->clear(juce::dontSendNotification);
    combo->setTextWhenNoChoicesAvailable("(none)");
    const auto menu = combo->buildPopupMenu();
    juce::PopupMenu::MenuItemIterator it(menu, false);
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.getItem().text, "(none)");
    EXPECT_EQ(it.getItem().itemID, 1);
    EXPECT_FALSE(it.getItem().isEnabled);
    EXPECT_FALSE(it.next());
}

TEST_F(PresetCombo, PopupChoiceGoesToTheManagerAndADismissalChangesNothing)
{
    writePreset(presetFolder().getChildFile("Top.ovsv_preset"), presetAttributes("Top", "{top}"));
    makeManager();

    // ID 0 is what a dismissed popup reports, and it must leave the current preset at the default.
    cmn::PluginPresetCombo::popupMenuFinished(0, combo.get());
    drainMessages();
    EXPECT_EQ(processor.currentPresetUid, cmn::keys::defaultPresetUid);

    cmn::PluginPresetCombo::popupMenuFinished(idOfName("Top"), combo.get());
    // A real choice loads the preset through the message loop, so the test pumps until the uid
    // changes.
    EXPECT_TRUE(pumpUntil([&] { return processor.currentPresetUid == "{top}"; }));

    // A null combo pointer is ignored, with no preset loaded.
    cmn::PluginPresetCombo::popupMenuFinished(idOfName("Top"), nullptr); // combo gone: nothing
}

TEST_F(PresetCombo, ModifiedMarkIsDrawnLeftOfTheText)
{
    combo->addItem("Name", 1);
    combo->setSelectedId(1, juce::dontSendNotification);
    combo->setSize(200, 28);

    const auto draw = [&]
    {
        juce::Image image(juce::Image::ARGB, 200, 28, true);
        juce::Graphics g(image);
        combo->paint(g);
        return image;
    };
    // Counts strongly blue, weakly red pixels in the 20-pixel strip left of the text, where the
    // mark is drawn.
    const auto countHighlight = [](const juce::Image& image)
    {
        int n = 0;
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 20; ++x)
                n += image.getPixelAt(x, y).getBlue() > 200 && image.getPixelAt(x, y).getRed() < 150 ? 1 : 0;
        return n;
    };

    EXPECT_EQ(countHighlight(draw()), 0);
    combo->setModified(true);
    EXPECT_GT(countHighlight(draw()), 0);
}

// Names come from files and may hold line breaks or run long: combo and menu show them on one
// line, and the combo's text stops before its arrow.
TEST_F(PresetCombo, NamesAreShownOnOneLineAndLongOnesStopBeforeTheArrow)
{
    // repeatedString leaves a trailing blank that the shown name drops, which is why the
    // expectations below use longName.trim().
    const juce::String longName = "A very long preset name " + juce::String::repeatedString("that goes on ", 12);
    writePreset(presetFolder().getChildFile("a.ovsv_preset"),
                presetAttributes("Line one\nLine two\r\n\tthree ", "{a}"));
    writePreset(presetFolder().getChildFile("b.ovsv_preset"), presetAttributes(longName, "{b}"));
    writePreset(presetFolder().getChildFile("Folder\nName/c.ovsv_preset"), presetAttributes("C", "{c}"));
    makeManager();

    const juce::String oneLine { "Line one Line two three" };
    // The combo lists presets only. The menu, iterated into its submenus, also shows the folder
    // "Folder\nName" as "Folder Name" before its preset C.
    EXPECT_EQ(comboTexts().joinIntoString("|"), "default|C|" + longName.trim() + "|" + oneLine);
    juce::StringArray menuTexts;
    for (juce::PopupMenu::MenuItemIterator it(combo->presetMenu, true); it.next();)
        menuTexts.add(it.getItem().text);
    EXPECT_EQ(menuTexts.joinIntoString("|"), "default|Folder Name|C|" + longName.trim() + "|" + oneLine);

    // Menu rows are no wider than the cap however long the name; the text is cut when drawn.
    auto* laf = cmn::PluginLookAndFeel::getInstance();
    // The long name must be wider than the cap, or the clamp check that follows would prove
    // nothing.
    ASSERT_GT(laf->getPopupMenuFont().getStringWidthFloat(longName),
              (float) cmn::PluginLookAndFeel::maxPopupMenuItemWidth);
    int idealWidth = 0, idealHeight = 0;
    laf->getIdealPopupMenuItemSize(longName, false, 0, idealWidth, idealHeight);
    // For a long name the ideal width is clamped to exactly the cap, and for a short one it stays
    // below it.
    EXPECT_EQ(idealWidth, cmn::PluginLookAndFeel::maxPopupMenuItemWidth);
    laf->getIdealPopupMenuItemSize("Short", false, 0, idealWidth, idealHeight);
    EXPECT_LT(idealWidth, cmn::PluginLookAndFeel::maxPopupMenuItemWidth);

    // Drawn with the long name and with no text, the combo differs nowhere right of the text
    // area: the name leaves the arrow alone.
    const int w = 260, h = 26;
    combo->setSize(w, h);
    const auto draw = [&](int id)
    {
        combo->setSelectedId(id, juce::dontSendNotification);
        juce::Image image(juce::Image::ARGB, w, h, true);
        juce::Graphics g(image);
        combo->paint(g);
        return image;
    };
    const auto withName = draw(idOfName(longName.trim()));
    // ID 0 selects nothing, which gives the same combo with no text to compare against.
    const auto withoutName = draw(0);
    int textPixels = 0, pixelsNearArrow = 0;
    // Columns from x = 20 on skip the modified-mark strip. Each differing pixel counts either as
    // text or, within the last arrowWidth columns, as the arrow area.
    for (int y = 0; y < h; ++y)
        for (int x = 20; x < w; ++x)
        {
            const bool differs = withName.getPixelAt(x, y) != withoutName.getPixelAt(x, y);
            (x < w - cmn::PluginPresetCombo::arrowWidth ? textPixels : pixelsNearArrow) += differs ? 1 : 0;
        }
    EXPECT_GT(textPixels, 0);
    EXPECT_EQ(pixelsNearArrow, 0);
}

TEST(SingleLineText, JoinsLinesWithOneBlank)
{
    // Runs of line breaks and tabs, together with the blanks around them, collapse to one blank,
    // and both ends are trimmed. Blanks inside a line stay as they are, as "a  b" shows.
    const struct { const char* in; const char* out; } cases[] = {
        { "plain", "plain" }, { "a\nb", "a b" }, { "a\r\n\r\nb", "a b" }, { "\n a \t", "a" },
        { "a  b", "a  b" }, { "a \n b", "a b" }, { "", "" }, { "\n\r\t", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(cmn::singleLineText(c.in), juce::String(c.out)) << c.in;
    EXPECT_EQ(cmn::singleLineText(juce::CharPointer_UTF8("x\xe2\x80\xa8y")), "x y"); // line separator
}
