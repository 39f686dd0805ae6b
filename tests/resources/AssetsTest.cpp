/*
 * Checks the embedded resource store and the control images compiled in outside it. Every id in
 * the build's manifest must load back byte-for-byte equal to its source file. Fonts, PNGs, film
 * strips and SVGs must have the expected format details, and the factory-preset archive must be a
 * zip whenever the build supplies one. Resources are read through load(), which returns an empty
 * block on failure, so a missing id surfaces as a size or equality mismatch. PngChunks supplies
 * the header fields and text chunks that the image decoder does not expose.
 */
#include "plugin_core/resources/EmbeddedResources.h"
#include "resources/ControlImages.h"
#include "tests/resources/PngChunks.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
    juce::MemoryBlock load (int id)
    {
        juce::MemoryBlock b;
        // On failure any partial contents are dropped, so callers only ever see a full resource or
        // an empty block.
        if (! cmn::loadEmbeddedResource (id, b))
            b.reset();
        return b;
    }

    // id -> source file, as the build recorded it.
    std::map<int, juce::File> manifest()
    {
        std::map<int, juce::File> m;
        juce::StringArray lines;
        lines.addLines (juce::File (SORVANE_RESOURCE_MANIFEST).loadFileAsString());
        for (const auto& line : lines)
        {
            // Each manifest line is split on tabs. Only lines with exactly three fields count:
            // field 0 is the id and field 2 the source path. If an id repeats, the later line
            // wins.
            const auto fields = juce::StringArray::fromTokens (line, "\t", {});
            if (fields.size() == 3)
                m[fields[0].getIntValue()] = juce::File (fields[2]);
        }
        return m;
    }

    // The complete set of ids the store must hold. Id 5 is produced by a separate build step and
    // is handled on its own.
    const std::set<int> expectedIds { 64000, 64001, 64008, 64009, 64010, 64011, 64012, 64013, 64014, 64015, 64016,
                                      64017, 64018, 64019, 64020, 64021, 64022, 64023, 64024, 64025, 64026, 64027,
                                      64028, 64029, 64030, 64031, 64032, 64033, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 };

    const char* const archiveMissing =
        "id 5 skipped: this build has no factory-preset archive yet; it is embedded once the product "
        "processor's build sets the global CMake property SORVANE_FACTORY_PRESET_ARCHIVE";

    // Samples rows with a step of 1 + height/400, so a 17780-pixel strip is read every 45th row
    // while a 64-pixel render is read in full. The limit is only checked between rows, so the
    // count can pass it; callers compare against a threshold no higher than the limit.
    int countDistinctColours (const juce::Image& img, int limit)
    {
        std::set<juce::uint32> colours;
        const juce::Image::BitmapData bd (img, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < img.getHeight() && (int) colours.size() < limit; y += 1 + img.getHeight() / 400)
            for (int x = 0; x < img.getWidth(); ++x)
                colours.insert (bd.getPixelColour (x, y).getARGB());
        return (int) colours.size();
    }

    juce::Image render (const juce::Drawable& d)
    {
        // A 64×64 ARGB image cleared to transparent, so any drawn pixel differs from the
        // background.
        juce::Image img (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (img);
        d.drawWithin (g, { 0.0f, 0.0f, 64.0f, 64.0f }, juce::RectanglePlacement::centred, 1.0f);
        return img;
    }

    // Compares over a's size; both callers pass 64×64 renders.
    bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // Frames are stacked vertically, so frame k occupies rows k*fh to k*fh+fh-1. For id 4 (fh 80),
    // frame 1 is rows 80 to 159; only the first fw columns are compared.
    bool sameFrame (const juce::Image& strip, int fw, int fh, int a, int b)
    {
        const juce::Image::BitmapData bd (strip, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x)
                if (bd.getPixelColour (x, a * fh + y) != bd.getPixelColour (x, b * fh + y))
                    return false;
        return true;
    }
}

TEST (Assets, StoreHoldsEveryIdBuiltFromItsFile)
{
    // Id 5 comes from another part of the build; FactoryPresetArchive below covers it.
    auto files = manifest();
    // Id 5 is removed from both the manifest and the expected set, so this test holds whether or
    // not the archive was built.
    files.erase (5);
    std::set<int> ids, expected = expectedIds;
    expected.erase (5);
    for (const auto& [id, file] : files)
        ids.insert (id);
    // Set equality catches ids that are missing as well as ids that are extra.
    EXPECT_EQ (ids, expected);

    for (const auto& [id, file] : files)
    {
        SCOPED_TRACE (id);
        juce::MemoryBlock original;
        ASSERT_TRUE (file.loadFileAsData (original)) << file.getFullPathName();
        EXPECT_EQ (load (id), original);
    }
}

TEST (Assets, FontsAreTheRegularAndBoldFaceOfOneFamily)
{
    struct Case { int id; const char* style; };
    for (const auto& c : { Case { 64000, "Regular" }, Case { 64001, "Bold" } })
    {
        SCOPED_TRACE (c.id);
        const auto data = load (c.id);
        ASSERT_GT (data.getSize(), 4u);
        // Checks the file's first four bytes against a fixed signature before handing it to the
        // typeface loader.
        EXPECT_EQ (std::memcmp (data.getData(), "\x00\x01\x00\x00", 4), 0);
        // The typeface is created from memory, so both faces must be complete and parseable and
        // must report one family name.
        const auto face = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face->getName(), "Roboto");
        EXPECT_EQ (face->getStyle(), c.style);
    }
}

TEST (Assets, PngImagesHaveTheirSizeColourTypeAndFrames)
{
    // colour type: 2 RGB, 3 palette, 6 RGBA; frame size 0 = a single image without text chunks
    struct Case { int id, width, height, colourType, frameW, frameH; };
    // width, height and colourType come from the IHDR chunk. frameW and frameH are the expected
    // frame_w and frame_h text keywords.
    const Case cases[] = {
        { 64013, 134, 128, 6, 0, 0 },      { 64033, 134, 128, 3, 0, 0 },
        { 1, 256, 256, 6, 0, 0 },          { 10, 2084, 531, 6, 0, 0 },     { 11, 986, 506, 6, 0, 0 },
        { 8, 100, 14, 2, 0, 0 },           { 9, 14, 100, 2, 0, 0 },
        { 3, 54, 108, 6, 54, 54 },         { 4, 60, 160, 6, 60, 80 },       { 6, 140, 17780, 6, 140, 140 },
        { 7, 133, 16891, 6, 133, 133 },    { 12, 65, 300, 6, 65, 100 },     { 13, 33, 120, 6, 33, 60 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto data = load (c.id);
        const PngChunks png (data);
        ASSERT_TRUE (png.valid);
        EXPECT_EQ (png.width, c.width);
        EXPECT_EQ (png.height, c.height);
        EXPECT_EQ (png.colourType, c.colourType);
        // Palette images must carry a transparency chunk.
        if (c.colourType == 3)
        {
            EXPECT_TRUE (png.has ("tRNS"));
        }

        const auto image = juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        // Real artwork, not a flat placeholder.
        EXPECT_GE (countDistinctColours (image, 64), c.id == 8 || c.id == 9 ? 20 : 48);

        // Frame sizes are read only from tEXt chunks placed before the first IDAT, and single
        // images must carry none.
        const auto texts = png.textsBeforeImageData();
        if (c.frameW == 0)
        {
            EXPECT_TRUE (texts.empty());
            continue;
        }

        // The two keywords carry the whole assignment; the text after them is empty.
        ASSERT_EQ (texts.size(), 2u);
        // The whole assignment sits in the keyword, for example "frame_w=54", which is why the
        // text part must be empty.
        EXPECT_EQ (texts[0].first, "frame_w=" + juce::String (c.frameW));
        EXPECT_EQ (texts[1].first, "frame_h=" + juce::String (c.frameH));
        EXPECT_EQ (texts[0].second, "");
        EXPECT_EQ (texts[1].second, "");
        // The frame size must divide the image exactly: id 6 gives 17780/140 = 127 frames and id 3
        // gives 108/54 = 2.
        EXPECT_EQ (c.width % c.frameW, 0);
        EXPECT_EQ (c.height % c.frameH, 0);
    }
}

TEST (Assets, FilmStripFramesChangeFromOneToTheNext)
{
    struct Case { int id, frameW, frameH; };
    for (const auto& c : { Case { 3, 54, 54 }, Case { 4, 60, 80 }, Case { 6, 140, 140 },
                           Case { 7, 133, 133 }, Case { 12, 65, 100 }, Case { 13, 33, 60 } })
    {
        SCOPED_TRACE (c.id);
        const auto data = load (c.id);
        const auto strip = juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
        ASSERT_TRUE (strip.isValid());
        // Integer division. Id 4 (160/80) has two frames and so a single comparison; id 7 has
        // 16891/133 = 127 frames.
        const int frames = strip.getHeight() / c.frameH;
        // Each frame must differ from the one before it, which catches a duplicated or stalled
        // frame.
        for (int f = 1; f < frames; ++f)
            EXPECT_FALSE (sameFrame (strip, c.frameW, c.frameH, f - 1, f)) << "frames " << f - 1 << " and " << f;
    }
}

TEST (Assets, SvgDocumentsHaveTheirRootAndAreDrawable)
{
    // tinted: the icon is drawn in opaque black, which the buttons recolour
    struct Case { int id; const char* width; const char* viewBox; bool tinted; };
    const char* tenK = "0 0 10240 10240";
    // A null width skips the size check; otherwise height must equal width. tinted says whether
    // the icon contains visible opaque black.
    const Case cases[] = {
        { 64008, "512px", "0 0 512 512", false },      { 64009, "1024px", tenK, true },
        { 64010, "1024px", tenK, true },               { 64011, "580px", "0 0 5800 5800", false },
        { 64012, "512px", "0 0 512 512", true },       { 64014, "1024px", tenK, true },
        { 64015, "1024px", tenK, true },               { 64016, "1024px", tenK, true },
        { 64017, "1024px", tenK, true },               { 64018, "1024px", tenK, true },
        { 64019, nullptr, "0 0 100 100", true },       { 64020, "512px", "0 0 512 512", true },
        { 64021, "1024px", tenK, true },               { 64022, "1024px", tenK, true },
        { 64023, "1024px", tenK, true },               { 64024, "1024px", tenK, true },
        { 64025, "1024px", tenK, true },               { 64026, "1024px", tenK, true },
        { 64027, "1024px", tenK, true },               { 64028, "1024px", tenK, true },
        { 64029, "1024px", tenK, true },               { 64030, "1024px", tenK, true },
        { 64031, nullptr, "0 0 204.22 205.01", false },{ 64032, "512px", "0 0 512 512", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto data = load (c.id);
        ASSERT_GT (data.getSize(), 0u);
        // The bytes are read as text; parseXML yields null on malformed XML, which ends this case.
        const auto xml = juce::parseXML (data.toString());
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("svg"));
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), c.viewBox);
        if (c.width != nullptr)
        {
            EXPECT_EQ (xml->getStringAttribute ("width"), c.width);
            EXPECT_EQ (xml->getStringAttribute ("height"), c.width);
        }

        auto drawable = juce::Drawable::createFromSVG (*xml);
        ASSERT_NE (drawable, nullptr);
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty());

        // Visible opaque black shows up as a change in the rendering once it is recoloured.
        const auto asDrawn = render (*drawable);
        // A limit of 4 is enough, since more than one colour means something was drawn on the
        // transparent background.
        EXPECT_GT (countDistinctColours (asDrawn, 4), 1) << "draws nothing";
        drawable->replaceColour (juce::Colours::black, juce::Colours::red);
        // Black is swapped for red and the icon is rendered again. A tinted icon must change; an
        // untinted one must render identically, meaning it draws no visible pure black.
        EXPECT_EQ (! sameImage (asDrawn, render (*drawable)), c.tinted);
    }
}

TEST (Assets, ControlImagesOutsideTheStore)
{
    struct Case { const char* name; cmn::images::ImageData data; int width, height, colourType; };
    const Case cases[] = {
        { "fader thumb", cmn::images::faderThumb(), 63, 74, 6 },
        { "fader level bar", cmn::images::faderLevelBar(), 540, 14, 2 },
        { "meter level bar", cmn::images::meterLevelBar(), 14, 540, 2 },
        { "gain-reduction bar", cmn::images::meterGainReductionBar(), 14, 100, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NE (c.data.data, nullptr);
        // These images are linked-in data rather than store entries, so pointer and size are
        // wrapped in a MemoryBlock for the chunk walk.
        const PngChunks png (juce::MemoryBlock (c.data.data, (size_t) c.data.size));
        ASSERT_TRUE (png.valid);
        EXPECT_EQ (png.width, c.width);
        EXPECT_EQ (png.height, c.height);
        EXPECT_EQ (png.colourType, c.colourType);
        const auto image = juce::ImageCache::getFromMemory (c.data.data, c.data.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_GE (countDistinctColours (image, 32), 20);
    }
}

TEST (Assets, LevelBarsRunFromGreenToAmber)
{
    // The gradients the meters rely on: green at the quiet end, amber at the loud end.
    const auto fader = juce::ImageCache::getFromMemory (cmn::images::faderLevelBar().data, cmn::images::faderLevelBar().size);
    const auto meter = juce::ImageCache::getFromMemory (cmn::images::meterLevelBar().data, cmn::images::meterLevelBar().size);
    ASSERT_TRUE (fader.isValid() && meter.isValid());

    // The fader bar is horizontal: quiet is its left column and loud its right. The meter bar is
    // vertical: quiet is its bottom row and loud its top.
    const auto quietH = fader.getPixelAt (0, 0), loudH = fader.getPixelAt (fader.getWidth() - 1, 0);
    const auto quietV = meter.getPixelAt (0, meter.getHeight() - 1), loudV = meter.getPixelAt (0, 0);
    for (const auto& [quiet, loud] : { std::pair { quietH, loudH }, std::pair { quietV, loudV } })
    {
        // At the quiet end green must exceed red. At the loud end red must pass 200 and exceed
        // blue by more than 100.
        EXPECT_GT (quiet.getGreen(), quiet.getRed());
        EXPECT_GT (loud.getRed(), 200);
        EXPECT_GT (loud.getRed(), loud.getBlue() + 100);
    }
}

TEST (Assets, FactoryPresetArchiveIsTheBuiltZip)
{
    const auto files = manifest();
    const auto zip = load (5);
    // With no manifest entry for id 5, the store must hold nothing under that id, and the test
    // skips with archiveMissing.
    if (files.count (5) == 0)
    {
        EXPECT_TRUE (zip.isEmpty());
        GTEST_SKIP() << archiveMissing;
    }

    juce::MemoryBlock original;
    ASSERT_TRUE (files.at (5).loadFileAsData (original));
    EXPECT_EQ (zip, original);
    // The size the store reports must match the size of the bytes it hands out.
    EXPECT_EQ ((size_t) cmn::getEmbeddedResourceSize (5), zip.getSize());
    ASSERT_GT (zip.getSize(), 4u);
    // The archive must open with the zip local-file signature.
    EXPECT_EQ (std::memcmp (zip.getData(), "PK\x03\x04", 4), 0);
    // The stream reads the block without copying it, so zip must outlive both the stream and the
    // archive, as it does here.
    juce::MemoryInputStream in (zip, false);
    juce::ZipFile archive (in);
    EXPECT_GT (archive.getNumEntries(), 0);
}
