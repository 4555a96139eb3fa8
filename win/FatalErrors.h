// SPDX-License-Identifier: MIT
#pragma once

#include "forms/Failures.h"
#include "win/AnimationTimer.h"

namespace tamberlow {

// How the Win32 program ends on a failure: its animation's timer stops, an error
// message box shows the reason, and the message loop is left with status 1.
class Win32Ending {
public:
    explicit Win32Ending(AnimationTimer& animation)
        : animation(animation)
    {
    }

    void StopAnimation() { animation.SetEnabled(false); }
    void ShowAndEnd(const char* message);

private:
    AnimationTimer& animation;
};

using FatalErrors = forms::FatalErrors<Win32Ending>;

} // namespace tamberlow
