#pragma once

#include <JuceHeader.h>

#include <cstddef>

namespace cmn
{

// True when `file` names a regular file, a symbolic link to one included. Asks the file
// system only for the entry's type: nothing is opened.
bool isRegularFile(const juce::File& file);

// Reads the start of a regular file, at most `maxBytes` bytes, into `data`, never waiting for
// anything: a named pipe, a socket or a device (directly or through a symbolic link) is
// refused before it is opened, and the file is opened without blocking and checked again
// once open, so an entry swapped for a pipe in between is refused too. `truncated` tells
// whether the file holds more than `maxBytes` bytes. Every reader of presets, settings and
// state documents goes through here.
juce::Result readRegularFile(const juce::File& file, size_t maxBytes, juce::MemoryBlock& data, bool& truncated);

} // namespace cmn
