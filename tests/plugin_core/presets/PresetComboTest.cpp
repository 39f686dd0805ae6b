#include "PresetTestSupport.h"

using namespace presettest;

namespace preset_combo_test
{
class PresetCombo : public PresetFixture
{
};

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
    EXPECT_EQ(ticked(combo->buildPopupMenu()), juce::StringArray({ "Drums", "Drums/Kick", "Drums/Kick/Hard" }));

    combo->setSelectedId(idOfName("Top"), juce::dontSendNotification);
    EXPECT_EQ(ticked(combo->buildPopupMenu()), juce::StringArray({ "Top" }));
}

TEST_F(PresetCombo, WithoutAPresetMenuTheOwnListIsShownOrADisabledPlaceholder)
{
    combo->addItem("One", 4);
    combo->addItem("Two", 7);
    combo->setSelectedId(7, juce::dontSendNotification);
    EXPECT_EQ(ticked(combo->buildPopupMenu()), juce::StringArray({ "Two" }));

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

    cmn::PluginPresetCombo::popupMenuFinished(0, combo.get());
    drainMessages();
    EXPECT_EQ(processor.currentPresetUid, cmn::keys::defaultPresetUid);

    cmn::PluginPresetCombo::popupMenuFinished(idOfName("Top"), combo.get());
    EXPECT_TRUE(pumpUntil([&] { return processor.currentPresetUid == "{top}"; }));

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
