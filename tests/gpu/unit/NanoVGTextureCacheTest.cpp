/*
 * Tests the texture cache against a backend that records the centre pixel of every upload, hands
 * out rising ids and logs each deletion. The cache keys textures by an image's pixel data, uploads
 * again when those pixels change, and counts uses per entry. Textures it drops are only handed to
 * the backend in flushDeletions, so a frame still being built can keep drawing them. When the
 * cache is full, it evicts the least used entries and lowers the counts of the entries that stay.
 */
#include "gpu/render/NanoVGTextureCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using juce::NanoVGTextureCache;

namespace
{
struct FakeBackend : NanoVGTextureCache::Backend
{
    // Ids start at 1 and go up, so two uploads never return the same id.
    int createTexture (const juce::Image& image) override
    {
        uploadedCentre.push_back (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2));

        // std::exchange empties the hook before calling it, so the hook runs once even if it
        // changes the image again.
        if (duringUpload != nullptr)
            std::exchange (duringUpload, nullptr)();

        return ++lastId;
    }

    void deleteTexture (int id) override { deleted.push_back (id); }

    int lastId = 0;
    std::function<void()> duringUpload; // runs once, inside the next upload
    std::vector<juce::Colour> uploadedCentre;
    std::vector<int> deleted;
};

juce::Image solidImage (juce::Colour c)
{
    // A 4 by 4 image, so the recorded centre pixel is at (2, 2).
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    image.clear (image.getBounds(), c);
    return image;
}
} // namespace

TEST (NanoVGTextureCache, ReusesTextureOfUnchangedImageAndCountsUses)
{
    FakeBackend backend;
    NanoVGTextureCache cache (backend);
    const auto image = solidImage (juce::Colours::red);

    const auto id = cache.getTexture (image);
    EXPECT_EQ (cache.getTexture (image), id);
    // A copied juce::Image shares its pixel data, so it finds the same entry, and the use count
    // reaches 3.
    EXPECT_EQ (cache.getTexture (juce::Image (image)), id) << "a shared image is the same pixel data";
    EXPECT_EQ (cache.getUseCount (image), 3);
    EXPECT_EQ (backend.uploadedCentre.size(), 1u);
}

TEST (NanoVGTextureCache, ChangedPixelsAreUploadedAgainAndOldTextureDeletedOnlyOnFlush)
{
    FakeBackend backend;
    NanoVGTextureCache cache (backend);
    auto image = solidImage (juce::Colours::red);

    const auto first = cache.getTexture (image);
    image.clear (image.getBounds(), juce::Colours::blue);
    const auto second = cache.getTexture (image);

    EXPECT_NE (second, first);
    ASSERT_EQ (backend.uploadedCentre.size(), 2u);
    EXPECT_EQ (backend.uploadedCentre[1], juce::Colours::blue);
    EXPECT_TRUE (backend.deleted.empty()) << "the frame being built may still draw the old texture";

    cache.flushDeletions();
    EXPECT_EQ (backend.deleted, std::vector<int> { first });
}

// The pixels turn green while the blue upload is under way, so the blue texture is already out of
// date when it is returned.
TEST (NanoVGTextureCache, PixelsChangedWhileUploadingAreUploadedOnTheNextDraw)
{
    FakeBackend backend;
    NanoVGTextureCache cache (backend);
    auto image = solidImage (juce::Colours::red);

    cache.getTexture (image);
    image.clear (image.getBounds(), juce::Colours::blue);
    // The hook runs inside the second getTexture.
    backend.duringUpload = [&image] { image.clear (image.getBounds(), juce::Colours::green); };
    const auto blue = cache.getTexture (image);

    const auto green = cache.getTexture (image);
    EXPECT_NE (green, blue);
    ASSERT_EQ (backend.uploadedCentre.size(), 3u);
    EXPECT_EQ (backend.uploadedCentre[1], juce::Colours::blue);
    EXPECT_EQ (backend.uploadedCentre[2], juce::Colours::green);
    EXPECT_EQ (cache.getTexture (image), green) << "no change since the last upload";
}

TEST (NanoVGTextureCache, DeletedImageLosesItsTexture)
{
    FakeBackend backend;
    NanoVGTextureCache cache (backend);
    int id = 0;

    {
        const auto image = solidImage (juce::Colours::green);
        id = cache.getTexture (image);
    }

    // The entry goes once its image is destroyed, but its texture is only deleted when the cache
    // is flushed.
    EXPECT_EQ (cache.size(), 0u);
    cache.flushDeletions();
    EXPECT_EQ (backend.deleted, std::vector<int> { id });

    // Whatever address the next image gets, it is uploaded fresh.
    const auto next = solidImage (juce::Colours::yellow);
    EXPECT_NE (cache.getTexture (next), id);
    EXPECT_EQ (backend.uploadedCentre.back(), juce::Colours::yellow);
}

// Even-numbered images are used 3 times and odd-numbered ones once. The next new image evicts
// every entry with the lowest count, 1, which removes the maxEntries / 2 odd ones. Each entry left
// loses 1 from its count, so 3 becomes 2.
TEST (NanoVGTextureCache, FullCacheEvictsEveryLeastUsedTextureAfterTheFrame)
{
    FakeBackend backend;
    NanoVGTextureCache cache (backend);
    std::vector<juce::Image> images;

    for (size_t i = 0; i < NanoVGTextureCache::maxEntries; ++i)
    {
        images.push_back (solidImage (juce::Colours::white));
        cache.getTexture (images.back());

        if (i % 2 == 0) // every other image drawn twice more
        {
            cache.getTexture (images.back());
            cache.getTexture (images.back());
        }
    }

    ASSERT_EQ (cache.size(), NanoVGTextureCache::maxEntries);

    images.push_back (solidImage (juce::Colours::black));
    cache.getTexture (images.back());

    EXPECT_EQ (cache.size(), NanoVGTextureCache::maxEntries / 2 + 1);
    EXPECT_EQ (cache.getUseCount (images[0]), 2) << "counts drop by the evicted minimum";
    EXPECT_EQ (cache.getUseCount (images[1]), 0) << "least used is gone";
    EXPECT_EQ (cache.getUseCount (images.back()), 1);
    // Evicted textures wait for the flush, as changed ones do.
    EXPECT_TRUE (backend.deleted.empty());
    EXPECT_EQ (cache.getNumPendingDeletions(), NanoVGTextureCache::maxEntries / 2);

    cache.flushDeletions();
    EXPECT_EQ (backend.deleted.size(), NanoVGTextureCache::maxEntries / 2);

    // An evicted image that changes later no longer reaches the cache.
    images[1].clear (images[1].getBounds(), juce::Colours::red);
    EXPECT_EQ (cache.size(), NanoVGTextureCache::maxEntries / 2 + 1);
}
