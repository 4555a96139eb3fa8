// SPDX-License-Identifier: MIT
#pragma once

#include "forms/Forms.h"
#include "win/Gdi.h"

#include <commctrl.h>
#include <span>
#include <string>
#include <string_view>
#include <windows.h>

namespace tamberlow {

// The window's definition's UTF-8 text, as the wide-character API takes it.
[[nodiscard]] std::wstring Wide(std::string_view text);

// Twips as pixels at dpi dots per inch, to the nearest.
[[nodiscard]] inline int Pixels(int twips, UINT dpi)
{
    return MulDiv(twips, int(dpi), forms::TwipsPerInch);
}

// A control of a window's definition made a child window of a standard class.
// Every control is a child of the window itself, whatever its parent in the
// definition: a frame is a group box drawn around the controls it holds, and
// the messages of those controls come to the window.
struct ChildControl {
    const forms::Control& definition;
    const wchar_t* windowClass;
    DWORD style;
    HWND& handle;
};

// Makes the controls, stacked so that the keyboard visits them in tabOrder: the
// controls named there first, in its order and each a tab stop, then the others in
// the order given, each below the one before. The dialog manager's first tab stop
// is then the first in tabOrder.
void CreateControls(
    HWND window, std::span<const ChildControl> controls, std::span<const std::string_view> tabOrder);

// Where a control of the definition sits in the window's client area, in pixels
// at dpi: its place added to those of the controls it sits in, turned into pixels
// at once.
[[nodiscard]] RECT PlaceInWindow(
    std::span<const forms::Control> definition, const forms::Control& control, UINT dpi);

// Puts each control where the definition says, at dpi.
void PlaceControls(
    std::span<const ChildControl> controls, std::span<const forms::Control> definition, UINT dpi);

// The desktop's font for dialogs at size points and dpi, set on each of the placed
// controls. Where a push button's or a frame's caption would be cut off, the font
// is narrowed, to half its width at most, until every caption fits: the desktop's
// face is wider than the one the windows were laid out for.
[[nodiscard]] GdiObject<HFONT> FormFont(double points, UINT dpi, std::span<const HWND> controls);

// Sets the window's size for a client area of the definition's width and height
// in twips, below the menu bar if it has one, at dpi.
void SetClientSize(HWND window, int widthTwips, int heightTwips, UINT dpi);

// The window's control that has the focus now, if any; where the focus goes when
// the window is active again.
[[nodiscard]] HWND FocusedChild(HWND window);

} // namespace tamberlow
