// SPDX-License-Identifier: MIT
#include "ui/Accessibility.h"
#include "ui/FirstFrame.h"
#include "ui/ProgramIcon.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QtGlobal>

#include <cstdlib>

namespace {

// On a Wayland desktop the windows go through Xwayland when it is there: only
// an X window manager keeps them fixed in size, the main window without
// maximise and the About dialog without title-bar buttons, centred on its
// owner. Should no X server answer (a DISPLAY left over), Wayland is tried
// next. A platform the user names in QT_QPA_PLATFORM still wins.
void PreferX11WhereAvailable()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

} // namespace

int main(int argc, char* argv[])
{
    PreferX11WhereAvailable();
    QApplication application(argc, argv);
    QApplication::setApplicationName("tamberlow");
    QApplication::setDesktopFileName("tamberlow");
    tamberlow::InstallAccessibility();
    tamberlow::frmMain window;
    // A background that could not be loaded has been reported; the window is never shown.
    if (window.failed())
        return EXIT_FAILURE;
    window.move(QStyle::alignedRect(
        Qt::LeftToRight, Qt::AlignCenter, window.size(), QApplication::primaryScreen()->availableGeometry())
                    .topLeft());
    // Decoding the icon's eight sizes and handing them to the window manager would
    // hold up the first frame; the desktop takes the icon as readily a moment later.
    tamberlow::AfterFirstFrame(window, [] { QApplication::setWindowIcon(tamberlow::ProgramIcon()); });
    window.show();
    return QApplication::exec();
}
