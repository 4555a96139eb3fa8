// SPDX-License-Identifier: MIT
// The baseline for Tamberlow's start-up time: a plain Qt Widgets program that
// shows the same window, built from Qt's own widgets alone. It has the same
// title, icon, menu bar, frames, buttons and size, and shows the background
// picture as Qt itself reads it. As Tamberlow does, it reads and sets the icon
// only once the window has painted its first frame.
//
// plain-window BACKGROUND ICON...

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Sets the icon once the window's first paint is done: a zero timer fires after that paint is flushed.
class IconAfterFirstPaint final : public QObject {
public:
    IconAfterFirstPaint(QWidget& window, std::function<void()> setIcon)
        : setIcon(std::move(setIcon))
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, setIcon);
        }
        return false;
    }

private:
    std::function<void()> setIcon;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s BACKGROUND ICON...\n", argv[0]);
        return 2;
    }
    QMainWindow window;
    window.setWindowTitle("Tamberlow");
    window.menuBar()->addAction("About The Author");
    auto* client = new QWidget;
    client->setFixedSize(508, 455);
    window.setCentralWidget(client);
    auto* picture = new QGroupBox("Picture", client);
    picture->setGeometry(4, 2, 498, 384);
    auto* scene = new QLabel(picture);
    scene->setPixmap(QPixmap(QString::fromLocal8Bit(argv[1])));
    scene->setGeometry(9, 18, 480, 360);
    auto* controls = new QGroupBox("Controls", client);
    controls->setGeometry(121, 394, 267, 54);
    const struct {
        const char* caption;
        int left;
        int width;
    } buttons[]
        = { { "Start Animation", 7, 81 }, { "Stop Animation", 88, 81 }, { "Clear PictureBox", 169, 90 } };
    for (const auto& button : buttons)
        (new QPushButton(button.caption, controls))->setGeometry(button.left, 17, button.width, 27);
    window.setFixedSize(window.sizeHint());
    window.move(QStyle::alignedRect(
        Qt::LeftToRight, Qt::AlignCenter, window.size(), QApplication::primaryScreen()->availableGeometry())
                    .topLeft());
    IconAfterFirstPaint iconLater(window, [&] {
        QIcon icon;
        for (int i = 2; i < argc; ++i)
            icon.addFile(QString::fromLocal8Bit(argv[i]));
        QApplication::setWindowIcon(icon);
    });
    window.show();
    return QApplication::exec();
}
