/*
 * Encodes a JUCE image as PNG bytes. readPixels copies the image into un-premultiplied RGBA.
 * encode then lays the pixels out either as RGB or RGBA bytes or, through makePalette, as one
 * palette index per pixel. filterRows picks a filter for each row, zlib deflates the result, and
 * writeChunk frames each chunk with its big-endian length and CRC. Chunks go out in the order
 * IHDR, any tEXt, PLTE and tRNS for palette images, IDAT, then IEND.
 */
#include "PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>

namespace
{
    struct Rgba { uint8_t r, g, b, a; };

    // Writes v big-endian, most significant byte first, as PNG needs for lengths, sizes and CRCs;
    // e.g. 300 gives 00 00 01 2C.
    void putU32 (juce::MemoryOutputStream& out, uint32_t v)
    {
        out.writeByte ((char) (v >> 24));
        out.writeByte ((char) (v >> 16));
        out.writeByte ((char) (v >> 8));
        out.writeByte ((char) v);
    }

    // Frames one chunk as the data length, the four type bytes, the data, then a CRC over the type
    // and data but not the length. A null data pointer works when size is 0, as for IEND.
    void writeChunk (juce::MemoryOutputStream& out, const char* type, const void* data, size_t size)
    {
        putU32 (out, (uint32_t) size);
        uLong crc = crc32 (0, reinterpret_cast<const Bytef*> (type), 4);
        if (size > 0)
            crc = crc32 (crc, static_cast<const Bytef*> (data), (uInt) size);
        out.write (type, 4);
        if (size > 0)
            out.write (data, size);
        putU32 (out, (uint32_t) crc);
    }

    std::vector<Rgba> readPixels (const juce::Image& image)
    {
        const int w = image.getWidth(), h = image.getHeight();
        // Row-major with index y * w + x, the same byte order that filterRows walks.
        std::vector<Rgba> px ((size_t) (w * h));
        const juce::Image::BitmapData bd (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto c = bd.getPixelColour (x, y);   // un-premultiplied
                px[(size_t) (y * w + x)] = { c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha() };
            }
        return px;
    }

    // Paeth predictor from left (a), above (b) and upper-left (c): it picks whichever is closest
    // to a + b - c, with ties going to a, then b. E.g. a=10, b=20, c=15 gives p=15 and distances
    // 5, 5, 0, so c.
    uint8_t paeth (int a, int b, int c)
    {
        const int p = a + b - c;
        const int pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
        if (pa <= pb && pa <= pc) return (uint8_t) a;
        return (uint8_t) (pb <= pc ? b : c);
    }

    // Filters every row with the filter that gives the smallest sum of absolute values, the
    // usual heuristic for a compact stream.
    std::vector<uint8_t> filterRows (const std::vector<uint8_t>& raw, int rowBytes, int height, int bpp)
    {
        std::vector<uint8_t> out;
        out.reserve ((size_t) (height * (rowBytes + 1)));
        // zero serves as the previous row for row 0, so filters 2 to 4 see zeros above the first
        // row. best holds a copy of the winning candidate because candidate is overwritten by the
        // next filter.
        std::vector<uint8_t> zero ((size_t) rowBytes, 0), candidate ((size_t) rowBytes), best ((size_t) rowBytes);

        for (int y = 0; y < height; ++y)
        {
            const uint8_t* cur = raw.data() + (size_t) y * (size_t) rowBytes;
            const uint8_t* prev = y > 0 ? cur - rowBytes : zero.data();
            long bestScore = -1;
            int bestFilter = 0;

            // Tries PNG filter types 0 (none), 1 (sub), 2 (up), 3 (average) and 4 (Paeth) in
            // order; the strict < keeps the lowest-numbered filter on a tie.
            for (int f = 0; f < 5; ++f)
            {
                long score = 0;
                for (int i = 0; i < rowBytes; ++i)
                {
                    // Bytes left of the first pixel count as 0; stepping back bpp bytes makes a
                    // the same channel of the previous pixel.
                    const int a = i >= bpp ? cur[i - bpp] : 0;
                    const int b = prev[i];
                    const int c = i >= bpp ? prev[i - bpp] : 0;
                    int pred = 0;
                    switch (f)
                    {
                        case 1: pred = a; break;
                        case 2: pred = b; break;
                        case 3: pred = (a + b) / 2; break;
                        case 4: pred = paeth (a, b, c); break;
                        default: break;
                    }
                    // The difference wraps modulo 256, and the score reads it as signed, so 255
                    // counts as 1 and 128 as 128.
                    const auto v = (uint8_t) (cur[i] - pred);
                    candidate[(size_t) i] = v;
                    score += v < 128 ? v : 256 - v;
                }
                if (bestScore < 0 || score < bestScore)
                {
                    bestScore = score;
                    bestFilter = f;
                    best = candidate;
                }
            }
            // Each output row is the filter type byte followed by rowBytes filtered bytes, height
            // * (rowBytes + 1) in all; a 10 x 2 RGBA image gives 2 * 41 = 82 bytes.
            out.push_back ((uint8_t) bestFilter);
            out.insert (out.end(), best.begin(), best.end());
        }
        return out;
    }

    uint32_t key (const Rgba& c) { return (uint32_t) c.r << 24 | (uint32_t) c.g << 16 | (uint32_t) c.b << 8 | c.a; }

    // Reduces the pixels to at most 256 colours: the exact colours when there are few enough,
    // otherwise the most frequent colours of a 5-bit-per-channel reduction, each pixel mapped
    // to its nearest palette entry.
    std::vector<Rgba> makePalette (const std::vector<Rgba>& px, std::vector<uint8_t>& indices)
    {
        std::map<uint32_t, int> counts;
        for (const auto& c : px)
            ++counts[key (c)];

        std::vector<Rgba> palette;
        // In the exact case the entries come out in ascending key order, and every pixel later
        // finds a distance-0 match.
        if (counts.size() <= 256)
        {
            for (const auto& [k, n] : counts)
                palette.push_back ({ (uint8_t) (k >> 24), (uint8_t) (k >> 16), (uint8_t) (k >> 8), (uint8_t) k });
        }
        else
        {
            std::map<uint32_t, std::pair<int, std::array<long, 4>>> bins;
            for (const auto& c : px)
            {
                // Clears the low 3 bits of each channel to form the bin, while the bin keeps the
                // true channel sums so its entry is their mean; e.g. red 0x79 and 0x7d both land
                // in bin 0x78 and average to 0x7b.
                const Rgba q { (uint8_t) (c.r & 0xf8), (uint8_t) (c.g & 0xf8), (uint8_t) (c.b & 0xf8), (uint8_t) (c.a & 0xf8) };
                auto& bin = bins[key (q)];
                ++bin.first;
                bin.second[0] += c.r; bin.second[1] += c.g; bin.second[2] += c.b; bin.second[3] += c.a;
            }
            std::vector<std::pair<int, Rgba>> byCount;
            for (const auto& [k, bin] : bins)
            {
                const int n = bin.first;
                byCount.push_back ({ n, { (uint8_t) (bin.second[0] / n), (uint8_t) (bin.second[1] / n),
                                          (uint8_t) (bin.second[2] / n), (uint8_t) (bin.second[3] / n) } });
            }
            // Sorts the most populated bins first, with stable_sort keeping ascending key order
            // among equal counts. Bins past the first 256 are dropped, and their pixels map to the
            // nearest kept entry below.
            std::stable_sort (byCount.begin(), byCount.end(), [] (auto& a, auto& b) { return a.first > b.first; });
            for (size_t i = 0; i < byCount.size() && i < 256; ++i)
                palette.push_back (byCount[i].second);
        }

        // Opaque entries last, so the tRNS chunk can stop at the last translucent one.
        std::stable_sort (palette.begin(), palette.end(), [] (const Rgba& a, const Rgba& b) { return a.a < b.a; });

        // Caches the chosen index for each exact colour, so each distinct colour is searched
        // against the palette only once.
        std::map<uint32_t, uint8_t> lookup;
        indices.resize (px.size());
        for (size_t i = 0; i < px.size(); ++i)
        {
            const auto k = key (px[i]);
            auto it = lookup.find (k);
            if (it == lookup.end())
            {
                int bestIndex = 0;
                long bestDist = -1;
                for (size_t p = 0; p < palette.size(); ++p)
                {
                    const long dr = palette[p].r - px[i].r, dg = palette[p].g - px[i].g,
                               db = palette[p].b - px[i].b, da = palette[p].a - px[i].a;
                    // Squared distance with alpha weighted double; the first minimum wins, so
                    // equal distances resolve to the lowest index.
                    const long d = dr * dr + dg * dg + db * db + 2 * da * da;
                    if (bestDist < 0 || d < bestDist) { bestDist = d; bestIndex = (int) p; }
                }
                it = lookup.emplace (k, (uint8_t) bestIndex).first;
            }
            indices[i] = it->second;
        }
        return palette;
    }
}

juce::MemoryBlock PngWriter::encode (const juce::Image& image, Format format, const std::vector<TextChunk>& texts)
{
    const int w = image.getWidth(), h = image.getHeight();
    const auto px = readPixels (image);

    int bpp = 4;
    uint8_t colourType = 6;
    std::vector<uint8_t> raw;
    std::vector<Rgba> palette;

    if (format == Format::rgba || format == Format::rgb)
    {
        bpp = format == Format::rgba ? 4 : 3;
        colourType = format == Format::rgba ? 6 : 2;
        raw.reserve (px.size() * (size_t) bpp);
        for (const auto& c : px)
        {
            raw.push_back (c.r); raw.push_back (c.g); raw.push_back (c.b);
            if (bpp == 4)
                raw.push_back (c.a);
        }
    }
    else
    {
        bpp = 1;
        colourType = 3;
        // raw receives one palette index per pixel, so each row is w bytes and bpp is 1.
        palette = makePalette (px, raw);
    }

    const auto filtered = filterRows (raw, w * bpp, h, bpp);
    uLongf packedSize = compressBound ((uLong) filtered.size());
    std::vector<uint8_t> packed (packedSize);
    // Level 9 deflate; packedSize returns as the actual compressed length, which is used to trim
    // the buffer.
    compress2 (packed.data(), &packedSize, filtered.data(), (uLong) filtered.size(), 9);
    packed.resize (packedSize);

    juce::MemoryOutputStream out;
    const uint8_t signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    out.write (signature, sizeof (signature));

    juce::MemoryOutputStream ihdr;
    putU32 (ihdr, (uint32_t) w);
    putU32 (ihdr, (uint32_t) h);
    // Bit depth 8, then compression, filter and interlace methods, all 0 (deflate, adaptive
    // filtering, no interlace).
    const uint8_t rest[] = { 8, colourType, 0, 0, 0 };
    ihdr.write (rest, sizeof (rest));
    writeChunk (out, "IHDR", ihdr.getData(), ihdr.getDataSize());

    // Each tEXt chunk holds the keyword, a zero byte, then the text with no terminator after it.
    for (const auto& [keyword, text] : texts)
    {
        juce::MemoryOutputStream t;
        t.write (keyword.toRawUTF8(), keyword.getNumBytesAsUTF8());
        t.writeByte (0);
        t.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        writeChunk (out, "tEXt", t.getData(), t.getDataSize());
    }

    if (colourType == 3)
    {
        std::vector<uint8_t> plte, trns;
        for (const auto& c : palette)
        {
            plte.push_back (c.r); plte.push_back (c.g); plte.push_back (c.b);
            trns.push_back (c.a);
        }
        // The palette was sorted by alpha, so trailing opaque entries can be dropped, since
        // entries past the tRNS length count as opaque. When every entry is opaque, no tRNS chunk
        // is written.
        while (! trns.empty() && trns.back() == 255)
            trns.pop_back();
        writeChunk (out, "PLTE", plte.data(), plte.size());
        if (! trns.empty())
            writeChunk (out, "tRNS", trns.data(), trns.size());
    }

    writeChunk (out, "IDAT", packed.data(), packed.size());
    writeChunk (out, "IEND", nullptr, 0);
    return out.getMemoryBlock();
}

bool PngWriter::write (const juce::File& file, const juce::Image& image, Format format, const std::vector<TextChunk>& texts)
{
    const auto bytes = encode (image, format, texts);
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}
