// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tamberlow::test {

#ifdef _WIN32
// Windows makes no copy of a running process, so there is no child to lower a
// limit in or to count a fresh peak of. A new process's memory would be bounded
// by a Job Object, which Wine accepts but does not enforce (its limit reads back
// as 0). Each test that needs a child process skips on Windows with this reason.
inline const std::string NoChildProcess
    = "Windows has no fork, and Wine does not enforce the memory limit of a Job Object";
#else

// Runs run in a forked child process, for what must not touch the test process
// (a lowered limit, a changed user), and gives back the text it returned.
inline std::string InChildProcess(const std::function<std::string()>& run)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        ADD_FAILURE() << "no child process";
        return {};
    }
    if (child == 0) {
        // Whatever happens, the child ends here: it must never go on to run the other tests.
        close(pipeEnds[0]);
        try {
            std::string text = run();
            ssize_t written = write(pipeEnds[1], text.data(), text.size());
            _exit(written == ssize_t(text.size()) ? 0 : 1);
        } catch (...) {
            _exit(2);
        }
    }
    close(pipeEnds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child process failed: " << text;
    return text;
}

// What a child process that was to run out of memory gives back where lowering
// its address-space limit was accepted but not applied. Some systems, qemu-user
// among them, do so since the limit would bind the emulator too: there running
// out of memory cannot be brought about.
inline const std::string LimitNotApplied = "limit not applied";

// Lets this process's address space grow by only headroom bytes from its size
// now, for a child process that is to run out of memory. Empty when the limit
// took; otherwise what the child is to give back in place of its result: "no
// limit" where the system refused it, LimitNotApplied where it did not apply it.
inline std::string LimitAddressSpaceGrowth(std::size_t headroom)
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    rlimit limit {};
    limit.rlim_cur = limit.rlim_max = pages * std::size_t(sysconf(_SC_PAGE_SIZE)) + headroom;
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return "no limit";
    rlimit applied {};
    if (getrlimit(RLIMIT_AS, &applied) != 0 || applied.rlim_cur != limit.rlim_cur)
        return LimitNotApplied;
    return {};
}
#endif

} // namespace tamberlow::test
