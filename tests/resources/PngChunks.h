#pragma once

#include <JuceHeader.h>

#include <algorithm>
#include <cstring>
#include <vector>

// A minimal walk over a PNG file's chunks, for checking what the image decoder does not show:
// colour type, text chunks and their order relative to the image data.
struct PngChunks
{
    struct Chunk
    {
        juce::String type;
        juce::MemoryBlock data;
    };

    bool valid = false;
    int width = 0, height = 0, colourType = -1;
    std::vector<Chunk> chunks;

    explicit PngChunks (const juce::MemoryBlock& file)
    {
        const auto* d = static_cast<const juce::uint8*> (file.getData());
        const size_t n = file.getSize();
        if (n < 8 || std::memcmp (d, "\x89PNG\r\n\x1a\n", 8) != 0)
            return;

        size_t pos = 8;
        while (pos + 12 <= n)
        {
            const size_t len = (size_t) be32 (d + pos);
            if (pos + 12 + len > n)
                return;
            chunks.push_back ({ juce::String ((const char*) d + pos + 4, 4), juce::MemoryBlock (d + pos + 8, len) });
            pos += 12 + len;
            if (chunks.back().type == "IEND")
                break;
        }
        if (chunks.empty() || chunks.front().type != "IHDR" || chunks.front().data.getSize() < 13)
            return;
        const auto* h = static_cast<const juce::uint8*> (chunks.front().data.getData());
        width = (int) be32 (h);
        height = (int) be32 (h + 4);
        colourType = h[9];
        valid = chunks.back().type == "IEND";
    }

    // tEXt chunks before the first IDAT, as (keyword, text) pairs.
    std::vector<std::pair<juce::String, juce::String>> textsBeforeImageData() const
    {
        std::vector<std::pair<juce::String, juce::String>> out;
        for (const auto& c : chunks)
        {
            if (c.type == "IDAT")
                break;
            if (c.type != "tEXt")
                continue;
            // Keyword, a zero byte, then the text up to the chunk's end: nothing in the chunk is
            // zero-terminated, so both parts are read by the chunk's length alone.
            const auto* begin = static_cast<const juce::uint8*> (c.data.getData());
            const auto* end = begin + c.data.getSize();
            const auto* separator = std::find (begin, end, (juce::uint8) 0);
            out.push_back ({ latin1 (begin, separator),
                             separator != end ? latin1 (separator + 1, end) : juce::String ("<no separator>") });
        }
        return out;
    }

    bool has (const char* type) const
    {
        for (const auto& c : chunks)
            if (c.type == type)
                return true;
        return false;
    }

private:
    // tEXt keywords and texts are Latin-1, whose bytes are the first 256 code points.
    static juce::String latin1 (const juce::uint8* begin, const juce::uint8* end)
    {
        juce::String s;
        s.preallocateBytes ((size_t) (end - begin) * 2);
        for (auto* b = begin; b != end; ++b)
            s += (juce::juce_wchar) *b;
        return s;
    }

    static juce::uint32 be32 (const juce::uint8* p)
    {
        return (juce::uint32) p[0] << 24 | (juce::uint32) p[1] << 16 | (juce::uint32) p[2] << 8 | p[3];
    }
};
