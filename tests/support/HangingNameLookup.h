// Host-name lookups that hang, as they do with a name server that never answers: a test
// program that compiles in HangingNameLookup.cpp answers every lookup itself (its getaddrinfo
// comes before the C library's) and holds the lookups of chosen host names for a long time
// before it fails them. Lookups of other names go to the C library.
//
// The same source built as a shared library and preloaded into another program does this for
// the names in that program's environment (see HangingNameLookup.cpp).
#pragma once

#include <string>

namespace sorvane_test
{

class HangingNameLookup
{
public:
    // A hang longer than any wait of a test: the lookup ends when the test lets it go, or, when
    // a fault has the test wait on it, only after the test's own bounds have failed it, so that
    // the test still ends.
    static constexpr int outlastsTheTestMs = 120000;

    // While this lives, each lookup of `host` waits `hangMs`, then fails as a lookup that no
    // name server answered.
    HangingNameLookup(std::string host, int hangMs);

    // Lets the lookups still waiting fail at once and waits until they have returned (half a
    // minute at most).
    ~HangingNameLookup();

    // Waits up to `timeoutMs` for a lookup of the host to have started.
    bool waitForLookup(int timeoutMs) const;

    // Lookups of the host that have started or are still waiting.
    int started() const;
    int waiting() const;

private:
    std::string host;

    HangingNameLookup(const HangingNameLookup&) = delete;
    HangingNameLookup& operator=(const HangingNameLookup&) = delete;
};

} // namespace sorvane_test
