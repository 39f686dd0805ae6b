// A named pipe for tests of code that must never wait on one. Code that opens it for reading
// blocks until a writer comes; after a bound the watchdog comes as that writer and goes at
// once, so the blocked open and read return (end of file) and the test fails instead of
// hanging. rescued() tells whether that was needed.
#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane_test
{

class FifoWatchdog
{
public:
    explicit FifoWatchdog(const juce::File& pipe, std::chrono::milliseconds bound = std::chrono::seconds(5))
        : path(pipe.getFullPathName().toStdString())
    {
        pipe.getParentDirectory().createDirectory();
        made = ::mkfifo(path.c_str(), 0600) == 0;
        watcher = std::thread([this, bound] { watch(bound); });
    }

    ~FifoWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        watcher.join();
    }

    bool wasMade() const noexcept { return made; }
    bool rescued() const noexcept { return rescues.load() > 0; }

private:
    void watch(std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (wake.wait_for(lock, bound, [this] { return stopping; }))
            return;

        // Opening the writing end without blocking succeeds only while a reader waits on it.
        while (! stopping)
        {
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
            {
                // Only a pipe counts: the code under test may have put a file in its place.
                struct stat info {};
                if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode))
                    ++rescues;
                ::close(fd);
            }
            wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopping; });
        }
    }

    std::string path;
    bool made = false;
    std::atomic<int> rescues { 0 };
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread watcher;
};

} // namespace sorvane_test
