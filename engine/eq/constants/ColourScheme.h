// The two colour schemes of the equaliser panels. Slots 0 and 1 are the panels' two base tones;
// slots 16 to 20 colour the summed response curves of the routings Stereo, Left, Right, Mid, Side.
#pragma once

#include <JuceHeader.h>
#include <array>

namespace peq
{
struct ColourScheme
{
    std::array<juce::Colour, 22> slots {
        juce::Colour(0xfff7f6f4), juce::Colour(0xff141009), juce::Colour(0xff897d6d), juce::Colour(0xff000000),
        juce::Colour(0xffedf6ff), juce::Colour(0xff8b0000), juce::Colour(0xff1f77b4), juce::Colour(0xffff7f0e),
        juce::Colour(0xff2ca02c), juce::Colour(0xffd62728), juce::Colour(0xff9467bd), juce::Colour(0xff8c564b),
        juce::Colour(0xffe377c2), juce::Colour(0xff7f7f7f), juce::Colour(0xffbcbd22), juce::Colour(0xff17becf),
        juce::Colour(0xff4c72b0), juce::Colour(0xff55a868), juce::Colour(0xffc44e52), juce::Colour(0xff8172b2),
        juce::Colour(0xffffc400), juce::Colour(0xff64b5cd)
    };

    const juce::Colour& operator[](size_t slot) const { return slots[slot]; }
};

ColourScheme buildFirstColourScheme();
ColourScheme buildSecondColourScheme();

inline const std::array<ColourScheme, 2> colourSchemes { buildFirstColourScheme(), buildSecondColourScheme() };
} // namespace peq
