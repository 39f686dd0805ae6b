#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <memory>

#include "controls/meter/CachedTexture.h"
#include "engine/meters/IMeterProcessor.h"
#include "gpu/render/Render3DManager.h"

namespace mtr
{

/** Shows one meter source as one vertical bar per channel (at most MeterSnapshot::maxChannels):
    level bars with peak and loudness bands, hold markers and an over indicator, or
    gain-reduction bars that hang from the top. A 33 ms poll pulls the source's values on the
    message thread; the bars draw them on the GPU render thread. The poll rests while the
    source's values stay the same and is woken when they change (see juce::DisplayPoll). */
class MeterEditor : public juce::Component
{
public:
    class LevelBar;
    class UpdateTimer;

    /** The source is not owned and must outlive the editor. */
    MeterEditor (juce::Render3DManager& renderManager, IMeterProcessor* source);
    ~MeterEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Pulls the source's values into the bars, or rebuilds the bars when its channel count
        changed. Called by the poll. Returns whether anything changed: false once the source's
        values are the same as at the last update. */
    bool update();

    /** Render thread, while the poll rests: whether the source's channel count or values
        differ from what the last update took. */
    bool sourceHasNewValues();

    /** The colour under the bars: the background colour, or black when that is transparent. */
    juce::Colour getBaseColour() const;

    struct Margins
    {
        float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    };

    juce::Render3DManager& renderManager;
    IMeterProcessor* source;
    std::unique_ptr<UpdateTimer> updateTimer;
    /** Highest peak of a level source, deepest reduction of a gain-reduction source (dB). */
    float overallValue = -120.0f;
    MeterSnapshot stateCopy;
    /** The source's state as the render thread last read it while the poll rested. */
    MeterSnapshot watchedState;
    juce::OwnedArray<LevelBar> bars;
    std::atomic<float> rangeTop { 0.0f };
    std::atomic<float> rangeBottom { -72.0f };
    /** A peak hold at or above this lights a level bar's over indicator. */
    float warnLevel = -2.0f;
    juce::Colour backgroundColour { 0x00000000 };
    Margins margins;

    /** Level of the values in stateCopy before a source writes them, and of new bars. */
    static constexpr float floorDb = -100.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterEditor)
};

/** One channel's bar. */
class MeterEditor::LevelBar : public juce::Component,
                              public juce::Renderer3D
{
public:
    LevelBar (MeterEditor& owner, int channelIndex, bool isGainReduction);
    ~LevelBar() override;

    struct Values
    {
        float loudness = floorDb, loudnessHold = floorDb, peak = floorDb, peakHold = floorDb;
    };

    /** What render3D draws for given values in a bar of the given height: the rows (y ranges)
        each band and 3-pixel marker of the texture covers, empty when it is not drawn, and
        whether the over indicator is lit. */
    struct Plan
    {
        juce::Range<float> peakBand, loudnessBand, peakHoldMarker, loudnessHoldMarker;
        bool over = false;

        bool operator== (const Plan& o) const
        {
            return peakBand == o.peakBand && loudnessBand == o.loudnessBand && peakHoldMarker == o.peakHoldMarker
                && loudnessHoldMarker == o.loudnessHoldMarker && over == o.over;
        }
        bool operator!= (const Plan& o) const { return ! operator== (o); }
    };
    Plan plan (const Values& values, float height) const;

    /** y of a level in a bar of the given height: rangeTop at 0, rangeBottom at the height. */
    float levelToY (float db, float height) const;

    void setValues (const Values&);
    Values getValues() const;

    void paint (juce::Graphics&) override;
    void initialise3D() override;
    void render3D() override;
    void release3D() override;
    /** True when the values or the range give other bands than the last pass drew. */
    bool needsRender3D() override;

    int channelIndex;
    MeterEditor& owner;
    std::unique_ptr<CachedTexture> barTexture;
    bool isGainReduction;
    juce::SpinLock valueLock;
    Values values;
    /** Geometry of the last render, in bar pixels. */
    float topY = 0.0f, bottomY = 0.0f, warnY = 0.0f;

private:
    /** What the last render drew (render thread only). */
    struct Drawn
    {
        Plan plan;
        float height = -1.0f;
    };
    Drawn drawn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelBar)
};

class MeterEditor::UpdateTimer : public juce::DisplayPoll
{
public:
    explicit UpdateTimer (MeterEditor& e) : juce::DisplayPoll (e.renderManager, intervalMs), owner (e)
    {
        tick = [this] { return owner.update(); };
        hasNewValues = [this] { return owner.sourceHasNewValues(); };
    }

    // The hooks use this part of the poll: it is taken off the render loop's watch before it
    // goes, not only in the base destructor, when the render loop might still ask it.
    ~UpdateTimer() override { stop(); }

    static constexpr int intervalMs = 33;

    MeterEditor& owner;
};

} // namespace mtr
