// SPDX-License-Identifier: MIT
#include "win/FatalErrors.h"

#include "win/Controls.h"

#include <cstdio>
#include <cstdlib>

namespace tamberlow {

void FatalErrors::Report(const char* message)
{
    // The message box runs a message loop of its own: no stamp may land behind it.
    animation.SetEnabled(false);
    if (reported_)
        return;
    reported_ = true;
    std::fprintf(stderr, "tamberlow: %s\n", message);
    std::fflush(stderr);
    MessageBoxW(nullptr, Wide(message).c_str(), Wide(forms::frmMain::Caption).c_str(), MB_ICONERROR | MB_OK);
    // Leaves the message loop, so that wWinMain returns; before that loop runs, it asks whether the window
    // failed.
    PostQuitMessage(EXIT_FAILURE);
}

} // namespace tamberlow
