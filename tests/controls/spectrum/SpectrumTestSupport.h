#pragma once
// Shared pieces of the spectrum display tests: a processor with a chosen analyser selection and
// a stand-in for the editor reference the panels keep but never use.
#include <JuceHeader.h>

#include "controls/spectrum/SpectrumPanel.h"
#include "tests/plugin_core/processor/TestProcessor.h"

namespace spectrum_test
{
// The panels only hold the editor by reference; nothing here calls it.
inline cmn::PluginEditor& unusedEditor()
{
    alignas(64) static char storage[4096];
    return *reinterpret_cast<cmn::PluginEditor*>(storage);
}

// A processor with its display analysers made for the flag word (as the editor does when it
// opens), prepared at 44.1 kHz.
inline std::unique_ptr<test::TestProcessor> makeProcessor(int flags)
{
    auto p = std::make_unique<test::TestProcessor>(flags);
    p->setRateAndBufferSizeDetails(44100.0, 512);
    p->prepareToPlay(44100.0, 512);
    return p;
}
} // namespace spectrum_test
