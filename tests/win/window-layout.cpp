// SPDX-License-Identifier: MIT
// Prints, as shell assignments for tests/e2e/common.sh, where the window
// definitions put what the end-to-end tests look at and click, in pixels at the
// DPI given (96 unless one is): the size of the main window's client area below
// the menu bar, the scene's top-left corner in it and the centre of each button
// there; the size of the About dialog's client area, the centre of its button, a
// point inside each frame beside its text, and each text's rectangle.
// Usage: window-layout [DPI]

#include "forms/Forms.h"
#include "win/Controls.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <utility>

namespace {

namespace form = tamberlow::forms::frmMain;
namespace about = tamberlow::forms::frmAuthor;

void Print(const char* name, int value)
{
    std::printf("%s=%d\n", name, value);
}

void PrintCentre(const char* prefix, const tamberlow::forms::Control& control, const RECT& place)
{
    std::printf("%scentre_%.*s='%ld %ld'\n", prefix, int(control.name.size()), control.name.data(),
        (place.left + place.right) / 2, (place.top + place.bottom) / 2);
}

} // namespace

int main(int argc, char** argv)
{
    // Lines end in LF alone, for the shell.
    _setmode(_fileno(stdout), _O_BINARY);
    const UINT dpi = argc > 1 ? UINT(std::atoi(argv[1])) : USER_DEFAULT_SCREEN_DPI;
    using tamberlow::Pixels;
    using tamberlow::PlaceInWindow;
    Print("client_width", Pixels(form::ClientWidth, dpi));
    Print("client_height", Pixels(form::ClientHeight, dpi));
    const RECT scene = PlaceInWindow(form::Controls, form::picBack, dpi);
    Print("scene_left", scene.left);
    Print("scene_top", scene.top);
    for (const tamberlow::forms::Control& button : { form::cmdStart, form::Command1, form::cmdClear })
        PrintCentre("", button, PlaceInWindow(form::Controls, button, dpi));

    Print("about_width", Pixels(about::ClientWidth, dpi));
    Print("about_height", Pixels(about::ClientHeight, dpi));
    PrintCentre("about_", about::cmdOk, PlaceInWindow(about::Controls, about::cmdOk, dpi));
    for (const auto& [frame, text] :
        { std::pair { about::Frame1, about::Text1 }, { about::Frame2, about::Text2 } }) {
        const RECT outer = PlaceInWindow(about::Controls, frame, dpi);
        const RECT inner = PlaceInWindow(about::Controls, text, dpi);
        std::printf("about_point_%.*s='%ld %ld'\n", int(frame.name.size()), frame.name.data(),
            (outer.left + inner.left) / 2, (inner.top + inner.bottom) / 2);
        std::printf("about_area_%.*s=%ldx%ld+%ld+%ld\n", int(text.name.size()), text.name.data(),
            inner.right - inner.left, inner.bottom - inner.top, inner.left, inner.top);
    }
    return 0;
}
