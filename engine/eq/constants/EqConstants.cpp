/*
 * Builds the band-selection texts "1" to "16" as decimal strings.
 */
#include "engine/eq/constants/EqConstants.h"

namespace peq
{
juce::StringArray makeBandNumbers()
{
    juce::StringArray numbers;
    for (int i = 1; i <= 16; ++i)
        numbers.add(juce::String(i));
    return numbers;
}
} // namespace peq
