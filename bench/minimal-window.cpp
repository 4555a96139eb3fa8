// SPDX-License-Identifier: MIT
// The least a Qt Widgets program does to show a main window, as the baseline for
// Tamberlow's start-up time.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.show();
    return application.exec();
}
