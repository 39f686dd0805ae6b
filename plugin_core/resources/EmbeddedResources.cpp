/*
 * Finds a resource's stored record by checking its id against two contiguous id ranges, each
 * indexing a table of record pointers. Loading goes through readStoredResource, while the data and
 * size accessors hand back the stored bytes as they are.
 */
#include "plugin_core/resources/EmbeddedResources.h"

#include "plugin_core/resources/StoredResourceReader.h"
#include "resources/EmbeddedAssetTable.h"

namespace cmn
{

namespace
{
    using embedded::StoredResource;

    const StoredResource* findResource (int id) noexcept
    {
        // Callers still check for null, because an in-range slot may be empty.
        if (id >= embedded::tableAFirstId && id < embedded::tableAFirstId + embedded::tableASlots)
            return embedded::tableA[id - embedded::tableAFirstId];

        if (id >= embedded::tableBFirstId && id < embedded::tableBFirstId + embedded::tableBSlots)
            return embedded::tableB[id - embedded::tableBFirstId];

        return nullptr;
    }

}

bool loadEmbeddedResource (int id, juce::MemoryBlock& destination)
{
    const auto* r = findResource (id);
    return r != nullptr && readStoredResource (*r, destination);
}

const void* getEmbeddedResourceData (int id)
{
    const auto* r = findResource (id);
    return r != nullptr ? r->data : nullptr;
}

int getEmbeddedResourceSize (int id)
{
    // Only the second table is consulted, so an id held by the first table also gives -1.
    if (id < embedded::tableBFirstId || id >= embedded::tableBFirstId + embedded::tableBSlots)
        return -1;

    const auto* r = embedded::tableB[id - embedded::tableBFirstId];
    return r != nullptr ? r->storedSize : -1;
}

} // namespace cmn
