#include "plugin_core/processor/WholeFileWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace cmn
{

WholeFileWriting::WriteCall WholeFileWriting::write;

namespace
{
    juce::Result writeFailure(const juce::String& what, int error)
    {
        return juce::Result::fail(what + " (" + juce::String(std::strerror(error)) + ")");
    }

    ssize_t writeSome(int fd, const char* data, size_t size)
    {
        return WholeFileWriting::write ? WholeFileWriting::write(fd, data, size) : ::write(fd, data, size);
    }

    // Writes all `size` bytes, going on after short writes; 0 on success, else the error.
    int writeAll(int fd, const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto n = writeSome(fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno != 0 ? errno : EIO;
            if (n == 0)
                return ENOSPC;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return 0;
    }

    // A new hidden file beside `target`, opened for writing, that did not exist before; the
    // descriptor, or -1 with errno set.
    int createSiblingFile(const juce::File& target, juce::File& created)
    {
        auto& random = juce::Random::getSystemRandom();
        for (int attempt = 0; attempt < 32; ++attempt)
        {
            // The ending keeps it from being taken for a preset while it exists. Its name does not
            // hold the target's: at 22 bytes it fits wherever the target's own name does, up to
            // the longest a file system takes.
            created = target.getSiblingFile("." + juce::String::toHexString(random.nextInt64()).paddedLeft('0', 16) + ".part");
            const int fd = ::open(created.getFullPathName().toRawUTF8(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0644);
            if (fd >= 0 || errno != EEXIST)
                return fd;
        }
        errno = EEXIST;
        return -1;
    }
} // namespace

void flushFolder(const juce::File& folder)
{
    // Some file systems cannot flush a folder; the renames have been made by then, so that is
    // no failure of a write.
    const int fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}

juce::Result writeWholeFile(const juce::File& target, const void* data, size_t size)
{
    if (target.getFullPathName().isEmpty())
        return juce::Result::fail("no file was named");
    if (target.isDirectory())
        return juce::Result::fail("a folder stands there");

    juce::File part;
    const int fd = createSiblingFile(target, part);
    if (fd < 0)
        return writeFailure("it cannot be created", errno);

    int error = writeAll(fd, static_cast<const char*>(data), size);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // A close can report a write the system had delayed until then.
    if (::close(fd) != 0 && error == 0)
        error = errno;

    if (error == 0 && ::rename(part.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        error = errno;

    if (error != 0)
    {
        ::unlink(part.getFullPathName().toRawUTF8());
        return writeFailure("it cannot be written", error);
    }

    return juce::Result::ok();
}

} // namespace cmn
