// SPDX-License-Identifier: MIT
#include "ui/FirstFrame.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>

using tamberlow::AfterFirstFrame;

namespace {

// Counts its paints, and notes when the first came on the clock it is given.
class PaintedWidget final : public QWidget {
public:
    explicit PaintedWidget(const QElapsedTimer& clock)
        : clock(clock)
    {
    }

    int paints = 0;
    qint64 firstPaintAt = -1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (paints++ == 0)
            firstPaintAt = clock.elapsed();
    }

private:
    const QElapsedTimer& clock;
};

// Far less than the second the work waits at most for a window never painted, so that work
// which ignores the paint and runs only then cannot pass for work run on it.
constexpr qint64 SoonAfterThePaintMilliseconds = 300;

} // namespace

class FirstFrameTest : public QObject {
    Q_OBJECT

private slots:
    void theWorkRunsOnceAfterTheFirstPaint_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("a window shown") << true;
        QTest::newRow("a window never painted") << false;
    }

    void theWorkRunsOnceAfterTheFirstPaint()
    {
        QFETCH(bool, shown);
        QElapsedTimer clock;
        clock.start();
        PaintedWidget window(clock);
        window.resize(100, 100);
        QList<int> paintsWhenRun;
        qint64 ranAt = -1;
        AfterFirstFrame(window, [&] {
            paintsWhenRun << window.paints;
            ranAt = clock.elapsed();
        });
        if (shown) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        QTRY_COMPARE_WITH_TIMEOUT(paintsWhenRun.size(), 1, 3000);
        QCOMPARE(paintsWhenRun[0] > 0, shown);
        if (shown)
            QVERIFY2(ranAt - window.firstPaintAt < SoonAfterThePaintMilliseconds,
                qPrintable(
                    QString("painted at %1 ms, the work ran at %2 ms").arg(window.firstPaintAt).arg(ranAt)));
        window.update();
        QTest::qWait(1200);
        QCOMPARE(paintsWhenRun.size(), 1);
    }
};

QTEST_MAIN(FirstFrameTest)
#include "FirstFrameTest.moc"
