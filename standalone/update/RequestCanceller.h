#pragma once

#include <JuceHeader.h>

#include "engine/threads/LetGoThreads.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace cmn
{

// Lets other threads stop the web request a worker thread is waiting in, without waiting for it
// themselves. The worker attaches each request for as long as it runs.
//
// Stopping a request can take long: while its host name is still being looked up, the network
// library waits for the lookup to end (many seconds when a name server does not answer) before
// it lets go of the request. So the stop itself is made by a thread of its own (one of the
// LetGoThreads), which keeps this canceller's state alive; cancel() only starts it and returns.
// The worker's detach() waits for that stop to be done with its request, so only the worker,
// never the caller of cancel(), may be held up by a slow lookup.
class RequestCanceller
{
public:
    RequestCanceller();

    // Makes `request` the attached one. Returns false, attaching nothing, once cancel() was
    // called.
    bool attach(juce::WebInputStream& request);

    // The HTTP status of the attached request once it has connected. Read while no stop is
    // being made on the request: the stream's own error state, which the status depends on, is
    // not guarded against one.
    int statusOf(juce::WebInputStream& request);

    // Detaches the request again and returns whether it ended in an error. A stop still being
    // made on the request is waited for first, so the request may go out of scope afterwards;
    // the error state is read once nothing else touches it.
    bool detach(juce::WebInputStream& request);

    // Stops the attached request and refuses every later one. Any thread; never waits for the
    // network.
    void cancel();
    bool isCancelled() const;

private:
    struct Core;
    std::shared_ptr<Core> core;

    JUCE_DECLARE_NON_COPYABLE(RequestCanceller)
};

} // namespace cmn
