// SPDX-License-Identifier: MIT
#include "ui/frmMain.h"

#include "TextColour.h"
#include "ui/PictureBoxWidget.h"
#include "ui/frmAuthor.h"

#include <QApplication>
#include <QGroupBox>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

using tamberlow::ControlPlacement;
using tamberlow::frmAuthor;
using tamberlow::frmMain;
using tamberlow::PictureBoxWidget;
using tamberlow::Surface;
using tamberlow::forms::Twips;
namespace form = tamberlow::forms::frmMain;

namespace {

// Where the window's layout table puts the control named name, in pixels.
QRect Placed(const frmMain& window, const QString& name)
{
    // The first entry whose control has the name wins. Falling out of the loop ends the process
    // through qFatal, so callers get a real rectangle and need no check for an empty one.
    for (const ControlPlacement& placement : window.layout())
        if (placement.control->objectName() == name)
            return placement.pixels();
    qFatal("no placement for %s", qPrintable(name));
}

// The area below the menu bar. The window test expects the central widget to have exactly this
// size, and the whole window to be taller by the menu bar's height.
const QSize ClientSize(Twips(form::ClientWidth), Twips(form::ClientHeight));

// Returns a reference to an object that stays in window's object tree, so it is valid only as long
// as that object lives. A missing name ends the process rather than failing one test.
template<class Control = QWidget> Control& Find(const QObject& window, const char* name)
{
    // The search covers descendants at any depth, so a button inside a frame is found from the
    // window. An object of the right name but another type counts as missing.
    auto* control = window.findChild<Control*>(name);
    if (!control)
        qFatal("no control %s", name);
    return *control;
}

// Opens the About dialog by its menu item, runs check on it, then closes it with its button.
template<class Check> void WithAboutDialog(frmMain& window, Check check)
{
    // A menu item is an action and not a widget, so the click goes to the menu bar, at the centre
    // of the rectangle that the bar gives the item.
    QMenuBar* menuBar = window.menuBar();
    QTest::mouseClick(
        menuBar, Qt::LeftButton, {}, menuBar->actionGeometry(&Find<QAction>(window, "mnuAuthor")).center());
    // The click has returned with the dialog open: it runs no event loop of its own.
    QPointer<frmAuthor> dialog = window.findChild<frmAuthor*>();
    // By default a failed check returns from this helper only, and the calling test carries on
    // without check having run. Callers therefore start their result variables at values that
    // fail.
    QVERIFY2(dialog && dialog->isVisible(), "the menu item's click should return with the dialog open");
    check(*dialog);
    QTest::mouseClick(&Find<QPushButton>(*dialog, "cmdOk"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    // The QPointer turns null when the dialog is destroyed. The click above has only to hide it;
    // this check keeps processing events, so a deferred deletion can take place.
    QTRY_VERIFY2(!dialog, "the dialog should be deleted once closed");
}

// Collects the rectangles a widget is asked to paint.
class PaintRecorder : public QObject {
public:
    QRegion region;

    // The region grows by union over successive paint events, in the watched widget's own
    // coordinates.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        // False passes the event on, so the widget still paints as usual.
        return false;
    }
};

} // namespace

// Each test builds its own window, so no window state passes between tests. What they share is the
// temporary folder with the three pictures that initTestCase writes, which is removed along with
// this object. A slot ending in _data supplies the rows for the slot of the same name without that
// ending.
class frmMainTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    QString picture(const char* name) const { return folder.filePath(name); }

    // Red rises from left to right and green from top to bottom, with blue constant. In a picture
    // 480 wide, x = 240 gives red 240 * 255 / 480 = 127 in integer division. JPEG is lossy, so the
    // tests compare loaded surfaces with each other and not with these computed values.
    void writePicture(const char* name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
        QVERIFY(image.save(picture(name), "JPEG", 95));
    }

private slots:
    // Qt Test runs this once before the tests, and a failure here keeps them from running.
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        writePicture("back.jpg", 480, 360);
        writePicture("large.jpg", 800, 600);
        writePicture("small.jpg", 200, 100);
    }

    void window()
    {
        frmMain window(picture("back.jpg").toStdString());
        QVERIFY(!window.failed());
        QCOMPARE(window.windowTitle(), "Tamberlow");
        // Equal minimum and maximum sizes are what fix the window's size.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The central widget starts directly under the menu bar, whose height depends on the style
        // and font and is therefore read from the bar. The geometry is checked after the window is
        // exposed, when its layout has been done.
        QCOMPARE(
            window.centralWidget()->geometry(), QRect(QPoint(0, window.menuBar()->height()), ClientSize));
        QCOMPARE(window.size(), ClientSize + QSize(0, window.menuBar()->height()));

        QList<QAction*> menu = window.menuBar()->actions();
        QCOMPARE(menu.size(), 1);
        QCOMPARE(menu[0]->objectName(), "mnuAuthor");
        QCOMPARE(menu[0]->text(), "About The Author");
        // With no submenu attached, clicking the item triggers it directly, which WithAboutDialog
        // relies on.
        QVERIFY(!menu[0]->menu());

        auto& Timer1 = Find<QTimer>(window, "Timer1");
        QVERIFY(!Timer1.isActive());
        QCOMPARE(Timer1.interval(), 10);
        // A precise timer aims at millisecond accuracy, whereas Qt's default coarse type tolerates
        // a 5% deviation.
        QCOMPARE(Timer1.timerType(), Qt::PreciseTimer);
    }

    // An empty parent means that the control sits directly on the central widget. Captions are
    // compared for group boxes and push buttons only, so the empty ones of the picture boxes are
    // not checked.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("shown");
        QTest::newRow("Frame1") << "Frame1"
                                << ""
                                << "Controls" << true;
        QTest::newRow("cmdStart") << "cmdStart"
                                  << "Frame1"
                                  << "Start Animation" << true;
        QTest::newRow("Command1") << "Command1"
                                  << "Frame1"
                                  << "Stop Animation" << true;
        QTest::newRow("cmdClear") << "cmdClear"
                                  << "Frame1"
                                  << "Clear PictureBox" << true;
        QTest::newRow("Frame2") << "Frame2"
                                << ""
                                << "Picture" << true;
        QTest::newRow("picBack") << "picBack"
                                 << "Frame2"
                                 << "" << true;
        QTest::newRow("picBuff") << "picBuff"
                                 << "Frame2"
                                 << "" << false;
        QTest::newRow("Sprite1") << "Sprite1"
                                 << ""
                                 << "" << false;
        QTest::newRow("Sprite2") << "Sprite2"
                                 << ""
                                 << "" << false;
        QTest::newRow("Sprite3") << "Sprite3"
                                 << ""
                                 << "" << false;
        QTest::newRow("Mask") << "Mask"
                              << ""
                              << "" << false;
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QString, caption);
        QFETCH(bool, shown);
        frmMain window(picture("back.jpg").toStdString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto& control = Find(window, qPrintable(name));
        if (parent.isEmpty())
            QCOMPARE(control.parentWidget(), window.centralWidget());
        else
            QCOMPARE(control.parentWidget()->objectName(), parent);
        // Geometry is relative to the parent, so a control in a frame is placed from that frame's
        // corner. The picture boxes take their picture's size, as backgroundSize checks, so the
        // 480 x 360 of back.jpg has to match the size the layout gives them.
        QCOMPARE(control.geometry(), Placed(window, name));
        // A widget counts as visible only when its ancestors are shown too, hence the window is
        // shown first.
        QCOMPARE(control.isVisible(), shown);
        if (auto* frame = qobject_cast<QGroupBox*>(&control))
            QCOMPARE(frame->title(), caption);
        else if (auto* button = qobject_cast<QPushButton*>(&control))
            QCOMPARE(button->text(), caption);
    }

    void stopAnimationHasTheFocus()
    {
        frmMain window(picture("back.jpg").toStdString());
        window.show();
        // Active and not merely exposed: the application has no focus widget while none of its
        // windows is active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Each pass checks the focus and then presses Tab. Command1 stands at both ends to prove
        // that the order wraps round after cmdClear.
        for (const char* name : { "Command1", "cmdStart", "cmdClear", "Command1" }) {
            QCOMPARE(QApplication::focusWidget(), &Find(window, name));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    }

    void startStopClear()
    {
        frmMain window(picture("back.jpg").toStdString());
        window.show();
        auto& picBack = Find<PictureBoxWidget>(window, "picBack");
        auto& Timer1 = Find<QTimer>(window, "Timer1");
        // A clone keeps the picture as it was before any stamp, for the comparisons below.
        const Surface background = picBack.surface().clone();

        QTest::mouseClick(&Find(window, "cmdClear"), Qt::LeftButton);
        QVERIFY(picBack.surface() == background);

        QTest::mouseClick(&Find(window, "cmdStart"), Qt::LeftButton);
        QVERIFY(Timer1.isActive());
        // The ticks arrive through the event loop, which this check keeps running until the first
        // stamp shows.
        QTRY_VERIFY(picBack.surface() != background);

        QTest::mouseClick(&Find(window, "Command1"), Qt::LeftButton);
        QVERIFY(!Timer1.isActive());
        const Surface stopped = picBack.surface().clone();
        // Five timer intervals of 10 ms, with events processed, so a timer still running would
        // have time to stamp again.
        QTest::qWait(50);
        QVERIFY(picBack.surface() == stopped);

        QTest::mouseClick(&Find(window, "cmdClear"), Qt::LeftButton);
        QVERIFY(picBack.surface() == background);
        // The hidden picBuff still holds the unstamped background after the animation has run.
        QVERIFY(Find<PictureBoxWidget>(window, "picBuff").surface() == background);
    }

    void startingTwiceKeepsOneTimer()
    {
        frmMain window(picture("back.jpg").toStdString());
        auto& Timer1 = Find<QTimer>(window, "Timer1");
        window.cmdStart_Click();
        const int timerId = Timer1.timerId();
        // qSleep processes no events, so no tick can intervene. About 4 of the 10 ms are then
        // left, and the limit of 8 below tells that from a fresh start. If the sleep overruns, an
        // overdue timer reports 0 and still passes.
        QTest::qSleep(6);
        window.cmdStart_Click();
        QCOMPARE(Timer1.timerId(), timerId);
        QCOMPARE(Timer1.interval(), 10);
        // Started afresh, the timer would be 10 ms from its next tick again.
        QVERIFY2(Timer1.remainingTime() < 8, qPrintable(QString::number(Timer1.remainingTime())));
        QCOMPARE(window.findChildren<QTimer*>().size(), 1);
        window.Command1_Click();
        window.Command1_Click();
        QVERIFY(!Timer1.isActive());
    }

    void aMinimisedWindowKeepsStampingAndShowsEveryStampRestored()
    {
        frmMain window(picture("back.jpg").toStdString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto& picBack = Find<PictureBoxWidget>(window, "picBack");
        // A reference is enough here, since stamping leaves picBuff unchanged.
        const Surface& background = Find<PictureBoxWidget>(window, "picBuff").surface();
        window.showMinimized();
        window.cmdStart_Click();
        QTRY_VERIFY(picBack.surface() != background);
        // Lets about ten more ticks pass, so that several stamps pile up while the window is
        // minimised.
        QTest::qWait(100);
        window.Command1_Click();
        window.showNormal();
        // grab makes the widget paint itself into a pixmap, and RGB32 makes its pixels comparable
        // with the surface's. The size check below holds at a device pixel ratio of 1, as the
        // pixmap is measured in device pixels.
        QImage shown = picBack.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const Surface& scene = picBack.surface();
        QCOMPARE(shown.size(), QSize(scene.width(), scene.height()));
        for (int y = 0; y < scene.height(); ++y)
            for (int x = 0; x < scene.width(); ++x)
                if (shown.pixel(x, y) != scene.pixel(x, y))
                    QFAIL(qPrintable(QString("pixel (%1, %2) shows %3, not %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(shown.pixel(x, y), 8, 16)
                                         .arg(scene.pixel(x, y), 8, 16)));
    }

    void aStampRepaintsOnlyItsSquare()
    {
        frmMain window(picture("back.jpg").toStdString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto& picBack = Find<PictureBoxWidget>(window, "picBack");
        // Handles paints still pending from showing the window, which would otherwise enlarge the
        // recorded region.
        QCoreApplication::processEvents();
        PaintRecorder painted;
        picBack.installEventFilter(&painted);
        // A single tick, called directly with the timer stopped, so that just one stamp is
        // recorded.
        window.Timer1_Timer();
        QTRY_VERIFY(!painted.region.isEmpty());
        // One stamp covers 32 x 32 pixels; repainting the whole box would give 480 x 360.
        QCOMPARE(painted.region.boundingRect().size(), QSize(32, 32));
    }

    void backgroundSize_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::newRow("larger") << "large.jpg" << QSize(800, 600);
        QTest::newRow("smaller") << "small.jpg" << QSize(200, 100);
    }

    void backgroundSize()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        frmMain window(picture(qPrintable(file)).toStdString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Both boxes keep their corner from the layout but take their size from the picture.
        for (const char* name : { "picBack", "picBuff" }) {
            auto& box = Find<PictureBoxWidget>(window, name);
            QCOMPARE(box.geometry(), QRect(Placed(window, name).topLeft(), size));
            QCOMPARE(box.ScaleWidth(), float(size.width()));
            QCOMPARE(box.ScaleHeight(), float(size.height()));
        }
        // Neither the frame nor the client area follows the picture, even at 800 x 600.
        QCOMPARE(Find(window, "Frame2").geometry(), Placed(window, "Frame2"));
        QCOMPARE(window.centralWidget()->size(), ClientSize);
    }

    void aboutDialogIsModalAndTheAnimationGoesOn()
    {
        frmMain window(picture("back.jpg").toStdString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto& picBack = Find<PictureBoxWidget>(window, "picBack");
        window.cmdStart_Click();

        bool modal = false;
        bool stampedBehind = false;
        QString title;
        QPoint offCentre;
        // The lambda only records, and the checks follow once the dialog has closed, so a failed
        // one cannot leave the test with the dialog still open.
        WithAboutDialog(window, [&](frmAuthor& dialog) {
            modal = QApplication::activeModalWidget() == &dialog
                && dialog.windowModality() == Qt::ApplicationModal;
            title = dialog.windowTitle();
            offCentre = dialog.geometry().center() - window.geometry().center();
            const Surface before = picBack.surface().clone();
            // qWaitFor runs the event loop while the dialog is up, so the timer can tick, and it
            // returns false if no stamp comes before its timeout.
            stampedBehind = QTest::qWaitFor([&] { return picBack.surface() != before; });
        });
        QCOMPARE(title, "About The Author");
        QVERIFY(modal);
        // The horizontal and vertical offsets are added together: (1, 1) gives 2 and passes, (2,
        // 1) gives 3 and fails. The margin absorbs rounding of the centres.
        QVERIFY2(offCentre.manhattanLength() <= 2,
            qPrintable(QString("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
        QVERIFY(stampedBehind);
        QVERIFY(window.findChildren<frmAuthor*>().isEmpty());
    }

    void theMenuBarOpensFromTheKeyboard_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("F10") << Qt::Key_F10;
        QTest::newRow("Alt alone") << Qt::Key_Alt;
    }

    void theMenuBarOpensFromTheKeyboard()
    {
        QFETCH(Qt::Key, key);
        frmMain window(picture("back.jpg").toStdString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget* focus = QApplication::focusWidget();
        // A press of Alt carries its own modifier, as from a real keyboard. The bar reacts to Alt
        // alone when the key is released, so the release that follows matters.
        QTest::keyPress(focus, key, key == Qt::Key_Alt ? Qt::AltModifier : Qt::NoModifier);
        QTest::keyRelease(focus, key);
        QCOMPARE(window.menuBar()->activeAction(), &Find<QAction>(window, "mnuAuthor"));
        // The focus widget is asked for again because keyboard mode moves the focus to the menu
        // bar.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QPointer<frmAuthor> dialog = window.findChild<frmAuthor*>();
        QVERIFY2(
            dialog && dialog->isVisible(), "Return on the highlighted item should open the About dialog");
        QTest::keyClick(&Find(*dialog, "cmdOk"), Qt::Key_Return);
        QTRY_VERIFY(!dialog);
    }

    void closeRequestsWaitForTheDialog()
    {
        frmMain window(picture("back.jpg").toStdString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Starts as true so that the test fails if the dialog never opens and the lambda is not
        // run.
        bool closedBehindTheDialog = true;
        WithAboutDialog(window, [&](frmAuthor&) { closedBehindTheDialog = window.close(); });
        QVERIFY2(!closedBehindTheDialog, "the main window should not close while the About dialog is up");
        QVERIFY(window.isVisible());
        QVERIFY2(window.close(), "the main window should close once the About dialog is gone");
    }

    void requestsToGrowAreUndone_data()
    {
        QTest::addColumn<Qt::WindowState>("state");
        QTest::newRow("full screen") << Qt::WindowFullScreen;
        QTest::newRow("maximised") << Qt::WindowMaximized;
    }

    void requestsToGrowAreUndone()
    {
        QFETCH(Qt::WindowState, state);
        frmMain window(picture("back.jpg").toStdString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect placed = window.geometry();
        // The request goes to the native window's QWindow, which exists once the window has been
        // shown, and so bypasses the widget's own setWindowState.
        window.windowHandle()->setWindowStates(state);
        // The change and its undoing may take several events, so the state is polled; the position
        // and size must then be as before.
        QTRY_COMPARE(window.windowState(), Qt::WindowNoState);
        QCOMPARE(window.geometry(), placed);
    }

    void aboutDialogOpensAfresh()
    {
        frmMain window(picture("back.jpg").toStdString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QColor black(0, 0, 0);
        QList<QColor> colours;
        // Records the text colour before and after a mouse move over the dialog's Frame1. The
        // search starts from the dialog because the main window has a Frame1 too.
        auto hoverThenRecord = [&](frmAuthor& dialog) {
            auto& Text1 = Find<QPlainTextEdit>(dialog, "Text1");
            colours << TextColour(Text1);
            QMouseEvent move(
                QEvent::MouseMove, QPointF(4, 4), QPointF(4, 4), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            // sendEvent delivers the move at once, so the colour can be read on the next line
            // without running the event loop.
            QCoreApplication::sendEvent(&Find(dialog, "Frame1"), &move);
            colours << TextColour(Text1);
        };
        WithAboutDialog(window, hoverThenRecord);
        WithAboutDialog(window, hoverThenRecord);
        // The third colour is the telling one: black again on the second opening, though the first
        // dialog closed with blue text.
        QCOMPARE(colours, QList<QColor>({ black, QColor(0, 0, 255), black, QColor(0, 0, 255) }));
    }
};

// Supplies a main that creates the QApplication the widgets need and runs the private slots. The
// moc file is included below because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(frmMainTest)
#include "frmMainTest.moc"
