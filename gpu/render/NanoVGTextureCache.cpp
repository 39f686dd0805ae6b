#include "gpu/render/NanoVGTextureCache.h"

namespace juce
{
NanoVGTextureCache::~NanoVGTextureCache()
{
    clear();
}

int NanoVGTextureCache::getTexture (const Image& image)
{
    auto* pixelData = image.getPixelData();

    if (pixelData == nullptr)
        return 0;

    {
        const ScopedLock sl (lock);

        if (auto it = entries.find (pixelData); it != entries.end())
        {
            auto& entry = it->second;
            ++entry.useCount;

            if (! entry.stale)
                return entry.imageId;

            // Cleared before the upload, so that a change notified while it runs marks the
            // entry again and the next draw uploads the newer pixels.
            entry.stale = false;
        }
    }

    // The upload runs without the lock: change and deletion notifications from other threads
    // need not wait for it. Only this thread adds, replaces or evicts entries, and the image held
    // here keeps its pixel data alive, so the entry found above is still there afterwards.
    const auto imageId = backend.createTexture (image);

    const ScopedLock sl (lock);

    if (auto it = entries.find (pixelData); it != entries.end())
    {
        auto& entry = it->second;

        if (entry.imageId != 0)
            pendingDeletions.push_back (entry.imageId);

        entry.imageId = imageId;
        return imageId;
    }

    if (entries.size() >= maxEntries)
        evictLeastUsed();

    entries[pixelData] = { imageId, 1, false };
    pixelData->listeners.add (this);
    return imageId;
}

void NanoVGTextureCache::evictLeastUsed()
{
    int minimum = std::numeric_limits<int>::max();

    for (auto& [data, entry] : entries)
        minimum = jmin (minimum, entry.useCount);

    for (auto it = entries.begin(); it != entries.end();)
    {
        if (it->second.useCount == minimum)
        {
            if (it->second.imageId != 0)
                pendingDeletions.push_back (it->second.imageId);

            it->first->listeners.remove (this);
            it = entries.erase (it);
        }
        else
        {
            it->second.useCount -= minimum;
            ++it;
        }
    }
}

void NanoVGTextureCache::flushDeletions()
{
    std::vector<int> toDelete;

    {
        const ScopedLock sl (lock);
        toDelete.swap (pendingDeletions);
    }

    for (auto id : toDelete)
        backend.deleteTexture (id);
}

void NanoVGTextureCache::clear()
{
    const ScopedLock sl (lock);

    for (auto& [data, entry] : entries)
        data->listeners.remove (this);

    entries.clear();
    pendingDeletions.clear();
}

size_t NanoVGTextureCache::size() const
{
    const ScopedLock sl (lock);
    return entries.size();
}

int NanoVGTextureCache::getUseCount (const Image& image) const
{
    const ScopedLock sl (lock);
    const auto it = entries.find (image.getPixelData());
    return it != entries.end() ? it->second.useCount : 0;
}

size_t NanoVGTextureCache::getNumPendingDeletions() const
{
    const ScopedLock sl (lock);
    return pendingDeletions.size();
}

void NanoVGTextureCache::imageDataChanged (ImagePixelData* data)
{
    const ScopedLock sl (lock);

    if (auto it = entries.find (data); it != entries.end())
        it->second.stale = true;
}

void NanoVGTextureCache::imageDataBeingDeleted (ImagePixelData* data)
{
    const ScopedLock sl (lock);

    if (auto it = entries.find (data); it != entries.end())
    {
        if (it->second.imageId != 0)
            pendingDeletions.push_back (it->second.imageId);

        entries.erase (it);
    }
}
} // namespace juce
