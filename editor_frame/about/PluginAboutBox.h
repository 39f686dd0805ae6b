#pragma once

#include <JuceHeader.h>

#include "controls/image/ResizeImage.h"

namespace cmn
{

class PluginEditor;

// Content of the "About" dialog: the product logo, name and version, a notice line and a link to
// the maker's web site.
class PluginAboutBox : public juce::Component
{
public:
    explicit PluginAboutBox(PluginEditor& editor);

    void paint(juce::Graphics&) override;
    void resized() override;

    // The second line, "ver. 2.3.0", with the plug-in format in brackets outside the standalone
    // application.
    juce::String getVersionText() const;
    static juce::String versionTextFor(juce::AudioProcessor::WrapperType wrapper);
    static juce::String getNoticeText();

    juce::HyperlinkButton& getMakerLink() noexcept { return makerLink; }
    const juce::Image& getDrawnLogo() const noexcept { return logo.getLastResized(); }

    // Where each line went in the last paint (empty when not drawn); tests read them.
    struct TextPlacement
    {
        juce::Rectangle<int> area;
        float fontHeight = 0.0f;
    };
    TextPlacement nameLine, versionLine, noticeLine;
    juce::Rectangle<int> logoArea;

private:
    PluginEditor& editor;
    ResizedImage logo;
    juce::HyperlinkButton makerLink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginAboutBox)
};

} // namespace cmn
