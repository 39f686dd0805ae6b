/*
 * Tests the compiled resource store and the reader behind it: present ids must load the same bytes
 * into any destination, absent ids must fail and leave the destination as it was, and the stored
 * forms must be a plain PNG file or a zlib stream. Patterned blocks show whether a call touched a
 * destination, zlibStream builds packed entries, and entryOf wraps a block as a stored entry.
 * readStoredResource is then driven directly with truncated, corrupted and misrecorded entries
 * that the compiled store never holds.
 */
#include "plugin_core/resources/EmbeddedResources.h"
#include "plugin_core/resources/StoredResourceReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace
{
    // A block filled with a recognisable pattern, to see whether a call touched it.
    juce::MemoryBlock patterned (size_t size)
    {
        // Byte i holds (i * 7 + 3) truncated to 8 bits, so patterned(3) is 3, 10, 17; the pattern
        // differs from zeros and still compresses well.
        juce::MemoryBlock b (size, false);
        for (size_t i = 0; i < size; ++i)
            static_cast<juce::uint8*> (b.getData())[i] = (juce::uint8) (i * 7 + 3);
        return b;
    }

    juce::MemoryBlock zlibStream (const juce::MemoryBlock& data)
    {
        juce::MemoryOutputStream out;
        {
            // The inner scope destroys the compressor so its final block is flushed into out
            // before the bytes are taken.
            juce::GZIPCompressorOutputStream z (out, 5);
            z.write (data.getData(), data.getSize());
        }
        return out.getMemoryBlock();
    }

    // Same size and same bytes. The bytes are compared only when there are any: an empty block
    // may hold no buffer at all, and memcmp must not be handed a null pointer.
    ::testing::AssertionResult sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        if (a.getSize() != b.getSize())
            return ::testing::AssertionFailure() << "sizes differ: " << a.getSize() << " vs " << b.getSize();
        if (a.getSize() > 0 && std::memcmp (a.getData(), b.getData(), a.getSize()) != 0)
            return ::testing::AssertionFailure() << "bytes differ in blocks of " << a.getSize() << " bytes";
        return ::testing::AssertionSuccess();
    }

    // The entry points into stored without copying, so stored must outlive every use of the entry.
    cmn::embedded::StoredResource entryOf (const juce::MemoryBlock& stored, int unpackedSize)
    {
        return { static_cast<const unsigned char*> (stored.getData()), (int) stored.getSize(), unpackedSize };
    }

    // Two ranges of present ids; the gaps between them, such as 64002 to 64007 and 2, are checked
    // as absent below.
    const int presentIds[] = { 64000, 64001, 64008, 64009, 64010, 64011, 64012, 64013, 64014, 64015, 64016,
                               64017, 64018, 64019, 64020, 64021, 64022, 64023, 64024, 64025, 64026, 64027,
                               64028, 64029, 64030, 64031, 64032, 64033, 1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13 };
}

TEST (EmbeddedResources, AbsentIdsFailAndLeaveTheDestinationUntouched)
{
    // Ids just past each end of both ranges, zero, a negative and the int extremes.
    for (const int id : { 64002, 64003, 64004, 64005, 64006, 64007, 2, 0, -1, 14, 63999, 64034, INT_MIN, INT_MAX })
    {
        SCOPED_TRACE (id);
        auto block = patterned (100);
        const auto before = block;
        EXPECT_FALSE (cmn::loadEmbeddedResource (id, block));
        // The whole block must be unchanged, its size as well as its bytes.
        EXPECT_EQ (block, before);
        EXPECT_EQ (cmn::getEmbeddedResourceData (id), nullptr);
        EXPECT_EQ (cmn::getEmbeddedResourceSize (id), -1);
    }
}

TEST (EmbeddedResources, EveryPresentIdLoadsWhateverTheDestinationHeld)
{
    for (const int id : presentIds)
    {
        SCOPED_TRACE (id);
        // A 4,000,000-byte and a 3-byte destination, larger and smaller than any resource, beside
        // an empty one.
        juce::MemoryBlock empty, large = patterned (4'000'000), small = patterned (3);
        ASSERT_TRUE (cmn::loadEmbeddedResource (id, empty));
        ASSERT_GT (empty.getSize(), 0u);
        EXPECT_NE (cmn::getEmbeddedResourceData (id), nullptr);

        // The same bytes and the same size arrive in a destination that was larger or smaller
        // than the resource: the caller never sees the old size.
        ASSERT_TRUE (cmn::loadEmbeddedResource (id, large));
        ASSERT_TRUE (cmn::loadEmbeddedResource (id, small));
        // Both must hold exactly what the empty destination received.
        EXPECT_EQ (large, empty);
        EXPECT_EQ (small, empty);
    }
}

TEST (EmbeddedResources, PackedAndPlainFormsAreStoredAsDocumented)
{
    // Fonts and SVG text are zlib streams beginning 78 5E; the PNGs are stored as the file.
    for (const int id : presentIds)
    {
        SCOPED_TRACE (id);
        const auto* stored = static_cast<const juce::uint8*> (cmn::getEmbeddedResourceData (id));
        ASSERT_NE (stored, nullptr);
        juce::MemoryBlock loaded;
        ASSERT_TRUE (cmn::loadEmbeddedResource (id, loaded));
        // A PNG is recognised by the 8-byte signature at the start of the loaded data.
        const bool isPng = loaded.getSize() > 8 && std::memcmp (loaded.getData(), "\x89PNG\r\n\x1a\n", 8) == 0;
        if (isPng)
            EXPECT_EQ (std::memcmp (stored, loaded.getData(), loaded.getSize()), 0);
        else
            EXPECT_TRUE (stored[0] == 0x78 && stored[1] == 0x5e);
    }
}

TEST (EmbeddedResources, RegularFontInflatesToATrueTypeFile)
{
    juce::MemoryBlock font;
    ASSERT_TRUE (cmn::loadEmbeddedResource (64000, font));
    ASSERT_GT (font.getSize(), 100'000u);
    const auto* b = static_cast<const juce::uint8*> (font.getData());
    // The four leading bytes the test name ties to a TrueType file, present only once the stream
    // has inflated correctly.
    EXPECT_TRUE (b[0] == 0 && b[1] == 1 && b[2] == 0 && b[3] == 0);
}

TEST (EmbeddedResources, StoredSizeOfTheSecondRangeDescribesTheWholeFile)
{
    // Pointer and size hand a complete PNG to the image decoder without a copy.
    for (const int id : { 1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13 })
    {
        SCOPED_TRACE (id);
        // For these ids the stored size equals the loaded size, so the stored pointer can be
        // handed on directly.
        const int size = cmn::getEmbeddedResourceSize (id);
        ASSERT_GT (size, 0);
        juce::MemoryBlock loaded;
        ASSERT_TRUE (cmn::loadEmbeddedResource (id, loaded));
        EXPECT_EQ ((size_t) size, loaded.getSize());
        // Decoded straight from the store, which fails unless the pointer and size cover the whole
        // file.
        const auto image = juce::ImageFileFormat::loadFrom (cmn::getEmbeddedResourceData (id), (size_t) size);
        EXPECT_TRUE (image.isValid());
    }
    // Packed resources report -1 even though present, since their stored bytes are not the file.
    for (const int id : { 64000, 64013, 64033 })
        EXPECT_EQ (cmn::getEmbeddedResourceSize (id), -1) << id;
}

TEST (EmbeddedResources, IdenticalIconsLoadIdenticalBytes)
{
    juce::MemoryBlock a, b;
    ASSERT_TRUE (cmn::loadEmbeddedResource (64024, a));
    ASSERT_TRUE (cmn::loadEmbeddedResource (64025, b));
    // Two ids holding the same icon must load byte-for-byte the same.
    EXPECT_EQ (a, b);
}

TEST (EmbeddedResources, FactoryPresetArchiveSizeMatchesItsLoad)
{
    juce::MemoryBlock zip;
    // The test skips rather than fails when the archive is not in this build.
    if (! cmn::loadEmbeddedResource (5, zip))
        GTEST_SKIP() << "resource 5 is absent: this build has no factory-preset archive yet (the product "
                        "processor's build announces it through SORVANE_FACTORY_PRESET_ARCHIVE)";
    EXPECT_EQ ((size_t) cmn::getEmbeddedResourceSize (5), zip.getSize());
    // The archive starts with the four-byte zip signature.
    EXPECT_EQ (std::memcmp (zip.getData(), "PK\x03\x04", 4), 0);
}

// The reader on entries made here, for the damaged forms the compiled store never holds.

TEST (StoredResourceReader, InflatesAPackedEntryToExactlyItsSize)
{
    const auto original = patterned (50'000);
    const auto stream = zlibStream (original);
    // The pattern must compress, or the entry would not be a packed one.
    ASSERT_LT (stream.getSize(), original.getSize());

    // Empty, smaller, equal and larger destinations all end up holding exactly the 50,000 original
    // bytes.
    for (const size_t destSize : { (size_t) 0, (size_t) 10, (size_t) 50'000, (size_t) 200'000 })
    {
        SCOPED_TRACE (destSize);
        auto dest = patterned (destSize);
        ASSERT_TRUE (cmn::readStoredResource (entryOf (stream, 50'000), dest));
        EXPECT_TRUE (sameBytes (dest, original));
    }
}

TEST (StoredResourceReader, DamagedOrMisrecordedStreamsFailAndLeaveTheDestinationUntouched)
{
    const auto original = patterned (50'000);
    const auto stream = zlibStream (original);

    auto truncated = stream;
    truncated.setSize (stream.getSize() / 2);

    auto corrupted = stream;
    // Every 97th byte from offset 10 is changed, leaving the first ten bytes and the last four
    // untouched.
    for (size_t i = 10; i < corrupted.getSize() - 4; i += 97)
        static_cast<juce::uint8*> (corrupted.getData())[i] ^= 0x5a;

    auto badHeader = stream;
    // Flipping every bit of the second header byte damages the stream's header.
    static_cast<juce::uint8*> (badHeader.getData())[1] ^= 0xff;

    struct Case { const char* name; juce::MemoryBlock stored; int unpackedSize; };
    const Case cases[] = {
        { "truncated stream", truncated, 50'000 },
        { "corrupted stream", corrupted, 50'000 },
        { "damaged header", badHeader, 50'000 },
        { "stream longer than recorded", stream, 49'999 },
        { "stream shorter than recorded", stream, 50'001 },
        { "not a stream", patterned (1000), 5000 },
    };

    // A recorded size off by one in either direction fails, so the inflated length must match
    // exactly; each failure is tried with three destination sizes.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (const size_t destSize : { (size_t) 0, (size_t) 64, (size_t) 200'000 })
        {
            auto dest = patterned (destSize);
            const auto before = dest;
            EXPECT_FALSE (cmn::readStoredResource (entryOf (c.stored, c.unpackedSize), dest));
            // A failed read must leave the destination exactly as before, whatever its size.
            EXPECT_TRUE (sameBytes (dest, before));
        }
    }
}

TEST (StoredResourceReader, PlainEntryReplacesTheDestination)
{
    const auto original = patterned (777);
    auto dest = patterned (5000);
    // The stored bytes replace the destination as they are, shrinking it from 5000 bytes to 777.
    ASSERT_TRUE (cmn::readStoredResource (entryOf (original, 777), dest));
    EXPECT_EQ (dest, original);

    // No data and zero sizes: the read fails and the destination keeps its pattern.
    const cmn::embedded::StoredResource missing { nullptr, 0, 0 };
    auto untouched = patterned (10);
    EXPECT_FALSE (cmn::readStoredResource (missing, untouched));
    EXPECT_EQ (untouched, patterned (10));
}
