// Sets (or, given no value, clears) an environment variable of the test process for one scope
// and puts back what it was.
#pragma once

#include <JuceHeader.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace sorvane_test
{

class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* nameToSet, const std::optional<juce::String>& value) : name(nameToSet)
    {
        if (const char* old = std::getenv(name.c_str()))
            previous = std::string(old);
        if (value.has_value())
            ::setenv(name.c_str(), value->toRawUTF8(), 1);
        else
            ::unsetenv(name.c_str());
    }

    ~ScopedEnvironment()
    {
        if (previous.has_value())
            ::setenv(name.c_str(), previous->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    std::string name;
    std::optional<std::string> previous;

    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
};

} // namespace sorvane_test
