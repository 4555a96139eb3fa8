// SPDX-License-Identifier: MIT
#include "win/AnimationTimer.h"

#include <timeapi.h>

namespace tamberlow {

void SystemTimerResolution::Begin()
{
    timeBeginPeriod(1);
}

void SystemTimerResolution::End()
{
    timeEndPeriod(1);
}

AnimationTimer::AnimationTimer(HWND window, UINT_PTR id, UINT milliseconds, TimerResolution& resolution)
    : window_(window)
    , id_(id)
    , milliseconds_(milliseconds)
    , resolution_(resolution)
{
}

void AnimationTimer::SetEnabled(bool enabled)
{
    // Keeps Begin and End in pairs: a second Begin for the same run would leave the resolution
    // held after the one End.
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (enabled) {
        resolution_.Begin();
        // With no timer procedure given, the ticks arrive as WM_TIMER in the window's own message
        // procedure.
        SetTimer(window_, id_, milliseconds_, nullptr);
    } else {
        KillTimer(window_, id_);
        resolution_.End();
    }
}

} // namespace tamberlow
