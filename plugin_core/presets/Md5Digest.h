#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <JuceHeader.h>

namespace cmn
{

// MD5 message digest (RFC 1321) of a block of bytes. Used to make preset uids from file paths;
// not for anything that needs security.
struct Md5Digest
{
    static std::array<std::uint8_t, 16> compute(const void* data, std::size_t size);

    // The digest as 32 lower-case hex digits.
    static juce::String toHex(const std::array<std::uint8_t, 16>& digest);
};

} // namespace cmn
