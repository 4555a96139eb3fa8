// SPDX-License-Identifier: MIT
// Every caption fits its control in whichever face the windows are given: run once with the
// fonts installed and once with DejaVu Sans alone, the face every system with fontconfig has,
// and told in TAMBERLOW_EXPECTED_FACE_frmMain and _frmAuthor which face each window should then
// show.
#include "ui/frmAuthor.h"
#include "ui/frmMain.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <memory>

using tamberlow::frmAuthor;
using tamberlow::frmMain;

namespace {

std::unique_ptr<QWidget> Open(const QString& window)
{
    if (window == "frmMain")
        return std::make_unique<frmMain>(TAMBERLOW_ASSETS "/back.jpg");
    return std::make_unique<frmAuthor>();
}

// The face as it resolves, and whether it is narrowed from its own width.
QString FaceName(const QFont& font)
{
    const int stretch = font.stretch();
    const bool narrowed = stretch != QFont::AnyStretch && stretch < QFont::Unstretched;
    return QFontInfo(font).family() + (narrowed ? " narrowed" : "");
}

} // namespace

class CaptionsTest : public QObject {
    Q_OBJECT

private slots:
    void captionFitsItsControl_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        for (const char* control : { "cmdStart", "Command1", "cmdClear", "Frame1", "Frame2" })
            QTest::addRow("frmMain %s", control) << "frmMain" << control;
        for (const char* control : { "cmdOk", "Frame1", "Frame2" })
            QTest::addRow("frmAuthor %s", control) << "frmAuthor" << control;
    }

    // The caption's ink, drawn centred in a button or from the left of a frame, stays inside the
    // control: within a button's frame, within a frame's width.
    void captionFitsItsControl()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        const std::unique_ptr<QWidget> opened = Open(window);
        auto* shown = opened->findChild<QWidget*>(control);
        QVERIFY(shown);
        QString caption;
        int room = shown->width();
        if (auto* button = qobject_cast<QPushButton*>(shown)) {
            caption = button->text();
            room -= 2 * shown->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, shown);
        } else {
            caption = qobject_cast<QGroupBox*>(shown)->title();
        }
        const int ink = QFontMetrics(shown->font()).boundingRect(caption).width();
        QVERIFY2(ink <= room,
            qPrintable(QString("\"%1\" is %2 pixels wide in %3 at %4 points, with room for %5")
                           .arg(caption)
                           .arg(ink)
                           .arg(FaceName(shown->font()))
                           .arg(shown->font().pointSizeF())
                           .arg(room)));
    }

    void windowsShowTheExpectedFace_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("frmMain") << "frmMain";
        QTest::newRow("frmAuthor") << "frmAuthor";
    }

    void windowsShowTheExpectedFace()
    {
        QFETCH(QString, window);
        const QString variable = "TAMBERLOW_EXPECTED_FACE_" + window;
        const QString expected = qEnvironmentVariable(qPrintable(variable));
        QVERIFY2(!expected.isEmpty(), qPrintable(variable + " should name the face, as CTest sets it"));
        QCOMPARE(FaceName(Open(window)->font()), expected);
    }
};

QTEST_MAIN(CaptionsTest)
#include "CaptionsTest.moc"
