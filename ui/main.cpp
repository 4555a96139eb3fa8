// SPDX-License-Identifier: MIT
#include "ui/Application.h"
#include "ui/ProgramIcon.h"
#include "ui/frmMain.h"

#include <QScreen>
#include <QStyle>

#include <cstdlib>
#include <exception>

int main(int argc, char* argv[])
{
    using tamberlow::Application;
    Application application(argc, argv);
    Application::setApplicationName("tamberlow");
    Application::setDesktopFileName("tamberlow");
    Application::setWindowIcon(tamberlow::ProgramIcon());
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
