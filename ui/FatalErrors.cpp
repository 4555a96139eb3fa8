// SPDX-License-Identifier: MIT
#include "ui/FatalErrors.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>

namespace tamberlow {

void QtEnding::StopAnimation()
{
    animation.stop();
}

void QtEnding::ShowAndEnd(const char* message)
{
    QMessageBox::critical(nullptr, "Tamberlow", QString::fromUtf8(message));
    // Leaves the main event loop, so that main returns and Qt tears down as after a normal close.
    // Before that loop runs, main itself asks whether the window failed.
    QCoreApplication::exit(EXIT_FAILURE);
}

} // namespace tamberlow
