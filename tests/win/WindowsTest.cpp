// SPDX-License-Identifier: MIT
// The Win32 windows in process, under Wine on an X server with a window manager:
// the timer resolution held only while the animation runs, the layout at a new
// DPI, the window's fixed size and place, the stamps on screen, the tab order and
// first focus, the About dialog's modality and place, and how a failure ends the
// program.

#include "engine/Platform.h"
#include "forms/Forms.h"
#include "win/Controls.h"
#include "win/FatalErrors.h"
#include "win/Gdi.h"
#include "win/frmMain.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

namespace {

namespace form = tamberlow::forms::frmMain;
namespace about = tamberlow::forms::frmAuthor;
using tamberlow::Pixels;
using tamberlow::PlaceInWindow;

class CountingResolution final : public tamberlow::TimerResolution {
public:
    void Begin() override { ++begun; }
    void End() override { ++ended; }

    int begun = 0;
    int ended = 0;
};

// Runs the messages waiting for the program's windows.
void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::wstring TextOf(HWND window)
{
    std::wstring text(std::size_t(GetWindowTextLengthW(window)), L'\0');
    GetWindowTextW(window, text.data(), int(text.size() + 1));
    return text;
}

// The button or frame of window whose caption is the definition's.
HWND Child(HWND window, const tamberlow::forms::Control& control)
{
    return FindWindowExW(window, nullptr, WC_BUTTONW, tamberlow::Wide(control.caption).c_str());
}

// Where a control sits in its window's client area.
RECT InClient(HWND control)
{
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

void ExpectPlace(const RECT& actual, const RECT& expected, const char* what)
{
    EXPECT_EQ(actual.left, expected.left) << what;
    EXPECT_EQ(actual.top, expected.top) << what;
    EXPECT_EQ(actual.right, expected.right) << what;
    EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

// The captions of window's push buttons and frames that their controls cut off, with their widths:
// a button draws its caption inside its edges and focus rectangle, 3 pixels at 96 dots per inch.
std::vector<std::wstring> CutCaptions(HWND window, UINT dpi)
{
    std::vector<std::wstring> cut;
    for (HWND control = GetWindow(window, GW_CHILD); control != nullptr;
         control = GetWindow(control, GW_HWNDNEXT)) {
        wchar_t windowClass[16] {};
        GetClassNameW(control, windowClass, int(std::size(windowClass)));
        const std::wstring caption = TextOf(control);
        if (lstrcmpiW(windowClass, WC_BUTTONW) != 0 || caption.empty())
            continue;
        HDC dc = GetDC(control);
        const HGDIOBJ before = SelectObject(dc, HGDIOBJ(SendMessageW(control, WM_GETFONT, 0, 0)));
        SIZE extent {};
        GetTextExtentPoint32W(dc, caption.c_str(), int(caption.size()), &extent);
        SelectObject(dc, before);
        ReleaseDC(control, dc);
        RECT box;
        GetClientRect(control, &box);
        const bool frame = (GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
        const int room = box.right - (frame ? 0 : 2 * MulDiv(3, int(dpi), 96));
        if (extent.cx > room)
            cut.push_back(caption + L": " + std::to_wstring(extent.cx) + L" > " + std::to_wstring(room));
    }
    return cut;
}

// Tells the window that it is now on a monitor of dpi dots per inch, where it stands.
void MoveToDpi(HWND window, UINT dpi)
{
    RECT suggested;
    GetWindowRect(window, &suggested);
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), LPARAM(&suggested));
}

class MainWindow : public testing::Test {
protected:
    tamberlow::TickClock clock { 36000 };
    tamberlow::SplitMixRandom random;
    CountingResolution resolution;
    tamberlow::frmMain window { TAMBERLOW_ASSETS "/back.jpg", clock, random, resolution };
    HWND main = window.window();
};

TEST_F(MainWindow, HoldsTheTimerResolutionOnlyWhileTheAnimationRuns)
{
    ASSERT_FALSE(window.failed());
    HWND start = Child(main, form::cmdStart);
    HWND stop = Child(main, form::Command1);
    EXPECT_EQ(resolution.begun, 0);
    SendMessageW(start, BM_CLICK, 0, 0);
    SendMessageW(start, BM_CLICK, 0, 0);
    EXPECT_EQ(resolution.begun, 1) << "Start twice asks once";
    EXPECT_EQ(resolution.ended, 0);
    SendMessageW(stop, BM_CLICK, 0, 0);
    SendMessageW(stop, BM_CLICK, 0, 0);
    EXPECT_EQ(resolution.ended, 1) << "Stop twice gives back once";
    SendMessageW(start, BM_CLICK, 0, 0);
    EXPECT_EQ(resolution.begun, 2);
    // Closed while running, the window gives the resolution back.
    SendMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(resolution.ended, 2);
}

TEST_F(MainWindow, LaysItselfOutAgainAtANewDpi)
{
    for (UINT dpi : { 144u, 96u }) {
        SCOPED_TRACE(dpi);
        MoveToDpi(main, dpi);
        RECT client;
        GetClientRect(main, &client);
        EXPECT_EQ(client.right, Pixels(form::ClientWidth, dpi));
        EXPECT_EQ(client.bottom, Pixels(form::ClientHeight, dpi));
        for (const auto& control :
            { form::Frame1, form::cmdStart, form::Command1, form::cmdClear, form::Frame2 })
            ExpectPlace(InClient(Child(main, control)), PlaceInWindow(form::Controls, control, dpi),
                control.name.data());
        // The scene shows each pixel of the picture as a block of dpi / 96 pixels.
        const RECT scene = InClient(window.scene().window());
        const RECT designed = PlaceInWindow(form::Controls, form::picBack, dpi);
        EXPECT_EQ(scene.left, designed.left);
        EXPECT_EQ(scene.top, designed.top);
        EXPECT_EQ(scene.right - scene.left, int(window.scene().ScaleWidth()) * int(dpi) / 96);
        EXPECT_EQ(scene.bottom - scene.top, int(window.scene().ScaleHeight()) * int(dpi) / 96);
    }
}

TEST_F(MainWindow, EveryCaptionFitsItsControlInTheDesktopsFont)
{
    for (UINT dpi : { 96u, 144u }) {
        SCOPED_TRACE(dpi);
        MoveToDpi(main, dpi);
        EXPECT_EQ(CutCaptions(main, dpi), std::vector<std::wstring> {});
        window.mnuAuthor_Click();
        ASSERT_NE(window.about(), nullptr);
        HWND dialog = window.about()->window();
        EXPECT_EQ(CutCaptions(dialog, dpi), std::vector<std::wstring> {});
        SendMessageW(Child(dialog, about::cmdOk), BM_CLICK, 0, 0);
    }
}

TEST_F(MainWindow, HasAFixedSizeAndOpensCentredOnTheScreen)
{
    window.Show(SW_SHOWNORMAL);
    Pump();
    const LONG_PTR style = GetWindowLongPtrW(main, GWL_STYLE);
    EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0)
        << "the window can be neither maximised nor resized";
    EXPECT_NE(style & WS_MINIMIZEBOX, 0);
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(main, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    RECT frame;
    GetWindowRect(main, &frame);
    EXPECT_LE(std::abs((area.left + area.right) - (frame.left + frame.right)), 1);
    EXPECT_LE(std::abs((area.top + area.bottom) - (frame.top + frame.bottom)), 1);
}

// The pixels window shows on screen, 0x00RRGGBB, row by row.
std::vector<tamberlow::Pixel> OnScreen(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    std::vector<tamberlow::Pixel> pixels(std::size_t(client.right) * std::size_t(client.bottom));
    HDC screen = GetDC(window);
    const tamberlow::GdiObject<HBITMAP> copy(CreateCompatibleBitmap(screen, client.right, client.bottom));
    {
        const tamberlow::MemoryDC memory(screen, copy.get());
        BitBlt(memory.get(), 0, 0, client.right, client.bottom, screen, 0, 0, tamberlow::SRCCOPY);
    }
    BITMAPINFO format = tamberlow::SurfaceFormat(client.right, client.bottom);
    GetDIBits(screen, copy.get(), 0, UINT(client.bottom), pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(window, screen);
    for (auto& pixel : pixels)
        pixel &= 0x00FFFFFF;
    return pixels;
}

TEST_F(MainWindow, TheScreenShowsEveryPixelTheStampsChanged)
{
    window.Show(SW_SHOWNORMAL);
    Pump();
    // Many stamps between two paints, as when the window is slow to paint: the screen
    // must still get every rectangle they changed, to its last row and column.
    for (int tick = 0; tick < 300; ++tick)
        window.Timer1_Timer();
    HWND scene = window.scene().window();
    UpdateWindow(scene);
    const std::vector<tamberlow::Pixel> shown = OnScreen(scene);
    const tamberlow::Surface& drawn = window.scene().surface();
    RECT client;
    GetClientRect(scene, &client);
    int wrong = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            wrong += shown[std::size_t(y) * std::size_t(client.right) + std::size_t(x)]
                != (drawn.scanline(y)[x] & 0x00FFFFFF);
    EXPECT_EQ(wrong, 0) << "of " << client.right << " x " << client.bottom << " pixels on screen";
}

TEST_F(MainWindow, FocusStartsOnStopAndTabFollowsTheDefinition)
{
    window.Show(SW_SHOWNORMAL);
    SetForegroundWindow(main);
    Pump();
    std::vector<std::wstring> order;
    HWND control = GetFocus();
    for (std::size_t i = 0; i < form::TabOrder.size(); ++i) {
        order.push_back(TextOf(control));
        control = GetNextDlgTabItem(main, control, FALSE);
    }
    std::vector<std::wstring> expected;
    for (std::string_view name : form::TabOrder)
        for (const auto& definition : form::Controls)
            if (definition.name == name)
                expected.push_back(tamberlow::Wide(definition.caption));
    EXPECT_EQ(order, expected);
    EXPECT_EQ(control, Child(main, form::Command1)) << "Tab comes round to the first again";
}

TEST_F(MainWindow, TheAboutDialogIsModalAndCentredOnTheWindowsFrame)
{
    window.Show(SW_SHOWNORMAL);
    Pump();
    window.mnuAuthor_Click();
    ASSERT_NE(window.about(), nullptr);
    HWND dialog = window.about()->window();
    EXPECT_FALSE(IsWindowEnabled(main)) << "the main window takes no input while the dialog is up";
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), main);
    const LONG_PTR style = GetWindowLongPtrW(dialog, GWL_STYLE);
    EXPECT_EQ(style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, Pixels(about::ClientWidth, GetDpiForWindow(main)));
    EXPECT_EQ(client.bottom, Pixels(about::ClientHeight, GetDpiForWindow(main)));
    RECT owner;
    RECT frame;
    GetWindowRect(main, &owner);
    GetWindowRect(dialog, &frame);
    EXPECT_LE(std::abs((owner.left + owner.right) - (frame.left + frame.right)), 1);
    EXPECT_LE(std::abs((owner.top + owner.bottom) - (frame.top + frame.bottom)), 1);

    SendMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(main)) << "the main window cannot be closed while the dialog is up";
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(dialog)) << "the dialog has no close box";
    SendMessageW(Child(dialog, about::cmdOk), BM_CLICK, 0, 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(GetActiveWindow(), main) << "the window is active again once the dialog has gone";
}

TEST(FatalErrors, AFailureStopsTheAnimationShowsItsBoxAndQuitsWithStatus1)
{
    // A window of an earlier test may have left its quit message, which would end the box at once.
    Pump();
    HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    CountingResolution resolution;
    tamberlow::AnimationTimer timer(owner, 1, form::TimerIntervalMilliseconds, resolution);
    timer.SetEnabled(true);
    tamberlow::FatalErrors fatalErrors(timer);
    // Answers the message box as a user would, from beside it.
    std::atomic<HWND> box = nullptr;
    std::thread user([&] {
        for (int tries = 0; tries < 1000 && box == nullptr; ++tries) {
            box = FindWindowW(L"#32770", tamberlow::Wide(form::Caption).c_str());
            if (box == nullptr)
                Sleep(10);
        }
        if (box != nullptr)
            PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    fatalErrors.Run([] { throw std::logic_error("a handler's own fault"); });
    user.join();
    EXPECT_NE(box.load(), nullptr) << "no message box titled Tamberlow";
    EXPECT_FALSE(timer.enabled());
    EXPECT_EQ(resolution.ended, 1);
    EXPECT_TRUE(fatalErrors.reported());
    MSG quit;
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the message loop is not left";
    EXPECT_EQ(quit.wParam, WPARAM(EXIT_FAILURE));
    DestroyWindow(owner);
}

} // namespace
