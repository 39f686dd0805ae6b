// Layout, grids, labels and spectrum paths of the display, without the GPU.
#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "tests/controls/spectrum/SpectrumTestSupport.h"
#include "tests/product/editor/timeline/PathCompare.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace
{
using cmn::SpectrumComp;
using cmn::SpectrumPanel;
using spectrum_test::makeProcessor;
using spectrum_test::unusedEditor;

// A display on a renderer whose window never shows: layout and paint only.
struct DisplayFixture : ::testing::Test
{
    juce::Component top;
    juce::Render3DManager renderer { top };

    std::unique_ptr<test::TestProcessor> processor;
    std::unique_ptr<SpectrumPanel> panel;

    SpectrumComp& open (int flags, int width = 400, int height = 200)
    {
        processor = makeProcessor (flags);
        panel = std::make_unique<SpectrumPanel> (unusedEditor(), renderer, *processor);
        panel->setSize (width, height);
        return *panel->comp;
    }

    void TearDown() override
    {
        panel.reset();
        if (processor != nullptr)
            processor->stopAnalysers();
    }
};

std::vector<double> levelsOf (const SpectrumComp& comp)
{
    std::vector<double> levels;
    for (const auto& line : comp.dbLines)
        levels.push_back (line.dB);
    return levels;
}

// Rows of the painted column at x that are not black, leaving out the rows next to level lines.
int paintedRowsInColumn (SpectrumComp& comp, int x)
{
    const auto image = comp.createComponentSnapshot (comp.getLocalBounds(), false, 1.0f);
    const auto area = comp.getPlotArea();
    int painted = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        bool nearLevelLine = false;
        for (const auto& line : comp.dbLines)
            nearLevelLine = nearLevelLine || std::abs (line.y - (float) y) < 2.0f;
        if (! nearLevelLine && image.getPixelAt (x, y).getGreen() > 0)
            ++painted;
    }
    return painted;
}

// The x of the main frequency lines in the left half of the plot (clear of the corner labels).
std::vector<int> mainFrequencyColumns (const SpectrumComp& comp)
{
    std::vector<int> columns;
    for (const auto& line : comp.freqLines)
        if (line.depth == 0 && line.x > (float) comp.getPlotArea().getX() && line.x < (float) comp.getPlotArea().getCentreX())
            columns.push_back ((int) line.x);
    return columns;
}

TEST_F (DisplayFixture, LevelGridOfAHundredPixelPlot)
{
    auto& comp = open (35);
    comp.setSize (300, 106);  // plot area 100 px high
    ASSERT_EQ (comp.getPlotArea(), juce::Rectangle<int> (3, 3, 294, 100));

    struct Line { double dB; int depth; float alpha; const char* label; };
    const Line expected[] = {  // sorted by depth, levels descending within a depth
        { 12, 0, 1.0f, "+12" }, { 0, 0, 1.0f, "0" }, { -96, 0, 1.0f, "-96" },
        { -48, 1, 0.55f, "-48" }, { -24, 2, 0.3025f, "-24" }, { -72, 2, 0.3025f, "-72" } };

    ASSERT_EQ (comp.dbLines.size(), 6) << ::testing::PrintToString (levelsOf (comp));
    for (int i = 0; i < 6; ++i)
    {
        const auto& line = comp.dbLines.getReference (i);
        SCOPED_TRACE (expected[i].label);
        EXPECT_EQ (line.dB, expected[i].dB);
        EXPECT_EQ (line.depth, expected[i].depth);
        EXPECT_FLOAT_EQ (line.alpha, expected[i].alpha);
        EXPECT_EQ (line.label, expected[i].label);
        // Rows in component coordinates: the plot area's top is in them once.
        EXPECT_NEAR (line.y, 3.0f + 100.0f * (12.0f - (float) expected[i].dB) / 108.0f, 1e-4f);
    }
    EXPECT_NEAR (comp.zeroDbY, 3.0f + 100.0f * 12.0f / 108.0f, 1e-4f);
}

TEST_F (DisplayFixture, ExtraLevelLinesCarryTheirLabels)
{
    auto& comp = open (35);
    comp.setSize (300, 114);
    comp.addDbLine (3, 6.0, 0.5f);
    comp.addDbLine (3, -3.0, 0.5f);

    std::map<double, juce::String> labels;
    for (const auto& line : comp.dbLines)
        labels[line.dB] = line.label;
    EXPECT_EQ (labels[6.0], "+6");
    EXPECT_EQ (labels[-3.0], "-3");
    EXPECT_EQ (labels[0.0], "0");
}

TEST_F (DisplayFixture, LevelHistoryOnlyLayoutOfFlags35)
{
    auto& comp = open (35, 400, 200);
    EXPECT_TRUE (comp.showDbGrid);
    EXPECT_FALSE (comp.showFreqGrid);
    EXPECT_FALSE (comp.showInputSpectrum);
    EXPECT_FALSE (comp.showOutputSpectrum);
    EXPECT_TRUE (comp.showInputLevel.load());
    EXPECT_TRUE (comp.showOutputLevel.load());
    EXPECT_NE (comp.inputLevel, nullptr);
    EXPECT_NE (comp.outputLevel, nullptr);
    // No vertical grid line is painted.
    ASSERT_FALSE (mainFrequencyColumns (comp).empty());
    for (const auto x : mainFrequencyColumns (comp))
        EXPECT_EQ (paintedRowsInColumn (comp, x), 0) << "x " << x;

    // The level labels take 24 px on the left; without frequency labels the display keeps the height.
    EXPECT_EQ (comp.getBounds(), juce::Rectangle<int> (24, 0, 376, 200));
    EXPECT_TRUE (comp.isOpaque());
    EXPECT_TRUE (panel->isOpaque());

    // The timelines draw over the plot area on the display's level range.
    comp.inputLevel->cornerRadius = 0.0f;
    comp.inputLevel->updatePath (1.0);
    const auto points = sorvane_test::polylinePoints (comp.inputLevel->path);
    ASSERT_FALSE (points.isEmpty());
    // -100 dB lies 4 dB below the plot's bottom edge (197); the scissor hides it.
    EXPECT_EQ (points.getFirst(), juce::Point<float> (3.0f, (float) juce::roundToInt (197.0f + 4.0f * 194.0f / 108.0f)));
}

TEST_F (DisplayFixture, SpectrumLayoutOfTheDefaultFlags)
{
    auto& comp = open (6, 400, 200);
    EXPECT_TRUE (comp.showDbGrid);
    EXPECT_TRUE (comp.showFreqGrid);
    EXPECT_FALSE (comp.showInputSpectrum);   // no input analyser is asked for
    EXPECT_TRUE (comp.showOutputSpectrum);
    EXPECT_FALSE (comp.showOutputLevel.load());
    EXPECT_EQ (comp.outputLevel, nullptr);
    EXPECT_EQ (comp.getBounds(), juce::Rectangle<int> (24, 0, 376, 180));

    // Main lines at the grid frequencies, from the left edge to the right edge of the plot area.
    const auto area = comp.getPlotArea();
    int mains = 0;
    float lastX = -1.0f;
    for (const auto& line : comp.freqLines)
    {
        EXPECT_GE (line.x, (float) area.getX());
        EXPECT_LE (line.x, (float) area.getRight());
        if (line.depth == 0)
        {
            ++mains;
            EXPECT_FLOAT_EQ (line.alpha, 0.3f);
            EXPECT_GT (line.x, lastX);
            lastX = line.x;
        }
    }
    EXPECT_EQ (mains, 11);
    EXPECT_FLOAT_EQ (comp.freqLines.getFirst().x, (float) area.getX());
    EXPECT_NEAR (lastX, (float) area.getRight(), 1e-3f);

    // The vertical lines are painted over the plot's height.
    ASSERT_FALSE (mainFrequencyColumns (comp).empty());
    for (const auto x : mainFrequencyColumns (comp))
        EXPECT_GT (paintedRowsInColumn (comp, x), area.getHeight() / 2) << "x " << x;
}

TEST_F (DisplayFixture, OctavesAreSplitUntilEveryMidpointIsWithin30PxOfTheNextLine)
{
    // Plot widths of 394 and 994 px. At 394 px an octave is about 40 px wide: one split leaves its
    // midpoint about 16 px short of the next line. At 994 px a midpoint would be 41 px short and
    // the halves are split again.
    auto& comp = open (6);
    struct Case { int width, deepest; };
    for (const auto& c : { Case { 400, 1 }, Case { 1000, 2 } })
    {
        SCOPED_TRACE (c.width);
        comp.setSize (c.width, 180);
        std::vector<SpectrumComp::FreqLine> lines (comp.freqLines.begin(), comp.freqLines.end());
        std::sort (lines.begin(), lines.end(), [] (const auto& a, const auto& b) { return a.x < b.x; });

        int deepest = 0;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            deepest = std::max (deepest, lines[i].depth);
            if (lines[i].depth == 0)
                continue;
            EXPECT_FLOAT_EQ (lines[i].alpha, 0.3f * std::pow (0.55f, (float) lines[i].depth));
            ASSERT_LT (i + 1, lines.size());
            EXPECT_LE (lines[i + 1].x - lines[i].x, 30.0f) << lines[i].freq << " Hz";
            EXPECT_GT (lines[i + 1].x - lines[i].x, 0.0f);
        }
        EXPECT_EQ (deepest, c.deepest);
    }
}

TEST (SpectrumLabels, FrequencyLabelTexts)
{
    struct Case { float f; const char* text; };
    for (auto c : { Case { 20, "20 Hz" }, Case { 640, "640 Hz" }, Case { 999, "999 Hz" }, Case { 1250, "1.2 kHz" },
                    Case { 2500, "2.5 kHz" }, Case { 5000, "5.0 kHz" }, Case { 10000, "10.0 kHz" } })
        EXPECT_EQ (SpectrumComp::frequencyLabel (c.f), c.text) << c.f;

    EXPECT_EQ (SpectrumComp::frequencyPosition (20.0f), 0.0f);
    EXPECT_NEAR (SpectrumComp::frequencyPosition (20000.0f), 1.0f, 1e-6f);
    EXPECT_EQ (SpectrumComp::frequencyPosition (0.0f), 0.0f);
}

TEST_F (DisplayFixture, LevelLabelsBesideTheirLines)
{
    auto& comp = open (35, 324, 106);
    ASSERT_EQ (comp.getPlotArea().getHeight(), 100);

    // Even levels are labelled, each box centred on its line, the lowest kept inside the plot.
    std::map<juce::String, juce::Rectangle<int>> boxes;
    for (const auto& line : comp.dbLines)
        if (juce::roundToInt (line.dB) % 2 == 0)
            boxes[line.label] = panel->levelLabelBox (line);

    ASSERT_EQ (boxes.size(), 6u);
    EXPECT_EQ (boxes["+12"], juce::Rectangle<int> (0, 0, 22, 13));
    EXPECT_EQ (boxes["0"], juce::Rectangle<int> (0, juce::roundToInt (comp.zeroDbY - 6.0f), 22, 13));
    EXPECT_EQ (boxes["-48"].getY(), juce::roundToInt (3.0f + 100.0f * 60.0f / 108.0f - 6.0f));
    EXPECT_EQ (boxes["-96"].getY(), 103 - 13);

    // The painted labels: text pixels in the boxes of the labelled lines, none beside -36 dB.
    const auto image = panel->createComponentSnapshot (panel->getLocalBounds(), false, 1.0f);
    const auto hasText = [&] (juce::Rectangle<int> box)
    {
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                if (image.getPixelAt (x, y).getGreen() > 0x40)
                    return true;
        return false;
    };
    for (auto& [label, box] : boxes)
        EXPECT_TRUE (hasText (box)) << label;

    // Each label is drawn whole, right-aligned: its ink starts about one text width left of
    // the box's right edge (a label cut to fit, "+1" for "+12", starts further right).
    const auto font = cmn::PluginLookAndFeel::getInstance()->regularFont.withHeight (13.0f);
    for (auto& [label, box] : boxes)
    {
        int inkLeft = box.getRight();
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = 0; x < box.getRight(); ++x)
                if (image.getPixelAt (x, y).getGreen() > 0x40)
                    inkLeft = juce::jmin (inkLeft, x);
        EXPECT_LE (inkLeft, box.getRight() - (int) std::ceil (font.getStringWidthFloat (label)) + 3) << label;
    }
}

TEST_F (DisplayFixture, FrequencyLabelsAlongTheBottom)
{
    auto& comp = open (6, 524, 220);
    const auto box20 = panel->frequencyLabelBox (20.0f);
    EXPECT_EQ (box20, juce::Rectangle<int> (24, 200, 50, 13));  // kept at the display's left
    const auto box640 = panel->frequencyLabelBox (640.0f);
    const auto centre = 24.0f + 3.0f + SpectrumComp::frequencyPosition (640.0f) * (float) comp.getPlotArea().getWidth();
    EXPECT_EQ (box640.getX(), juce::roundToInt (centre - 25.0f));
    EXPECT_EQ (box640.getY(), comp.getBottom());
}

TEST_F (DisplayFixture, GridRowsAreTheRowsCurvesUseForTheSameLevel)
{
    auto& comp = open (35, 430, 114);  // plot area (3, 3, 400, 108): one pixel per dB
    ASSERT_EQ (comp.getPlotArea(), juce::Rectangle<int> (3, 3, 400, 108));

    float level = 0.0f;
    cmn::LevelMeterTimeline timeline (250, [&] { return level; });
    timeline.cornerRadius = 0.0f;
    timeline.setArea (comp.getPlotArea(), comp.getLevelRange());

    const auto image = comp.createComponentSnapshot (comp.getLocalBounds(), false, 1.0f);

    for (const auto& line : comp.dbLines)
    {
        SCOPED_TRACE (line.label);
        level = (float) line.dB;
        timeline.updatePath (10.0 + line.dB);
        const auto curveRow = sorvane_test::polylinePoints (timeline.path).getFirst().y;
        EXPECT_EQ (curveRow, line.y);

        // The painted grid line is on that row, and nothing is painted a margin below it (the
        // snapshot of the opaque display is black where paint leaves the GPU content).
        const auto row = (int) line.y;
        EXPECT_GT (image.getPixelAt (200, row).getGreen(), 0);
        if (line.dB > -96.0 && line.depth == 0)
        {
            EXPECT_EQ (image.getPixelAt (200, row + 3).getGreen(), 0);
        }
    }
}

TEST_F (DisplayFixture, LayoutCallsTheAreaCallbackWithThePlotAreaAndRange)
{
    auto& comp = open (35);
    juce::Rectangle<int> seenArea;
    juce::Range<float> seenRange;
    {
        const juce::ScopedLock sl (comp.callbackLock);
        comp.areaChanged = [&] (SpectrumComp&, const juce::Rectangle<int>& a, const juce::Range<float>& r) { seenArea = a; seenRange = r; };
    }
    comp.setSize (150, 90);
    EXPECT_EQ (seenArea, juce::Rectangle<int> (3, 3, 144, 84));
    EXPECT_EQ (seenRange, juce::Range<float> (-96.0f, 12.0f));

    // Too small for a plot area, still laid out.
    comp.setSize (5, 5);
    EXPECT_TRUE (comp.getPlotArea().isEmpty());
    EXPECT_TRUE (seenArea.isEmpty());
}

//==============================================================================
// Spectrum paths from an analyser with a spectrum of the test's own.
struct SyntheticAnalyser
{
    cmn::FftAnalyser<float> analyser { cmn::FftAnalyser<float>::outputAnalyserBit | cmn::FftAnalyser<float>::spectrumBit, 44100.0 };

    // Sets the averaged spectrum to `magnitude (bin)` by pushing it five times.
    void set (const std::function<float (int)>& magnitude)
    {
        analyser.sampleRate = 44100.0f;
        const auto n = analyser.getFftSize();
        juce::AudioBuffer<float> frame (1, n);
        for (int i = 0; i < n; ++i)
            frame.setSample (0, i, magnitude (i) * (float) n);
        for (int k = 0; k < 5; ++k)
            analyser.spectrum.push (frame);
    }
};

TEST (SpectrumPath, OneLevelSpectrumSpansThePlotFrom20HzTo20kHz)
{
    SyntheticAnalyser s;
    s.set ([] (int) { return 1.0f; });  // 0 dB in every bin

    juce::Path path;
    SpectrumComp::buildSpectrumPath (s.analyser, path, 3.0f, 3.0f, 400.0f, 108.0f, 20.0f, 20000.0f);
    const auto bounds = path.getBounds();
    EXPECT_EQ (bounds.getX(), 3.0f);
    EXPECT_NEAR (bounds.getRight(), 403.0f, 0.5f);  // the last bin below 20 kHz is in the last column
    EXPECT_EQ (bounds.getY(), 15.0f);               // 0 dB
    EXPECT_EQ (bounds.getBottom(), 111.0f);         // starts at the bottom left

    // Silence draws along the bottom.
    s.set ([] (int) { return 0.0f; });
    SpectrumComp::buildSpectrumPath (s.analyser, path, 3.0f, 3.0f, 400.0f, 108.0f, 20.0f, 20000.0f);
    EXPECT_EQ (path.getBounds().getY(), 111.0f);
}

TEST (SpectrumPath, OnePointPerColumnFromTheFirstBinAtOrAbove20Hz)
{
    SyntheticAnalyser s;
    // A level per bin that tells the bins apart: bin i at -i/40 dB.
    s.set ([] (int i) { return juce::Decibels::decibelsToGain (-(float) i / 40.0f); });

    juce::Path path;
    SpectrumComp::buildSpectrumPath (s.analyser, path, 0.0f, 0.0f, 200.0f, 108.0f, 20.0f, 20000.0f);
    const auto rounded = path;

    // The path starts at the bottom left and rises to the first bin at or above 20 Hz, bin 2
    // (21.5 Hz, -0.05 dB): the first rounded corner's control point is that point.
    const auto points = sorvane_test::polylinePoints (rounded);
    ASSERT_GE (points.size(), 2);
    EXPECT_EQ (points[0], juce::Point<float> (0.0f, 108.0f));
    juce::Point<float> firstCorner;
    for (juce::Path::Iterator it (rounded); it.next();)
        if (it.elementType == juce::Path::Iterator::quadraticTo)
        {
            firstCorner = { it.x1, it.y1 };
            break;
        }
    EXPECT_EQ (firstCorner.x, 0.0f);
    EXPECT_NEAR (firstCorner.y, 108.0f - (96.0f - 0.05f), 1e-3f);

    // Never more points than columns (plus the start and the left-edge point).
    int segments = 0;
    for (juce::Path::Iterator it (rounded); it.next();)
        if (it.elementType == juce::Path::Iterator::lineTo)
            ++segments;
    EXPECT_LE (segments, 200 + 2);
    EXPECT_LE (rounded.getBounds().getRight(), 200.0f);
}

TEST (SpectrumPath, AnalyserWithoutSpectrumLeavesThePathAlone)
{
    cmn::FftAnalyser<float> levelOnly (35, 44100.0);
    juce::Path path;
    path.addRectangle (0, 0, 5, 5);
    const auto before = path;
    SpectrumComp::buildSpectrumPath (levelOnly, path, 0, 0, 100, 100, 20, 20000);
    EXPECT_EQ (path, before);
}
} // namespace
