// SPDX-License-Identifier: MIT
// Prints, as shell assignments for tests/e2e/common.sh and the page's tests, where
// the windows put what the tests look at and click, in pixels: the size of the
// main window's client area below the menu bar and of the About dialog, the
// scene's top-left corner in the client area, and the centre of each button
// there; and every shown control's rectangle in its window's client area, as
// place_WINDOW_NAME='LEFT TOP WIDTH HEIGHT'.

#include "forms/Forms.h"
#include "ui/Controls.h"
#include "ui/frmAuthor.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QPushButton>

#include <cstdio>
#include <span>
#include <string>

namespace {

void Print(const char* name, int value)
{
    std::printf("%s=%d\n", name, value);
}

void PrintRect(const std::string& name, const QRect& rect)
{
    std::printf("%s='%d %d %d %d'\n", name.c_str(), rect.x(), rect.y(), rect.width(), rect.height());
}

void PrintPlaces(
    const char* window, const QWidget& client, std::span<const tamberlow::forms::Control> controls)
{
    for (const tamberlow::forms::Control& definition : controls) {
        const QString name = tamberlow::Text(definition.name);
        const auto* control = client.window()->findChild<QWidget*>(name);
        if (!control->isVisibleTo(client.window()))
            continue;
        const QPoint origin = control->mapTo(&client, QPoint(0, 0));
        PrintRect("place_" + std::string(window) + "_" + name.toStdString(), QRect(origin, control->size()));
    }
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
    PrintPlaces("frmMain", *client, tamberlow::forms::frmMain::Controls);
    const tamberlow::frmAuthor about(&window);
    Print("about_width", about.width());
    Print("about_height", about.height());
    PrintPlaces("frmAuthor", about, tamberlow::forms::frmAuthor::Controls);
    return 0;
}
