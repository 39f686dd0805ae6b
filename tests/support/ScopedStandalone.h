// Makes the test program count as the standalone application (or as a plug-in in a host) for
// one scope: code that behaves differently asks whether JUCE's application-creation hook is set.
#pragma once

#include <JuceHeader.h>

namespace sorvane_test
{

struct ScopedStandalone
{
    explicit ScopedStandalone(bool standalone = true) : previous(juce::JUCEApplicationBase::createInstance)
    {
        juce::JUCEApplicationBase::createInstance = standalone ? &makeNoApplication : nullptr;
    }
    ~ScopedStandalone() { juce::JUCEApplicationBase::createInstance = previous; }

    static juce::JUCEApplicationBase* makeNoApplication() { return nullptr; }

    juce::JUCEApplicationBase* (*previous)();

    JUCE_DECLARE_NON_COPYABLE(ScopedStandalone)
};

} // namespace sorvane_test
