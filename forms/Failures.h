// SPDX-License-Identifier: MIT
#pragma once

// How every front end tells a failure: each is fatal, and reported once by the
// window that caught it.

#include <exception>
#include <new>
#include <string_view>

namespace tamberlow::forms {

// What the report says when memory runs out outside the picture's loading, which
// names the picture instead.
inline constexpr std::string_view OutOfMemory = "Tamberlow has run out of memory.";

// Runs work; should it throw any standard exception, hands report the failure's
// message while the exception, which owns the text, still exists.
template<class Work, class Report> void RunOrReport(Work&& work, Report&& report) noexcept
{
    try {
        work();
    } catch (const std::bad_alloc&) {
        report(OutOfMemory.data());
    } catch (const std::exception& error) {
        report(error.what());
    }
}

} // namespace tamberlow::forms
