/*
 * Builds the plugin's look and feel: it loads embedded regular and bold fonts when FreeType
 * accepts the resource bytes, and falls back to JUCE's default and a synthesised bold otherwise.
 * It then draws buttons, toggle and drawable buttons, tooltips and tab widths from a few shared
 * colours and the 16 px regular font. getInstance() creates one shared object lazily behind a
 * recursive lock and publishes it atomically; the destructor withdraws the pointer only if it is
 * that object. Sliders that implement ImageThumbSlider get a thumb radius derived from their
 * image's aspect ratio.
 */
#include "controls/look_and_feel/PluginLookAndFeel.h"

#include "plugin_core/resources/EmbeddedResources.h"

#include <atomic>
#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace cmn
{

namespace
{
// The shared instance is published only after its constructor has finished, so a reader that
// finds the pointer set always sees a complete object.
std::atomic<PluginLookAndFeel*> sharedInstance { nullptr };
// Guarded by sharedInstanceLock; it is set only while getInstance() runs the constructor.
bool sharedInstanceUnderConstruction = false;

// A function-local static is built on first use, so the lock exists before any caller takes it,
// whatever the order of static initialisation.
juce::CriticalSection& sharedInstanceLock()
{
    static juce::CriticalSection lock;
    return lock;
}

constexpr float fontHeight = 16.0f;

// True when FreeType can open the bytes as a font face. JUCE's own loader dereferences a null
// face for bytes that are not a font, so they are checked here first.
bool isUsableFontData(const juce::MemoryBlock& data)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;

    FT_Face face = nullptr;
    // A face that opens but has no character maps cannot map text to glyphs, so it is also
    // rejected.
    const bool usable = FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data.getData()),
                                           static_cast<FT_Long>(data.getSize()), 0, &face) == 0
                     && face != nullptr && face->num_charmaps > 0;
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return usable;
}

juce::Typeface::Ptr loadTypeface(const PluginLookAndFeel::ResourceLoader& loader, int id)
{
    juce::MemoryBlock data;
    // Returns nullptr when there is no loader, the loader fails, the block is empty, or the bytes
    // are not a font.
    if (! loader || ! loader(id, data) || data.isEmpty() || ! isUsableFontData(data))
        return nullptr;

    auto typeface = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
    // A typeface with an empty name is treated as failed too.
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;
    return typeface;
}

// These are the styles whose thumb travels along the x axis; every other style is treated as
// vertical when sizing the thumb.
bool isHorizontalStyle(juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
        || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
}
} // namespace

//==============================================================================
PluginLookAndFeel::PluginLookAndFeel() : PluginLookAndFeel(ResourceLoader(&loadEmbeddedResource))
{
}

PluginLookAndFeel::PluginLookAndFeel(const ResourceLoader& loader)
{
    loadFonts(loader);

    setColour(juce::ListBox::backgroundColourId, juce::Colour(0xff17212b));
    setColour(juce::ComboBox::backgroundColourId, windowColour);
    setColour(juce::ComboBox::textColourId, mainTextColour);
}

// compare_exchange clears the shared pointer only when it points at this object, so destroying
// another instance leaves the shared one published.
PluginLookAndFeel::~PluginLookAndFeel()
{
    auto* self = this;
    sharedInstance.compare_exchange_strong(self, nullptr);

    regularFont = juce::Font();
    boldFont = juce::Font();
}

void PluginLookAndFeel::loadFonts(const ResourceLoader& loader)
{
    if (auto regular = loadTypeface(loader, regularFontResourceId))
    {
        setDefaultSansSerifTypeface(regular);
        embeddedRegular = true;
    }

    // Created after the default sans-serif typeface is set, so the plain font uses the embedded
    // face when it loaded.
    regularFont = juce::Font(fontHeight, juce::Font::plain);

    // The embedded bold is tried only when the embedded regular loaded, so the two fonts always
    // come from the same family.
    if (embeddedRegular)
    {
        if (auto bold = loadTypeface(loader, boldFontResourceId))
        {
            boldFont = juce::Font(bold).withHeight(fontHeight);
            embeddedBold = true;
        }
    }

    // Any failure leaves a synthesised bold of the regular font.
    if (! embeddedBold)
        boldFont = regularFont.boldened();
}

PluginLookAndFeel* PluginLookAndFeel::getInstance()
{
    // Fast path: the acquire load pairs with the release store below, so a non-null pointer is
    // always a fully constructed object.
    if (auto* existing = sharedInstance.load(std::memory_order_acquire))
        return existing;

    const juce::ScopedLock sl(sharedInstanceLock());

    // Checked again under the lock, because another thread may have published the instance between
    // the first load and taking the lock.
    if (auto* existing = sharedInstance.load(std::memory_order_acquire))
        return existing;

    if (sharedInstanceUnderConstruction)
    {
        // Only the constructor itself could get here (the lock is recursive and held by the
        // constructing thread). It touches nothing that asks for the instance, so this is a
        // programming error; handing out the unfinished object would be worse than stopping.
        jassertfalse;
        std::abort();
    }

    sharedInstanceUnderConstruction = true;
    auto* created = new PluginLookAndFeel();
    sharedInstanceUnderConstruction = false;

    sharedInstance.store(created, std::memory_order_release);
    return created;
}

//==============================================================================
int PluginLookAndFeel::getStdButtonHeight()
{
    // For a font height of 16.4, h is round(16.9) = 17, and the result is round(17 * 1.8) =
    // round(30.6) = 31.
    const int h = juce::roundToInt(regularFont.getHeight() + 0.5f);
    return juce::roundToInt((double) h * 1.8);
}

// These return references, so a caller can change a shared colour, and every later draw uses the
// change.
juce::Colour& PluginLookAndFeel::getButtonColour() { return buttonColour; }
juce::Colour& PluginLookAndFeel::getButtonOverColour() { return buttonOverColour; }
juce::Colour& PluginLookAndFeel::getButtonDownColour() { return buttonDownColour; }
juce::Colour& PluginLookAndFeel::getButtonTextColour() { return buttonTextColour; }

//==============================================================================
void PluginLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool isMouseOverButton, bool isButtonDown)
{
    auto base = isButtonDown ? getButtonDownColour()
                             : (isMouseOverButton ? getButtonOverColour() : getButtonColour());

    // Keyboard focus raises saturation by 1.3; otherwise it drops to 0.9. A disabled button is
    // then drawn at half alpha.
    base = base.withMultipliedSaturation(button.hasKeyboardFocus(true) ? 1.3f : 0.9f);
    if (! button.isEnabled())
        base = base.withMultipliedAlpha(0.5f);

    if (isButtonDown || isMouseOverButton)
        base = base.contrasting(isButtonDown ? 0.2f : 0.05f);

    auto bounds = button.getLocalBounds().toFloat();
    // The half-pixel inset centres the stroke on whole pixels and keeps it inside the button; the
    // max with 0 keeps buttons narrower than 1 px from getting a negative size.
    bounds = juce::Rectangle<float>(bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                    juce::jmax(0.0f, bounds.getWidth() - 1.0f),
                                    juce::jmax(0.0f, bounds.getHeight() - 1.0f));
    const auto outline = outlineColour.withAlpha((juce::uint8) 0x80);
    constexpr float corner = 3.0f;

    const bool left = button.isConnectedOnLeft();
    const bool right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop();
    const bool bottom = button.isConnectedOnBottom();

    if (left || right || top || bottom)
    {
        juce::Path path;
        // A corner stays round only when neither edge meeting at it is connected; for example, a
        // button connected on the left gets square top-left and bottom-left corners.
        path.addRoundedRectangle(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                                 corner, corner,
                                 ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));
        g.setColour(base);
        g.fillPath(path);
        g.setColour(outline);
        g.strokePath(path, juce::PathStrokeType(1.0f));
    }
    else
    {
        g.setColour(base);
        g.fillRoundedRectangle(bounds, corner);
        g.setColour(outline);
        // Free-standing buttons get a 2 px outline, while connected ones use 1 px.
        g.drawRoundedRectangle(bounds, corner, 2.0f);
    }
}

juce::Font PluginLookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    // For a 20 px button, the height is min(12, 16) = 12; tall buttons keep the regular height.
    return regularFont.withHeight(juce::jmin(0.6f * (float) buttonHeight, regularFont.getHeight()));
}

void PluginLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont(button, button.getHeight());
    g.setFont(font);

    auto colour = getButtonTextColour();
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha(0.5f);
    g.setColour(colour);

    const int w = button.getWidth();
    const int h = button.getHeight();
    // For a 100 x 30 button with a 16 px font: yIndent = min(4, 9) = 4, cornerSize = 15, fontH =
    // 10, and each indent is min(10, 2 + 7) = 9, which leaves 82 px for text.
    const int yIndent = juce::jmin(4, juce::roundToInt(0.3f * (float) h));
    const int cornerSize = juce::jmin(w, h) / 2;
    const int fontH = juce::roundToInt(font.getHeight() * 0.6f);
    const int leftIndent = juce::jmin(fontH, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin(fontH, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = w - leftIndent - rightIndent;

    // Buttons too narrow for the indents draw no text.
    if (textWidth > 0)
        g.drawFittedText(button.getButtonText(), leftIndent, yIndent, textWidth, h - 2 * yIndent,
                         juce::Justification::centred, 2);
}

void PluginLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button,
                                         bool isMouseOverButton, bool isButtonDown)
{
    const float fontSize = regularFont.getHeight();
    const float tickWidth = 1.1f * fontSize;

    // The tick box is a square 1.1 font heights wide, 4 px from the left edge and centred
    // vertically.
    drawTickBox(g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                button.getToggleState(), button.isEnabled(), isMouseOverButton, isButtonDown);

    g.setColour(getButtonTextColour());
    g.setFont(regularFont);
    if (! button.isEnabled())
        g.setOpacity(0.5f);

    const int textX = juce::roundToInt(tickWidth) + 10;
    g.drawFittedText(button.getButtonText(), textX, 0, juce::jmax(0, button.getWidth() - textX - 2),
                     button.getHeight(), juce::Justification::centredLeft, 10);

    // Restores the opacity lowered for a disabled button.
    g.setOpacity(1.0f);
}

void PluginLookAndFeel::drawDrawableButton(juce::Graphics& g, juce::DrawableButton& button,
                                           bool isMouseOverButton, bool isButtonDown)
{
    const bool on = button.getToggleState();
    juce::Colour fill;
    // Hover takes priority over the pressed and on states. A transparent, unhovered, off button
    // keeps the default colour, and the check below then draws no fill.
    if (isMouseOverButton)
        fill = getButtonOverColour();
    else if (isButtonDown || on)
        fill = getButtonDownColour();
    else if (button.isOpaque())
        fill = getButtonColour();

    const float w = (float) button.getWidth();
    const float h = (float) button.getHeight();

    if (fill != juce::Colour())
    {
        g.setColour(fill);
        juce::Path p;
        p.addRoundedRectangle(0.0f, 0.0f, w, h, w * 0.125f, h * 0.125f, true, true, true, true);
        g.fillPath(p);
    }

    // Only ImageAboveTextLabel buttons get their label drawn here.
    if (button.getStyle() != juce::DrawableButton::ImageAboveTextLabel)
        return;

    // The text is a quarter of the button height, capped at 16 px; for example, 40 px gives 10,
    // and 80 px gives 16.
    int textH = juce::roundToInt(0.25f * h);
    if (textH < 1)
        return;
    textH = juce::jmin(textH, 16);

    g.setFont(juce::Font((float) textH));
    auto colour = button.findColour(on ? juce::DrawableButton::textColourOnId : juce::DrawableButton::textColourId);
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha(0.4f);
    g.setColour(colour);
    g.drawFittedText(button.getButtonText(), 2, button.getHeight() - textH - 1, button.getWidth() - 4, textH,
                     juce::Justification::centred, 1);
}

//==============================================================================
juce::Font PluginLookAndFeel::getLabelFont(juce::Label&) { return regularFont; }

juce::Font PluginLookAndFeel::getSliderPopupFont(juce::Slider&) { return regularFont; }

int PluginLookAndFeel::getSliderThumbRadius(juce::Slider& slider)
{
    const bool horizontal = isHorizontalStyle(slider.getSliderStyle());

    if (auto* imageSlider = dynamic_cast<ImageThumbSlider*>(&slider))
    {
        const auto image = imageSlider->getThumbImage();
        // An image-thumb slider whose image is missing or empty reports a radius of 0.
        if (! image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
            return 0;

        const double iw = image.getWidth();
        const double ih = image.getHeight();
        // The radius is half the thumb's drawn length at the slider's cross size. For the 63 x 74
        // fader cap on a 30 px high horizontal slider, that is 0.5 * 30 * 63 / 74 ≈ 12.8, so 13.
        return horizontal ? juce::roundToInt(0.5 * slider.getHeight() * iw / ih)
                          : juce::roundToInt(0.5 * slider.getWidth() * ih / iw);
    }

    // Other sliders use half the cross size, capped at 12.
    return horizontal ? juce::jmin(12, (int) (0.5f * (float) slider.getHeight()))
                      : juce::jmin(12, (int) (0.5f * (float) slider.getWidth()));
}

//==============================================================================
juce::TextLayout PluginLookAndFeel::layoutTooltipText(const juce::String& text, juce::Colour colour) const
{
    juce::AttributedString s;
    s.setJustification(juce::Justification::centred);
    s.setWordWrap(juce::AttributedString::byWord);
    s.append(text, regularFont, colour);

    juce::TextLayout layout;
    // Lines wrap by word, balanced in length, within 400 px.
    layout.createLayoutWithBalancedLineLengths(s, 400.0f);
    return layout;
}

juce::Rectangle<int> PluginLookAndFeel::getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                                         juce::Rectangle<int> parentArea)
{
    // The colour does not affect the size, so any colour serves for measuring.
    const auto layout = layoutTooltipText(tipText, juce::Colours::black);
    const int w = (int) (layout.getWidth() + 14.0f);
    const int h = (int) (layout.getHeight() + 6.0f);

    const int centreX = parentArea.getX() + parentArea.getWidth() / 2;
    const int centreY = parentArea.getY() + parentArea.getHeight() / 2;
    // The tip goes on the side away from the parent's centre: left of a cursor in the right half,
    // and above a cursor in the lower half.
    const int x = screenPos.x > centreX ? screenPos.x - (w + 12) : screenPos.x + 24;
    const int y = screenPos.y > centreY ? screenPos.y - (h + 6) : screenPos.y + 6;

    return juce::Rectangle<int>(x, y, w, h).constrainedWithin(parentArea);
}

void PluginLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour(getButtonDownColour());
    g.fillRoundedRectangle(0.0f, 0.0f, (float) width, (float) height, 3.0f);

    g.setColour(outlineColour);
    g.drawRoundedRectangle(0.5f, 0.5f, juce::jmax(0.0f, (float) width - 1.0f),
                           juce::jmax(0.0f, (float) height - 1.0f), 3.0f, 1.0f);

    layoutTooltipText(text, mainTextColour).draw(g, { (float) width, (float) height });
}

int PluginLookAndFeel::getTabButtonBestWidth(juce::TabBarButton& button, int tabDepth)
{
    // The width is the text width plus both overlaps and 20 px, clamped to between 2 and 8 tab
    // depths; for example, a depth of 30 allows 60 to 240.
    int width = (int) std::ceil(regularFont.getStringWidthFloat(button.getButtonText().trim()))
              + 2 * getTabButtonOverlap(tabDepth) + 20;

    // An extra component adds its size along the bar: its height for a vertical bar, its width
    // otherwise.
    if (auto* extra = button.getExtraComponent())
        width += button.getTabbedButtonBar().isVertical() ? extra->getHeight() : extra->getWidth();

    return juce::jlimit(2 * tabDepth, 8 * tabDepth, width);
}

} // namespace cmn
