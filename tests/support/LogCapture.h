// Captures what is written to JUCE's log while it exists.
#pragma once

#include <JuceHeader.h>

namespace sorvane_test
{

struct LogCapture : juce::Logger
{
    LogCapture() { juce::Logger::setCurrentLogger(this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger(nullptr); }
    void logMessage(const juce::String& message) override { lines.add(message); }

    // Whether some line holds `text`.
    bool mentions(const juce::String& text) const
    {
        for (const auto& line : lines)
            if (line.contains(text))
                return true;
        return false;
    }

    juce::StringArray lines;
};

} // namespace sorvane_test
