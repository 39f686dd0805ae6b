#include "plugin_core/resources/StoredResourceReader.h"

namespace cmn
{

bool readStoredResource (const embedded::StoredResource& r, juce::MemoryBlock& destination)
{
    if (r.data == nullptr || r.storedSize < 0 || r.unpackedSize < 0)
        return false;

    if (r.storedSize == r.unpackedSize)
    {
        destination.replaceAll (r.data, (size_t) r.storedSize);
        return true;
    }

    // Inflate into a block of our own, so that a damaged stream leaves the caller's block as
    // it was and a successful load hands over exactly the resource's bytes, whatever size the
    // caller's block had before.
    juce::MemoryBlock unpacked ((size_t) r.unpackedSize, false);

    juce::MemoryInputStream packed (r.data, (size_t) r.storedSize, false);
    juce::GZIPDecompressorInputStream inflater (&packed, false,
                                                juce::GZIPDecompressorInputStream::zlibFormat,
                                                (juce::int64) r.unpackedSize);

    int total = 0;
    while (total < r.unpackedSize)
    {
        const int n = inflater.read (static_cast<char*> (unpacked.getData()) + total,
                                     r.unpackedSize - total);
        if (n <= 0)
            break;
        total += n;
    }

    if (total != r.unpackedSize)
        return false;

    // The stream must end where the resource ends: one that would inflate to more than the
    // recorded size is as damaged as a short one.
    char extra = 0;
    if (inflater.read (&extra, 1) != 0)
        return false;

    destination.swapWith (unpacked);
    return true;
}

} // namespace cmn
