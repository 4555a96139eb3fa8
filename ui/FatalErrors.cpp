// SPDX-License-Identifier: MIT
#include "ui/FatalErrors.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace tamberlow {

void FatalErrors::Report(const char* message)
{
    // The message box runs the event loop: no stamp may land behind it.
    animation.stop();
    if (reported_)
        return;
    reported_ = true;
    std::fprintf(stderr, "tamberlow: %s\n", message);
    QMessageBox::critical(nullptr, "Tamberlow", QString::fromUtf8(message));
    // Leaves the main event loop, so that main returns and Qt tears down as after a normal close.
    // Before that loop runs, main itself asks whether the window failed.
    QCoreApplication::exit(EXIT_FAILURE);
}

} // namespace tamberlow
