// SPDX-License-Identifier: MIT
// Prints, as shell assignments for tests/e2e/common.sh, where the windows put
// what the end-to-end tests look at and click, in pixels: the size of the main
// window's client area below the menu bar and of the About dialog, the scene's
// top-left corner in the client area, and the centre of each button there.

#include "ui/frmAuthor.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QPushButton>

#include <cstdio>

namespace {

void Print(const char* name, int value)
{
    std::printf("%s=%d\n", name, value);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    tamberlow::frmMain window(TAMBERLOW_ASSETS "/back.jpg");
    if (window.failed())
        return 1;
    const QWidget* client = window.centralWidget();
    Print("client_width", client->width());
    Print("client_height", client->height());
    const QPoint scene = window.findChild<QWidget*>("picBack")->mapTo(client, QPoint(0, 0));
    Print("scene_left", scene.x());
    Print("scene_top", scene.y());
    for (const char* name : { "cmdStart", "Command1", "cmdClear" }) {
        const auto* button = window.findChild<QPushButton*>(name);
        const QPoint centre = button->mapTo(client, button->rect().center());
        std::printf("centre_%s='%d %d'\n", name, centre.x(), centre.y());
    }
    const tamberlow::frmAuthor about(&window);
    Print("about_width", about.width());
    Print("about_height", about.height());
    return 0;
}
