// The getaddrinfo of HangingNameLookup.h. Compiled into a test program it takes that program's
// lookups; built as a shared library and preloaded (LD_PRELOAD) into another program it takes
// that program's, configured by its environment:
//   SORVANE_HANGING_LOOKUPS      host names whose lookups hang, separated by ","; "*" for all
//   SORVANE_HANGING_LOOKUPS_MS   how long each hangs (20000 ms when not set)
//   SORVANE_HANGING_LOOKUPS_LOG  a file that gets a line with the host name when a lookup starts
#include "tests/support/HangingNameLookup.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

namespace
{
struct HangingHosts
{
    HangingHosts()
    {
        const char* names = std::getenv("SORVANE_HANGING_LOOKUPS");
        const char* ms = std::getenv("SORVANE_HANGING_LOOKUPS_MS");
        const char* log = std::getenv("SORVANE_HANGING_LOOKUPS_LOG");
        const int hangMs = ms != nullptr ? std::atoi(ms) : 20000;
        for (std::string rest = names != nullptr ? names : ""; ! rest.empty();)
        {
            const auto comma = rest.find(',');
            const auto name = rest.substr(0, comma);
            if (! name.empty())
                hangMsOf[name] = hangMs;
            rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
        }
        if (log != nullptr)
            logFile = log;
    }

    std::mutex lock;
    std::condition_variable changed;
    std::map<std::string, int> hangMsOf;
    std::map<std::string, int> started, waiting;
    unsigned releases = 0;
    std::string logFile;
};

// Never destroyed: a lookup may still wait in it while the program ends.
HangingHosts& hanging()
{
    static auto* hosts = new HangingHosts();
    return *hosts;
}

void appendLine(const std::string& file, const std::string& line)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const auto text = line + "\n";
    [[maybe_unused]] const auto written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

using GetAddrInfo = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
} // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    if (node != nullptr)
    {
        auto& h = hanging();
        std::unique_lock<std::mutex> l(h.lock);
        auto entry = h.hangMsOf.find(node);
        if (entry == h.hangMsOf.end())
            entry = h.hangMsOf.find("*");
        if (entry != h.hangMsOf.end())
        {
            const std::string name = node;
            ++h.started[name];
            ++h.waiting[name];
            if (! h.logFile.empty())
                appendLine(h.logFile, name);
            h.changed.notify_all();

            const auto releasesBefore = h.releases;
            h.changed.wait_for(l, std::chrono::milliseconds(entry->second),
                               [&] { return h.releases != releasesBefore; });
            --h.waiting[name];
            h.changed.notify_all();
            if (result != nullptr)
                *result = nullptr;
            return EAI_AGAIN;
        }
    }

    static const auto next = reinterpret_cast<GetAddrInfo>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return next != nullptr ? next(node, service, hints, result) : EAI_FAIL;
}

namespace sorvane_test
{

HangingNameLookup::HangingNameLookup(std::string hostToHang, int hangMs)
    : host(std::move(hostToHang))
{
    auto& h = hanging();
    const std::lock_guard<std::mutex> l(h.lock);
    h.hangMsOf[host] = hangMs;
    h.started[host] = 0;
}

HangingNameLookup::~HangingNameLookup()
{
    auto& h = hanging();
    std::unique_lock<std::mutex> l(h.lock);
    h.hangMsOf.erase(host);
    ++h.releases;
    h.changed.notify_all();
    h.changed.wait_for(l, std::chrono::seconds(30), [&] { return h.waiting[host] == 0; });
}

bool HangingNameLookup::waitForLookup(int timeoutMs) const
{
    auto& h = hanging();
    std::unique_lock<std::mutex> l(h.lock);
    return h.changed.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return h.started[host] > 0; });
}

int HangingNameLookup::started() const
{
    auto& h = hanging();
    const std::lock_guard<std::mutex> l(h.lock);
    return h.started[host];
}

int HangingNameLookup::waiting() const
{
    auto& h = hanging();
    const std::lock_guard<std::mutex> l(h.lock);
    return h.waiting[host];
}

} // namespace sorvane_test
