// The audio settings page: its rows, the mute switch bound to the holder and the notice shown
// while no device is open.
#include <gtest/gtest.h>

#include "standalone/SettingsComponent.h"
#include "tests/standalone/support/FakeAudioDevice.h"
#include "tests/support/MessagePump.h"

namespace
{

using Page = cmn::StndlPluginHolder::SettingsComponent;

bool anyLabelMentions(juce::Component& root, const juce::String& word)
{
    for (auto* child : root.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*>(child))
            if (label->getText().containsIgnoreCase(word))
                return true;
        if (anyLabelMentions(*child, word))
            return true;
    }
    return false;
}

class SettingsPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        holder = std::make_unique<cmn::StndlPluginHolder>(&settings);
        ASSERT_NE(sorvane_test::openFakeDevice(holder->deviceManager, 512), nullptr);
        page = std::make_unique<Page>(*holder, holder->deviceManager, 2, 2);
        page->setSize(500, 550);
    }

    void TearDown() override
    {
        page = nullptr;
        holder = nullptr;
    }

    juce::PropertySet settings;
    std::unique_ptr<cmn::StndlPluginHolder> holder;
    std::unique_ptr<Page> page;
};

TEST_F(SettingsPage, LaysOutTheMuteRowAboveTheDeviceSelector)
{
    EXPECT_EQ(page->getDeviceSelector().getItemHeight(), 24);
    EXPECT_EQ(page->getMuteButton().getBounds(), juce::Rectangle<int>(175, 12, 300, 24));
    // The selector sits under the mute row over the whole width; it then sets its own height,
    // and the page follows it.
    const auto selector = page->getDeviceSelector().getBounds();
    EXPECT_EQ(selector.getPosition(), juce::Point<int>(0, 36));
    EXPECT_EQ(selector.getWidth(), 500);
    page->setToRecommendedSize();
    EXPECT_EQ(page->getHeight(), selector.getHeight() + 36);
    EXPECT_EQ(page->getDeviceSelector().getBounds(), selector);
    EXPECT_FALSE(page->getDeviceNotice().isVisible());
    EXPECT_TRUE(page->isOpaque());

    auto& label = page->getMuteLabel();
    EXPECT_EQ(label.getName(), "feedback_mute");
    EXPECT_EQ(label.getText(), "Feedback Loop:");
    EXPECT_EQ(page->getMuteButton().getButtonText(), "Mute audio input");
    EXPECT_TRUE(label.isVisible());
    EXPECT_EQ(label.getAttachedComponent(), &page->getMuteButton());
    EXPECT_TRUE(label.isAttachedOnLeft());
}

TEST_F(SettingsPage, OffersNoMidiInputsOrOutputs)
{
    EXPECT_FALSE(anyLabelMentions(page->getDeviceSelector(), "MIDI"));
}

TEST_F(SettingsPage, HeightFollowsTheSelector)
{
    page->setToRecommendedSize();
    EXPECT_EQ(page->getHeight(), page->getDeviceSelector().getHeight() + 36);
    EXPECT_EQ(page->getWidth(), 500);

    // Without a device the selector drops its channel, rate and buffer rows, so it changes its
    // own height; the page follows it (and makes room for the notice).
    const int before = page->getDeviceSelector().getHeight();
    holder->deviceManager.closeAudioDevice();
    holder->deviceManager.sendChangeMessage();
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return page->getDeviceSelector().getHeight() != before; }));
    EXPECT_EQ(page->getHeight(), page->getDeviceSelector().getHeight() + 36 + 48);
}

TEST_F(SettingsPage, MuteSwitchIsTheHoldersFlag)
{
    holder->getMuteInputValue() = true;
    EXPECT_TRUE(page->getMuteButton().getToggleState());

    page->getMuteButton().triggerClick();
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return ! page->getMuteButton().getToggleState(); }));
    EXPECT_FALSE((bool) holder->getMuteInputValue().getValue());
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return ! holder->muteInput.load(); }));

    holder->getMuteInputValue() = true;
    EXPECT_TRUE(page->getMuteButton().getToggleState());
}

TEST_F(SettingsPage, ShowsANoticeWhileNoDeviceIsOpen)
{
    holder->deviceManager.closeAudioDevice();
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return page->getDeviceNotice().isVisible(); }));
    EXPECT_TRUE(page->getDeviceNotice().getText().startsWith("No audio device could be opened"));
    // Two rows of notice between the mute row and the selector.
    EXPECT_EQ(page->getHeight(), page->getDeviceSelector().getHeight() + 36 + 48);
    EXPECT_EQ(page->getDeviceSelector().getY(), 84);

    holder->deviceManager.restartLastAudioDevice();
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return ! page->getDeviceNotice().isVisible(); }));
    EXPECT_EQ(page->getDeviceSelector().getY(), 36);
}

} // namespace
