// The main window and its content: placement from the settings, the editor's size and limits,
// the posted desktop call, the icon and what the window stores when it goes.
#include <gtest/gtest.h>

#include "standalone/HostIntegration.h"
#include "standalone/StndlPluginClientWnd.h"
#include "standalone/StndlPluginFrameWnd.h"
#include "tests/standalone/support/FakeAudioDevice.h"
#include "tests/support/MessagePump.h"

namespace
{

std::unique_ptr<cmn::StndlPluginFrameWnd> makeWindow(juce::PropertySet& settings)
{
    return std::make_unique<cmn::StndlPluginFrameWnd>("OV Sorvane", juce::Colour(0xff0e1621), &settings);
}

TEST(StndlPluginFrameWnd, ShowsTheEditorAndTakesItsSizeLimits)
{
    juce::PropertySet settings;
    auto window = makeWindow(settings);

    auto* content = dynamic_cast<cmn::StndlPluginClientWnd*>(window->getContentComponent());
    ASSERT_NE(content, nullptr);
    auto* editor = content->getEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor, window->getPluginHolder()->processor->getActiveEditor());
    EXPECT_EQ(content->getLocalBounds(), editor->getBounds());
    EXPECT_EQ(content->getWidth(), 480);
    EXPECT_TRUE(window->isResizable());
    EXPECT_TRUE(window->isUsingNativeTitleBar());

    const auto border = window->getContentComponentBorder();
    auto* limits = window->getConstrainer();
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(limits->getMinimumWidth(), 320 + border.getLeftAndRight());
    EXPECT_EQ(limits->getMinimumHeight(), 200 + border.getTopAndBottom());
    EXPECT_EQ(limits->getMaximumWidth(), 1200 + border.getLeftAndRight());
    EXPECT_EQ(limits->getMaximumHeight(), 900 + border.getTopAndBottom());

    // The editor changing size takes the content and the window with it.
    editor->setSize(600, 320);
    EXPECT_EQ(content->getWidth(), 600);
    EXPECT_EQ(content->getHeight(), 320);
    EXPECT_EQ(window->getWidth(), 600 + border.getLeftAndRight());

    // Resizing the window lays the editor over the content, within the editor's limits.
    window->setSize(5000, 5000);
    EXPECT_LE(editor->getWidth(), 1200);
    EXPECT_LE(editor->getHeight(), 900);
}

TEST(StndlPluginFrameWnd, ReachesTheDesktopThroughThePostedCall)
{
    juce::PropertySet settings;
    auto window = makeWindow(settings);
    EXPECT_FALSE(window->isOnDesktop());

    window->setVisible(true);
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return window->isOnDesktop() && window->getPeer() != nullptr; }));
    EXPECT_TRUE(window->isShowing());
}

TEST(StndlPluginFrameWnd, WindowIconIsTheProductLogo)
{
    const auto logo = cmn::host::loadEmbeddedImage(1);
    ASSERT_TRUE(logo.isValid());
    EXPECT_EQ(logo.getWidth(), 256);
    EXPECT_EQ(logo.getHeight(), 256);
}

TEST(StndlPluginFrameWnd, OpensAtTheStoredPositionAndStoresItOnClose)
{
    juce::PropertySet settings;
    settings.setValue("posX", 130);
    settings.setValue("posY", 140);
    settings.setValue("shouldMuteInput", false);

    {
        auto window = makeWindow(settings);
        EXPECT_EQ(window->getPosition(), juce::Point<int>(130, 140));
        window->setTopLeftPosition(210, 220);
    }

    EXPECT_EQ(settings.getIntValue("posX"), 210);
    EXPECT_EQ(settings.getIntValue("posY"), 220);
    // The holder went with the window and left its keys behind.
    EXPECT_TRUE(settings.containsKey("audioSetup"));
    EXPECT_EQ(settings.getValue("shouldMuteInput"), "0");
}

TEST(StndlPluginFrameWnd, FirstStartIsCentredOnTheMainDisplay)
{
    juce::PropertySet settings;
    auto window = makeWindow(settings);

    const auto user = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ(window->getX(), user.getX() + user.getWidth() / 2 - window->getWidth() / 2);
    EXPECT_EQ(window->getY(), user.getY() + user.getHeight() / 2 - window->getHeight() / 2);
}

TEST(StndlPluginClientWnd, NotificationClickWithoutTheFrameworkEditorUnmutes)
{
    juce::PropertySet settings;
    auto window = makeWindow(settings);
    auto* content = dynamic_cast<cmn::StndlPluginClientWnd*>(window->getContentComponent());
    ASSERT_NE(content, nullptr);

    ASSERT_TRUE((bool) window->getPluginHolder()->getMuteInputValue().getValue());
    content->notificationAreaClicked();
    EXPECT_FALSE((bool) window->getPluginHolder()->getMuteInputValue().getValue());
}

} // namespace
