// SPDX-License-Identifier: MIT
#include "ui/FirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace tamberlow {

namespace {

    class FirstFrameWatcher final : public QObject {
    public:
        FirstFrameWatcher(QWidget& window, std::function<void()> work)
            : QObject(&window)
            , work(std::move(work))
        {
            window.installEventFilter(this);
        }

        bool eventFilter(QObject* window, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                window->removeEventFilter(this);
                // A zero timer fires once this paint has been flushed to the screen.
                QTimer::singleShot(0, window, std::move(work));
                deleteLater();
            }
            return false;
        }

    private:
        std::function<void()> work;
    };

} // namespace

void AfterFirstFrame(QWidget& window, std::function<void()> work)
{
    new FirstFrameWatcher(window, std::move(work));
}

} // namespace tamberlow
