#include "ui/ProgramIcon.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QStyle>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

// Every failure is fatal: whatever a handler throws is reported here, once, and ends the program.
class Application final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        // The animation must not tick on behind the report.
        if (reporting && event->type() == QEvent::Timer)
            return true;
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            ReportFatalError(error.what());
        }
    }

    [[noreturn]] void ReportFatalError(const char* text)
    {
        std::fprintf(stderr, "tamberlow: %s\n", text);
        if (!reporting) {
            reporting = true;
            QMessageBox::critical(nullptr, "Tamberlow", QString::fromUtf8(text));
        }
        std::exit(EXIT_FAILURE);
    }

private:
    bool reporting = false;
};

} // namespace

int main(int argc, char* argv[])
{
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
    }
}
