#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <memory>

#include "controls/level/LevelFaderRange.h"
#include "controls/level/LevelMeasurer.h"
#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "controls/meter/CachedTexture.h"
#include "gpu/render/Render3DManager.h"

namespace cmn
{

/** A gain fader with one level bar per channel behind the slider's travel (at most two).

    The slider's value v (0 to 1) follows the input and output gain law: 20 ln (v) + 6 dB, so
    0.7408182 is 0 dB and 1 is +6 dB; 0, or any level at or below -100 dB, is silence. The bars
    show the levels of the attached LevelMeasurer on the same scale: a bar's lit fraction is the
    fader value the measured level would have as a gain.

    The fader registers its own record with the measurer and polls it every 40 ms on the
    message thread; the bars are drawn on the GPU render thread, their bevel is painted. The
    poll rests while the bars show nothing and nothing visible is measured, and is woken when
    a level arrives that would show (see juce::DisplayPoll). */
class LevelFader : public juce::Component,
                   public LevelMeasurer::Client,
                   public juce::Renderer3D
{
public:
    class VolumeSlider;
    class LevelBar;
    class UpdateTimer;

    explicit LevelFader (juce::Render3DManager& renderer);
    ~LevelFader() override;

    /** Range of the fader's slider (double) and of the "in_level"/"out_level" parameters
        (float): 0 to 1, every conversion clamps. */
    template <typename T>
    static juce::NormalisableRange<T> getNormalisableRange() { return makeLevelFaderRange<T>(); }

    /** The value that means 0 dB. */
    static constexpr double zeroDbValue = 0.7408182;

    /** Level in dB of a fader value: 20 ln (v) + 6, or -100 for v <= 0 (single precision). */
    static float valueToDb (float value) noexcept;
    /** Fader value of a level in dB: exp ((dB - 6) * 0.05), or 0 at or below -100 dB. */
    static float dbToValue (float db) noexcept;

    /** The fader cap image (63 x 74), also used by other sliders that look like the fader. */
    static juce::Image getThumbImage();

    /** Detaches from the current measurer and attaches to the given one (or none). */
    void setLevelMeasurer (LevelMeasurer::Ptr newMeasurer);

    /** The area the slider and the bars occupy. */
    virtual juce::Rectangle<float> getFaderArea();

    void resized() override;

    // The fader itself is never drawn on the GPU; only its bars are.
    void initialise3D() override {}
    void render3D() override {}
    void release3D() override {}

    LevelMeasurer::Ptr measurer;
    int maxBars = 2;
    juce::Colour barColour { juce::Colours::black };
    std::unique_ptr<VolumeSlider> slider;
    bool timerRunning = false;
    std::unique_ptr<UpdateTimer> updateTimer;
    juce::OwnedArray<LevelBar> bars;

    /** Render thread, while the poll rests: whether the record holds a level that a tick
        would show, or another channel count. */
    bool hasVisibleLevels();

private:
    /** One tick: takes the held levels into the bars; returns false when the bars are at
        rest (nothing lit, the clip lamp off). */
    bool updateBars();

    /** What the watcher compares with while the poll rests (set when it comes to rest). */
    std::atomic<int> restingBarCount { 0 };
    std::atomic<float> restingBarWidth { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelFader)
};

/** The fader's slider: only its image thumb is drawn; values snap to 0.1 dB steps, 0 dB
    catches the steps next to it, and a double click returns to 0 dB. */
class LevelFader::VolumeSlider : public juce::Slider,
                                 public PluginLookAndFeel::ImageThumbSlider
{
public:
    VolumeSlider();

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    juce::String getTextFromValue (double value) override;
    double snapValue (double value, DragMode) override;

    juce::Image getThumbImage() const override { return thumbImage; }

    /** Drawn width of the thumb at the slider's height. */
    float getThumbWidth() const noexcept;

    juce::Image thumbImage;
};

/** One channel's bar: its plain fill, lit part and clip lamp are drawn on the render thread. */
class LevelFader::LevelBar : public juce::Component,
                             public juce::Renderer3D
{
public:
    explicit LevelBar (LevelFader& owner);
    ~LevelBar() override;

    void paint (juce::Graphics&) override;
    void initialise3D() override;
    void render3D() override;
    void release3D() override;
    /** True when the lit part or the clip lamp differ from what the last pass drew. */
    bool needsRender3D() override;

    /** Width of the lit part of a bar of width w at a level. */
    static float litWidth (float level, float w) noexcept;

    LevelFader* owner;
    /** Lit fraction of the bar, 0 to 1 (more is drawn as 1). */
    std::atomic<float> barLevel { 0.0f };
    /** Clip lamp state; lit above 0.5. */
    std::atomic<float> clipLevel { 0.0f };
    std::unique_ptr<CachedTexture> barTexture;

private:
    /** What the last render drew (render thread only); width < 0 before the first. */
    float drawnWidth = -1.0f, drawnLit = 0.0f;
    bool drawnClip = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelBar)
};

/** Moves the bars every 40 ms while they can move. */
class LevelFader::UpdateTimer : public juce::DisplayPoll
{
public:
    explicit UpdateTimer (LevelFader& f) : juce::DisplayPoll (*f.renderManager, intervalMs), owner (f)
    {
        tick = [this] { return owner.updateBars(); };
        hasNewValues = [this] { return owner.hasVisibleLevels(); };
    }

    // The hooks use this part of the poll: it is taken off the render loop's watch before it
    // goes, not only in the base destructor, when the render loop might still ask it.
    ~UpdateTimer() override { stop(); }

    static constexpr int intervalMs = 40;

    LevelFader& owner;
};

/** The status bar's fader: a label on the left, the slider with its bars to the right of it. */
class HorzLevelFader : public LevelFader
{
public:
    /** editor supplies the renderer (its renderManager) and parents the slider's value popup. */
    template <typename Editor>
    HorzLevelFader (Editor* editor, const juce::String& labelText, juce::Colour colour)
        : HorzLevelFader (*editor->renderManager, editor, labelText, colour)
    {
    }

    HorzLevelFader (juce::Render3DManager& renderer, juce::Component* editor,
                    const juce::String& labelText, juce::Colour colour);
    ~HorzLevelFader() override;

    void paint (juce::Graphics&) override;
    juce::Rectangle<float> getFaderArea() override;

    /** Width reserved for the label: its bold text width, rounded up, times 1.25. */
    int getLabelWidth() const;

    juce::Component* editorComponent;
    juce::String label;
    juce::Colour labelColour;
};

} // namespace cmn
