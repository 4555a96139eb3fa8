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
            // Leaves every event loop, the About dialog's too, so main returns and tears down as usual.
            exit(EXIT_FAILURE);
            return true;
        }
    }

    void ReportFatalError(const char* text)
    {
        if (reporting)
            return;
        reporting = true;
        std::fprintf(stderr, "tamberlow: %s\n", text);
        QMessageBox::critical(nullptr, "Tamberlow", QString::fromUtf8(text));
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
        return EXIT_FAILURE;
    }
}
