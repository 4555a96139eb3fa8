// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>

namespace tamberlow {

// The program's application object. Every failure is fatal: whatever an event
// handler throws is reported once, and then every event loop is left, so that
// exec() returns EXIT_FAILURE and the program ends as after a normal close.
class Application final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override;

    // Writes "tamberlow: <text>" to standard error and shows the text in a message
    // box. Only the first report is made; the animation does not tick behind it.
    void ReportFatalError(const char* text);

private:
    bool reporting = false;
};

} // namespace tamberlow
