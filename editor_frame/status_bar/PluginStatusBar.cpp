/*
 * Builds the editor's bottom strip. It holds input and output gain faders bound to their processor
 * parameters and fed by the processor's level measurers, a bypass toggle bound to its parameter,
 * and an optional slider installed by the product. resized places the faders at both ends and the
 * other controls inward from them, then hands the leftover rectangle to layoutHook. The switch and
 * slider classes draw themselves with the shared look-and-feel fonts and colours, and the slider's
 * track is shaded from barBackgroundColour with the two colour helpers below.
 */
#include "editor_frame/status_bar/PluginStatusBar.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "editor_frame/editor/PluginEditor.h"
#include "editor_frame/images/ImageResources.h"
#include "plugin_core/resources/EmbeddedResources.h"
#include "plugin_core/resources/FrameworkKeys.h"

namespace cmn
{

namespace
{
    // Colours passed to the input and output faders.
    constexpr juce::uint32 inputColour = 0xff3e82a6;
    constexpr juce::uint32 outputColour = 0xffffcc02;

    // Pixel width of the text, rounded up.
    int ceilWidth(const juce::Font& font, const juce::String& text)
    {
        return (int) std::ceil(font.getStringWidthFloat(text));
    }

    // Multiplies each of red, green and blue by factor and truncates, keeping alpha: 90 at
    // 0.6666667 gives 60.
    juce::Colour scaledChannels(juce::Colour c, float factor)
    {
        return juce::Colour((juce::uint8) (c.getRed() * factor), (juce::uint8) (c.getGreen() * factor),
                            (juce::uint8) (c.getBlue() * factor), c.getAlpha());
    }

    // Moves each channel toward 255, keeping keep times its distance from white: 60 at 0.8333333
    // gives 255 - 195 x 0.8333333 = 92.5, truncated to 92.
    juce::Colour towardsWhite(juce::Colour c, float keep)
    {
        auto channel = [keep](juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - v) * keep); };
        return juce::Colour(channel(c.getRed()), channel(c.getGreen()), channel(c.getBlue()), c.getAlpha());
    }
}

juce::Colour PluginStatusBar::barBackgroundColour()
{
    return PluginLookAndFeel::getInstance()->editorColour.brighter(0.1f);
}

PluginStatusBar::PluginStatusBar(PluginEditor& ownerEditor)
    : editor(ownerEditor)
{
    auto& processor = editor.getProcessor();

    inputFader = std::make_unique<HorzLevelFader>(editor.getRenderManager(), &editor, "INP", juce::Colour(inputColour));
    inputFader->setLevelMeasurer(processor.inputMeasurer);
    inputFader->barColour = barBackgroundColour();
    addAndMakeVisible(*inputFader);

    outputFader = std::make_unique<HorzLevelFader>(editor.getRenderManager(), &editor, "OUT", juce::Colour(outputColour));
    outputFader->setLevelMeasurer(processor.outputMeasurer);
    outputFader->barColour = barBackgroundColour();
    addAndMakeVisible(*outputFader);

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    // Each attachment keeps a fader's slider and its parameter in step in both directions.
    sliderAttachments.push_back(std::make_unique<SliderAttachment>(processor.parameters, keys::inLevel, *inputFader->slider));
    sliderAttachments.push_back(std::make_unique<SliderAttachment>(processor.parameters, keys::outLevel, *outputFader->slider));

    bypassSwitch = std::make_unique<BypassSwitch>();
    addAndMakeVisible(*bypassSwitch);
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(
        processor.parameters, keys::bypass, *bypassSwitch);

    setOpaque(true);
}

PluginStatusBar::~PluginStatusBar()
{
    // Attachments are released before the controls they are attached to, since each one detaches
    // itself from its slider or button as it goes.
    bypassAttachment.reset();
    while (! sliderAttachments.empty())
        sliderAttachments.pop_back();
    productSlider.reset();
    bypassSwitch.reset();
    outputFader.reset();
    inputFader.reset();
    layoutHook = nullptr;
}

// The previous slider is taken off the bar, and reset deletes it before the new one is shown.
void PluginStatusBar::setProductSlider(StatusBarSlider* slider)
{
    if (productSlider != nullptr)
        removeChildComponent(productSlider.get());
    productSlider.reset(slider);
    if (slider != nullptr)
        addAndMakeVisible(*slider);
    resized();
}

void PluginStatusBar::paint(juce::Graphics& g)
{
    g.fillAll(PluginLookAndFeel::getInstance()->editorColour);
}

// With a 24-px-high, 800-px-wide bar, a 24-px strip at the right edge stays empty. The input fader
// takes 0-144 and the output fader 632-776. After a 24-px gap the product slider takes 464-608,
// and after another 24-px gap the bypass switch starts at 168, three times its text width wide.
// The rest, from the switch's end to 464, goes to layoutHook.
void PluginStatusBar::resized()
{
    const auto h = getHeight();
    auto area = getLocalBounds();
    area.removeFromRight(h);

    if (inputFader != nullptr)
        inputFader->setBounds(area.removeFromLeft(6 * h));
    if (outputFader != nullptr)
        outputFader->setBounds(area.removeFromRight(6 * h));
    if (productSlider != nullptr)
    {
        area.removeFromRight(h);
        productSlider->setBounds(area.removeFromRight(6 * h));
    }
    if (bypassSwitch != nullptr)
    {
        area.removeFromLeft(h);
        const auto textWidth = ceilWidth(PluginLookAndFeel::getInstance()->regularFont, bypassSwitch->getButtonText());
        bypassSwitch->setBounds(area.removeFromLeft(3 * textWidth));
    }
    // The hook receives the remaining area by reference and may take further pieces from it.
    if (layoutHook)
        layoutHook(*this, area);
}

//==============================================================================
PluginStatusBar::StatusBarSwitch::StatusBarSwitch(const juce::String& text, const juce::Image& switchImage)
    : juce::ToggleButton(text), image(switchImage)
{
}

void PluginStatusBar::StatusBarSwitch::paintButton(juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    // Cleared first, so a paint done as a plain toggle leaves it empty.
    lastImageArea = {};
    if (! image.isValid())
    {
        juce::ToggleButton::paintButton(g, isMouseOverButton, isButtonDown);
        return;
    }

    const auto& laf = *PluginLookAndFeel::getInstance();
    const auto text = getButtonText();
    const auto& font = laf.regularFont;
    const auto tw = font.getStringWidthFloat(text);
    // Text is drawn in the main text colour at alpha 0xbf; a disabled switch is drawn at half
    // opacity.
    g.setColour(laf.mainTextColour.withAlpha((juce::uint8) 0xbf));
    g.setFont(font);

    if (! isEnabled())
        g.setOpacity(0.5f);

    const auto w = getWidth();
    const auto h = getHeight();
    g.drawFittedText(text, 2, 0, juce::jmax(w - 4, 0), h, juce::Justification::centredLeft, 10);

    // The picture starts a quarter of the text width past the text, and is at most twice the
    // height wide. Text 43.2 px wide gives ceil 44 x 1.25 = 55; with w 165 and h 24 the drawn
    // rectangle is (57, 4, 44, 18).
    const auto textArea = juce::roundToInt(std::ceil(tw) * 1.25f);
    const auto imageArea = juce::jmin(w - textArea, 2 * h);
    const auto half = image.getHeight() / 2;
    // The image holds two frames stacked; the lower half is used when the toggle is on.
    const auto sourceY = getToggleState() ? half : 0;
    lastImageArea = { textArea + 2, 4, juce::jmax(imageArea - 4, 0), juce::jmax(h - 6, 0) };
    g.drawImage(image, lastImageArea.getX(), lastImageArea.getY(), lastImageArea.getWidth(), lastImageArea.getHeight(),
                0, sourceY, image.getWidth(), half);

    g.setOpacity(1.0f);
}

PluginStatusBar::BypassSwitch::BypassSwitch()
    : StatusBarSwitch("Bypass:", loadImageResource(resid::bypassSwitchImage))
{
}

//==============================================================================
PluginStatusBar::StatusBarSlider::StatusBarSlider(PluginStatusBar& bar, const juce::String& name)
    : statusBar(bar)
{
    setName(name);
    slider = std::make_unique<SliderImpl>(*this);
    slider->setOpaque(false);
    // The value popup shows while dragging and hovering and hides 2000 ms afterwards.
    slider->setPopupDisplayEnabled(true, true, nullptr, 2000);
    slider->setScrollWheelEnabled(true);
    labelColour = PluginLookAndFeel::getInstance()->mainTextColour;
    addAndMakeVisible(*slider);
    setOpaque(true);
}

PluginStatusBar::StatusBarSlider::~StatusBarSlider() = default;

int PluginStatusBar::StatusBarSlider::getLabelWidth() const
{
    // Without a name the slider gets the whole width.
    if (getName().isEmpty())
        return 0;
    // Bold text width rounded up, plus a quarter for spacing.
    return juce::roundToInt(std::ceil(PluginLookAndFeel::getInstance()->boldFont.getStringWidthFloat(getName())) * 1.25);
}

void PluginStatusBar::StatusBarSlider::resized()
{
    // The label is limited to the component's width, so the slider width never goes negative.
    const auto l = juce::jmin(getWidth(), getLabelWidth());
    slider->setBounds(l, 0, getWidth() - l, getHeight());
}

void PluginStatusBar::StatusBarSlider::paint(juce::Graphics& g)
{
    const auto& laf = *PluginLookAndFeel::getInstance();
    g.fillAll(laf.editorColour);
    // Nothing is written for an empty name or a fully transparent label colour.
    if (getName().isEmpty() || labelColour.getAlpha() == 0)
        return;
    g.setFont(laf.boldFont);
    g.setColour(labelColour);
    g.drawText(getName(), 0, 0, juce::jmin(getWidth(), getLabelWidth()), getHeight(),
               juce::Justification::centredRight, true);
}

//==============================================================================
PluginStatusBar::StatusBarSlider::SliderImpl::SliderImpl(StatusBarSlider& ownerSlider)
    : juce::Slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox), owner(ownerSlider),
      thumbImage(LevelFader::getThumbImage())
{
}

void PluginStatusBar::StatusBarSlider::SliderImpl::paint(juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The thumb image is scaled to the slider's height with its proportions kept: a 20 x 40 image
    // on a 24-px slider is 12 wide. With no image the width is zero.
    const auto thumbWidth = thumbImage.isValid() ? (float) thumbImage.getWidth() * h / (float) thumbImage.getHeight() : 0.0f;

    // The 6-px track is inset by half a thumb at each end and centred vertically.
    const juce::Rectangle<float> track(thumbWidth / 2.0f, (h - 6.0f) / 2.0f, w - thumbWidth, 6.0f);
    const auto base = barBackgroundColour();
    g.setColour(base);
    g.fillRect(track);

    // A one-pixel darker edge on the left and top and a lighter edge on the right and bottom give
    // the track a sunken look; each width is clamped so a narrow track draws no negative sizes.
    const auto dark = scaledChannels(base, 0.6666667f);
    const auto leftWidth = juce::jmin(track.getWidth(), 1.0f);
    g.setColour(dark);
    g.fillRect(track.getX(), track.getY(), leftWidth, track.getHeight());
    g.fillRect(track.getX() + leftWidth, track.getY(), juce::jmax(0.0f, track.getWidth() - leftWidth), 1.0f);

    const auto light = towardsWhite(base, 0.8333333f);
    const auto rightWidth = juce::jmin(juce::jmax(0.0f, track.getWidth() - leftWidth), 1.0f);
    g.setColour(light);
    g.fillRect(track.getRight() - rightWidth, track.getY() + 1.0f, rightWidth, 5.0f);
    g.fillRect(track.getX() + leftWidth, track.getY() + 5.0f,
               juce::jmax(0.0f, track.getWidth() - leftWidth - rightWidth), 1.0f);

    if (! thumbImage.isValid())
        return;
    // The thumb is centred on the pixel position of the current value.
    const auto position = getPositionOfValue(getValue());
    g.drawImage(thumbImage, juce::Rectangle<float>(position - thumbWidth / 2.0f, 0.0f, thumbWidth, h));
}

} // namespace cmn
