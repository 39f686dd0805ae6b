#pragma once

#include "plugin_core/processor/NullAudioProcessor.h"

namespace cmn
{

// A processor that does nothing. It only gives the editor-values parameter tree
// ("otherState") a processor to attach to, so hosts, presets and A/B states never see
// those values. Two stereo buses, both disabled; every layout is accepted.
class DummyProcessor : public NullAudioProcessor
{
public:
    DummyProcessor();

    bool isBusesLayoutSupported(const BusesLayout&) const override { return true; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DummyProcessor)
};

} // namespace cmn
