// SPDX-License-Identifier: MIT
#include "win/frmMain.h"

#include "engine/Sprites.h"
#include "win/Controls.h"
#include "win/Resources.h"

#include <windowsx.h>

namespace tamberlow {

namespace {

    namespace form = forms::frmMain;

    // Given to Timer1 when it is built; OnTimer checks each WM_TIMER against the timer's own id.
    constexpr UINT_PTR Timer1Id = 1;
    // Not IDOK nor IDCANCEL, which Enter and Escape send.
    constexpr int mnuAuthorId = 100;
    // Posted once the window is first painted: the background's untouched copy is made then.
    constexpr UINT CopyBackgroundMessage = WM_APP;

    // Not clipping its children: its background is the inside of the frames, which paint only their edges.
    constexpr DWORD Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

} // namespace

// The static is initialised by calling the lambda, so the class is registered on the first call
// and later calls only return the name.
const wchar_t* frmMain::ClassName()
{
    static const wchar_t* const name = [] {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW windowClass {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = frmMain::Procedure;
        windowClass.hInstance = instance;
        windowClass.hIcon
            = HICON(LoadImageW(instance, MAKEINTRESOURCEW(IDI_TAMBERLOW), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
        windowClass.hIconSm = HICON(LoadImageW(instance, MAKEINTRESOURCEW(IDI_TAMBERLOW), IMAGE_ICON,
            GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // A system colour passed as a class brush must be its index plus one, which keeps index 0
        // distinct from a null brush.
        windowClass.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = L"TamberlowMain";
        RegisterClassExW(&windowClass);
        return windowClass.lpszClassName;
    }();
    return name;
}

// Members are built in the order the class declares them: window_ comes first because Timer1 needs
// its handle, and the picture boxes come before the animation that is given them. The body then
// creates the controls, lays them out and loads the background.
frmMain::frmMain(const std::filesystem::path& backgroundFile, Clock& clock, RandomSource& random,
    TimerResolution& resolution)
    : window_(CreateFrame())
    , Timer1(window_, Timer1Id, form::TimerIntervalMilliseconds, resolution)
    , Sprite1(LoadSprite(SpriteImage::Sprite1))
    , Sprite2(LoadSprite(SpriteImage::Sprite2))
    , Sprite3(LoadSprite(SpriteImage::Sprite3))
    , Mask(LoadSprite(SpriteImage::Mask))
    , animation({ picBack, picBuff, Mask, Sprite1, Sprite2, Sprite3 }, clock, random, backgroundFile)
{
    // Messages sent while CreateFrame ran got the default handling; from here on Procedure passes
    // them to Handle, which relies on the members already being built.
    SetWindowLongPtrW(window_, GWLP_USERDATA, LONG_PTR(this));
    CreateControls(window_, controls, form::TabOrder);
    // Must follow CreateControls, as picBackWindow is null until the child window exists.
    picBack.Attach(picBackWindow);
    SetWindowTextW(picBackWindow, Wide(form::PictureName).c_str());
    Place(GetDpiForWindow(window_));
    Form_Load();
}

// A window closed by the user has already set window_ to null in WM_NCDESTROY, so it is not
// destroyed twice. Otherwise the members are still alive here, and Handle can use them for the
// messages DestroyWindow sends.
frmMain::~frmMain()
{
    if (window_ != nullptr)
        DestroyWindow(window_);
}

HWND frmMain::CreateFrame()
{
    HMENU menu = CreateMenu();
    AppendMenuW(menu, MF_STRING, mnuAuthorId, Wide(form::mnuAuthor).c_str());
    // Created without a size and without WS_VISIBLE: Place gives it its size and Show makes it
    // appear. The menu now belongs to the window and is destroyed with it.
    return CreateWindowExW(0, ClassName(), Wide(form::Caption).c_str(), Style, CW_USEDEFAULT, CW_USEDEFAULT,
        0, 0, nullptr, menu, GetModuleHandleW(nullptr), nullptr);
}

void frmMain::Show(int showCommand)
{
    RECT frame;
    GetWindowRect(window_, &frame);
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    // Half the spare space goes on each side: a frame 600 wide in a work area from 0 to 1920
    // starts at 660. A frame larger than the area gets a negative offset and overhangs both sides
    // equally.
    SetWindowPos(window_, nullptr, area.left + (area.right - area.left - (frame.right - frame.left)) / 2,
        area.top + (area.bottom - area.top - (frame.bottom - frame.top)) / 2, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window_, showCommand);
    // Sends WM_PAINT at once instead of waiting for the message loop, so the window's own painting
    // comes before the message posted next.
    UpdateWindow(window_);
    PostMessageW(window_, CopyBackgroundMessage, 0, 0);
}

void frmMain::Place(UINT dpi)
{
    SetClientSize(window_, form::ClientWidth, form::ClientHeight, dpi);
    PlaceControls(controls, form::Controls, dpi);
    font_ = FormFont(forms::DefaultFontSize, dpi,
        std::array { cmdStart, Command1, cmdClear, picBackWindow, Frame1, Frame2 });
    // The scene shows as much of its picture as fits up to the frame's edges.
    RECT view = PlaceInWindow(form::Controls, form::picBack, dpi);
    const RECT frame = PlaceInWindow(form::Controls, form::Frame2, dpi);
    // Only the left and top of picBack's own rectangle are kept; with a left of 10 and a frame
    // ending at 400, the view is 390 wide.
    view.right = frame.right;
    view.bottom = frame.bottom;
    picBack.Fit(view, dpi);
}

LRESULT CALLBACK frmMain::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Until the window's object is made, the system's defaults answer.
    auto* form = reinterpret_cast<frmMain*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return form != nullptr ? form->Handle(window, message, wParam, lParam)
                           : DefWindowProcW(window, message, wParam, lParam);
}

// Each HANDLE_MSG expands to a case that returns, so those messages never reach DefWindowProcW
// below.
LRESULT frmMain::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        HANDLE_MSG(window, WM_COMMAND, OnCommand);
        HANDLE_MSG(window, WM_TIMER, OnTimer);
        HANDLE_MSG(window, WM_ACTIVATE, OnActivate);
        HANDLE_MSG(window, WM_CLOSE, OnClose);
        HANDLE_MSG(window, WM_DESTROY, OnDestroy);
    case WM_DPICHANGED:
        OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case CopyBackgroundMessage:
        fatalErrors.Run([this] { animation.CopyBackground(); });
        return 0;
    // The last message the window gets. Clearing window_ tells the destructor there is nothing
    // left to destroy; the default call below still works because it uses the window parameter.
    case WM_NCDESTROY:
        window_ = nullptr;
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void frmMain::OnCommand(HWND, int id, HWND control, UINT code)
{
    // A menu choice arrives with no control and code 0. BN_CLICKED is 0 too, so the null control
    // is what tells the menu from a button.
    if (control == nullptr && id == mnuAuthorId && code == 0)
        mnuAuthor_Click();
    else if (code != BN_CLICKED)
        return;
    else if (control == cmdStart)
        cmdStart_Click();
    else if (control == Command1)
        Command1_Click();
    else if (control == cmdClear)
        cmdClear_Click();
}

void frmMain::OnTimer(HWND, UINT id)
{
    if (id == Timer1.id())
        Timer1_Timer();
}

// The default handling of WM_ACTIVATE, which would put the focus on the window itself, is not
// reached. Activation while minimized leaves the focus alone, and focus_ stays saved for later.
void frmMain::OnActivate(HWND, UINT state, HWND, BOOL minimized)
{
    // As a dialog does: the focus goes back to the control that had it, at first the first tab stop.
    if (state == WA_INACTIVE)
        focus_ = FocusedChild(window_);
    else if (!minimized)
        SetFocus(focus_ != nullptr ? focus_ : GetNextDlgTabItem(window_, nullptr, FALSE));
}

void frmMain::OnClose(HWND window)
{
    // While the About dialog is up the window takes no input, and so no close request either.
    if (about() == nullptr)
        DestroyWindow(window);
}

void frmMain::OnDestroy(HWND)
{
    // The window handle is still valid during WM_DESTROY, so the timer is stopped before the quit
    // message ends the loop in main.
    Timer1.SetEnabled(false);
    PostQuitMessage(0);
}

void frmMain::OnDpiChanged(UINT dpi, const RECT& suggested)
{
    // Only the suggested position is used; Place works out the size from the form's own
    // measurements at the new dpi.
    SetWindowPos(
        window_, nullptr, suggested.left, suggested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Place(dpi);
}

void frmMain::Form_Load()
{
    // A failure is recorded in fatalErrors, where main finds it through failed() before showing
    // the window. The untouched copy left out here is made when CopyBackgroundMessage arrives.
    fatalErrors.Run([this] { animation.LoadBackground(StampingAnimation::UntouchedCopy::Deferred); });
}

void frmMain::Timer1_Timer()
{
    fatalErrors.Run([this] { animation.StampNext(); });
}

void frmMain::cmdStart_Click()
{
    Timer1.SetEnabled(true);
}

void frmMain::Command1_Click()
{
    Timer1.SetEnabled(false);
}

void frmMain::cmdClear_Click()
{
    fatalErrors.Run([this] { animation.ClearPicture(); });
}

// Returns while the dialog is still open: its constructor disables this window, and the loop in
// main serves both. Closing it leaves about_ filled, so about() also asks whether it is open.
void frmMain::mnuAuthor_Click()
{
    // Each opening is a new dialog; the last one's window has gone.
    about_.emplace(window_);
}

} // namespace tamberlow
