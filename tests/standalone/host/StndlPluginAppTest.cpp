// The application's quit order for open dialogs and its single-instance channel.
#include <gtest/gtest.h>

#include "standalone/StndlInstanceChannel.h"
#include "standalone/StndlPluginApp.h"
#include "tests/support/MessagePump.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

TEST(StndlPluginApp, QuitDismissesModalComponentsFirstOpenedFirst)
{
    std::vector<juce::String> order;
    std::vector<int> results;
    juce::Component first("first"), second("second");

    auto callback = [&](const juce::String& name)
    {
        return juce::ModalCallbackFunction::create([&, name](int result)
        {
            order.push_back(name);
            results.push_back(result);
        });
    };

    first.enterModalState(false, callback("first"));
    second.enterModalState(false, callback("second"));
    ASSERT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 2);

    std::vector<juce::String> dismissed;
    EXPECT_EQ(cmn::StndlPluginApp::dismissModalComponents([&](juce::Component& c)
    {
        dismissed.push_back(c.getName());
        c.exitModalState(0);
    }), 2);
    EXPECT_EQ(dismissed, (std::vector<juce::String> { "first", "second" }));

    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(results, (std::vector<int> { 0, 0 }));
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    EXPECT_EQ(cmn::StndlPluginApp::dismissModalComponents(), 0);
    EXPECT_TRUE(dismissed.size() == 2);
}

class InstanceChannel : public ::testing::Test
{
protected:
    juce::TemporaryFile folder;
    juce::File socket() const { return folder.getFile().getChildFile("OV_Sorvane_app.sock"); }
};

TEST_F(InstanceChannel, SecondLaunchReachesTheRunningInstance)
{
    juce::StringArray received;
    cmn::StndlInstanceChannel channel(socket(), [&](const juce::String& text) { received.add(text); });
    ASSERT_TRUE(channel.start());

    struct stat info {};
    ASSERT_EQ(::stat(socket().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_TRUE(cmn::StndlInstanceChannel::sendToRunningInstance(socket(), "--some arguments"));
    EXPECT_TRUE(cmn::StndlInstanceChannel::sendToRunningInstance(socket(), {}));
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[0], "--some arguments");
    EXPECT_EQ(received[1], "");

    channel.stop();
    EXPECT_FALSE(socket().exists());
    EXPECT_FALSE(cmn::StndlInstanceChannel::sendToRunningInstance(socket(), "late"));
}

TEST_F(InstanceChannel, StaleSocketFileIsReplaced)
{
    ASSERT_TRUE(folder.getFile().createDirectory());
    ASSERT_TRUE(socket().replaceWithText("left behind"));

    cmn::StndlInstanceChannel channel(socket(), [](const juce::String&) {});
    ASSERT_TRUE(channel.start());
    EXPECT_TRUE(cmn::StndlInstanceChannel::sendToRunningInstance(socket(), "x"));
}

TEST_F(InstanceChannel, LaunchByAnotherUserIsIgnored)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";

    juce::StringArray received;
    cmn::StndlInstanceChannel channel(socket(), [&](const juce::String& text) { received.add(text); });
    ASSERT_TRUE(channel.start());
    // Open the socket to everyone so that only the check on the peer stands in the way.
    ASSERT_EQ(::chmod(socket().getFullPathName().toRawUTF8(), 0666), 0);
    ASSERT_EQ(::chmod(folder.getFile().getFullPathName().toRawUTF8(), 0755), 0);

    const auto pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(cmn::StndlInstanceChannel::sendToRunningInstance(socket(), "from nobody") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2) << "could not become another user";

    // The instance's own user still gets through, and only that message arrives.
    EXPECT_TRUE(cmn::StndlInstanceChannel::sendToRunningInstance(socket(), "from owner"));
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return received.size() >= 1; }));
    sorvane_test::pumpUntil([] { return false; }, 200);
    EXPECT_EQ(received.joinIntoString("|"), "from owner");
}

TEST_F(InstanceChannel, NothingListeningMeansNoRunningInstance)
{
    EXPECT_FALSE(cmn::StndlInstanceChannel::sendToRunningInstance(socket(), "x"));
    EXPECT_FALSE(cmn::StndlInstanceChannel::sendToRunningInstance(juce::File("/" + juce::String::repeatedString("a", 200)), "x"));
}

TEST(InstanceChannelPath, SitsBesideTheSettingsFile)
{
    EXPECT_EQ(cmn::StndlInstanceChannel::socketFileFor(juce::File("/home/u/.config/Orvalis/OV_Sorvane_app.cfg")),
              juce::File("/home/u/.config/Orvalis/OV_Sorvane_app.sock"));
}

} // namespace
