/*
 * Writes 60 damaged variants of a generated preset XML into the preset folder, builds the manager
 * over them while capturing the log, and checks how it copes. Each file must be either listed or
 * named in the log as left out, never both. Every listed preset must load with all parameters
 * finite and within 0..1. The fixed seed makes each run produce the same files.
 */
#include "PresetTestSupport.h"

#include "tests/support/LogCapture.h"
#include "tests/support/XmlStructureMutations.h"

using namespace presettest;

namespace preset_reader_fuzz_test
{
// Adds nothing to PresetFixture; it exists so these tests get their own name.
class PresetReaderFuzz : public PresetFixture
{
};

// Applies one of four changes, chosen at random, and returns the result; an empty or mismatched
// text passes through harmlessly.
juce::String mutate(juce::Random& random, const juce::String& text)
{
    // Fourteen replacement strings, matching nextInt(14) below: non-finite, out-of-range, empty,
    // non-numeric and escaping cases.
    static const char* const values[] = { "nan", "-nan", "inf", "-inf", "1e308", "-1e308", "", "abc", "0x10",
                                          "\"", "&amp;", "1.5", "-0.5", "9999999999999999999999" };
    auto out = text;
    switch (random.nextInt(4))
    {
        case 0: // replace a value
        {
            // The search starts at a random offset, so a later attribute is hit; with no '="'
            // after that point the text is left unchanged.
            const int at = out.indexOf(random.nextInt(juce::jmax(1, out.length())), "=\"");
            if (at >= 0)
            {
                // Replaces only the characters between the opening quote and the next quote,
                // keeping both quotes.
                const int end = out.indexOfChar(at + 2, '"');
                if (end > at)
                    out = out.substring(0, at + 2) + values[random.nextInt(14)] + out.substring(end);
            }
            break;
        }
        case 1: // flip some characters
            for (int i = 0; i < 1 + random.nextInt(8); ++i)
            {
                const int at = random.nextInt(juce::jmax(1, out.length()));
                // Writes one printable ASCII character, in the range 32..126, over the chosen
                // position.
                out = out.substring(0, at) + juce::String::charToString((juce::juce_wchar) (32 + random.nextInt(95)))
                    + out.substring(at + 1);
            }
            break;
        case 2: // cut it short
            // jmax(1, ...) keeps nextInt's bound positive when the text is empty, which then cuts
            // to nothing.
            out = out.substring(0, random.nextInt(juce::jmax(1, out.length())));
            break;
        default: // duplicate a slice
        {
            const int at = random.nextInt(juce::jmax(1, out.length()));
            // Repeats the slice from at/2 to at. With at = 10, the output is characters 0..9
            // followed by everything from character 5, so characters 5..9 appear twice.
            out = out.substring(0, at) + out.substring(at / 2);
            break;
        }
    }
    return out;
}
} // namespace preset_reader_fuzz_test
using namespace preset_reader_fuzz_test;

TEST_F(PresetReaderFuzz, MutatedPresetFilesNeverCrashOrProduceBadValues)
{
    auto base = cmn::PluginPresetManager::makePresetXml(processor, "{base}", "Base");
    const auto original = base->toString();
    juce::Random random(20261212);

    presetFolder().createDirectory();
    for (int i = 0; i < 60; ++i)
    {
        // Values and characters, or structure: repeated, missing and deeper elements, more
        // attributes, deep nesting, padding.
        auto text = random.nextInt(3) == 0 ? sorvane_test::mutateXmlStructure(*base, random) : original;
        for (int m = 0; m < 1 + random.nextInt(3); ++m)
            text = mutate(random, text);
        presetFolder().getChildFile("fuzz" + juce::String(i) + ".ovsv_preset").replaceWithText(text);
    }
    // Started before makeManager, so the messages from the manager's scan of the fuzz files are
    // captured.
    sorvane_test::LogCapture log;
    makeManager();

    // Every file is either listed or named in the log as left out, never both.
    ASSERT_GT(manager->getItemCount(), 1);
    for (int i = 0; i < 60; ++i)
    {
        const auto path = presetFolder().getChildFile("fuzz" + juce::String(i) + ".ovsv_preset").getFullPathName();
        cmn::PresetInfo info;
        // Comparing two bools with NE demands exactly one of them: listed, or mentioned in the
        // log.
        EXPECT_NE(manager->findPresetByFile(path, info), log.mentions(path)) << path;
    }

    // Ids from 2 upward are the listed files; each must load, and every parameter must then stay
    // finite and within 0..1.
    for (int id = 2; id <= manager->getItemCount(); ++id)
    {
        ASSERT_TRUE(manager->loadPreset(id));
        for (auto* parameter : processor.getParameters())
        {
            const float v = parameter->getValue();
            ASSERT_TRUE(std::isfinite(v)) << id;
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
        }
    }
    drainMessages();
}
