#include "plugin_core/processor/RegularFileReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cmn
{

namespace
{
    juce::Result notRegularFile()
    {
        return juce::Result::fail("it is not a regular file");
    }

    // Closes the descriptor when it goes out of scope.
    struct ScopedFileDescriptor
    {
        int fd = -1;
        ~ScopedFileDescriptor()
        {
            if (fd >= 0)
                ::close(fd);
        }
    };
} // namespace

bool isRegularFile(const juce::File& file)
{
    struct stat info {};
    return file.getFullPathName().isNotEmpty() && ::stat(file.getFullPathName().toRawUTF8(), &info) == 0
        && S_ISREG(info.st_mode);
}

juce::Result readRegularFile(const juce::File& file, size_t maxBytes, juce::MemoryBlock& data, bool& truncated)
{
    data.reset();
    truncated = false;

    const auto path = file.getFullPathName();
    struct stat info {};
    if (path.isEmpty() || ::stat(path.toRawUTF8(), &info) != 0)
        return juce::Result::fail("it cannot be found");
    if (! S_ISREG(info.st_mode))
        return notRegularFile();

    // O_NONBLOCK: opening a pipe that took the file's place since the check above returns at
    // once instead of waiting for a writer; fstat then tells what was really opened.
    ScopedFileDescriptor in { ::open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) };
    if (in.fd < 0)
        return juce::Result::fail("it cannot be opened (" + juce::String(std::strerror(errno)) + ")");
    if (::fstat(in.fd, &info) != 0 || ! S_ISREG(info.st_mode))
        return notRegularFile();

    // One byte more than allowed tells a file that is too large from one that just fits.
    const size_t wanted = maxBytes + 1;
    data.setSize(juce::jmin(wanted, static_cast<size_t>(juce::jmax<off_t>(info.st_size, 0)) + 1));
    size_t got = 0;
    for (;;)
    {
        if (got == data.getSize())
        {
            if (got >= wanted)
                break;
            data.setSize(juce::jmin(wanted, got * 2 + 4096));
        }

        const auto n = ::read(in.fd, static_cast<char*>(data.getData()) + got, data.getSize() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            data.reset();
            return juce::Result::fail("it cannot be read (" + juce::String(std::strerror(errno)) + ")");
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }

    truncated = got > maxBytes;
    data.setSize(juce::jmin(got, maxBytes));
    return juce::Result::ok();
}

} // namespace cmn
