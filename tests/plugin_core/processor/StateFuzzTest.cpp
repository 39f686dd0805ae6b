// Seeded random mutation of valid state documents fed to setStateInformation: the processor
// must neither crash (run under AddressSanitizer) nor let a non-finite or out-of-range value
// reach a parameter, a ramp or the audio.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/plugin_core/processor/TestProcessor.h"
#include "tests/support/XmlStructureMutations.h"

namespace
{

using test::TestProcessor;

juce::MemoryBlock seedDocument()
{
    TestProcessor p;
    p.handleUpdateNowIfNeeded();
    p.setPlain("threshold", -30.0f);
    p.setPlain("out_level", 0.9f);
    p.bState = true;
    p.handleUpdateNowIfNeeded();
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

juce::MemoryBlock documentOfText(const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt(0x21324356);
    out.writeInt((int) text.getNumBytesAsUTF8() + 1);
    out << text;
    out.writeByte(0);
    return out.getMemoryBlock();
}

// Replaces the text of one randomly chosen quoted attribute value.
juce::MemoryBlock replaceValue(const juce::MemoryBlock& doc, juce::Random& rng)
{
    static const char* const replacements[] = { "nan", "-nan", "inf", "-inf", "1e999", "-1e999", "1e30",
                                                "-1e30", "", "x", "0x7f", "1e-320", "NaN", "  7" };
    if (doc.getSize() < 9)
        return doc;
    // A zero-padded copy, so that decoding a damaged text stays inside the block.
    juce::MemoryBlock padded(doc);
    padded.ensureSize(doc.getSize() + 8, true);
    const auto* utf8 = static_cast<const char*>(padded.getData()) + 8;
    if (! juce::CharPointer_UTF8::isValidString(utf8, (int) doc.getSize() - 9))
        return doc;
    const auto text = juce::String::fromUTF8(utf8, (int) doc.getSize() - 9);
    juce::Array<int> quotes;
    for (int i = text.indexOfChar('"'); i >= 0; i = text.indexOfChar(i + 1, '"'))
        quotes.add(i);
    if (quotes.size() < 2)
        return doc;

    const auto pair = rng.nextInt(quotes.size() / 2) * 2;
    const auto replacement = replacements[rng.nextInt((int) std::size(replacements))];
    return documentOfText(text.substring(0, quotes[pair] + 1) + replacement + text.substring(quotes[pair + 1]));
}

// Repeated, missing and deeper elements, more attributes, deep nesting and padding.
juce::MemoryBlock mutateStructure(const juce::MemoryBlock& seed, juce::Random& rng)
{
    const auto root = juce::AudioProcessor::getXmlFromBinary(seed.getData(), (int) seed.getSize());
    return documentOfText(sorvane_test::mutateXmlStructure(*root, rng));
}

juce::MemoryBlock mutateBytes(const juce::MemoryBlock& doc, juce::Random& rng)
{
    juce::MemoryBlock m(doc);
    if (m.getSize() < 9)
        return m;
    switch (rng.nextInt(4))
    {
        case 0: // flip a few bytes anywhere, the header included
            for (int n = 1 + rng.nextInt(8); --n >= 0;)
                m[rng.nextInt((int) m.getSize())] = (char) rng.nextInt(256);
            break;
        case 1: // cut the document short
            m.setSize((size_t) rng.nextInt((int) m.getSize() + 1));
            break;
        case 2: // drop a run of bytes from the text
        {
            const auto start = 8 + rng.nextInt((int) m.getSize() - 8);
            m.removeSection((size_t) start, (size_t) rng.nextInt(64));
            break;
        }
        default: // overwrite the length field
        {
            const auto length = (juce::uint32) rng.nextInt();
            std::memcpy(static_cast<char*>(m.getData()) + 4, &length, 4);
            break;
        }
    }
    return m;
}

void expectSane(TestProcessor& p, int iteration)
{
    for (auto* parameter : p.getParameters())
    {
        const auto value = parameter->getValue();
        ASSERT_TRUE(std::isfinite(value) && value >= 0.0f && value <= 1.0f)
            << "iteration " << iteration << ": " << parameter->getName(64) << " = " << value;
    }
    for (const auto& entry : p.parameterRamps)
        ASSERT_TRUE(std::isfinite(entry.second.getTarget())) << "iteration " << iteration << ": " << entry.first;
    ASSERT_TRUE(std::isfinite(p.controlPanelX) && std::isfinite(p.controlPanelY)) << "iteration " << iteration;
}

// The documents are read on one thread, so the thread checker has nothing to find here; the
// test is in its build only because its neighbours in this binary are. There a tenth of the
// documents keeps it inside its time limit on a small machine; every other build reads them all.
#if defined(__SANITIZE_THREAD__)
constexpr int documentCount = 300;
#else
constexpr int documentCount = 3000;
#endif

TEST(StateFuzz, MutatedDocumentsNeverCrashOrLeakNonFiniteValues)
{
    const auto seed = seedDocument();
    juce::Random rng(0x5eed);
    TestProcessor p;
    p.prepareToPlay(1000.0, 32);
    juce::MidiBuffer midi;

    for (int iteration = 0; iteration < documentCount; ++iteration)
    {
        const auto kind = rng.nextInt(3);
        auto document = kind == 0 ? replaceValue(seed, rng) : kind == 1 ? mutateBytes(seed, rng) : mutateStructure(seed, rng);
        if (rng.nextInt(4) == 0)
            document = mutateBytes(replaceValue(document, rng), rng);

        p.setStateInformation(document.getData(), (int) document.getSize());

        // A/B switches read the stored elements as well.
        if (rng.nextInt(3) == 0)
            p.undoManager.perform(new cmn::PluginProcessor::SwitchABStatesAction(p));
        p.handleUpdateNowIfNeeded();
        expectSane(p, iteration);

        auto buffer = test::constantBuffer(4, 32, 0.5f);
        p.processBlock(buffer, midi);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE(std::isfinite(buffer.getSample(c, i))) << "iteration " << iteration;
    }
}

} // namespace
