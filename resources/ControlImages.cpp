/*
 * Hands out the four embedded control images as pointer-and-size pairs, taken from stored resource
 * records that are declared here but defined elsewhere.
 */
#include "resources/ControlImages.h"

#include "resources/EmbeddedAssetTable.h"

namespace cmn::embedded
{
    extern const StoredResource faderThumbPng;
    extern const StoredResource faderLevelBarPng;
    extern const StoredResource meterLevelBarPng;
    extern const StoredResource meterGainReductionBarPng;
}

namespace cmn::images
{
    namespace
    {
        // The pair uses storedSize, not unpackedSize, so it is a whole PNG only when the resource
        // was stored plain, that is, when the two sizes are equal.
        ImageData toImageData (const embedded::StoredResource& r) noexcept
        {
            return { r.data, r.storedSize };
        }
    }

    ImageData faderThumb()            { return toImageData (embedded::faderThumbPng); }
    ImageData faderLevelBar()         { return toImageData (embedded::faderLevelBarPng); }
    ImageData meterLevelBar()         { return toImageData (embedded::meterLevelBarPng); }
    ImageData meterGainReductionBar() { return toImageData (embedded::meterGainReductionBarPng); }
}
