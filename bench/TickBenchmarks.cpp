// SPDX-License-Identifier: MIT
#include "TestPictures.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWindow>

#include <benchmark/benchmark.h>
#include <exception>
#include <memory>

namespace tamberlow {

namespace {

    // Counts the paints a widget receives, to show that every tick reaches the screen.
    class PaintCounter final : public QObject {
    public:
        int paints = 0;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            return QObject::eventFilter(watched, event);
        }
    };

    bool ShowAndWaitForExposure(QWidget& window)
    {
        window.show();
        QElapsedTimer waited;
        waited.start();
        while (!window.windowHandle() || !window.windowHandle()->isExposed()) {
            if (waited.elapsed() > 5000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        QCoreApplication::processEvents();
        return true;
    }

    // One timer tick of the shown window: the stamp, and the repaint it schedules.
    void BM_Tick(benchmark::State& state)
    {
        std::unique_ptr<frmMain> window;
        try {
            window = std::make_unique<frmMain>(bench::TestJpeg(int(state.range(0)), int(state.range(1))));
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            return;
        }
        if (!ShowAndWaitForExposure(*window)) {
            state.SkipWithError("The window was not exposed within five seconds.");
            return;
        }
        auto* picBack = window->findChild<QWidget*>("picBack");
        if (!picBack) {
            state.SkipWithError("The window has no picBack.");
            return;
        }
        PaintCounter counter;
        picBack->installEventFilter(&counter);
        for (auto _ : state) {
            window->Timer1_Timer();
            QCoreApplication::processEvents();
        }
        picBack->removeEventFilter(&counter);
        state.counters["paints_per_tick"] = double(counter.paints) / double(state.iterations());
    }

} // namespace

BENCHMARK(BM_Tick)->Args({ 480, 360 })->Args({ 8000, 6000 })->Unit(benchmark::kMicrosecond);

} // namespace tamberlow
