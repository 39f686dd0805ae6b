/*
 * Gives the standalone application a newly allocated TestCompressor on each call.
 */
#include "standalone/PluginFactory.h"
#include "tests/standalone/support/TestCompressor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new sorvane_test::TestCompressor();
}
