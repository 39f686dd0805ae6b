#pragma once

// The tables behind the embedded resource store. The entries are generated at build time from
// the files under resources/ (see resources/CMakeLists.txt); read them through
// plugin_core/resources/EmbeddedResources.h rather than directly.
namespace cmn::embedded
{
    struct StoredResource
    {
        const unsigned char* data;   // stored bytes: the resource itself or one zlib stream
        int storedSize;              // bytes at `data`
        int unpackedSize;            // size of the resource; equal to storedSize when plain
    };

    constexpr int tableAFirstId = 64000;
    constexpr int tableASlots   = 34;
    constexpr int tableBFirstId = 1;
    constexpr int tableBSlots   = 13;

    // Slot i holds id tableAFirstId + i (tableBFirstId + i); nullptr marks an absent id.
    extern const StoredResource* const tableA[tableASlots];
    extern const StoredResource* const tableB[tableBSlots];
}
