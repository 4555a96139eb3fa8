// SPDX-License-Identifier: MIT
#include "ui/Accessibility.h"
#include "ui/ProgramIcon.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QStyle>

#include <cstdlib>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("tamberlow");
    QApplication::setDesktopFileName("tamberlow");
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(tamberlow::ProgramIcon())));
    tamberlow::InstallAccessibility();
    tamberlow::frmMain window;
    // A background that could not be loaded has been reported; the window is never shown.
    if (window.failed())
        return EXIT_FAILURE;
    window.move(QStyle::alignedRect(
        Qt::LeftToRight, Qt::AlignCenter, window.size(), QApplication::primaryScreen()->availableGeometry())
                    .topLeft());
    window.show();
    return QApplication::exec();
}
