// Tells whether the render loop asks a display poll of a derived type for new values while the
// poll is being destroyed, after its own (derived) part is gone. The render loop is played by a
// thread that holds the manager's poll lock until the destroying thread waits for that lock,
// and then asks every resting poll, as a frame period does.
#pragma once

#include "gpu/render/DisplayPoll.h"
#include "gpu/render/Render3DManager.h"
#include "tests/support/ThreadProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace sorvane_test
{
template <typename Derived>
bool askedAfterItsOwnPartIsGone (Derived& poll, juce::Render3DManager& manager, const std::function<void()>& destroy)
{
    auto asked = std::make_shared<std::atomic<bool>> (false);
    const auto hasNewValues = poll.hasNewValues;
    juce::DisplayPoll& base = poll;
    // While a destructor runs, the object's dynamic type is that of the class being destroyed.
    poll.hasNewValues = [&base, hasNewValues, asked]
    {
        if (dynamic_cast<Derived*> (&base) == nullptr)
        {
            *asked = true;
            return false;
        }
        return hasNewValues();
    };

    auto& lock = manager.getDisplayPollLock();
    juce::WaitableEvent held;
    std::thread renderLoop ([&]
    {
        const juce::ScopedLock sl (lock);
        held.signal();
        const bool destroying = waitUntilAThreadWaitsOn (&lock);
        EXPECT_TRUE (destroying) << "the destruction never waited for the poll lock";
        if (destroying)
            manager.wakeDisplayPolls();
    });
    held.wait();
    destroy();
    renderLoop.join();
    return asked->load();
}
} // namespace sorvane_test
