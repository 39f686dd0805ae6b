/*
 * Lays out the About dialog top to bottom in paint: logo, product name, version and notice. Each
 * row is capped by the height still left, and each row's place is recorded for later reading.
 * resized puts the maker link near the bottom. The link opens the maker's site through
 * ExternalLauncher instead of through the button's own URL.
 */
#include "editor_frame/about/PluginAboutBox.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "editor_frame/editor/PluginEditor.h"
#include "editor_frame/editor/ProductInfo.h"
#include "editor_frame/images/ImageResources.h"
#include "plugin_core/launch/ExternalLauncher.h"
#include "plugin_core/resources/FrameworkKeys.h"

namespace cmn
{

namespace
{
    constexpr int margin = 20;
    constexpr int logoSize = 120;
}

PluginAboutBox::PluginAboutBox(PluginEditor& ownerEditor)
    : editor(ownerEditor),
      logo(loadImageResource(ownerEditor.getLogoResourceId())),
      makerLink("Other software from " + keys::makerName, juce::URL(product::makerWebSite))
{
    setOpaque(true);

    const auto& laf = *PluginLookAndFeel::getInstance();
    makerLink.setFont(laf.boldFont.withHeight(laf.boldFont.getHeight() + 1.25f), false,
                      juce::Justification::centred);
    makerLink.setTooltip({});
    makerLink.setColour(juce::HyperlinkButton::textColourId, laf.highlightColour.darker(0.4f));
    // Replaces the button's own browser launch.
    makerLink.setURL({});
    makerLink.onClick = [] { ExternalLauncher::getCurrent().open(product::makerWebSite); };
    addAndMakeVisible(makerLink);
}

juce::String PluginAboutBox::getVersionText() const
{
    return versionTextFor(editor.getProcessor().wrapperType);
}

juce::String PluginAboutBox::versionTextFor(juce::AudioProcessor::WrapperType wrapper)
{
    auto text = "ver. " + product::versionText;
    // Outside the standalone application, the format's description is appended in brackets.
    if (wrapper != juce::AudioProcessor::wrapperType_Standalone)
        text << "(" << juce::AudioProcessor::getWrapperTypeDescription(wrapper) << ")";
    return text;
}

juce::String PluginAboutBox::getNoticeText()
{
    return juce::String(juce::CharPointer_UTF8("\xc2\xa9 2019\xe2\x80\x93" "2026 ")) + keys::makerName;
}

void PluginAboutBox::paint(juce::Graphics& g)
{
    const auto& laf = *PluginLookAndFeel::getInstance();
    const auto f = juce::jmax(0, getWidth() - 2 * margin);
    auto remaining = juce::jmax(0, getHeight() - 2 * margin);
    auto y = margin;

    g.fillAll(laf.windowColour);
    // Cleared so it stays empty when no logo is drawn.
    logoArea = {};

    if (logo.getOriginal().isValid())
    {
        const auto lh = juce::jmin(remaining, logoSize);
        remaining -= lh;
        const auto& scaled = logo.getResized(logoSize, logoSize);
        const auto x = (f - logoSize) / 2 + margin;
        // The logo is always 120 px square; when fewer than 120 px are left, its top moves up by
        // half the shortfall. For example, 100 px left gives lh 100 and top 10.
        const auto top = margin - (logoSize - lh) / 2;
        logoArea = { x, top, logoSize, logoSize };
        if (scaled.isValid())
            g.drawImage(scaled, x, top, logoSize, logoSize, 0, 0, scaled.getWidth(), scaled.getHeight());
        const auto gap = juce::jmin(remaining, 10);
        remaining -= gap;
        // For example, with height 200: remaining 160, logo 120, gap 10, so the name row starts at
        // y 150 with 30 px left.
        y = margin + lh + gap;
    }

    g.setColour(laf.mainTextColour);

    const auto nh = juce::jmin(remaining, 70);
    // The font is 0.35 of the row height, so a 70-px row gives 24.5.
    const auto nameFont = laf.boldFont.withHeight((float) nh * 0.35f);
    g.setFont(nameFont);
    nameLine = { { margin, y, f, nh }, nameFont.getHeight() };
    g.drawText(keys::productName, nameLine.area, juce::Justification::centred, true);
    remaining -= nh;

    const auto versionFont = nameFont.withHeight(nameFont.getHeight() * 0.75f);
    // The version row is 1.25 name-font heights tall, capped by the space left.
    const auto vh = juce::jmin(remaining, juce::roundToInt(nameFont.getHeight() * 1.25f));
    g.setFont(versionFont);
    versionLine = { { margin, y + nh, f, vh }, versionFont.getHeight() };
    g.drawText(getVersionText(), versionLine.area, juce::Justification::centredTop, true);
    y += nh + vh;
    remaining -= vh;

    const auto gap = juce::jmin(remaining, 20);
    // remaining - gap is never negative, since the gap is capped by remaining first.
    const auto ch = juce::jmin(remaining - gap, 24);
    const auto noticeFont = laf.regularFont.withHeight((float) ch * 0.75f);
    g.setFont(noticeFont);
    noticeLine = { { margin, y + gap, f, ch }, noticeFont.getHeight() };
    g.drawText(getNoticeText(), noticeLine.area, juce::Justification::centred, true);
}

void PluginAboutBox::resized()
{
    const auto inner = juce::jmax(0, getHeight() - 2 * margin);
    const auto b = inner - juce::jmin(inner, 10);
    const auto lh = juce::jmin(b, 30);
    // The link's row of up to 30 px ends 10 px above the inner bottom. For example, with height
    // 300: inner 260, b 250, so the link spans y 240 to 270.
    makerLink.setBounds(margin, margin + b - lh, juce::jmax(0, getWidth() - 2 * margin), lh);
}

} // namespace cmn
