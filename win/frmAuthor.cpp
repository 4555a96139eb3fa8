// SPDX-License-Identifier: MIT
#include "win/frmAuthor.h"

#include <uxtheme.h>
#include <windowsx.h>

namespace tamberlow {

namespace {

    namespace form = forms::frmAuthor;

    // No system menu: no minimise, maximise or close, in the title bar or its menu.
    constexpr DWORD Style = WS_POPUP | WS_CAPTION;
    constexpr DWORD ExtendedStyle = WS_EX_DLGMODALFRAME;

    constexpr COLORREF Blue = 0x00FF0000;
    constexpr COLORREF Black = 0x00000000;
    constexpr COLORREF White = 0x00FFFFFF;

    // The stored lines, each ended by CR LF as a multi-line text box takes them; the last
    // one opens no empty line after them.
    std::wstring Lines(std::string_view text)
    {
        std::wstring lines = Wide(text);
        if (lines.ends_with(L"\r\n"))
            lines.resize(lines.size() - 2);
        return lines;
    }

} // namespace

const wchar_t* frmAuthor::ClassName()
{
    static const wchar_t* const name = [] {
        WNDCLASSEXW windowClass {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = Procedure;
        // A dialog of its own class: the dialog manager's defaults give it its default button and
        // keep its focus, which Enter in a multi-line text needs.
        windowClass.cbWndExtra = DLGWINDOWEXTRA;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = L"TamberlowAbout";
        RegisterClassExW(&windowClass);
        return windowClass.lpszClassName;
    }();
    return name;
}

frmAuthor::frmAuthor(HWND owner)
    : owner_(owner)
    , window_(CreateWindowExW(ExtendedStyle, ClassName(), Wide(form::Caption).c_str(), Style, 0, 0, 0, 0,
          owner, nullptr, GetModuleHandleW(nullptr), nullptr))
    , textBackground_(CreateSolidBrush(White))
{
    SetWindowLongPtrW(window_, GWLP_USERDATA, LONG_PTR(this));
    CreateControls(window_, controls, form::TabOrder);
    // The dialog's default button, which Enter presses.
    SetWindowLongPtrW(cmdOk, GWLP_ID, IDOK);
    SendMessageW(window_, DM_SETDEFID, IDOK, 0);
    SetWindowTextW(Text1, Lines(form::AuthorNote).c_str());
    SetWindowTextW(Text2, Lines(form::ContactLines).c_str());
    for (HWND text : { Text1, Text2 })
        SetWindowSubclass(text, TextProcedure, 0, 0);
    for (HWND frame : { Frame1, Frame2 }) {
        // Drawn without the desktop's theme, which would keep the caption in its own colour.
        SetWindowTheme(frame, L" ", L" ");
        SetWindowSubclass(frame, FrameProcedure, 0, DWORD_PTR(this));
    }
    Place(GetDpiForWindow(owner));

    RECT frame;
    RECT ownerFrame;
    GetWindowRect(window_, &frame);
    GetWindowRect(owner, &ownerFrame);
    SetWindowPos(window_, nullptr,
        ownerFrame.left + (ownerFrame.right - ownerFrame.left - (frame.right - frame.left)) / 2,
        ownerFrame.top + (ownerFrame.bottom - ownerFrame.top - (frame.bottom - frame.top)) / 2, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EnableWindow(owner_, FALSE);
    ShowWindow(window_, SW_SHOW);
}

frmAuthor::~frmAuthor()
{
    if (window_ != nullptr)
        cmdOk_Click();
}

void frmAuthor::Place(UINT dpi)
{
    SetClientSize(window_, form::ClientWidth, form::ClientHeight, dpi);
    PlaceControls(controls, form::Controls, dpi);
    font_ = FormFont(forms::DefaultFontSize, dpi, std::array { Text1, Text2, cmdOk, Command1 });
    captionFont_ = FormFont(form::FrameCaptionFontSize, dpi, std::array { Frame1, Frame2 });
}

LRESULT CALLBACK frmAuthor::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* dialog = reinterpret_cast<frmAuthor*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return dialog != nullptr ? dialog->Handle(window, message, wParam, lParam)
                             : DefDlgProcW(window, message, wParam, lParam);
}

LRESULT frmAuthor::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        HANDLE_MSG(window, WM_COMMAND, OnCommand);
        HANDLE_MSG(window, WM_CTLCOLORSTATIC, OnCtlColorStatic);
    case WM_CLOSE:
        // Without a control box the dialog cannot be dismissed: Alt+F4, and Escape in a text, do nothing.
        return 0;
    case WM_DPICHANGED:
        Place(HIWORD(wParam));
        return 0;
    case WM_NCDESTROY:
        window_ = nullptr;
        break;
    }
    return DefDlgProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK frmAuthor::FrameProcedure(
    HWND frame, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR dialog)
{
    auto& about = *reinterpret_cast<frmAuthor*>(dialog);
    switch (message) {
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_MOUSEMOVE:
        frame == about.Frame1 ? about.Frame1_MouseMove() : about.Frame2_MouseMove();
        return 0;
    case WM_NCDESTROY:
        RemoveWindowSubclass(frame, FrameProcedure, 0);
        break;
    }
    return DefSubclassProc(frame, message, wParam, lParam);
}

LRESULT CALLBACK frmAuthor::TextProcedure(
    HWND text, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    switch (message) {
    case WM_GETDLGCODE:
        // Read-only, so nothing to type over: the focus coming leaves the text unselected, in its colour.
        return DefSubclassProc(text, message, wParam, lParam) & ~DLGC_HASSETSEL;
    case WM_NCDESTROY:
        RemoveWindowSubclass(text, TextProcedure, 0);
        break;
    }
    return DefSubclassProc(text, message, wParam, lParam);
}

void frmAuthor::OnCommand(HWND, int, HWND control, UINT code)
{
    // Escape sends IDCANCEL, which nothing answers.
    if (control == cmdOk && code == BN_CLICKED)
        cmdOk_Click();
}

HBRUSH frmAuthor::OnCtlColorStatic(HWND, ::HDC dc, HWND control, int)
{
    if (control == Text1 || control == Text2) {
        // Black and blue text need a light background, whatever the desktop's colours.
        SetTextColor(dc, control == highlighted_ ? Blue : Black);
        SetBkColor(dc, White);
        return textBackground_.get();
    }
    SetTextColor(dc, control == Frame1 || control == Frame2 ? Blue : GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return GetSysColorBrush(COLOR_BTNFACE);
}

void frmAuthor::Frame1_MouseMove()
{
    Highlight(Text1, Text2);
}

void frmAuthor::Frame2_MouseMove()
{
    Highlight(Text2, Text1);
}

void frmAuthor::Highlight(HWND blue, HWND black)
{
    if (highlighted_ == blue)
        return;
    highlighted_ = blue;
    InvalidateRect(blue, nullptr, TRUE);
    InvalidateRect(black, nullptr, TRUE);
}

void frmAuthor::cmdOk_Click()
{
    // The owner first, so that it is the window activated when this one goes.
    EnableWindow(owner_, TRUE);
    DestroyWindow(window_);
}

} // namespace tamberlow
