// A disk that fills up while the program writes: for as long as it lives, the whole-file
// writer's system calls take `room` bytes in all, the last of them in a short write, and then
// fail with "no space left on device", as a full file system does.
#pragma once

#include "plugin_core/processor/WholeFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <unistd.h>

namespace sorvane_test
{

class FullDisk
{
public:
    explicit FullDisk(size_t room) : left(room)
    {
        cmn::WholeFileWriting::write = [this](int fd, const void* data, size_t size) -> ssize_t
        {
            if (left == 0)
            {
                errno = ENOSPC;
                return -1;
            }
            const auto n = ::write(fd, data, std::min(size, left));
            if (n > 0)
                left -= static_cast<size_t>(n);
            return n;
        };
    }

    ~FullDisk() { cmn::WholeFileWriting::write = nullptr; }

    size_t roomLeft() const noexcept { return left; }

    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    size_t left;
};

} // namespace sorvane_test
