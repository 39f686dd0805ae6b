#pragma once

#include <JuceHeader.h>

#include <cstddef>
#include <functional>
#include <sys/types.h>

namespace cmn
{

// Makes `size` bytes the whole content of `target`. They go into a new hidden file beside the
// target first, which is flushed to the disk and only then renamed over the target, so the
// target is either replaced by the complete new content or left as it was: a full disk or a
// failing device never leaves an empty or cut-short file behind, and no file of the writer's
// own stays either. The parent folder must exist. Saved, imported and factory presets and the
// preset folder's marks are written through here.
juce::Result writeWholeFile(const juce::File& target, const void* data, size_t size);

// Makes the files renamed into `folder` so far last through a power cut. A caller that writes
// several files into one folder flushes it once after the last of them.
void flushFolder(const juce::File& folder);

// The system call that hands a file's bytes to the file system: ::write, unless a test has
// replaced it to fail part-way, as a full disk does. Message thread only.
struct WholeFileWriting
{
    using WriteCall = std::function<ssize_t(int fd, const void* data, size_t size)>;
    static WriteCall write;
};

} // namespace cmn
