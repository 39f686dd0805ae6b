/*
 * Tests that the glyph table built from the embedded regular font maps glyph numbers back to
 * printable ASCII characters, and that characterForGlyph falls back to '?' for glyphs it lacks.
 * The table is built once per typeface and is then only read through characterForGlyph.
 */
#include "gpu/render/NanoVGGraphicsContext.h"
#include "plugin_core/resources/EmbeddedResources.h"

#include <gtest/gtest.h>

using juce::NanoVGGraphicsContext;

namespace
{
// Returns null when the resource cannot be loaded, so the test's null check stops before the table
// is built.
juce::Typeface::Ptr embeddedRoboto()
{
    juce::MemoryBlock data;

    if (! cmn::loadEmbeddedResource (cmn::resid::fontRegular, data))
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// Shapes a one-character string and returns its first glyph number, or -1 when the typeface gives
// no glyph.
int glyphOf (juce::Typeface& typeface, juce::juce_wchar c)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
    return glyphs.isEmpty() ? -1 : glyphs[0];
}
} // namespace

TEST (GlyphTable, MapsGlyphsOfPrintableAsciiBackToTheirCharacters)
{
    auto typeface = embeddedRoboto();
    ASSERT_NE (typeface, nullptr);

    const auto table = NanoVGGraphicsContext::buildGlyphTable (typeface.get());

    // '?' is in the list, so the fallback character must also have a real entry that maps back to
    // itself.
    for (auto c : { ' ', 'A', 'z', '0', '~', '?', '#' })
        EXPECT_EQ (NanoVGGraphicsContext::characterForGlyph (table, glyphOf (*typeface, c)), c) << "character " << c;

    // Every entry, not only the sampled ones, must lie in the printable range 32 to 126.
    for (auto& [glyph, code] : table)
    {
        EXPECT_GE (code, 32);
        EXPECT_LE (code, 126);
    }
}

TEST (GlyphTable, UnknownGlyphDrawsQuestionMarkAndMissingTypefaceGivesEmptyTable)
{
    const NanoVGGraphicsContext::GlyphTable table { { 7, 'x' }, { 8, 0x141 } };

    EXPECT_EQ (NanoVGGraphicsContext::characterForGlyph (table, 7), 'x');
    // Only the low byte of a stored code is returned, so 0x141 comes back as 0x41.
    EXPECT_EQ (NanoVGGraphicsContext::characterForGlyph (table, 8), (char) 0x41) << "low byte of the code";
    EXPECT_EQ (NanoVGGraphicsContext::characterForGlyph (table, 9999), '?');
    EXPECT_TRUE (NanoVGGraphicsContext::buildGlyphTable (nullptr).empty());
}
