// SPDX-License-Identifier: MIT
#pragma once

#include "win/Controls.h"
#include "win/Gdi.h"

#include <array>
#include <windows.h>

namespace tamberlow {

// The About dialog, modal to its owner: a note about the author and the contacts,
// each in a frame whose text turns blue while the mouse was last over that frame.
// Only "Bye " closes it, by a click or by Enter.
class frmAuthor {
public:
    // Opens the dialog centred on the owner's frame, which takes no input until it closes.
    explicit frmAuthor(HWND owner);
    ~frmAuthor();
    frmAuthor(const frmAuthor&) = delete;
    frmAuthor& operator=(const frmAuthor&) = delete;

    [[nodiscard]] bool open() const { return window_ != nullptr; }
    [[nodiscard]] HWND window() const { return window_; }
    // The text shown in blue, once the mouse has been over a frame.
    [[nodiscard]] HWND highlighted() const { return highlighted_; }

    void Frame1_MouseMove();
    void Frame2_MouseMove();
    void cmdOk_Click();

private:
    static const wchar_t* ClassName();
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The frames' own messages: they take the mouse, which a group box passes on.
    static LRESULT CALLBACK FrameProcedure(
        HWND frame, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR dialog);
    // The texts' own messages: they keep their selection when the focus comes.
    static LRESULT CALLBACK TextProcedure(
        HWND text, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR);
    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(HWND window, int id, HWND control, UINT code);
    HBRUSH OnCtlColorStatic(HWND window, ::HDC dc, HWND control, int type);

    void Place(UINT dpi);
    void Highlight(HWND blue, HWND black);

    HWND owner_;
    HWND window_;
    HWND Command1 = nullptr;
    HWND Frame1 = nullptr;
    HWND Text1 = nullptr;
    HWND Frame2 = nullptr;
    HWND Text2 = nullptr;
    HWND cmdOk = nullptr;
    // Stacked top to bottom: the texts and the button over the frames, over the backdrop.
    const std::array<ChildControl, 6> controls { {
        { forms::frmAuthor::Text1, WC_EDITW, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL,
            Text1 },
        { forms::frmAuthor::Text2, WC_EDITW, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL,
            Text2 },
        { forms::frmAuthor::cmdOk, WC_BUTTONW, BS_DEFPUSHBUTTON, cmdOk },
        { forms::frmAuthor::Frame1, WC_BUTTONW, BS_GROUPBOX, Frame1 },
        { forms::frmAuthor::Frame2, WC_BUTTONW, BS_GROUPBOX, Frame2 },
        { forms::frmAuthor::Command1, WC_BUTTONW, BS_PUSHBUTTON | WS_DISABLED, Command1 },
    } };
    HWND highlighted_ = nullptr;
    GdiObject<HFONT> font_;
    GdiObject<HFONT> captionFont_;
    GdiObject<HBRUSH> textBackground_;
};

} // namespace tamberlow
