/*
 * Draws a horizontal volume fader whose slider sits over one level bar per channel, up to maxBars.
 * LevelFader registers as a client of a LevelMeasurer and runs an update timer; updateBars turns
 * each channel's held dB into a decaying bar level and clip-lamp level. When nothing is lit it
 * records the resting bar count and width, which hasVisibleLevels later compares against. Each
 * LevelBar draws its lit part and lamp through the 3D renderer and its bevel through paint.
 * HorzLevelFader adds a painted label to the left of the fader area.
 */
#include "controls/level/LevelFader.h"

#include "resources/ControlImages.h"

#include <cmath>

namespace cmn
{

namespace
{
juce::Image imageFrom (images::ImageData data)
{
    return juce::ImageCache::getFromMemory (data.data, data.size);
}

constexpr float emptyDb = LevelMeasurer::emptyDb;
} // namespace

//==============================================================================
float LevelFader::valueToDb (float value) noexcept
{
    // Value 1 gives +6 dB and exp(-0.3) gives 0 dB; zero or negative values give emptyDb.
    return value > 0.0f ? 20.0f * std::log (value) + 6.0f : emptyDb;
}

float LevelFader::dbToValue (float db) noexcept
{
    // The inverse of valueToDb, so dbToValue(0) is exp(-0.3), about 0.741. At or below emptyDb it
    // gives 0.
    return db > emptyDb ? std::exp ((db - 6.0f) * 0.05f) : 0.0f;
}

juce::Image LevelFader::getThumbImage()
{
    return imageFrom (images::faderThumb());
}

LevelFader::LevelFader (juce::Render3DManager& renderer)
    : juce::Renderer3D (renderer)
{
    updateTimer = std::make_unique<UpdateTimer> (*this);
    setOpaque (false);
    setInterceptsMouseClicks (false, true);

    slider = std::make_unique<VolumeSlider>();
    addAndMakeVisible (*slider);
}

LevelFader::~LevelFader()
{
    // The timer goes first so no tick reaches the bars or the measurer while they are torn down.
    updateTimer.reset();
    timerRunning = false;

    if (measurer != nullptr)
        measurer->removeClient (this);

    bars.clear (true);
    slider.reset();
    measurer = nullptr;
}

void LevelFader::setLevelMeasurer (LevelMeasurer::Ptr newMeasurer)
{
    // The timer is stopped before the client leaves the old measurer, so no tick reads it midway
    // through the switch.
    updateTimer->stop();
    timerRunning = false;

    if (measurer != nullptr)
        measurer->removeClient (this);

    LevelMeasurer::Client::reset();
    measurer = newMeasurer;

    if (measurer != nullptr)
    {
        measurer->addClient (this);
        updateTimer->start();
        timerRunning = true;
    }
    else
    {
        // With no measurer there are no levels to show, so the bars go.
        bars.clear (true);
    }

    resized();
}

namespace
{
// The clip lamp is lit above this.
constexpr float clipLampOn = 0.5f;
// A held level above this lights the lamp.
constexpr float clipLevelHeld = 0.98f;
} // namespace

bool LevelFader::hasVisibleLevels()
{
    const juce::SpinLock::ScopedLockType sl (spinLock);
    // The channel count is clamped to 0..maxBars as updateBars does. A count other than the one
    // recorded at rest means the bars must change.
    const auto wanted = juce::jmax (0, juce::jmin (maxBars, channelCount));

    if (wanted != restingBarCount.load())
        return true;

    const auto w = restingBarWidth.load();

    for (int k = 0; k < wanted; ++k)
    {
        // Tests whether a held level would light a bar at the width recorded at rest, or light the
        // lamp. Otherwise the bars can stay at rest.
        const auto h = dbToValue (heldDb[k]);

        if (LevelBar::litWidth (h, w) > 0.0f || h > clipLevelHeld)
            return true;
    }

    return false;
}

bool LevelFader::updateBars()
{
    const auto wanted = juce::jmin (maxBars, getChannelCount());
    const auto before = bars.size();

    if (wanted < 1)
    {
        bars.clear (true);
    }
    else if (bars.size() > wanted)
    {
        bars.removeRange (wanted, bars.size() - wanted);
    }
    else
    {
        while (bars.size() < wanted)
        {
            auto* bar = bars.add (new LevelBar (*this));
            addAndMakeVisible (bar);
            // Put behind every sibling so the slider, added in the constructor, stays on top.
            bar->toBack();
        }
    }

    for (int k = 0; k < bars.size(); ++k)
    {
        auto& bar = *bars.getUnchecked (k);
        auto f = bar.barLevel.load();
        const auto h = dbToValue (takeHeldDb (k));

        // A higher held level jumps the bar up; otherwise it falls by 3% per call and snaps to 0
        // at 0.01. For example, 1.0 falls to about 0.048 after 100 calls.
        if (h > f)
            f = h;
        else if (f > 0.01f)
            f *= 0.97f;
        else
            f = 0.0f;

        // The lamp level is 1 after a held level above clipLevelHeld and then falls by 3% per
        // call. It drops below clipLampOn after 23 calls.
        bar.clipLevel = h > clipLevelHeld ? 1.0f : bar.clipLevel.load() * 0.97f;
        bar.barLevel = f;
    }

    if (bars.size() != before)
    {
        // A changed bar count needs a new layout and a render, so this counts as activity.
        resized();
        return true;
    }

    // At rest the bars draw nothing lit and no lamp, and only a level the watcher would see
    // can change that: a lower one leaves the bar unlit, however it decays.
    auto width = 0.0f;

    for (auto* bar : bars)
    {
        const auto w = (float) bar->getWidth();
        width = juce::jmax (width, w);

        if (LevelBar::litWidth (bar->barLevel.load(), w) > 0.0f || bar->clipLevel.load() > clipLampOn)
            return true;
    }

    // These are the values hasVisibleLevels compares against while the bars rest.
    restingBarCount = bars.size();
    restingBarWidth = width;
    return false;
}

juce::Rectangle<float> LevelFader::getFaderArea()
{
    return getLocalBounds().toFloat();
}

void LevelFader::resized()
{
    // Wider bars may light what narrower ones left dark: the bars are looked at again.
    if (updateTimer != nullptr && updateTimer->isResting())
        updateTimer->start();

    const auto area = getFaderArea();
    slider->setBounds (juce::roundToInt (area.getX()), juce::roundToInt (area.getY()),
                       juce::roundToInt (area.getWidth()), juce::roundToInt (area.getHeight()));

    if (bars.isEmpty())
        return;

    // The bars span the travel of the thumb's centre, 3 pixels in from the top and bottom.
    const auto thumbW = slider->getThumbWidth();
    const juce::Rectangle<float> barArea (area.getX() + thumbW / 2.0f, area.getY() + 3.0f,
                                          juce::jmax (area.getWidth() - thumbW, 0.0f),
                                          juce::jmax (area.getHeight() - 6.0f, 0.0f));

    // n bars of thickness t with gaps of t / 4 above, between and below.
    const auto n = (float) bars.size();
    // The height is solved as n bars plus n + 1 quarter gaps. For example, n = 2 and height 45
    // give t ≈ 16.36 and gap ≈ 4.09.
    const auto t = barArea.getHeight() / ((1.0f + n) * 0.25f + n);
    const auto gap = t / 4.0f;
    auto y = barArea.getY();
    auto remaining = barArea.getHeight();

    for (auto* bar : bars)
    {
        // Clamping to what remains keeps the last bar inside barArea despite float drift.
        const auto skip = juce::jmin (gap, remaining);
        y += skip;
        remaining -= skip;

        const auto h = juce::jmin (t, remaining);
        bar->setBounds (juce::roundToInt (barArea.getX()), juce::roundToInt (y),
                        juce::roundToInt (barArea.getWidth()), juce::roundToInt (h));
        y += h;
        remaining -= h;
    }
}

//==============================================================================
LevelFader::VolumeSlider::VolumeSlider()
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
    thumbImage = LevelFader::getThumbImage();
    setOpaque (false);
    // The popup is shown for 2000 ms with no parent component; HorzLevelFader gives it the editor
    // instead.
    setPopupDisplayEnabled (true, true, nullptr, 2000);
    setTextValueSuffix (" dB");
    setNumDecimalPlacesToDisplay (0);
    setScrollWheelEnabled (true);
    setNormalisableRange (LevelFader::getNormalisableRange<double>());
    // Starts at the 0 dB position, the value a double-click returns to.
    setValue (zeroDbValue, juce::dontSendNotification);
}

float LevelFader::VolumeSlider::getThumbWidth() const noexcept
{
    if (! thumbImage.isValid() || thumbImage.getHeight() <= 0)
        return 0.0f;

    // The image is scaled to the slider's height with its aspect ratio kept. For example, a 20×40
    // image on a 20-pixel-high slider is 10 wide.
    return (float) thumbImage.getWidth() * (float) getHeight() / (float) thumbImage.getHeight();
}

void LevelFader::VolumeSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    setValue (zeroDbValue, juce::sendNotificationAsync);
}

void LevelFader::VolumeSlider::paint (juce::Graphics& g)
{
    if (! thumbImage.isValid())
        return;

    // The thumb is centred on the value's pixel position, which is why the bars are inset by half
    // its width.
    const auto x = (float) getPositionOfValue (getValue());
    const auto thumbW = getThumbWidth();
    g.drawImage (thumbImage, { x - thumbW / 2.0f, 0.0f, thumbW, (float) getHeight() },
                 juce::RectanglePlacement::stretchToFit);
}

juce::String LevelFader::VolumeSlider::getTextFromValue (double value)
{
    const auto db = LevelFader::valueToDb ((float) value);

    // Values within 0.1 dB of unity read "0 dB" rather than "+0.0 dB" or "-0.0 dB".
    if (std::abs (db) < 0.1f)
        return "0 dB";

    if (db <= emptyDb)
        return "-inf";

    return (db >= 0.0f ? "+" : "") + juce::String (db, 1) + " dB";
}

double LevelFader::VolumeSlider::snapValue (double value, DragMode)
{
    auto d = emptyDb;

    // The value is rounded to 0.1 dB. For example, 0.75 gives about +0.25 dB, rounds to +0.2 and
    // comes back as about 0.748.
    if (value > 0.0)
        d = std::nearbyint (10.0f * LevelFader::valueToDb ((float) value)) / 10.0f;

    // Anything within ±0.15 dB snaps to exactly the 0 dB value. A non-positive value keeps emptyDb
    // and so returns 0.
    if (d >= -0.15f && d <= 0.15f)
        return std::exp (-0.3);

    return LevelFader::dbToValue (d);
}

//==============================================================================
LevelFader::LevelBar::LevelBar (LevelFader& f)
    : juce::Renderer3D (*f.renderManager), owner (&f)
{
    // Registered here and unregistered in the destructor, for the bar's whole lifetime.
    renderManager->register3DRenderer (this);
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

LevelFader::LevelBar::~LevelBar()
{
    renderManager->unregister3DRenderer (this);
    barTexture.reset();
}

void LevelFader::LevelBar::initialise3D()
{
    // A failed creation leaves any existing texture in place.
    if (auto texture = createCachedTexture (renderManager, imageFrom (images::faderLevelBar())))
        barTexture = std::move (texture);
}

void LevelFader::LevelBar::render3D()
{
    auto* ctx = getRendererNanoVG (renderManager);

    if (ctx == nullptr)
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The gradient lies over the whole bar and is clipped to the lit part, so a colour always
    // marks the same level.
    const auto lit = litWidth (barLevel.load(), w);
    const auto clip = clipLevel.load() > 0.5f;
    // Recorded before the size check, so needsRender3D compares against what this pass saw, even
    // an empty bar.
    drawnWidth = w;
    drawnLit = lit;
    drawnClip = clip;

    if (w <= 0.0f || h <= 0.0f)
        return;

    nvgBeginPath (ctx);
    nvgRect (ctx, 0.0f, 0.0f, w, h);
    nvgFillColor (ctx, toNvgColour (owner->barColour));
    nvgFill (ctx);

    if (barTexture == nullptr || ! barTexture->sourceImage.isValid())
        return;

    if (lit > 0.0f)
    {
        nvgSave (ctx);
        // The scissor trims the full-width texture to the lit part, so the texture is not
        // stretched as the level changes.
        nvgIntersectScissor (ctx, 0.0f, 0.0f, lit, h);
        drawCachedTexture (*barTexture, ctx, { 0.0f, 0.0f, w, h }, 1.0f);
        nvgRestore (ctx);
    }

    if (clip)
    {
        // The lamp is a red strip 4 pixels wide at the right end, or the whole bar when the bar is
        // narrower than that.
        const auto t = juce::jmin (w, 4.0f);
        nvgBeginPath (ctx);
        nvgRect (ctx, w - t, 0.0f, t, h);
        nvgFillColor (ctx, toNvgColour (juce::Colours::red));
        nvgFill (ctx);
    }
}

float LevelFader::LevelBar::litWidth (float level, float w) noexcept
{
    // The level is capped at 1 and one pixel is taken off. For example, level 0.5 on a 100-pixel
    // bar lights 49 pixels, and any level at or below 1/w lights none.
    return juce::jmax (juce::jmin (level, 1.0f) * w - 1.0f, 0.0f);
}

bool LevelFader::LevelBar::needsRender3D()
{
    // The bar's size and colour change on the message thread, which then repaints it.
    return drawnWidth < 0.0f || litWidth (barLevel.load(), drawnWidth) != drawnLit || (clipLevel.load() > 0.5f) != drawnClip;
}

void LevelFader::LevelBar::release3D()
{
    if (barTexture != nullptr)
        releaseCachedTexture (*barTexture, getRendererNanoVG (renderManager));

    barTexture.reset();
}

void LevelFader::LevelBar::paint (juce::Graphics& g)
{
    // A one-pixel sunken bevel; the inside is drawn by render3D.
    const auto w = getWidth();
    const auto h = getHeight();
    const auto edge = juce::jmin (w, 1);

    g.setColour (owner->barColour.darker (0.5f));
    g.fillRect (0, 0, edge, h);
    // The dark top and left edges, then the lighter right and bottom, give the sunken look.
    g.fillRect (edge, 0, w - edge, juce::jmin (h, 1));

    g.setColour (owner->barColour.brighter (0.1f));
    g.fillRect (w - 1, 1, 1, h - 1);
    g.fillRect (1, h - 1, w - 2, 1);
}

//==============================================================================
HorzLevelFader::HorzLevelFader (juce::Render3DManager& renderer, juce::Component* editor,
                                const juce::String& labelText, juce::Colour colour)
    : LevelFader (renderer), editorComponent (editor), label (labelText), labelColour (colour)
{
    // Opaque because paint fills the whole component with the editor colour.
    setOpaque (true);
    slider->setPopupDisplayEnabled (true, true, editorComponent, 2000);
}

HorzLevelFader::~HorzLevelFader()
{
    label = {};
}

int HorzLevelFader::getLabelWidth() const
{
    const auto& font = PluginLookAndFeel::getInstance()->boldFont;
    // The label gets 1.25 times its text width, clamped to the component's width.
    const auto width = juce::roundToInt (std::ceil (font.getStringWidthFloat (label)) * 1.25f);
    return juce::jlimit (0, juce::jmax (0, getWidth()), width);
}

juce::Rectangle<float> HorzLevelFader::getFaderArea()
{
    const auto labelWidth = getLabelWidth();
    // The fader area starts right of the label; LevelFader::resized lays the slider and bars out
    // in it.
    return juce::Rectangle<int> (labelWidth, 0, getWidth() - labelWidth, getHeight()).toFloat();
}

void HorzLevelFader::paint (juce::Graphics& g)
{
    const auto* laf = PluginLookAndFeel::getInstance();
    g.fillAll (laf->editorColour);

    if (label.isEmpty() || labelColour.isTransparent())
        return;

    g.setFont (laf->boldFont);
    g.setColour (labelColour);
    // The label is drawn right-aligned, 2 pixels in from each side of its column.
    g.drawFittedText (label, { 2, 0, juce::jmax (getLabelWidth() - 4, 0), getHeight() },
                      juce::Justification::centredRight, 1);
}

} // namespace cmn
