// SPDX-License-Identifier: MIT
#pragma once

#include "forms/Failures.h"

class QTimer;

namespace tamberlow {

// Every failure is fatal. A handler that can fail does its work through Run, which
// catches at the handler's own boundary, so that no exception passes through Qt.
// The first failure stops the animation's timer, is reported on standard error as
// "tamberlow: <message>" and in a message box, and ends the program with status 1;
// a failure while that report is shown adds nothing.
class FatalErrors {
public:
    explicit FatalErrors(QTimer& animation)
        : animation(animation)
    {
    }

    template<class Work> void Run(Work&& work) noexcept
    {
        forms::RunOrReport(work, [this](const char* message) { Report(message); });
    }

    // Whether a failure has been reported, so that the program is ending.
    [[nodiscard]] bool reported() const { return reported_; }

private:
    void Report(const char* message);

    QTimer& animation;
    bool reported_ = false;
};

} // namespace tamberlow
