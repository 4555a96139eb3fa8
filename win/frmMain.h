// SPDX-License-Identifier: MIT
#pragma once

#include "engine/PictureBox.h"
#include "engine/Platform.h"
#include "engine/Stamping.h"
#include "win/AnimationTimer.h"
#include "win/Controls.h"
#include "win/FatalErrors.h"
#include "win/Gdi.h"
#include "win/PictureBoxWindow.h"
#include "win/frmAuthor.h"

#include <array>
#include <filesystem>
#include <optional>
#include <windows.h>

namespace tamberlow {

// The main window: the scene, the hidden sprite boxes, the animation timer, the
// buttons that start, stop and clear the animation, and the About menu item.
class frmMain {
public:
    // Creates the window, hidden, with all its controls, then loads the background.
    // The animation reads clock and random on every tick, and holds the timer
    // resolution while it runs; all three must outlive the window.
    frmMain(const std::filesystem::path& backgroundFile, Clock& clock, RandomSource& random,
        TimerResolution& resolution);
    ~frmMain();
    frmMain(const frmMain&) = delete;
    frmMain& operator=(const frmMain&) = delete;

    // Shows the window centred on the screen's work area.
    void Show(int showCommand);

    // Whether a handler failed, the background's loading included; the failure has been
    // reported, and the program ends.
    [[nodiscard]] bool failed() const { return fatalErrors.reported(); }

    [[nodiscard]] HWND window() const { return window_; }
    // The About dialog while it is open.
    [[nodiscard]] const frmAuthor* about() const { return about_ && about_->open() ? &*about_ : nullptr; }
    [[nodiscard]] const PictureBoxWindow& scene() const { return picBack; }

    void Timer1_Timer();
    void cmdStart_Click();
    void Command1_Click();
    void cmdClear_Click();
    void mnuAuthor_Click();

private:
    static const wchar_t* ClassName();
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static HWND CreateFrame();
    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(HWND window, int id, HWND control, UINT code);
    void OnTimer(HWND window, UINT id);
    void OnActivate(HWND window, UINT state, HWND other, BOOL minimized);
    void OnClose(HWND window);
    void OnDestroy(HWND window);
    void OnDpiChanged(UINT dpi, const RECT& suggested);

    void Form_Load();
    // Sizes the window and puts the controls in place at dpi, in fonts of that size.
    void Place(UINT dpi);

    HWND window_;
    HWND Frame1 = nullptr;
    HWND cmdStart = nullptr;
    HWND Command1 = nullptr;
    HWND cmdClear = nullptr;
    HWND Frame2 = nullptr;
    HWND picBackWindow = nullptr;
    // Stacked top to bottom: the buttons over the scene, over the frames around them.
    const std::array<ChildControl, 6> controls { {
        { forms::frmMain::cmdStart, WC_BUTTONW, BS_PUSHBUTTON, cmdStart },
        { forms::frmMain::Command1, WC_BUTTONW, BS_PUSHBUTTON, Command1 },
        { forms::frmMain::cmdClear, WC_BUTTONW, BS_PUSHBUTTON, cmdClear },
        { forms::frmMain::picBack, PictureBoxWindow::ClassName(), 0, picBackWindow },
        { forms::frmMain::Frame1, WC_BUTTONW, BS_GROUPBOX, Frame1 },
        { forms::frmMain::Frame2, WC_BUTTONW, BS_GROUPBOX, Frame2 },
    } };
    // The control to give the focus back to when the window is active again.
    HWND focus_ = nullptr;
    GdiObject<HFONT> font_;
    AnimationTimer Timer1;
    FatalErrors fatalErrors { Timer1 };
    PictureBoxWindow picBack;
    // The hidden picture boxes are never shown: images in memory.
    MemoryPictureBox picBuff;
    MemoryPictureBox Sprite1;
    MemoryPictureBox Sprite2;
    MemoryPictureBox Sprite3;
    MemoryPictureBox Mask;
    StampingAnimation animation;
    std::optional<frmAuthor> about_;
};

} // namespace tamberlow
