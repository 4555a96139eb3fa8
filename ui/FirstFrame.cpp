// SPDX-License-Identifier: MIT
#include "ui/FirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace tamberlow {

namespace {

    // A window that is never painted, as one mapped on another workspace, still gets the work done.
    constexpr int LatestMilliseconds = 1000;

    class FirstFrameWatcher final : public QObject {
    public:
        FirstFrameWatcher(QWidget& window, std::function<void()> work)
            : QObject(&window)
            , window(window)
            , work(std::move(work))
        {
            window.installEventFilter(this);
            QTimer::singleShot(LatestMilliseconds, this, [this] { Run(); });
        }

        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                Run();
            return false;
        }

    private:
        void Run()
        {
            if (done)
                return;
            done = true;
            window.removeEventFilter(this);
            // A zero timer fires once the paint under way has been flushed to the screen.
            QTimer::singleShot(0, &window, std::move(work));
            deleteLater();
        }

        QWidget& window;
        std::function<void()> work;
        bool done = false;
    };

} // namespace

void AfterFirstFrame(QWidget& window, std::function<void()> work)
{
    new FirstFrameWatcher(window, std::move(work));
}

} // namespace tamberlow
