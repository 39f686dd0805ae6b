// The pipelined stereo detector path against the same passes run one after the other.
#include <gtest/gtest.h>

#include "engine/compressor/BlockMaths.h"
#include "engine/compressor/CompressorEngine.h"
#include "engine/compressor/DetectorPipeline.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double pipelineRate = 48000.0;
constexpr int maxBlock = 600;

// An engine with both detector filters on, fixed times and a curve the programme crosses.
void setUp (CompressorEngine& e, float link)
{
    e.prepare ({ pipelineRate, (juce::uint32) maxBlock, 2 });
    e.setThreshold (-26.0f);
    e.setRatio (5.0f);
    e.setKneeWidth (9.0f);
    e.setAutoMakeUp (true);
    e.setChannelLink (link);
    e.setDetectorHighPass (120.0);
    e.setDetectorLowPass (6000.0);
    e.detectorLeft->setAttackTime (0.003);
    e.detectorLeft->setReleaseTime (0.09);
    e.detectorRight->setAttackTime (0.008);
    e.detectorRight->setReleaseTime (0.2);
}

// Two tones under a slow swing and a little noise, different on each side, from sample `from`.
void fillProgramme (juce::AudioBuffer<float>& b, int channels, int from, juce::Random& random)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const double t = (from + i) / pipelineRate;
        const double swing = 0.5 + 0.45 * std::sin (juce::MathConstants<double>::twoPi * 4.0 * t);
        for (int c = 0; c < channels; ++c)
        {
            const double tone = std::sin (juce::MathConstants<double>::twoPi * (180.0 + 97.0 * c) * t);
            b.setSample (c, i, (float) (swing * tone) + 0.05f * (random.nextFloat() - 0.5f));
        }
    }
}
} // namespace

// Whole pieces through the pipeline, and the same samples through the separate passes, with
// states carried over from block to block: the filtered side chain, the smoothed gain changes,
// the summaries and every state agree, and nothing past the pieces is touched.
TEST (DetectorPipeline, WholePiecesMatchTheSeparatePasses)
{
    CompressorEngine piped, separate;
    setUp (piped, 0.4f);
    setUp (separate, 0.4f);
    const KneeCurve::Snapshot curve (piped.curve);
    juce::Random random (77);
    int position = 0;

    for (int n : { 512, 64, 200, 63, 1, 130, 599, 128 })
    {
        juce::AudioBuffer<float> side (2, n);
        fillProgramme (side, 2, position, random);
        juce::AudioBuffer<float> sideSeparate (side);
        std::vector<float> outA (n + 1, -7.0f), outB (n + 1, -7.0f), expectA (n), expectB (n);

        CompressorDetector::BlockSummary piecesSummary[2] { CompressorDetector::startSummary(), CompressorDetector::startSummary() };
        const int done = DetectorPipeline::runStereo (piped.highPass, piped.lowPass, side.getWritePointer (0), side.getWritePointer (1),
                                                      0.4f, curve, *piped.detectorLeft, outA.data(), *piped.detectorRight, outB.data(),
                                                      n, piecesSummary);
        ASSERT_EQ (done, n / DetectorPipeline::piece * DetectorPipeline::piece) << n;

        CompressorDetector::BlockSummary separateSummary[2] { CompressorDetector::startSummary(), CompressorDetector::startSummary() };
        float* l = sideSeparate.getWritePointer (0);
        float* r = sideSeparate.getWritePointer (1);
        DetectorFilter::processCascadePair (separate.highPass, separate.lowPass, l, r, done);
        BlockMaths::linkedLevels (l, r, 0.4f, expectA.data(), expectB.data(), done);
        for (float* d : { expectA.data(), expectB.data() })
        {
            BlockMaths::levelsInDecibels (d, done);
            BlockMaths::gainChanges (curve, d, done);
        }
        CompressorDetector::smoothBlock (*separate.detectorLeft, expectA.data(), separate.detectorRight.get(), expectB.data(), done, separateSummary);

        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ (side.getSample (0, i), sideSeparate.getSample (0, i)) << n << " samples, at " << i;
            ASSERT_EQ (side.getSample (1, i), sideSeparate.getSample (1, i)) << n << " samples, at " << i;
        }
        for (int i = 0; i < done; ++i)
        {
            ASSERT_EQ (outA[(size_t) i], expectA[(size_t) i]) << n << " samples, at " << i;
            ASSERT_EQ (outB[(size_t) i], expectB[(size_t) i]) << n << " samples, at " << i;
        }
        for (int i = done; i <= n; ++i)
            ASSERT_TRUE (outA[(size_t) i] == -7.0f && outB[(size_t) i] == -7.0f) << "written past the pieces at " << i;

        for (int k = 0; k < 2; ++k)
        {
            EXPECT_EQ (piecesSummary[k].deepest, separateSummary[k].deepest);
            EXPECT_EQ (piecesSummary[k].sum, separateSummary[k].sum);
        }
        EXPECT_EQ (piped.detectorLeft->gainState, separate.detectorLeft->gainState);
        EXPECT_EQ (piped.detectorRight->gainState, separate.detectorRight->gainState);
        for (int c = 0; c < 2; ++c)
            for (auto [a, b] : { std::pair { &piped.highPass, &separate.highPass }, std::pair { &piped.lowPass, &separate.lowPass } })
                EXPECT_TRUE (a->x1[c] == b->x1[c] && a->x2[c] == b->x2[c] && a->y1[c] == b->y1[c] && a->y2[c] == b->y2[c])
                    << n << " samples, channel " << c;

        position += n;
    }
}

// The engine pipelines a two-channel side chain; a third side-chain channel (which the stereo
// detectors do not hear) sends it down the one-pass-at-a-time path. Both give the same output
// and the same published gain reduction, block after block, for any block length.
TEST (DetectorPipeline, EngineOutputIsTheSameWithAndWithoutThePipeline)
{
    for (float link : { 0.0f, 0.6f, 1.0f })
    {
        CompressorEngine piped, plain;
        setUp (piped, link);
        setUp (plain, link);
        juce::Random randomA (5), randomB (5);
        int position = 0;

        for (int n : { 512, 64, 70, 1, 600, 255, 512 })
        {
            juce::AudioBuffer<float> mainA (2, n), sideA (2, n), mainB (2, n), sideB (3, n);
            fillProgramme (mainA, 2, position, randomA);
            fillProgramme (sideB, 3, position, randomB);
            mainB.makeCopyOf (mainA);
            for (int c = 0; c < 2; ++c)
                sideA.copyFrom (c, 0, sideB, c, 0, n);

            piped.process (mainA, sideA);
            plain.process (mainB, sideB);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    ASSERT_EQ (mainA.getSample (c, i), mainB.getSample (c, i)) << "link " << link << ", " << n << " samples, " << c << ":" << i;
                    ASSERT_EQ (sideA.getSample (c, i), sideB.getSample (c, i)) << "link " << link << ", " << n << " samples, " << c << ":" << i;
                }
            EXPECT_EQ (piped.gainReductionLeft.load(), plain.gainReductionLeft.load());
            EXPECT_EQ (piped.gainReductionRight.load(), plain.gainReductionRight.load());
            position += n;
        }
    }
}
