// SPDX-License-Identifier: MIT
#include "ui/Application.h"

#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace tamberlow {

bool Application::notify(QObject* receiver, QEvent* event)
{
    if (reporting && event->type() == QEvent::Timer)
        return true;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportFatalError(error.what());
        // Leaves every event loop, the About dialog's too, so main returns and tears down as usual.
        exit(EXIT_FAILURE);
        return true;
    }
}

void Application::ReportFatalError(const char* text)
{
    if (reporting)
        return;
    reporting = true;
    std::fprintf(stderr, "tamberlow: %s\n", text);
    QMessageBox::critical(nullptr, "Tamberlow", QString::fromUtf8(text));
}

} // namespace tamberlow
