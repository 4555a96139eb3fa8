// SPDX-License-Identifier: MIT
#include "ui/Application.h"
#include "ui/ProgramIcon.h"
#include "ui/frmMain.h"

#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QtGlobal>

#include <cstdlib>
#include <exception>

namespace {

// On a Wayland desktop the windows go through Xwayland when it is there: only
// an X window manager keeps them fixed in size, the main window without
// maximise and the About dialog without title-bar buttons, centred on its
// owner. A platform the user names in QT_QPA_PLATFORM still wins.
void PreferX11WhereAvailable()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace

int main(int argc, char* argv[])
{
    using tamberlow::Application;
    PreferX11WhereAvailable();
    Application application(argc, argv);
    Application::setApplicationName("tamberlow");
    Application::setDesktopFileName("tamberlow");
    Application::setWindowIcon(QIcon(QPixmap::fromImage(tamberlow::ProgramIcon())));
    try {
        tamberlow::frmMain window;
        window.move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
            Application::primaryScreen()->availableGeometry())
                        .topLeft());
        window.show();
        return Application::exec();
    } catch (const std::exception& error) {
        application.ReportFatalError(error.what());
        return EXIT_FAILURE;
    }
}
