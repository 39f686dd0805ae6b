/*
 * Holds an exclusive, non-blocking flock on a lock file so that only one process holds it at a
 * time. The descriptor stays open for the object's life, and closing it in the destructor releases
 * the lock.
 */
#include "standalone/StndlInstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace cmn
{

StndlInstanceLock::StndlInstanceLock(juce::File lockFile)
    : file(std::move(lockFile))
{
}

StndlInstanceLock::~StndlInstanceLock()
{
    if (fd >= 0)
        ::close(fd);
}

juce::File StndlInstanceLock::lockFileFor(const juce::File& settingsFile)
{
    return settingsFile.withFileExtension(".lock");
}

bool StndlInstanceLock::tryAcquire()
{
    // A repeated call after success returns true without opening the file again.
    if (fd >= 0)
        return true;

    problem.clear();
    file.getParentDirectory().createDirectory();

    // O_NOFOLLOW refuses a symbolic link at the lock path; a new file is readable and writable by
    // its owner only.
    const int opened = ::open(file.getFullPathName().toRawUTF8(),
                              O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (opened < 0)
    {
        problem = "the lock file " + file.getFullPathName() + " cannot be opened: " + juce::String(std::strerror(errno));
        return false;
    }

    if (::flock(opened, LOCK_EX | LOCK_NB) != 0)
    {
        // EWOULDBLOCK means another process holds the lock, an expected outcome, so problem stays
        // empty; any other error is recorded.
        if (errno != EWOULDBLOCK)
            problem = "the lock file " + file.getFullPathName() + " cannot be locked: " + juce::String(std::strerror(errno));
        ::close(opened);
        return false;
    }

    fd = opened;
    return true;
}

} // namespace cmn
