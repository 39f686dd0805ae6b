/*
 * Loads entries of the embedded resource store and turns them into images, SVG drawables and icon
 * buttons. loadSvgResource feeds createSvgDrawable. createSvgButton builds all five state images
 * from one loaded SVG by recolouring its opaque black, and makeIconButton takes those colours from
 * the look and feel's palette.
 */
#include "editor_frame/images/ImageResources.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "plugin_core/resources/EmbeddedResources.h"

namespace cmn
{

namespace
{
    constexpr juce::uint32 opaqueBlack = 0xff000000;

    // Recolours a copy and leaves the source untouched, so several state images come from one
    // parsed SVG; only exact opaque black is replaced, other colours stay as drawn.
    std::unique_ptr<juce::Drawable> tinted(const juce::Drawable& source, juce::Colour colour)
    {
        auto copy = source.createCopy();
        copy->replaceColour(juce::Colour(opaqueBlack), colour);
        return copy;
    }
}

juce::Image loadImageResource(int resourceId)
{
    juce::MemoryBlock data;
    // A missing entry and an empty one both give a null image.
    if (! loadEmbeddedResource(resourceId, data) || data.getSize() == 0)
        return {};
    return juce::ImageFileFormat::loadFrom(data.getData(), data.getSize());
}

std::unique_ptr<juce::Drawable> createSvgDrawable(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    const auto text = juce::String::fromUTF8(static_cast<const char*>(data), (int) size);
    // Only the outer element first: anything that is not SVG is turned away before the whole
    // document is parsed.
    const auto outer = juce::XmlDocument(text).getDocumentElement(true);
    if (outer == nullptr || ! outer->getTagName().equalsIgnoreCase("svg"))
        return {};

    // The whole text is parsed again here; a body that is malformed past the outer element gives
    // null.
    const auto document = juce::XmlDocument::parse(text);
    if (document == nullptr)
        return {};
    return juce::Drawable::createFromSVG(*document);
}

std::unique_ptr<juce::Drawable> loadSvgResource(int resourceId)
{
    juce::MemoryBlock data;
    if (! loadEmbeddedResource(resourceId, data) || data.getSize() == 0)
        return {};
    return createSvgDrawable(data.getData(), data.getSize());
}

std::unique_ptr<juce::DrawableButton> createSvgButton(int resourceId, juce::Colour normal, juce::Colour over,
                                                      juce::Colour down, juce::Colour disabled,
                                                      juce::Colour normalOn)
{
    auto button = std::make_unique<juce::DrawableButton>(juce::String(), juce::DrawableButton::ImageFitted);
    button->setEdgeIndent(3);

    // Without the resource the button still exists, just with no images, so callers can place it
    // as usual.
    if (auto icon = loadSvgResource(resourceId))
    {
        auto overImage = tinted(*icon, over);
        auto downImage = tinted(*icon, down);
        auto disabledImage = tinted(*icon, disabled);
        auto onImage = tinted(*icon, normalOn);
        // The original is recoloured last because the tinted copies are made from its black
        // shapes.
        icon->replaceColour(juce::Colour(opaqueBlack), normal);
        button->setImages(icon.get(), overImage.get(), downImage.get(), disabledImage.get(), onImage.get());
    }
    return button;
}

std::unique_ptr<juce::DrawableButton> makeIconButton(int resourceId)
{
    const auto& laf = *PluginLookAndFeel::getInstance();
    auto button = createSvgButton(resourceId, laf.dimTextColour, laf.mainTextColour, laf.dimTextColour,
                                  laf.dimTextColour.withAlpha((juce::uint8) 0x80), laf.highlightColour);
    button->setOpaque(false);
    return button;
}

} // namespace cmn
