// SPDX-License-Identifier: MIT
#include "engine/Platform.h"
#include "engine/Stamping.h"
#include "win/AnimationTimer.h"
#include "win/frmMain.h"

#include <commctrl.h>
#include <cstdlib>
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand)
{
    const INITCOMMONCONTROLSEX controls { .dwSize = sizeof controls, .dwICC = ICC_STANDARD_CLASSES };
    InitCommonControlsEx(&controls);
    tamberlow::LocalClock clock;
    tamberlow::SplitMixRandom random;
    tamberlow::SystemTimerResolution resolution;
    tamberlow::frmMain window(tamberlow::BackgroundPath(), clock, random, resolution);
    // A background that could not be loaded has been reported; the window is never shown.
    if (window.failed())
        return EXIT_FAILURE;
    window.Show(showCommand);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Each window's keys as in a dialog: Tab, Space, Enter and Escape on its controls.
        HWND top = GetAncestor(message.hwnd, GA_ROOT);
        if (top != nullptr && IsDialogMessageW(top, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return int(message.wParam);
}
