/*
 * A level meter showing one GPU-drawn bar per channel of an IMeterProcessor, side by side with 2
 * px gaps. update reads the source's snapshot into stateCopy, rebuilds the bars when the channel
 * count changes and otherwise hands each bar its channel's values; sourceHasNewValues does the
 * same read into a scratch copy and changes nothing. Each LevelBar is a Renderer3D registered with
 * the shared Render3DManager: its values cross threads under a spin lock, plan turns them into
 * rows of one shared texture for render3D, and needsRender3D compares the current plan with the
 * drawn one. The bar's paint draws only its frame.
 */
#include "controls/meter/MeterEditor.h"

#include "resources/ControlImages.h"

namespace mtr
{

namespace
{
// Sets every list in the snapshot, all maxChannels entries of each, to one value.
void fillSnapshot (MeterSnapshot& s, float value)
{
    for (auto* list : { s.rms, s.rmsHold, s.peak, s.peakHold, s.peakMax, s.secondMax })
        std::fill (list, list + MeterSnapshot::maxChannels, value);
}

juce::Image barImage (bool gainReduction)
{
    const auto data = gainReduction ? cmn::images::meterGainReductionBar() : cmn::images::meterLevelBar();
    return juce::ImageCache::getFromMemory (data.data, data.size);
}
} // namespace

MeterEditor::MeterEditor (juce::Render3DManager& manager, IMeterProcessor* meterSource)
    : renderManager (manager), source (meterSource)
{
    // Until the source writes its state, every value reads as the floor: a gain-reduction
    // source's floor is no reduction.
    fillSnapshot (stateCopy, source != nullptr && source->isGainReduction ? 0.0f : floorDb);

    updateTimer = std::make_unique<UpdateTimer> (*this);
    updateTimer->start();
}

MeterEditor::~MeterEditor()
{
    // Clearing with true deletes the bars, and each bar unregisters itself from the render manager
    // in its destructor.
    updateTimer.reset();
    bars.clear (true);
}

juce::Colour MeterEditor::getBaseColour() const
{
    // A fully transparent background falls back to black, so the shades the bars derive from it
    // stay visible.
    return backgroundColour.getAlpha() != 0 ? backgroundColour : juce::Colours::black;
}

void MeterEditor::paint (juce::Graphics& g)
{
    if (! backgroundColour.isTransparent())
        g.fillAll (backgroundColour);
}

namespace
{
// Whether the values the bars show differ between two snapshots, for the first n channels.
bool shownValuesDiffer (const MeterSnapshot& a, const MeterSnapshot& b, int n)
{
    for (int i = 0; i < n; ++i)
        if (a.rms[i] != b.rms[i] || a.rmsHold[i] != b.rmsHold[i] || a.peak[i] != b.peak[i] || a.peakHold[i] != b.peakHold[i])
            return true;

    return false;
}
} // namespace

bool MeterEditor::sourceHasNewValues()
{
    if (source == nullptr)
        return false;

    // Clamped to 0..maxChannels; a count that differs from the bars alone means new values, as
    // update would rebuild them.
    const auto n = juce::jlimit (0, MeterSnapshot::maxChannels, source->getNumChannels());

    if (n != bars.size())
        return true;

    // A source that writes nothing leaves the values it is given, as in update.
    watchedState = stateCopy;
    // Reads into a copy of stateCopy, so stateCopy is left for update to compare against.
    source->readState (watchedState);
    return shownValuesDiffer (watchedState, stateCopy, n);
}

bool MeterEditor::update()
{
    if (source == nullptr)
        return false;

    // The snapshot holds six entries per list; a source with more channels shows its first six.
    const auto n = juce::jlimit (0, MeterSnapshot::maxChannels, source->getNumChannels());
    const auto before = stateCopy;
    source->readState (stateCopy);
    const bool gainReduction = source->isGainReduction;

    if (n == bars.size())
    {
        // Starts at no reduction (0) for gain reduction and at -96 otherwise; each bar's peak then
        // lowers it (most reduction) or raises it (highest level), e.g. peaks of -12 and -6 give
        // -6.
        overallValue = gainReduction ? 0.0f : -96.0f;

        for (int i = 0; i < n; ++i)
        {
            LevelBar::Values v;
            v.loudness = stateCopy.rms[i];
            v.loudnessHold = stateCopy.rmsHold[i];
            v.peak = stateCopy.peak[i];
            v.peakHold = stateCopy.peakHold[i];

            auto& bar = *bars.getUnchecked (i);
            bar.setValues (v);
            overallValue = bar.isGainReduction ? juce::jmin (overallValue, v.peak) : juce::jmax (overallValue, v.peak);
        }

        // Only the four lists the bars show count; a change in peakMax or secondMax alone reports
        // nothing new.
        return shownValuesDiffer (before, stateCopy, n);
    }

    // The channel count changed, to or from 0 included: all bars are rebuilt and laid out, and
    // this always counts as a change.
    bars.clear (true);

    for (int i = 0; i < n; ++i)
    {
        auto* bar = bars.add (new LevelBar (*this, i, gainReduction));
        addAndMakeVisible (bar);
    }

    resized();
    return true;
}

void MeterEditor::resized()
{
    auto area = getLocalBounds().toFloat();

    // A margin counts only when it is positive, and never for more than what is left.
    const auto take = [] (float margin, float available) { return margin > 0.0f ? juce::jmin (margin, available) : 0.0f; };
    area.removeFromLeft (take (margins.left, area.getWidth()));
    area.removeFromRight (take (margins.right, area.getWidth()));
    area.removeFromTop (take (margins.top, area.getHeight()));
    area.removeFromBottom (take (margins.bottom, area.getHeight()));

    const auto n = bars.size();

    if (n == 0)
        return;

    // The bars share the width left after the 2 px gaps; e.g. 100 px for three bars gives (100 -
    // 4) / 3 = 32 each.
    const auto barWidth = (area.getWidth() - 2.0f * (float) (n - 1)) / (float) n;

    for (auto* bar : bars)
    {
        const auto slice = area.removeFromLeft (juce::jmin (barWidth, area.getWidth()));
        bar->setBounds (juce::roundToInt (slice.getX()), juce::roundToInt (slice.getY()),
                        juce::roundToInt (slice.getWidth()), juce::roundToInt (slice.getHeight()));
        area.removeFromLeft (juce::jmin (2.0f, area.getWidth()));
    }
}

//==============================================================================
MeterEditor::LevelBar::LevelBar (MeterEditor& o, int channel, bool gainReduction)
    : juce::Renderer3D (o.renderManager), channelIndex (channel), owner (o), isGainReduction (gainReduction)
{
    setOpaque (true);
    renderManager->register3DRenderer (this);
}

MeterEditor::LevelBar::~LevelBar()
{
    renderManager->unregister3DRenderer (this);
    barTexture.reset();
}

void MeterEditor::LevelBar::setValues (const Values& v)
{
    const juce::SpinLock::ScopedLockType lock (valueLock);
    values = v;
}

MeterEditor::LevelBar::Values MeterEditor::LevelBar::getValues() const
{
    const juce::SpinLock::ScopedLockType lock (valueLock);
    return values;
}

float MeterEditor::LevelBar::levelToY (float db, float height) const
{
    const auto top = owner.rangeTop.load();
    const auto bottom = owner.rangeBottom.load();

    if (top == bottom)
        return height;

    // Linear map with the bottom level at height and the top at 0; e.g. -60..0 dB on a 200 px bar
    // puts -15 dB at 200 + 45 × (-200) / 60 = 50. Equal ends put every level at the bottom.
    return height + (db - bottom) * (0.0f - height) / (top - bottom);
}

MeterEditor::LevelBar::Plan MeterEditor::LevelBar::plan (const Values& v, float height) const
{
    Plan p;

    if (isGainReduction)
    {
        // The reduction hangs from the top; its hold marker ends at the held reduction.
        if (const auto y = levelToY (v.peak, height); y > 0.0f)
            p.peakBand = { 0.0f, y };
        if (const auto y = levelToY (v.peakHold, height); y > 0.0f)
            p.peakHoldMarker = { y - 3.0f, y };
        return p;
    }

    // Bands run from their level down to the bottom; nothing at or below the bottom edge.
    const auto band = [height] (float y) { return y < height ? juce::Range<float> (y, height) : juce::Range<float>(); };
    const auto marker = [height] (float y) { return y < height ? juce::Range<float> (y, y + 3.0f) : juce::Range<float>(); };
    p.peakBand = band (levelToY (v.peak, height));
    p.loudnessBand = band (levelToY (v.loudness, height));
    p.peakHoldMarker = marker (levelToY (v.peakHold, height));
    p.loudnessHoldMarker = marker (levelToY (v.loudnessHold, height));
    // Lit while the hold is at or above the warning level: its line at or below the hold's.
    p.over = levelToY (owner.warnLevel, height) >= levelToY (v.peakHold, height);
    return p;
}

void MeterEditor::LevelBar::initialise3D()
{
    // Without NanoVG no texture is made, and render3D then draws no bands.
    if (auto texture = createCachedTexture (renderManager, barImage (isGainReduction)))
        barTexture = std::move (texture);
}

void MeterEditor::LevelBar::render3D()
{
    auto* ctx = getRendererNanoVG (renderManager);

    if (ctx == nullptr)
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const juce::Rectangle<float> bar (0.0f, 0.0f, w, h);

    // Height 0 fills the whole bar with the base colour, a little brighter.
    fillBand (ctx, bar, owner.getBaseColour().brighter (0.075f), 0.0f, 0.0f);

    topY = 0.0f;
    bottomY = h;
    warnY = levelToY (owner.warnLevel, h);

    const auto p = plan (getValues(), h);
    // The plan and its height are kept so that needsRender3D can tell whether new values change
    // what is drawn.
    drawn = { p, h };

    // Every band is a scissored view of the one texture laid over the whole bar.
    const auto band = [&] (juce::Range<float> rows, float alpha)
    {
        if (rows.isEmpty() || barTexture == nullptr)
            return;

        nvgSave (ctx);
        // The scissor limits the full-bar texture to the band's rows, so each band shows the part
        // of the image at its own height.
        nvgScissor (ctx, 0.0f, rows.getStart(), w, rows.getLength());
        drawCachedTexture (*barTexture, ctx, bar, alpha);
        nvgRestore (ctx);
    };

    // A level bar's peak band is half opaque below the fully opaque loudness band; gain reduction
    // has no loudness band and draws its peak fully.
    band (p.peakBand, isGainReduction ? 1.0f : 0.5f);
    band (p.loudnessBand, 1.0f);
    band (p.peakHoldMarker, 1.0f);
    band (p.loudnessHoldMarker, 1.0f);

    if (p.over)
        fillBand (ctx, bar, juce::Colours::red, 0.0f, 3.0f);
}

bool MeterEditor::LevelBar::needsRender3D()
{
    // The bar's size and colour change on the message thread, which then repaints it.
    return drawn.height < 0.0f || plan (getValues(), drawn.height) != drawn.plan;
}

void MeterEditor::LevelBar::release3D()
{
    // Frees only the GPU texture; the record and its images are kept.
    if (barTexture != nullptr)
        releaseCachedTexture (*barTexture, getRendererNanoVG (renderManager));
}

void MeterEditor::LevelBar::paint (juce::Graphics& g)
{
    // A one-pixel sunken frame; the inside is drawn by render3D.
    const auto base = owner.getBaseColour();
    auto area = getLocalBounds();

    // Darker left and top edges with lighter right and bottom ones make the frame look sunken.
    g.setColour (base.darker (0.2f));
    g.fillRect (area.removeFromLeft (1));
    g.fillRect (area.removeFromTop (1));

    g.setColour (base.brighter (0.15f));
    g.fillRect (area.removeFromRight (1));
    g.fillRect (area.removeFromBottom (1));
}

} // namespace mtr
