/*
 * Builds the two colour schemes by overwriting some of ColourScheme's default slots: the first
 * scheme sets slots 0 to 3, the second sets slots 4 to 21.
 */
#include "engine/eq/constants/ColourScheme.h"

namespace peq
{
ColourScheme buildFirstColourScheme()
{
    ColourScheme scheme;
    scheme.slots[0] = juce::Colour(0xff57606e);
    scheme.slots[1] = juce::Colour(0xffd6dfec);
    scheme.slots[2] = juce::Colour(0xffbfc8d8);
    scheme.slots[3] = juce::Colour(0xffa8acb2);
    return scheme;
}

ColourScheme buildSecondColourScheme()
{
    static constexpr juce::uint32 darkTones[] {
        0xff74ffff, 0xffe0884b, 0xff0080f1, 0xffd35fd3, 0xff29d8d7, 0xff6b9842, 0xff73a9b4, 0xff1c883d, 0xff808080,
        0xff4342dd, 0xffe84130, 0xffffc000, 0xfffc12c5, 0xff17fff4, 0xff75d41d, 0xff003bff, 0xffff2800
    };

    ColourScheme scheme;
    scheme.slots[4] = juce::Colour::fromHSV(0.10000001f, 0.11494253f, 0.2729412f, 1.0f);
    // The 17 tones fill slots 5 to 21, the last slot of the array.
    for (size_t i = 0; i < std::size(darkTones); ++i)
        scheme.slots[5 + i] = juce::Colour(darkTones[i]);
    return scheme;
}
} // namespace peq
