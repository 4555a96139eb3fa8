// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
// windows.h first: psapi.h needs its types.
#include <psapi.h>
#else
#include <fstream>
#include <string>
#endif

namespace tamberlow::test {

// What this process holds in memory, as the system counts it, in bytes.
struct ProcessMemory {
    // Resident now, and at its peak so far.
    std::int64_t resident = 0;
    std::int64_t peakResident = 0;
    // Its own memory, heap and stacks, without the program's mapped files: on
    // Linux what of it is resident (RssAnon), on Windows what it has committed.
    // Wine counts none of it: there it reads 0.
    std::int64_t own = 0;
};

#ifdef _WIN32
inline ProcessMemory MemoryOfThisProcess()
{
    PROCESS_MEMORY_COUNTERS_EX counters {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(
            GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
        ADD_FAILURE() << "GetProcessMemoryInfo failed";
    return { std::int64_t(counters.WorkingSetSize), std::int64_t(counters.PeakWorkingSetSize),
        std::int64_t(counters.PrivateUsage) };
}
#else
inline ProcessMemory MemoryOfThisProcess()
{
    // /proc/self/status gives each figure in KiB.
    auto figure = [](const std::string& name) -> std::int64_t {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with(name + ":"))
                return std::stoll(line.substr(name.size() + 1)) * 1024;
        ADD_FAILURE() << "no " << name << " in /proc/self/status";
        return 0;
    };
    return { figure("VmRSS"), figure("VmHWM"), figure("RssAnon") };
}
#endif

} // namespace tamberlow::test
