// SPDX-License-Identifier: MIT
#include "ui/FatalErrors.h"

#include "engine/Error.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <unistd.h>

using tamberlow::Error;
using tamberlow::FatalErrors;
using tamberlow::frmMain;
using tamberlow::RandomSource;
using tamberlow::TickClock;

namespace {

// Sends standard error to a temporary file until finish() hands back what was written.
class StandardErrorCapture {
public:
    StandardErrorCapture()
        : file(std::tmpfile())
        , saved(dup(STDERR_FILENO))
    {
        std::fflush(stderr);
        dup2(fileno(file), STDERR_FILENO);
    }
    ~StandardErrorCapture() { std::fclose(file); }

    QString finish()
    {
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        std::string text;
        std::rewind(file);
        for (int c; (c = std::fgetc(file)) != EOF;)
            text += char(c);
        return QString::fromStdString(text);
    }

private:
    std::FILE* file;
    int saved;
};

// Answers every message box that comes up once it has been shown for a while, noting the title and
// text of each. Its own timer keeps looking while a box is up, which also shows that timers other
// than the animation's go on.
class MessageBoxAnswerer {
public:
    QStringList shown;
    // Runs once, while the first box is up.
    std::function<void()> whileTheFirstIsShown;

    MessageBoxAnswerer()
    {
        QObject::connect(&look, &QTimer::timeout, [this] { answer(); });
        look.start(5);
    }

private:
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (box != current) {
            current = box;
            shownFor.start();
            shown << box->windowTitle() + ": " + box->text();
            if (shown.size() == 1 && whileTheFirstIsShown)
                whileTheFirstIsShown();
        } else if (shownFor.elapsed() >= 50) {
            box->accept();
        }
    }

    QTimer look;
    QPointer<QMessageBox> current;
    QElapsedTimer shownFor;
};

// A draw of the random source: a value, or a failure.
using Draw = std::function<float()>;

// Throws an exception of some kind with the message given.
using Failure = std::function<void(const std::string&)>;

// Draws 0.5 until told to fail, then draws as told.
class FailingRandom final : public RandomSource {
public:
    Draw failure;

    void Reseed(float) override { }
    float Next() override { return failing ? failure() : 0.5f; }

    bool failing = false;
};

// Runs the application's event loop until it exits, or for ten seconds at most; returns its status.
int RunUntilExit()
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    watchdog.start(10'000);
    return QApplication::exec();
}

} // namespace

Q_DECLARE_METATYPE(Draw)
Q_DECLARE_METATYPE(Failure)

class FatalErrorsTest : public QObject {
    Q_OBJECT

private slots:
    void aFailureIsReportedOnceStopsTheAnimationAndEndsTheProgram_data()
    {
        QTest::addColumn<Failure>("failure");
        // The engine's own failures, and any other exception of the standard library's families.
        QTest::newRow("tamberlow::Error") << Failure([](const std::string& what) { throw Error(what); });
        QTest::newRow("std::runtime_error")
            << Failure([](const std::string& what) { throw std::runtime_error(what); });
        QTest::newRow("std::logic_error")
            << Failure([](const std::string& what) { throw std::logic_error(what); });
    }

    void aFailureIsReportedOnceStopsTheAnimationAndEndsTheProgram()
    {
        QFETCH(Failure, failure);
        const QString message = "Overflow: a stamp position is not a finite number.";
        QTimer animation;
        animation.setInterval(5);
        int ticks = 0;
        connect(&animation, &QTimer::timeout, [&] { ++ticks; });
        animation.start();
        FatalErrors fatalErrors(animation);

        int ticksWhenShown = -1;
        bool secondFailedWhileShown = false;
        MessageBoxAnswerer answerer;
        answerer.whileTheFirstIsShown = [&] {
            ticksWhenShown = ticks;
            // A posted call, not a timer event: the report's own event loop delivers it.
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    secondFailedWhileShown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    fatalErrors.Run([] { throw Error("a second failure"); });
                },
                Qt::QueuedConnection);
        };
        QTimer::singleShot(30, [&] { fatalErrors.Run([&] { failure(message.toStdString()); }); });

        StandardErrorCapture standardError;
        const int status = RunUntilExit();
        const QString written = standardError.finish();

        QCOMPARE(status, EXIT_FAILURE);
        QVERIFY(fatalErrors.reported());
        QVERIFY(secondFailedWhileShown);
        QCOMPARE(answerer.shown, QStringList { "Tamberlow: " + message });
        QCOMPARE(written, "tamberlow: " + message + "\n");
        QVERIFY(ticksWhenShown > 0);
        QCOMPARE(ticks, ticksWhenShown);
        QVERIFY(!animation.isActive());
    }

    void aFailingStampEndsTheProgram_data()
    {
        QTest::addColumn<Draw>("failure");
        QTest::addColumn<QString>("report");
        // A draw far outside [0, 1) puts the stamp out of the range of a place.
        QTest::newRow("a stamp out of range") << Draw([] { return 1e30f; }) << "";
        QTest::newRow("out of memory")
            << Draw([]() -> float { throw std::bad_alloc(); }) << QString("Tamberlow has run out of memory.");
    }

    // Through the main window's own timer: the first failing stamp is reported once, on
    // standard error and in a message box, and the program ends with status 1.
    void aFailingStampEndsTheProgram()
    {
        QFETCH(Draw, failure);
        QFETCH(QString, report);
        TickClock clock(36000);
        FailingRandom random;
        random.failure = failure;
        frmMain window(TAMBERLOW_ASSETS "/back.jpg", clock, random);
        QVERIFY(!window.failed());
        window.show();
        window.cmdStart_Click();
        QTimer::singleShot(50, [&] { random.failing = true; });
        MessageBoxAnswerer answerer;

        StandardErrorCapture standardError;
        const int status = RunUntilExit();
        const QString written = standardError.finish();

        QCOMPARE(status, EXIT_FAILURE);
        QVERIFY(window.failed());
        QCOMPARE(answerer.shown.size(), 1);
        const QString message = answerer.shown[0].mid(QString("Tamberlow: ").size());
        QVERIFY2(
            answerer.shown[0].startsWith("Tamberlow: ") && !message.isEmpty(), qPrintable(answerer.shown[0]));
        if (!report.isEmpty())
            QCOMPARE(message, report);
        QCOMPARE(written, "tamberlow: " + message + "\n");
        QVERIFY(!window.findChild<QTimer*>("Timer1")->isActive());
    }

    void aBackgroundThatCannotBeLoadedIsReportedAndTheWindowNeverShown()
    {
        QTemporaryDir folder;
        const QString missing = folder.filePath("missing.jpg");
        MessageBoxAnswerer answerer;
        StandardErrorCapture standardError;
        frmMain window(missing.toStdString());
        const QString written = standardError.finish();

        QVERIFY(window.failed());
        QVERIFY(!window.isVisible());
        QCOMPARE(answerer.shown.size(), 1);
        QVERIFY2(answerer.shown[0].startsWith("Tamberlow: ") && answerer.shown[0].contains(missing),
            qPrintable(answerer.shown[0]));
        QCOMPARE(written, "tamberlow: " + answerer.shown[0].mid(QString("Tamberlow: ").size()) + "\n");
    }
};

QTEST_MAIN(FatalErrorsTest)
#include "FatalErrorsTest.moc"
