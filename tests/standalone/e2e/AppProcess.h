#pragma once

#include <JuceHeader.h>

#include <map>
#include <sys/types.h>

namespace sorvane_test
{

// A program started by a test with its own environment, its output kept in a file,
// and signals sent to it by process id. Killed if still running when it goes.
class AppProcess
{
public:
    // `environment` entries replace (or, with an empty value, remove) the test's own variables.
    // `command` is the program (looked up on PATH) and its arguments.
    AppProcess(juce::StringArray command, std::map<juce::String, juce::String> environment, juce::File errorLog);
    ~AppProcess();

    bool start();
    bool isRunning();
    bool signal(int signalNumber);

    // Waits for the program to end; its exit code, 128 + the signal that ended it, or -1 when
    // it is still running after `timeoutMs`.
    int waitForExit(int timeoutMs);

    // What the program has written to standard error so far.
    juce::String errorOutput() const { return errorLog.loadFileAsString(); }

private:
    juce::StringArray command;
    std::map<juce::String, juce::String> environment;
    juce::File errorLog;
    pid_t pid = -1;
    int exitCode = -1;
};

} // namespace sorvane_test
