// SPDX-License-Identifier: MIT
#include "win/FatalErrors.h"

#include "win/Controls.h"

#include <cstdlib>

namespace tamberlow {

void Win32Ending::ShowAndEnd(const char* message)
{
    MessageBoxW(nullptr, Wide(message).c_str(), Wide(forms::frmMain::Caption).c_str(), MB_ICONERROR | MB_OK);
    // Leaves the message loop, so that wWinMain returns; before that loop runs, it asks whether the window
    // failed.
    PostQuitMessage(EXIT_FAILURE);
}

} // namespace tamberlow
