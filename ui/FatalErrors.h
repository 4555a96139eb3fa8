// SPDX-License-Identifier: MIT
#pragma once

#include "forms/Failures.h"

class QTimer;

namespace tamberlow {

// How the Qt program ends on a failure: its animation's timer stops, a critical
// message box shows the reason, and the main event loop is left with status 1.
class QtEnding {
public:
    explicit QtEnding(QTimer& animation)
        : animation(animation)
    {
    }

    void StopAnimation();
    void ShowAndEnd(const char* message);

private:
    QTimer& animation;
};

using FatalErrors = forms::FatalErrors<QtEnding>;

} // namespace tamberlow
