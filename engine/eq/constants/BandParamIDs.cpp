/*
 * Builds band parameter IDs from bandPrefixes and splits them back into name and band.
 */
#include "engine/eq/constants/BandParamIDs.h"

namespace peq
{
std::string makeBandParamID(const std::string& name, unsigned long band)
{
    if (band > 2)
        return {};
    return bandPrefixes[band] + "_" + name;
}

std::pair<juce::String, int> splitBandParamID(const juce::String& id)
{
    for (int band = 0; band < 3; ++band)
    {
        const juce::String prefix(bandPrefixes[(size_t) band]);
        // Prefixes are tried in band order, and the first one found anywhere in the ID is removed
        // together with its underscore.
        if (id.contains(prefix))
            return { id.replace(prefix + "_", juce::String()), band };
    }
    return { juce::String(), 0 };
}
} // namespace peq
