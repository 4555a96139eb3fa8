// SPDX-License-Identifier: MIT
#include "ui/Application.h"

#include "engine/Error.h"

#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

using namespace tamberlow;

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

    std::string finish()
    {
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        std::string text;
        std::rewind(file);
        for (int c; (c = std::fgetc(file)) != EOF;)
            text += char(c);
        return text;
    }

private:
    std::FILE* file;
    int saved;
};

} // namespace

class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void aHandlersErrorIsReportedOnceAndEndsTheProgram()
    {
        const QString message = "Overflow: a stamp position is not a finite number.";
        int ticks = 0;
        QTimer animation;
        animation.setInterval(5);
        connect(&animation, &QTimer::timeout, [&] { ++ticks; });
        animation.start();

        QString shownTitle, shownText;
        int ticksWhenShown = -1, ticksWhenClosed = -1;
        // The report's message box runs a loop of its own; this call waits in it for the box, then answers
        // it.
        std::function<void()> answerTheBox = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                QMetaObject::invokeMethod(qApp, answerTheBox, Qt::QueuedConnection);
                return;
            }
            shownTitle = box->windowTitle();
            shownText = box->text();
            ticksWhenShown = ticks;
            QTest::qWait(50);
            ticksWhenClosed = ticks;
            box->accept();
        };
        QTimer::singleShot(30, [&] {
            QMetaObject::invokeMethod(qApp, answerTheBox, Qt::QueuedConnection);
            throw Error(message.toStdString());
        });
        // A second failure while the first is being reported adds no second report.
        QTimer::singleShot(31, [&] { throw Error("a second failure"); });

        StandardErrorCapture standardError;
        int status = QApplication::exec();
        std::string written = standardError.finish();

        QCOMPARE(status, EXIT_FAILURE);
        QCOMPARE(shownTitle, QString("Tamberlow"));
        QCOMPARE(shownText, message);
        QCOMPARE(QString::fromStdString(written), "tamberlow: " + message + "\n");
        QVERIFY(ticksWhenShown > 0);
        QCOMPARE(ticksWhenClosed, ticksWhenShown);
    }
};

int main(int argc, char* argv[])
{
    Application application(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ApplicationTest.moc"
