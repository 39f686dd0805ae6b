#pragma once

#include <JuceHeader.h>

#include "resources/EmbeddedAssetTable.h"

namespace cmn
{

// Delivers one stored resource into `destination`: a copy of plain bytes, or the inflated
// zlib stream, which must yield exactly `unpackedSize` bytes and end there. On success the
// destination holds exactly the resource (its size is the unpacked size) and true is returned;
// on failure the destination is left as it was. loadEmbeddedResource uses it for every id.
bool readStoredResource (const embedded::StoredResource& resource, juce::MemoryBlock& destination);

} // namespace cmn
