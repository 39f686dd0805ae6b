#pragma once

#include <JuceHeader.h>

// What the editor frame shows about the product besides the processor's own texts.
namespace cmn::product
{
    inline const juce::String versionText { "2.3.0" };
    inline const juce::String makerWebSite { "https://www.ov-audio.example/" };
}
