#pragma once
#include <JuceHeader.h>
#include <map>
#include <vector>

namespace juce
{
/*  NanoVG textures of the images a graphics context draws, keyed on each image's pixel data.

    The cache listens to the pixel data it holds: an image whose pixels change is uploaded again
    the next time it is drawn, and one whose pixel data is deleted loses its texture, so a new
    image at a reused address never shows old pixels. At most maxEntries textures are kept; when
    a new one would exceed that, every least-used texture is evicted and the other use counts are
    reduced by that minimum.

    Textures are never deleted while a frame may still draw them: deletions are queued and done
    by flushDeletions, which the graphics context calls outside any NanoVG frame. The listener
    callbacks may come from any thread; the render thread does everything else.
*/
class NanoVGTextureCache : private ImagePixelData::Listener
{
public:
    struct Backend
    {
        virtual ~Backend() = default;
        // Uploads the image (any pixel format) and returns its NanoVG image id, 0 on failure.
        virtual int createTexture (const Image& image) = 0;
        virtual void deleteTexture (int imageId) = 0;
    };

    static constexpr size_t maxEntries = 256;

    explicit NanoVGTextureCache (Backend& backendToUse) : backend (backendToUse) {}
    ~NanoVGTextureCache() override;

    // The texture for the image's current pixels, created or re-created as needed.
    int getTexture (const Image& image);

    // Deletes the textures queued for deletion. Call only when no frame is being built.
    void flushDeletions();

    // Forgets every texture without deleting it (the NanoVG context that owns them is going).
    void clear();

    size_t size() const;
    int getUseCount (const Image& image) const;
    size_t getNumPendingDeletions() const;

private:
    struct TextureEntry
    {
        int imageId = 0;
        int useCount = 0;
        bool stale = false;
    };

    void imageDataChanged (ImagePixelData*) override;
    void imageDataBeingDeleted (ImagePixelData*) override;
    void evictLeastUsed();

    Backend& backend;
    CriticalSection lock;
    std::map<ImagePixelData*, TextureEntry> entries;
    std::vector<int> pendingDeletions;

    JUCE_DECLARE_NON_COPYABLE (NanoVGTextureCache)
};
} // namespace juce
