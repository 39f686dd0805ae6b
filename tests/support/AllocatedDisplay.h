// The display of the pool that the test runner handed this test ("id:<number>,slots:1" in the
// runner's resource variables), as a display name (":<number>"), or nothing when it handed none.
// Read from the environment alone, so that code running before main (which points DISPLAY at
// it) opens the same display.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace sorvane_test
{

inline std::optional<std::string> allocatedDisplay()
{
    const char* count = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
    const char* allocation = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAYS");
    if (count == nullptr || std::atoi(count) < 1 || allocation == nullptr)
        return std::nullopt;
    const std::string text(allocation);
    const auto start = text.find("id:");
    if (start == std::string::npos)
        return std::nullopt;
    const auto end = text.find(',', start);
    const auto id = text.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return ":" + id;
}

} // namespace sorvane_test
