// SPDX-License-Identifier: MIT
#include "ui/FirstFrame.h"

#include <QPaintEvent>
#include <QTest>
#include <QWidget>

using tamberlow::AfterFirstFrame;

namespace {

// Counts its paints.
class PaintedWidget final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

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
        PaintedWidget window;
        window.resize(100, 100);
        QList<int> paintsWhenRun;
        AfterFirstFrame(window, [&] { paintsWhenRun << window.paints; });
        if (shown) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        QTRY_COMPARE_WITH_TIMEOUT(paintsWhenRun.size(), 1, 3000);
        QCOMPARE(paintsWhenRun[0] > 0, shown);
        window.update();
        QTest::qWait(1200);
        QCOMPARE(paintsWhenRun.size(), 1);
    }
};

QTEST_MAIN(FirstFrameTest)
#include "FirstFrameTest.moc"
