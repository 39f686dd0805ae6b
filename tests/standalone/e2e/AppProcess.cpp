/*
 * Starts a child program with posix_spawnp, its environment built from the test's own with
 * overrides, standard error and output sent to one log file and standard input read from
 * /dev/null. The pid and the cached exit code are the shared state: isRunning and signal both go
 * through waitForExit, which polls waitpid without blocking and stores the result, so the child is
 * reaped once. The destructor kills a child still running and waits up to ten seconds for it.
 */
#include "tests/standalone/e2e/AppProcess.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sorvane_test
{

AppProcess::AppProcess(juce::StringArray commandToRun, std::map<juce::String, juce::String> env, juce::File log)
    : command(std::move(commandToRun)), environment(std::move(env)), errorLog(std::move(log))
{
}

AppProcess::~AppProcess()
{
    if (isRunning())
    {
        ::kill(pid, SIGKILL);
        waitForExit(10000);
    }
}

bool AppProcess::start()
{
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const auto entry = juce::String::fromUTF8(*e);
        // A variable named in `environment` is dropped here whatever its value; a non-empty value
        // adds it back below, so an empty value removes it.
        if (environment.count(entry.upToFirstOccurrenceOf("=", false, false)) == 0)
            entries.push_back(*e);
    }
    for (const auto& [name, value] : environment)
        if (value.isNotEmpty())
            entries.push_back((name + "=" + value).toStdString());

    // These pointers point into the strings of `entries`, which must stay alive until the spawn
    // call.
    std::vector<char*> envp;
    for (auto& e : entries)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> arguments;
    for (const auto& a : command)
        arguments.push_back(a.toStdString());
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorLog.getFullPathName().toRawUTF8(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in order: fd 2 is opened on the log first, and fd 1 is then made a copy of
    // it.
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

    const int result = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // -1 makes isRunning and waitForExit treat the process as never started.
    if (result != 0)
        pid = -1;
    return pid > 0;
}

bool AppProcess::isRunning()
{
    if (pid <= 0 || exitCode >= 0)
        return false;
    // A zero timeout polls once; -1 means the child has not been reaped yet.
    return waitForExit(0) < 0;
}

bool AppProcess::signal(int signalNumber)
{
    return isRunning() && ::kill(pid, signalNumber) == 0;
}

int AppProcess::waitForExit(int timeoutMs)
{
    if (pid <= 0)
        return -1;
    if (exitCode >= 0)
        return exitCode;

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        int status = 0;
        const auto done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
        {
            // Shell convention: a child ended by signal 9 gives 137.
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exitCode;
        }
        // A waitpid error also returns -1, the same as a timeout.
        if (done < 0 || juce::Time::getMillisecondCounter() >= end)
            return -1;
        juce::Thread::sleep(20);
    }
}

} // namespace sorvane_test
