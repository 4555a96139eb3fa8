// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

namespace tamberlow {

// The system timer's resolution. Windows rounds a timer's interval up to its tick
// of 15.6 ms unless a program asks for 1 ms, which costs power while it is held:
// the animation holds it only while it runs.
class TimerResolution {
public:
    virtual ~TimerResolution() = default;
    // timeBeginPeriod(1).
    virtual void Begin() = 0;
    // timeEndPeriod(1), after a Begin.
    virtual void End() = 0;
};

class SystemTimerResolution final : public TimerResolution {
public:
    void Begin() override;
    void End() override;
};

// A window's timer with an enabled flag, holding the 1 ms resolution while enabled.
// Its ticks are the window's WM_TIMER messages for id.
class AnimationTimer {
public:
    AnimationTimer(HWND window, UINT_PTR id, UINT milliseconds, TimerResolution& resolution);
    ~AnimationTimer() { SetEnabled(false); }
    AnimationTimer(const AnimationTimer&) = delete;
    AnimationTimer& operator=(const AnimationTimer&) = delete;

    // Switching on a running timer leaves its pace alone, and off a stopped one does nothing.
    void SetEnabled(bool enabled);
    [[nodiscard]] bool enabled() const { return enabled_; }
    [[nodiscard]] UINT_PTR id() const { return id_; }

private:
    HWND window_;
    UINT_PTR id_;
    UINT milliseconds_;
    TimerResolution& resolution_;
    bool enabled_ = false;
};

} // namespace tamberlow
