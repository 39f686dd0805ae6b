// The application's quit order for open dialogs, its quit request, the signals that count as
// one, and its single-instance lock and channel.
#include <gtest/gtest.h>

#include "standalone/QuitSignalWatcher.h"
#include "standalone/StndlInstanceChannel.h"
#include "standalone/StndlInstanceLock.h"
#include "standalone/StndlPluginApp.h"
#include "tests/support/MessagePump.h"

#include <atomic>
#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

// Two dialogs opened one after the other must be dismissed oldest first, each through the given
// function, and the call returns how many it found.
TEST(StndlPluginApp, QuitDismissesModalComponentsFirstOpenedFirst)
{
    std::vector<juce::String> order;
    std::vector<int> results;
    juce::Component first("first"), second("second");

    // Builds a modal callback that records its dialog's name and result; name is captured by value
    // because the callback runs after this call has returned.
    auto callback = [&](const juce::String& name)
    {
        return juce::ModalCallbackFunction::create([&, name](int result)
        {
            order.push_back(name);
            results.push_back(result);
        });
    };

    // Entering modal state without taking focus is enough for ModalComponentManager to count the
    // component.
    first.enterModalState(false, callback("first"));
    second.enterModalState(false, callback("second"));
    ASSERT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 2);

    std::vector<juce::String> dismissed;
    EXPECT_EQ(cmn::StndlPluginApp::dismissModalComponents([&](juce::Component& c)
    {
        dismissed.push_back(c.getName());
        // Exits with result 0, which the callbacks record below.
        c.exitModalState(0);
    }), 2);
    EXPECT_EQ(dismissed, (std::vector<juce::String> { "first", "second" }));

    // Modal callbacks are delivered later through the message loop, so the test pumps until both
    // have run.
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(results, (std::vector<int> { 0, 0 }));
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // With no dialog left, a call with the default action finds none and returns 0, and the
    // earlier list stays at two.
    EXPECT_EQ(cmn::StndlPluginApp::dismissModalComponents(), 0);
    EXPECT_TRUE(dismissed.size() == 2);
}

TEST(StndlPluginApp, QuitRequestStoresTheStateAndClosesDialogsBeforeQuitting)
{
    juce::PropertySet settings;
    cmn::StndlPluginHolder holder(&settings);
    // The key starts absent, so finding it afterwards shows that prepareToQuit stored the state.
    ASSERT_FALSE(settings.containsKey(cmn::StndlPluginHolder::filterStateKey));

    juce::Component dialog("dialog");
    int dismissedWith = -1;
    dialog.enterModalState(false, juce::ModalCallbackFunction::create([&](int result) { dismissedWith = result; }));

    // With a dialog open the request stores the state, closes the dialog and is to be made again.
    EXPECT_FALSE(cmn::StndlPluginApp::prepareToQuit(&holder));
    // Only that the stored value contains a dot is checked, showing something was written under
    // the key.
    EXPECT_TRUE(settings.getValue(cmn::StndlPluginHolder::filterStateKey).contains("."));
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return dismissedWith == 0; }));

    // The second try finds nothing open and stores again.
    settings.removeValue(cmn::StndlPluginHolder::filterStateKey);
    // Removing the key first shows that this second call stores the state again instead of finding
    // the earlier value.
    EXPECT_TRUE(cmn::StndlPluginApp::prepareToQuit(&holder));
    EXPECT_TRUE(settings.containsKey(cmn::StndlPluginHolder::filterStateKey));

    // A null holder is accepted, and with no dialog open the call returns true.
    EXPECT_TRUE(cmn::StndlPluginApp::prepareToQuit(nullptr));
}

// Raises each quit signal in this process and expects exactly one callback per signal, on the
// message thread, with that signal's number; destroying the watcher must restore the earlier
// SIGTERM handler.
TEST(QuitSignalWatcher, TurnsEachQuitSignalIntoACallOnTheMessageThread)
{
    // A null new action only reads the current SIGTERM action, kept to compare with the one found
    // after the watcher is gone.
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);

    {
        std::vector<int> received;
        cmn::QuitSignalWatcher watcher([&](int signalNumber)
        {
            EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
            received.push_back(signalNumber);
        });
        ASSERT_TRUE(watcher.isWatching());

        for (int signalNumber : { SIGTERM, SIGHUP, SIGINT })
        {
            ASSERT_EQ(::raise(signalNumber), 0);
            // The signal reaches the callback only through the message loop, so the test pumps
            // until it has run.
            ASSERT_TRUE(sorvane_test::pumpUntil([&] { return ! received.empty(); })) << signalNumber;
            EXPECT_EQ(received, std::vector<int> { signalNumber });
            received.clear();
        }
    }

    // The handlers from before come back.
    struct sigaction after {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
    // Only the SIGTERM handler is compared.
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// lockFile builds the lock path from a settings file in a subfolder named by home under the
// temporary path, so different home values give separate locks.
class InstanceLock : public ::testing::Test
{
protected:
    juce::TemporaryFile folder;
    juce::File lockFile(const char* home = "a") const
    {
        return cmn::StndlInstanceLock::lockFileFor(folder.getFile().getChildFile(home).getChildFile("OV_Sorvane_app.cfg"));
    }
};

TEST_F(InstanceLock, OneHolderPerSettingsFolder)
{
    // The lock file is the settings file's name with .cfg replaced by .lock.
    EXPECT_EQ(lockFile().getFileName(), "OV_Sorvane_app.lock");

    auto first = std::make_unique<cmn::StndlInstanceLock>(lockFile());
    ASSERT_TRUE(first->tryAcquire());
    EXPECT_TRUE(first->isHeld());

    struct stat info {};
    ASSERT_EQ(::stat(lockFile().getFullPathName().toRawUTF8(), &info), 0);
    // The lock file is readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A second launch with the same settings folder finds it held; no problem to report.
    cmn::StndlInstanceLock second(lockFile());
    // A lock held by someone else is not a problem: tryAcquire fails with an empty problem text,
    // which tells this case apart from a lock file that cannot be made.
    EXPECT_FALSE(second.tryAcquire());
    EXPECT_TRUE(second.getProblem().isEmpty());

    // Another home (or another user) has its own lock.
    cmn::StndlInstanceLock elsewhere(lockFile("b"));
    EXPECT_TRUE(elsewhere.tryAcquire());

    // The lock goes with its holder, however the holder ends; the file may stay behind.
    first = nullptr;
    EXPECT_TRUE(lockFile().existsAsFile());
    // The first holder's destruction frees the lock while its file stays, so the second holder's
    // retry now succeeds.
    EXPECT_TRUE(second.tryAcquire());
}

TEST_F(InstanceLock, ReportsALockFileItCannotMake)
{
    // The temporary path is made a plain file, so no settings folder can be made beneath it and
    // the lock file cannot be opened.
    ASSERT_TRUE(folder.getFile().replaceWithText("a file where the settings folder should be"));
    cmn::StndlInstanceLock lock(lockFile());
    EXPECT_FALSE(lock.tryAcquire());
    EXPECT_TRUE(lock.getProblem().contains("cannot be opened")) << lock.getProblem();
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
    // The socket is owner-only like the lock file; the check on the connecting peer is a second
    // barrier, tested below.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_TRUE(cmn::StndlInstanceChannel::sendToRunningInstance(socket(), "--some arguments"));
    // An empty message is delivered too, as an empty string, so a launch without arguments still
    // reaches the instance.
    EXPECT_TRUE(cmn::StndlInstanceChannel::sendToRunningInstance(socket(), {}));
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[0], "--some arguments");
    EXPECT_EQ(received[1], "");

    channel.stop();
    // stop removes the socket file, and a send afterwards finds no listener and returns false.
    EXPECT_FALSE(socket().exists());
    EXPECT_FALSE(cmn::StndlInstanceChannel::sendToRunningInstance(socket(), "late"));
}

TEST_F(InstanceChannel, StaleSocketFileIsReplaced)
{
    ASSERT_TRUE(folder.getFile().createDirectory());
    // A plain file left at the socket path must not keep start from listening there.
    ASSERT_TRUE(socket().replaceWithText("left behind"));

    cmn::StndlInstanceChannel channel(socket(), [](const juce::String&) {});
    ASSERT_TRUE(channel.start());
    EXPECT_TRUE(cmn::StndlInstanceChannel::sendToRunningInstance(socket(), "x"));
}

TEST_F(InstanceChannel, LaunchByAnotherUserIsIgnored)
{
    // Changing to another user needs setuid and setgid, which only root can do, so the test is
    // skipped otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";

    juce::StringArray received;
    cmn::StndlInstanceChannel channel(socket(), [&](const juce::String& text) { received.add(text); });
    ASSERT_TRUE(channel.start());
    // Open the socket to everyone so that only the check on the peer stands in the way.
    ASSERT_EQ(::chmod(socket().getFullPathName().toRawUTF8(), 0666), 0);
    // The folder must also be searchable by others, or the child could not reach the socket at
    // all.
    ASSERT_EQ(::chmod(folder.getFile().getFullPathName().toRawUTF8(), 0755), 0);

    const auto pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        // The child becomes uid and gid 65534, group first because after setuid it could no longer
        // change it; exit status 2 marks that this failed, apart from a refused send.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(cmn::StndlInstanceChannel::sendToRunningInstance(socket(), "from nobody") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // The child's own send result is not asserted; what matters is that its message never reaches
    // the callback, checked below.
    ASSERT_NE(WEXITSTATUS(status), 2) << "could not become another user";

    // The instance's own user still gets through, and only that message arrives.
    EXPECT_TRUE(cmn::StndlInstanceChannel::sendToRunningInstance(socket(), "from owner"));
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return received.size() >= 1; }));
    // Pumps another 200 ms with a condition that never holds, giving a late message from the child
    // time to arrive before the list is checked.
    sorvane_test::pumpUntil([] { return false; }, 200);
    EXPECT_EQ(received.joinIntoString("|"), "from owner");
}

// A local client that connects and then sends its message a byte at a time, never closing.
class SlowClient
{
public:
    // Connects on construction and starts a thread that sends one byte every 100 ms until
    // destruction; connected reports whether connect succeeded.
    explicit SlowClient(const juce::File& socketFile)
    {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than sun_path holds, so the zeroed address keeps a
        // terminating NUL.
        std::strncpy(address.sun_path, socketFile.getFullPathName().toRawUTF8(), sizeof(address.sun_path) - 1);
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        writer = std::thread([this]
        {
            while (! done.load())
            {
                ::send(fd, "x", 1, MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }

    // Stops and joins the writer before closing the descriptor, so the thread never sends on a
    // closed descriptor.
    ~SlowClient()
    {
        done = true;
        writer.join();
        ::close(fd);
    }

    bool connected = false;

private:
    int fd = -1;
    // Shared between the test thread, which sets it, and the writer, which polls it between sends.
    std::atomic<bool> done { false };
    std::thread writer;
};

TEST_F(InstanceChannel, ASlowClientNeitherBlocksOthersNorHoldsUpTheStop)
{
    juce::StringArray received;
    cmn::StndlInstanceChannel channel(socket(), [&](const juce::String& text) { received.add(text); });
    ASSERT_TRUE(channel.start());

    SlowClient slow(socket());
    ASSERT_TRUE(slow.connected);

    // The slow client is dropped after its time; a proper launch after it gets through.
    EXPECT_TRUE(cmn::StndlInstanceChannel::sendToRunningInstance(socket(), "--prompt"));
    // Waits up to twenty client timeouts, so the slow client has long been dropped even on a slow
    // machine.
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return received.size() == 1; }, 20 * cmn::StndlInstanceChannel::clientTimeoutMs));
    EXPECT_EQ(received[0], "--prompt");

    // Stopping while a slow client is in the middle of its message ends the thread at once
    // (the thread is never killed: that would end the process).
    SlowClient another(socket());
    ASSERT_TRUE(another.connected);
    // Waits so that stop comes while the second slow client is connected and partway through its
    // message.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    channel.stop();
    EXPECT_FALSE(socket().exists());
    // Nothing from either slow client arrives, since neither ever finishes its message.
    EXPECT_EQ(received.size(), 1);
}

TEST_F(InstanceChannel, NothingListeningMeansNoRunningInstance)
{
    EXPECT_FALSE(cmn::StndlInstanceChannel::sendToRunningInstance(socket(), "x"));
    // A path longer than a Unix socket address can hold (sun_path is 108 bytes on Linux) also
    // gives false.
    EXPECT_FALSE(cmn::StndlInstanceChannel::sendToRunningInstance(juce::File("/" + juce::String::repeatedString("a", 200)), "x"));
}

TEST(InstanceChannelPath, SitsBesideTheSettingsFile)
{
    // The socket path is the settings file's path with its extension replaced by .sock.
    EXPECT_EQ(cmn::StndlInstanceChannel::socketFileFor(juce::File("/home/u/.config/Orvalis/OV_Sorvane_app.cfg")),
              juce::File("/home/u/.config/Orvalis/OV_Sorvane_app.sock"));
}

} // namespace
