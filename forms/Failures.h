// SPDX-License-Identifier: MIT
#pragma once

// How every front end tells a failure: each is fatal, and reported once by the
// window that caught it.

#include <cstdio>
#include <exception>
#include <new>
#include <string_view>

namespace tamberlow::forms {

// What the report says when memory runs out outside the picture's loading, which
// names the picture instead.
inline constexpr std::string_view OutOfMemory = "Tamberlow has run out of memory.";

// Every failure is fatal. A handler that can fail does its work through Run, which
// catches at the handler's own boundary, so that no exception passes through the
// toolkit's or the system's frames. The first failure stops the animation, is
// written to standard error as "tamberlow: <message>", is shown in a message box
// titled Tamberlow, and ends the program with status 1; a failure while that box
// is shown adds nothing.
//
// Ending is the front end's part: StopAnimation(), and ShowAndEnd(message), which
// shows the box and leaves the event loop with status 1.
template<class Ending> class FatalErrors {
public:
    // The Ending is made from the animation's timer, which it stops.
    template<class Timer>
    explicit FatalErrors(Timer& animation)
        : ending(animation)
    {
    }

    template<class Work> void Run(Work&& work) noexcept
    {
        // The exception owns the message: report it while the exception exists.
        try {
            work();
        } catch (const std::bad_alloc&) {
            Report(OutOfMemory.data());
        } catch (const std::exception& error) {
            Report(error.what());
        }
    }

    // Whether a failure has been reported, so that the program is ending.
    [[nodiscard]] bool reported() const { return reported_; }

private:
    void Report(const char* message) noexcept
    {
        // The message box runs an event loop of its own: no stamp may land behind it.
        ending.StopAnimation();
        if (reported_)
            return;
        reported_ = true;
        std::fprintf(stderr, "tamberlow: %s\n", message);
        std::fflush(stderr);
        ending.ShowAndEnd(message);
    }

    Ending ending;
    bool reported_ = false;
};

} // namespace tamberlow::forms
