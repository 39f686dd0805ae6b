// Shared entry point of every test executable: JUCE's message manager and GUI state live for
// the whole run, so JUCE objects behave as they do in the application.
#include <JuceHeader.h>
#include <gtest/gtest.h>

void installIgnoringXErrorHandler();

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    installIgnoringXErrorHandler();
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
