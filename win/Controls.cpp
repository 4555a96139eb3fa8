// SPDX-License-Identifier: MIT
#include "win/Controls.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>
#include <windowsx.h>

namespace tamberlow {

std::wstring Wide(std::string_view text)
{
    // MultiByteToWideChar fails on a length of zero, so empty text is answered here.
    if (text.empty())
        return {};
    // The first call only measures. As the byte count is passed, no terminator is counted, and
    // length is exactly the number of wide characters.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

void CreateControls(
    HWND window, std::span<const ChildControl> controls, std::span<const std::string_view> tabOrder)
{
    std::vector<const ChildControl*> stacked;
    for (std::string_view name : tabOrder) {
        auto control
            = std::ranges::find(controls, name, [](const ChildControl& c) { return c.definition.name; });
        assert(control != controls.end() && "every control in the tab order is a window");
        stacked.push_back(&*control);
    }
    // With tabOrder B, A and controls A, F, B, the stack becomes B, A, F.
    for (const ChildControl& control : controls)
        if (std::ranges::find(tabOrder, control.definition.name) == tabOrder.end())
            stacked.push_back(&control);

    // A new child window goes below its siblings; the dialog manager visits them from the top.
    const auto instance = HINSTANCE(GetWindowLongPtrW(window, GWLP_HINSTANCE));
    for (const ChildControl* control : stacked) {
        const bool tabStop = std::ranges::find(tabOrder, control->definition.name) != tabOrder.end();
        // The controls start with no size; PlaceControls gives them their places. The handle is
        // written through the reference to the caller's own variable. All get the identifier 0, so
        // their messages have to be told apart by handle. WS_CLIPSIBLINGS keeps a frame from
        // drawing over the controls stacked above it.
        control->handle = CreateWindowExW(0, control->windowClass, Wide(control->definition.caption).c_str(),
            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | (tabStop ? WS_TABSTOP : 0) | control->style, 0, 0, 0, 0,
            window, nullptr, instance, nullptr);
    }
}

RECT PlaceInWindow(std::span<const forms::Control> definition, const forms::Control& control, UINT dpi)
{
    // The sum is made in twips and rounded once, so nested offsets don't gather rounding errors.
    // At 96 dots per inch, 8 twips inside 8 twips are 16, which is 1 pixel; rounded one by one
    // they would make 2.
    forms::TwipsRect place = control.place;
    // Climbs until a control with an empty parent, which sits in the window itself. The parents
    // must not form a ring, or the loop would not end.
    for (std::string_view parent = control.parent; !parent.empty();) {
        auto holder = std::ranges::find(definition, parent, &forms::Control::name);
        assert(holder != definition.end() && "a control's parent is in the definition");
        place.left += holder->place.left;
        place.top += holder->place.top;
        parent = holder->parent;
    }
    const int left = Pixels(place.left, dpi);
    const int top = Pixels(place.top, dpi);
    // The size is rounded apart from the position, so controls of equal size stay equal wherever
    // they start.
    return { left, top, left + Pixels(place.width, dpi), top + Pixels(place.height, dpi) };
}

void PlaceControls(
    std::span<const ChildControl> controls, std::span<const forms::Control> definition, UINT dpi)
{
    for (const ChildControl& control : controls) {
        const RECT place = PlaceInWindow(definition, control.definition, dpi);
        // SWP_NOZORDER matters: the stacking made by CreateControls is the tab order.
        SetWindowPos(control.handle, nullptr, place.left, place.top, place.right - place.left,
            place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

namespace {

    // Whether the caption of a push button or a frame fits it in its font; any other
    // control has none to fit.
    bool CaptionFits(HWND control, UINT dpi)
    {
        wchar_t windowClass[16] {};
        GetClassNameW(control, windowClass, int(std::size(windowClass)));
        // These style bits mean a kind of button only in the button class; other classes use them
        // for other things, hence the class test below.
        const LONG_PTR kind = GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
        const bool pushButton = kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
        if (lstrcmpiW(windowClass, WC_BUTTONW) != 0 || (!pushButton && kind != BS_GROUPBOX))
            return true;
        const int length = GetWindowTextLengthW(control);
        std::wstring caption(std::size_t(length), L'\0');
        // The extra one is for the terminator, which lands on the string's own.
        GetWindowTextW(control, caption.data(), length + 1);

        HDC dc = GetDC(control);
        // A fresh DC has the system font selected, so the control's own must go in before anything
        // is measured.
        const HGDIOBJ before = SelectObject(dc, GetWindowFont(control));
        SIZE extent {};
        GetTextExtentPoint32W(dc, caption.c_str(), length, &extent);
        TEXTMETRICW metrics {};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, before);
        ReleaseDC(control, dc);

        RECT place;
        GetClientRect(control, &place);
        // A button draws its caption inside its edges and focus rectangle; a frame indents
        // its caption by about a character on each side.
        const int margin = pushButton
            ? GetSystemMetricsForDpi(SM_CXEDGE, dpi) + GetSystemMetricsForDpi(SM_CXFOCUSBORDER, dpi)
            : metrics.tmAveCharWidth;
        // The client area starts at 0, so right is its width: with a margin of 3, a button 100
        // pixels wide takes a caption of up to 94. The control must have its size by now, as at no
        // width a caption can't fit.
        return extent.cx <= place.right - 2 * margin;
    }

} // namespace

GdiObject<HFONT> FormFont(double points, UINT dpi, std::span<const HWND> controls)
{
    NONCLIENTMETRICSW metrics {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0, dpi);
    LOGFONTW face = metrics.lfMessageFont;
    // A negative height asks for the characters' height without the internal leading. 8.25 points
    // at 96 dots per inch give -11.
    face.lfHeight = -int(std::lround(points * dpi / 72));
    face.lfWidth = 0;
    GdiObject<HFONT> font(CreateFontIndirectW(&face));
    // The font is set on all the controls before any is measured, because CaptionFits reads it
    // back from the control.
    const auto fitsAll = [&] {
        for (HWND control : controls)
            SetWindowFont(control, font.get(), TRUE);
        return std::ranges::all_of(controls, [dpi](HWND control) { return CaptionFits(control, dpi); });
    };
    if (fitsAll())
        return font;

    // The width asked for is the average character's: narrowed from the face's own in steps.
    HDC screen = GetDC(nullptr);
    const HGDIOBJ before = SelectObject(screen, font.get());
    TEXTMETRICW natural {};
    GetTextMetricsW(screen, &natural);
    SelectObject(screen, before);
    ReleaseDC(nullptr, screen);
    constexpr int NarrowestPercent = 50;
    for (int percent = 95; percent >= NarrowestPercent; percent -= 5) {
        // Each step is reckoned from the natural width, not from the step before: an average of 6
        // gives 5 at 95 percent and 3 at 50. The floor of 1 is needed since 0 would ask for the
        // natural width again.
        face.lfWidth = std::max(1, int(natural.tmAveCharWidth) * percent / 100);
        // The assignment swaps, so the former font is deleted with the temporary; fitsAll must
        // follow at once to give the controls the new one.
        font = GdiObject<HFONT>(CreateFontIndirectW(&face));
        if (fitsAll())
            break;
    }
    // If no width fits, the narrowest tried stays set. The controls don't own the font, so the
    // caller has to keep it while they use it.
    return font;
}

void SetClientSize(HWND window, int widthTwips, int heightTwips, UINT dpi)
{
    const int width = Pixels(widthTwips, dpi);
    const int height = Pixels(heightTwips, dpi);
    RECT frame { 0, 0, width, height };
    // Grows the rectangle outwards from the client area, so left and top may turn negative and the
    // outer size is a difference.
    AdjustWindowRectExForDpi(&frame, DWORD(GetWindowLongPtrW(window, GWL_STYLE)), GetMenu(window) != nullptr,
        DWORD(GetWindowLongPtrW(window, GWL_EXSTYLE)), dpi);
    const int frameWidth = frame.right - frame.left;
    const int frameHeight = frame.bottom - frame.top;
    SetWindowPos(window, nullptr, 0, 0, frameWidth, frameHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The menu bar may be drawn higher than the system reckoned it: what the client area lacks is added.
    RECT client;
    GetClientRect(window, &client);
    // A client area 290 high where 300 was wanted makes the window 10 higher.
    if (client.right != width || client.bottom != height)
        SetWindowPos(window, nullptr, 0, 0, frameWidth + width - client.right,
            frameHeight + height - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND FocusedChild(HWND window)
{
    HWND focus = GetFocus();
    // The window itself having the focus gives null too, as IsChild accepts only its descendants.
    return focus != nullptr && IsChild(window, focus) ? focus : nullptr;
}

} // namespace tamberlow
