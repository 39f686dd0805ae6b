/*
 * Builds the stub processor with one stereo input bus and one stereo output bus, both disabled by
 * default.
 */
#include "plugin_core/processor/DummyProcessor.h"

namespace cmn
{

DummyProcessor::DummyProcessor()
    : NullAudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), false)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), false))
{
}

} // namespace cmn
