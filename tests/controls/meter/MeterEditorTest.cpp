/*
 * Tests for MeterEditor, driven either by a FakeMeterSource whose values a test sets or by pairs
 * of real level and gain-reduction meters. The fixture builds each editor with its update timer
 * stopped, so a test calls update() itself: after a change of channel count one update makes the
 * bars and the next fills them. outOfRangeValuesFallBack feeds two meters the same signal, hits
 * one once with each out-of-range value, and compares the two editors' bars and read-out step by
 * step. The last tests tick the poll timer by hand to check when it rests, when a new value wakes
 * it, and that a destroyed editor's poll is not asked again.
 */
#include <gtest/gtest.h>

#include "controls/meter/MeterEditor.h"
#include "engine/meters/GrMeterProcessor.h"
#include "engine/meters/MeterProcessor.h"
#include "tests/controls/meter/FakeMeterSource.h"
#include "tests/support/DisplayPollProbe.h"
#include "tests/support/MessagePump.h"
#include "tests/support/NonFiniteValues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

using mtr::MeterEditor;
using meter_test::FakeMeterSource;

namespace meter_editor_test
{
// Editors on a renderer whose window never reaches the screen: the bars lay out and take
// their values; nothing is drawn on the GPU.
class MeterEditorTest : public ::testing::Test
{
protected:
    // The source is passed by address; every test declares its source before the editor, so the
    // source outlives it. Width and height become the editor's bounds at the origin.
    std::unique_ptr<MeterEditor> makeEditor (mtr::IMeterProcessor& source, int width = 100, int height = 200)
    {
        auto e = std::make_unique<MeterEditor> (manager, &source);
        e->setBounds (0, 0, width, height);
        e->updateTimer->stopTimer(); // the tests run the updates themselves
        return e;
    }

    // Feeds a pair of sources (see below) the same signal, the one of them hit once at the start
    // by a value that is not a finite number or lies far outside the range, with an editor on
    // each; the hit one's bars and read-out stay finite throughout and end where the other's
    // are. A huge value is shown as the edge of the range: nothing of it shows for longer than
    // an infinity of its sign does. The verdict names every fault it met.
    template <typename Pair>
    ::testing::AssertionResult outOfRangeValuesFallBack()
    {
        using Values = MeterEditor::LevelBar::Values;
        // Pointers to members let one loop compare, check and name each of a bar's four values; a
        // field's index here is also its slot in LastDifferences.
        static constexpr std::pair<const char*, float Values::*> fields[] {
            { "loudness", &Values::loudness },
            { "loudness hold", &Values::loudnessHold },
            { "peak", &Values::peak },
            { "peak hold", &Values::peakHold },
        };
        // The last step at which each field of a bar, and then the read-out, differed between the two.
        using LastDifferences = std::array<int, std::size (fields) + 1>;
        // Index 4, one past the four fields, is the read-out's slot.
        const auto shownName = [] (size_t k) { return k < std::size (fields) ? fields[k].first : "read-out"; };
        // Written as the negation of <= so that a NaN on either side counts as a difference:
        // differ (NaN, -6) is true because every comparison with NaN is false.
        const auto differ = [] (float a, float b) { return ! (std::abs (a - b) <= 1.0e-3f); };

        std::ostringstream faults;
        std::vector<std::pair<float, LastDifferences>> seen;

        // Order matters: a finite huge value is checked against an earlier run of the infinity of
        // its sign, so that infinity must come before it in this list.
        for (const auto& bad : sorvane_test::outOfRangeValues())
        {
            // A fresh pair for each bad value, so no meter state or hold carries from one run into
            // the next.
            Pair pair;
            // A level meter's thread still running would analyse blocks alongside the hand
            // stepping, so the whole check stops here.
            if (! pair.handStepped)
                return ::testing::AssertionFailure() << "a meter thread did not end before the hand-stepping";
            auto hitEditor = makeEditor (pair.hit);
            auto cleanEditor = makeEditor (pair.clean);
            // Stays -1 unless some bar field or the read-out is ever not finite.
            int firstNonFiniteStep = -1;
            bool hitShowed = false;   // the bad value reached the hit meter's bars at all
            LastDifferences lastDifferent;
            // -1 in a slot means that value never differed from the clean editor's.
            lastDifferent.fill (-1);

            for (int i = 0; i < Pair::steps; ++i)
            {
                // Only step 0 carries the bad value; from then on both meters get identical input,
                // so any lasting difference comes from that single hit.
                pair.step (i == 0 ? &bad.value : nullptr);
                hitEditor->update();   // the first update makes the bars, the others fill them
                // Two updates per step, so the bars exist and carry values from step 0 onwards.
                hitEditor->update();
                cleanEditor->update();
                cleanEditor->update();

                // Taking the smaller count keeps the indexing in range if the editors ever hold
                // different numbers of bars.
                for (int c = 0; c < juce::jmin (hitEditor->bars.size(), cleanEditor->bars.size()); ++c)
                {
                    const auto hit = hitEditor->bars[c]->getValues();
                    const auto clean = cleanEditor->bars[c]->getValues();
                    // Only the peak, with a plain comparison, decides whether the value showed; a
                    // NaN peak does not count here, and is reported by the finiteness check below.
                    if (std::abs (hit.peak - clean.peak) > 1.0e-3f)
                        hitShowed = true;
                    // After the loop each slot holds the last step at which any channel's field
                    // differed.
                    for (size_t k = 0; k < std::size (fields); ++k)
                        if (differ (hit.*fields[k].second, clean.*fields[k].second))
                            lastDifferent[k] = i;
                }
                if (differ (hitEditor->overallValue, cleanEditor->overallValue))
                    lastDifferent.back() = i;

                // Only the hit editor is checked; the step kept is the first at which any field of
                // any bar was not finite.
                for (auto* bar : hitEditor->bars)
                {
                    const auto v = bar->getValues();
                    for (const auto& field : fields)
                        if (! std::isfinite (v.*field.second) && firstNonFiniteStep < 0)
                            firstNonFiniteStep = i;
                }
                if (! std::isfinite (hitEditor->overallValue) && firstNonFiniteStep < 0)
                    firstNonFiniteStep = i;
            }

            if (firstNonFiniteStep >= 0)
                faults << "\n" << bad.name << ": a bar or the read-out held a value that is not a finite number from step " << firstNonFiniteStep;
            // A level meter's block search may pass a NaN sample over and show the block's other
            // samples; every other bad value must show before it falls back.
            if (! hitShowed && ! (Pair::mayPassNaNOver && std::isnan (bad.value)))
                faults << "\n" << bad.name << ": the value never reached the bars";
            // Without two bars on each side the end comparison cannot run; continue also skips
            // adding this value to seen, so no later value can use it as a reference.
            if (hitEditor->bars.size() != 2 || cleanEditor->bars.size() != 2)
            {
                faults << "\n" << bad.name << ": " << hitEditor->bars.size() << " and " << cleanEditor->bars.size() << " bars, not 2";
                continue;
            }

            // At the last step every field must be within 1e-3 of the clean editor's.
            for (int c = 0; c < 2; ++c)
            {
                const auto hit = hitEditor->bars[c]->getValues();
                const auto clean = cleanEditor->bars[c]->getValues();
                for (const auto& field : fields)
                    if (differ (hit.*field.second, clean.*field.second))
                        faults << "\n" << bad.name << ": channel " << c << "'s " << field.first << " ends at "
                               << hit.*field.second << ", not at " << clean.*field.second;
            }
            if (differ (hitEditor->overallValue, cleanEditor->overallValue))
                faults << "\n" << bad.name << ": the read-out ends at " << hitEditor->overallValue << ", not at " << cleanEditor->overallValue;

            // The finite bad values are the huge ones; each is held to the run of the infinity of
            // its sign.
            if (std::isfinite (bad.value))
            {
                const auto edge = sorvane_test::infinityOfItsSign (bad.value);
                // seen holds one entry per earlier bad value; the first whose value equals edge is
                // the reference.
                const auto reference = std::find_if (seen.begin(), seen.end(), [edge] (const auto& s) { return s.first == edge; });
                if (reference == seen.end())
                    return ::testing::AssertionFailure() << "no run of " << edge << " to compare " << bad.name << " with";

                // A slot passes if it stops differing no later than the infinity's did: if the
                // infinity's peak hold differed until step 120 and this value's until 130, that is
                // a fault.
                for (size_t k = 0; k < lastDifferent.size(); ++k)
                    if (lastDifferent[k] > reference->second[k])
                        faults << "\n" << bad.name << ": the " << shownName (k) << " differs until step " << lastDifferent[k]
                               << ", that of " << edge << " until step " << reference->second[k];
            }
            // Every run is recorded, infinities and NaN included, so later huge values can find
            // their reference.
            seen.emplace_back (bad.value, lastDifferent);
        }

        // Faults from all bad values are gathered first, so one failure names each of them.
        if (faults.str().empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << faults.str();
    }

    juce::Component top;
    // Members are built in declaration order, so top exists before the manager that takes it, and
    // the manager is destroyed first.
    juce::Render3DManager manager { top };
};

// Level meters stepped by hand: 4096 samples of a constant -12 dBFS per step, about 15 s.
struct LevelMeterPair
{
    // 180 steps of 4096 samples at 48 kHz is 737280 samples, about 15.4 s.
    static constexpr int steps = 180;
    // Lets a NaN that never reaches the bars pass the "value never reached the bars" check.
    static constexpr bool mayPassNaNOver = true;
    mtr::MeterProcessor<float> hit, clean;
    bool handStepped = true;   // both meter threads have ended

    LevelMeterPair()
    {
        for (auto* meter : { &hit, &clean })
        {
            // stopThread is called before the && so both threads are stopped even when the first
            // fails; 30000 is the wait in milliseconds.
            meter->prepare (2, 512, 48000.0);
            handStepped = meter->stopThread (30000) && handStepped;
        }
    }

    void step (const float* bad)
    {
        // 0.25 in every sample is 20·log10(0.25), about -12 dBFS.
        juce::AudioBuffer<float> b (2, mtr::MeterProcessor<float>::analysisBlockSize);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.25f, b.getNumSamples());
        // The clean meter analyses the block before the bad samples are written into it, so it
        // never sees them; the hit meter gets the same block plus those two samples.
        clean.pushMeterFifo (b, 2);
        clean.analyseNextBlock();

        if (bad != nullptr)
        {
            // The bad value lands at different positions in the two channels, sample 100 and
            // sample 3000 of the block.
            b.setSample (0, 100, *bad);
            b.setSample (1, 3000, *bad);
        }
        hit.pushMeterFifo (b, 2);
        // Analysed directly on this thread, since the meter's own thread was stopped in the
        // constructor.
        hit.analyseNextBlock();
    }
};

// Gain-reduction meters: 6 dB of reduction every 20 ms for 20 s, past the six-second hold of
// the deepest reduction and the fall from it.
struct GainReductionPair
{
    // 1000 steps of 0.02 s each make the 20 s.
    static constexpr int steps = 1000;
    static constexpr bool mayPassNaNOver = false;
    // Constant, but present so the template can treat this pair like LevelMeterPair.
    static constexpr bool handStepped = true;   // these meters have no thread
    mtr::GrMeterProcessor hit, clean;

    GainReductionPair()
    {
        hit.prepare (2, 512, 48000.0);
        clean.prepare (2, 512, 48000.0);
    }

    void step (const float* bad)
    {
        for (int c = 0; c < 2; ++c)
        {
            // Both meters get the same arguments in every slot but one; the hit meter's fourth
            // argument is the bad value at step 0 and -6 after that.
            clean.update (c, 0, 0.02f, -6.0f, 0.0f, 0.0f);
            hit.update (c, 0, 0.02f, bad != nullptr ? *bad : -6.0f, 0.0f, 0.0f);
        }
    }
};

// Bounds in bar order, so a whole layout compares with one EXPECT_EQ.
std::vector<juce::Rectangle<int>> barBounds (const MeterEditor& e)
{
    std::vector<juce::Rectangle<int>> out;
    for (auto* b : e.bars)
        out.push_back (b->getBounds());
    return out;
}
} // namespace meter_editor_test
using namespace meter_editor_test;

// Built directly rather than through makeEditor, so the timer still runs; 33 ms gives about 30
// ticks a second.
TEST_F (MeterEditorTest, StartsWithoutBarsAndTheTimerRunning)
{
    FakeMeterSource source (2);
    MeterEditor editor (manager, &source);
    EXPECT_TRUE (editor.bars.isEmpty());
    EXPECT_TRUE (editor.updateTimer->isTimerRunning());
    EXPECT_EQ (editor.updateTimer->getTimerInterval(), 33);
    EXPECT_EQ (editor.overallValue, -120.0f);
    EXPECT_EQ (editor.rangeTop, 0.0f);
    EXPECT_EQ (editor.rangeBottom, -72.0f);
    EXPECT_EQ (editor.warnLevel, -2.0f);
}

// Worked cases: at width 100 three bars share 100 - 2·2 = 96, 32 each, at x 0, 34, 68; margins of
// 3 leave 94 - 4 = 90, 30 each, at 3, 35, 67; 51 - 2 = 49 halves to 24.5 and becomes 24.
TEST_F (MeterEditorTest, BarsStandSideBySideTwoPixelsApartWithinTheMargins)
{
    struct Case
    {
        const char* name;
        int channels, width;
        MeterEditor::Margins margins;
        std::vector<juce::Rectangle<int>> bars;
    };
    const Case cases[] = {
        { "three bars", 3, 100, {}, { { 0, 0, 32, 200 }, { 34, 0, 32, 200 }, { 68, 0, 32, 200 } } },
        { "side margins", 3, 100, { 3, 3, 0, 0 }, { { 3, 0, 30, 200 }, { 35, 0, 30, 200 }, { 67, 0, 30, 200 } } },
        { "all margins", 1, 50, { 3, 3, 5, 7 }, { { 3, 5, 44, 188 } } },
        { "halves round to even", 2, 51, {}, { { 0, 0, 24, 200 }, { 26, 0, 24, 200 } } },
        { "margins wider than the editor", 2, 10, { 8, 8, 0, 0 }, { { 8, 0, 0, 200 }, { 8, 0, 0, 200 } } },
        { "negative margins ignored", 1, 40, { -5, -5, -5, -5 }, { { 0, 0, 40, 200 } } },
        { "no channels", 0, 100, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeMeterSource source (c.channels);
        auto editor = makeEditor (source, c.width);
        editor->margins = c.margins;
        editor->update();
        EXPECT_EQ (barBounds (*editor), c.bars);
    }
}

// The first update makes the bars with start values; the second gives them the source's values.
TEST_F (MeterEditorTest, ValuesArriveWithTheUpdateAfterTheBarsAreMade)
{
    FakeMeterSource source (2);
    source.set (0, -20.0f, -15.0f, -10.0f, -6.0f);
    source.set (1, -30.0f, -25.0f, -3.0f, -1.0f);
    auto editor = makeEditor (source);

    editor->update();
    ASSERT_EQ (editor->bars.size(), 2);
    EXPECT_EQ (editor->bars[0]->getValues().peak, -100.0f) << "new bars show their start values";
    EXPECT_EQ (editor->overallValue, -120.0f) << "not refreshed by the update that made the bars";
    EXPECT_TRUE (editor->bars[0]->isOpaque());

    editor->update();
    const auto v = editor->bars[1]->getValues();
    EXPECT_EQ (v.loudness, -30.0f);
    EXPECT_EQ (v.loudnessHold, -25.0f);
    EXPECT_EQ (v.peak, -3.0f);
    EXPECT_EQ (v.peakHold, -1.0f);
    // The read-out is the highest peak over the channels: -10 and -3 give -3.
    EXPECT_EQ (editor->overallValue, -3.0f);

    // A change of channel count rebuilds the bars and keeps the overall value for that update.
    source.channels = 1;
    source.set (0, -20.0f, -15.0f, -40.0f, -6.0f);
    editor->update();
    ASSERT_EQ (editor->bars.size(), 1);
    EXPECT_EQ (editor->bars[0]->getValues().peak, -100.0f);
    EXPECT_EQ (editor->overallValue, -3.0f);
    editor->update();
    EXPECT_EQ (editor->overallValue, -40.0f);

    source.channels = 0;
    editor->update();
    EXPECT_TRUE (editor->bars.isEmpty());
}

// Level peaks of -120 and -110 give a read-out floored at -96; gain-reduction peaks of -4.5 and -2
// give the deeper -4.5, and positive peaks of 3 and 1 are capped at 0.
TEST_F (MeterEditorTest, OverallValueIsFlooredForLevelsAndCappedForGainReduction)
{
    FakeMeterSource level (2);
    level.set (0, -120.0f, -120.0f, -120.0f, -120.0f);
    level.set (1, -130.0f, -130.0f, -110.0f, -110.0f);
    auto levelEditor = makeEditor (level);
    levelEditor->update();
    levelEditor->update();
    EXPECT_EQ (levelEditor->overallValue, -96.0f);

    FakeMeterSource reduction (2, true);
    reduction.set (0, 0.0f, 0.0f, -4.5f, -6.0f);
    reduction.set (1, 0.0f, 0.0f, -2.0f, -3.0f);
    auto reductionEditor = makeEditor (reduction);
    reductionEditor->update();
    reductionEditor->update();
    EXPECT_TRUE (reductionEditor->bars[0]->isGainReduction);
    EXPECT_EQ (reductionEditor->overallValue, -4.5f) << "the deepest reduction";
    reduction.set (0, 0.0f, 0.0f, 3.0f, 0.0f);
    reduction.set (1, 0.0f, 0.0f, 1.0f, 0.0f);
    reductionEditor->update();
    EXPECT_EQ (reductionEditor->overallValue, 0.0f);
}

// The bars show channels 0 to 5 only; the read-out -20 is the highest of their peaks -20 to -25.
TEST_F (MeterEditorTest, SourcesWithMoreThanSixChannelsShowTheFirstSix)
{
    FakeMeterSource source (8);
    for (int c = 0; c < 6; ++c)
        source.set (c, -40.0f, -30.0f, -20.0f - (float) c, -10.0f);
    auto editor = makeEditor (source, 200);
    editor->update();
    editor->update();
    ASSERT_EQ (editor->bars.size(), 6);
    EXPECT_EQ (editor->bars[5]->getValues().peak, -25.0f);
    EXPECT_EQ (editor->overallValue, -20.0f);
}

TEST_F (MeterEditorTest, ValuesNoSourceWroteStartAtTheFloor)
{
    for (const bool gainReduction : { false, true })
    {
        SCOPED_TRACE (gainReduction ? "gain reduction" : "level");
        FakeMeterSource source (1, gainReduction);
        // With writes off, readState leaves the editor's snapshot as the editor set it up.
        source.writes = false; // like a level meter that was never prepared
        auto editor = makeEditor (source);
        editor->update();
        editor->update();
        // One read per update, the update that makes the bars included.
        EXPECT_EQ (source.reads, 2);
        const auto v = editor->bars[0]->getValues();
        const auto floor = gainReduction ? 0.0f : -100.0f;
        EXPECT_EQ (v.loudness, floor);
        EXPECT_EQ (v.peak, floor);
        EXPECT_EQ (v.peakHold, floor);
        EXPECT_EQ (editor->overallValue, gainReduction ? 0.0f : -96.0f);

        // Nothing is drawn for them.
        const auto plan = editor->bars[0]->plan (v, 200.0f);
        EXPECT_TRUE (plan.peakBand.isEmpty());
        EXPECT_TRUE (plan.peakHoldMarker.isEmpty());
        EXPECT_FALSE (plan.over);
    }
}

TEST_F (MeterEditorTest, BandsMarkersAndTheOverIndicator)
{
    FakeMeterSource source (1);
    auto editor = makeEditor (source);
    editor->update();
    auto& bar = *editor->bars[0];
    // Worked mapping: -36 is halfway down the 72 dB range, so y = 72 of 144.
    const float h = 144.0f; // 2 pixels per dB over 0 to -72

    EXPECT_FLOAT_EQ (bar.levelToY (0.0f, h), 0.0f);
    EXPECT_FLOAT_EQ (bar.levelToY (-72.0f, h), h);
    EXPECT_FLOAT_EQ (bar.levelToY (-36.0f, h), 72.0f);

    using Values = MeterEditor::LevelBar::Values;
    // Peak -12 maps to y 24 and loudness -30 to y 60; each band runs from that y to the bottom,
    // and each hold marker is 3 pixels starting at its y (-6 gives 12 to 15).
    const auto plan = bar.plan (Values { -30.0f, -24.0f, -12.0f, -6.0f }, h);
    EXPECT_EQ (plan.peakBand, juce::Range<float> (24.0f, h));
    EXPECT_EQ (plan.loudnessBand, juce::Range<float> (60.0f, h));
    EXPECT_EQ (plan.peakHoldMarker, juce::Range<float> (12.0f, 15.0f));
    EXPECT_EQ (plan.loudnessHoldMarker, juce::Range<float> (48.0f, 51.0f));
    EXPECT_FALSE (plan.over);

    struct OverCase { float peakHold; bool lit; };
    // The over indicator follows the peak hold against the warn level of -2: -2 and above light
    // it, -2.01 does not.
    for (const auto& c : { OverCase { -2.0f, true }, OverCase { -2.01f, false }, OverCase { 3.0f, true }, OverCase { -100.0f, false } })
        EXPECT_EQ (bar.plan (Values { -100.0f, -100.0f, -100.0f, c.peakHold }, h).over, c.lit) << c.peakHold;

    // At or below the range's bottom: no band, no marker.
    const auto silent = bar.plan (Values { -72.0f, -80.0f, -72.0f, -90.0f }, h);
    EXPECT_TRUE (silent.peakBand.isEmpty() && silent.loudnessBand.isEmpty());
    EXPECT_TRUE (silent.peakHoldMarker.isEmpty() && silent.loudnessHoldMarker.isEmpty());

    // The owner's range moves the mapping.
    editor->rangeTop = 6.0f;
    editor->rangeBottom = -18.0f;
    EXPECT_FLOAT_EQ (bar.levelToY (-6.0f, 240.0f), 120.0f);
}

TEST_F (MeterEditorTest, GainReductionHangsFromTheTop)
{
    FakeMeterSource source (1, true);
    auto editor = makeEditor (source);
    editor->update();
    auto& bar = *editor->bars[0];
    using Values = MeterEditor::LevelBar::Values;

    // Reduction bands grow down from the top: -9 is 18 pixels at 2 per dB; the hold marker of -18
    // (y 36) sits in the 3 pixels above its y, 33 to 36.
    const auto plan = bar.plan (Values { 0.0f, 0.0f, -9.0f, -18.0f }, 144.0f);
    EXPECT_EQ (plan.peakBand, juce::Range<float> (0.0f, 18.0f));
    EXPECT_EQ (plan.peakHoldMarker, juce::Range<float> (33.0f, 36.0f));
    EXPECT_FALSE (plan.over);

    const auto none = bar.plan (Values { 0.0f, 0.0f, 0.0f, 0.0f }, 144.0f);
    EXPECT_TRUE (none.peakBand.isEmpty()) << "0 dB of reduction draws no band";
    EXPECT_TRUE (none.peakHoldMarker.isEmpty());
}

TEST_F (MeterEditorTest, PaintsTheBackgroundAndTheBarFrames)
{
    FakeMeterSource source (1);
    // A 20 by 40 editor with one bar, so the sampled pixels fall on known edges.
    auto editor = makeEditor (source, 20, 40);
    editor->update();

    auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_EQ (snapshot.getPixelAt (10, 20).getAlpha(), 0) << "transparent background paints nothing";

    editor->backgroundColour = juce::Colour (0xff202830);
    editor->margins = { 3, 3, 0, 0 };
    // resized() is called so the bar takes the new margins: x 3, width 20 - 6 = 14.
    editor->resized();
    snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_EQ (snapshot.getPixelAt (1, 20).getARGB(), 0xff202830u);

    const auto base = juce::Colour (0xff202830);
    const auto& bar = *editor->bars[0];
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (3, 0, 14, 40));
    // The frame is darker on the left and top edges and brighter on the right and bottom.
    EXPECT_EQ (snapshot.getPixelAt (3, 20).getARGB(), base.darker (0.2f).getARGB()) << "left edge";
    EXPECT_EQ (snapshot.getPixelAt (10, 0).getARGB(), base.darker (0.2f).getARGB()) << "top edge";
    EXPECT_EQ (snapshot.getPixelAt (16, 20).getARGB(), base.brighter (0.15f).getARGB()) << "right edge";
    EXPECT_EQ (snapshot.getPixelAt (10, 39).getARGB(), base.brighter (0.15f).getARGB()) << "bottom edge";
    EXPECT_EQ (snapshot.getPixelAt (10, 20).getAlpha(), 0) << "the inside is the GPU's";
}

TEST_F (MeterEditorTest, OutOfRangeValuesNeverStayInTheBars)
{
    EXPECT_TRUE (outOfRangeValuesFallBack<LevelMeterPair>()) << "level meter";
    EXPECT_TRUE (outOfRangeValuesFallBack<GainReductionPair>()) << "gain-reduction meter";
}

// Uses an editor whose timer runs, so the poll's own ticks and rests are under test.
TEST_F (MeterEditorTest, PollRestsOnUnchangedValuesAndEveryNewValueWakesIt)
{
    FakeMeterSource source (2);
    source.set (0, -30.0f, -30.0f, -20.0f, -10.0f);
    MeterEditor editor (manager, &source);
    auto& poll = *editor.updateTimer;

    // The first tick makes the bars, the second gives them the values; the third would change
    // nothing, so the second already stops the timer.
    const auto tickToRest = [&]
    {
        // At most three ticks, so a poll that never rests cannot loop forever.
        for (int i = 0; i < 3 && poll.isTimerRunning(); ++i)
            poll.timerCallback();
    };
    tickToRest();
    ASSERT_EQ (editor.bars.size(), 2);
    EXPECT_FALSE (poll.isTimerRunning());
    EXPECT_TRUE (poll.isResting());

    // The render thread's check finds nothing new: it stays asleep.
    EXPECT_FALSE (editor.sourceHasNewValues());
    poll.wakeIfNew();
    // Delivers whatever wakeIfNew posted; had it posted a wake, the timer would now be running.
    sorvane_test::flushMessages();
    EXPECT_FALSE (poll.isTimerRunning());

    struct Case
    {
        const char* what;
        std::function<void()> change;
        int channel;
        float peak;
        // The wake's tick rebuilds the bars after a new channel count, so one more tick is needed
        // to fill them.
        int moreTicks;   // after the wake's own tick, before the values show
    };
    const Case cases[] = {
        { "a new peak", [&] { source.set (1, -30.0f, -30.0f, -6.0f, -6.0f); }, 1, -6.0f, 0 },
        { "a new loudness only", [&] { source.set (1, -12.0f, -30.0f, -6.0f, -6.0f); }, 1, -6.0f, 0 },
        { "a falling hold", [&] { source.set (0, -30.0f, -30.0f, -20.0f, -11.0f); }, 0, -20.0f, 0 },
        { "another channel count", [&] { source.channels = 3; source.set (2, -40.0f, -40.0f, -3.0f, -3.0f); }, 2, -3.0f, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.change();
        EXPECT_TRUE (editor.sourceHasNewValues());
        poll.wakeIfNew();
        // Looked at once the wake is handled and before the poll's own timer ticks: a tick
        // with nothing new puts it back to rest.
        EXPECT_TRUE (sorvane_test::lookAfterPostedMessages ([&] { return poll.isTimerRunning() && ! poll.isResting(); }))
            << "woken";

        // The wake ticks at once; after a new channel count the next tick fills the new bars.
        for (int i = 0; i < c.moreTicks; ++i)
            poll.timerCallback();
        // Greater than, so indexing the channel below stays in range.
        ASSERT_GT (editor.bars.size(), c.channel);
        EXPECT_EQ (editor.bars[c.channel]->getValues().peak, c.peak);

        // Returns the poll to rest so each case starts from the same state.
        tickToRest();
        EXPECT_TRUE (poll.isResting());
    }
}

// makeEditor stopped the timer; ticking by hand four times does not put the poll to rest, so a
// wake leaves the timer stopped.
TEST_F (MeterEditorTest, PollStoppedFromOutsideNeverRests)
{
    FakeMeterSource source (1);
    auto editor = makeEditor (source);
    for (int i = 0; i < 4; ++i)
        editor->updateTimer->timerCallback();
    EXPECT_FALSE (editor->updateTimer->isResting());
    source.set (0, -6.0f, -6.0f, -6.0f, -6.0f);
    editor->updateTimer->wakeIfNew();
    sorvane_test::flushMessages();
    EXPECT_FALSE (editor->updateTimer->isTimerRunning()) << "the owner keeps ticking it itself";
}

// The editor is built directly so its timer runs and its poll can reach rest before the editor is
// destroyed.
TEST_F (MeterEditorTest, TheRenderLoopNeverAsksAPollWhoseOwnPartIsGone)
{
    FakeMeterSource source (1);
    source.set (0, -30.0f, -30.0f, -20.0f, -10.0f);
    auto editor = std::make_unique<MeterEditor> (manager, &source);
    auto& poll = *editor->updateTimer;
    for (int i = 0; i < 3 && poll.isTimerRunning(); ++i)
        poll.timerCallback();
    ASSERT_TRUE (poll.isResting());

    // The meter goes while a frame period asks its resting poll for news.
    EXPECT_FALSE (sorvane_test::askedAfterItsOwnPartIsGone (poll, manager, [&] { editor.reset(); }));
}
