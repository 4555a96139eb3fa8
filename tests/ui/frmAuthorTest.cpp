// SPDX-License-Identifier: MIT
#include "ui/frmAuthor.h"

#include "TextColour.h"
#include "ui/Controls.h"

#include <QApplication>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

using tamberlow::frmAuthor;

namespace {

QRect FromTwips(int left, int top, int width, int height)
{
    auto pixels = [](int twips) { return int(std::lround(twips / 15.0)); };
    return { pixels(left), pixels(top), pixels(width), pixels(height) };
}

void MoveMouseOver(QWidget& widget)
{
    QPointF inside(widget.width() / 2.0, widget.height() - 2.0);
    QMouseEvent move(
        QEvent::MouseMove, inside, widget.mapToGlobal(inside), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

} // namespace

class frmAuthorTest : public QObject {
    Q_OBJECT

private slots:
    void window()
    {
        frmAuthor dialog;
        QCOMPARE(dialog.windowTitle(), "About The Author");
        QCOMPARE(dialog.windowFlags(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
        QCOMPARE(dialog.minimumSize(), QSize(327, 262));
        QCOMPARE(dialog.maximumSize(), QSize(327, 262));
        auto* cmdOk = dialog.findChild<QPushButton*>("cmdOk");
        QVERIFY(cmdOk->isDefault());
        auto* Command1 = dialog.findChild<QPushButton*>("Command1");
        QVERIFY(!Command1->isEnabled());
        QVERIFY(Command1->text().isEmpty());
        QCOMPARE(
            Command1->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).first(), Command1);
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Picture1") << "Picture1"
                                  << "" << FromTwips(15, 30, 4890, 3870) << "";
        QTest::newRow("Frame1") << "Frame1"
                                << "Picture1" << FromTwips(105, 60, 4590, 2010) << "About the author";
        QTest::newRow("Text1") << "Text1"
                               << "Frame1" << FromTwips(165, 285, 4245, 1575) << "";
        QTest::newRow("Frame2") << "Frame2"
                                << "Picture1" << FromTwips(120, 2115, 4590, 1200) << "Contacts";
        QTest::newRow("Text2") << "Text2"
                               << "Frame2" << FromTwips(150, 285, 4245, 750) << "";
        QTest::newRow("cmdOk") << "cmdOk"
                               << "Picture1" << FromTwips(1425, 3390, 2055, 330) << "Bye ";
        QTest::newRow("Command1") << "Command1"
                                  << "Picture1" << FromTwips(0, 0, 4830, 3810) << "";
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        frmAuthor dialog;
        auto* control = dialog.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        QCOMPARE(control->geometry(), geometry);
        if (auto* frame = qobject_cast<QGroupBox*>(control)) {
            QCOMPARE(frame->title(), caption);
            QCOMPARE(frame->font().pointSizeF(), 9.75);
            // Its own size of the dialog's face.
            QCOMPARE(frame->font().families(), dialog.font().families());
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            QCOMPARE(button->text(), caption);
        }
    }

    void captionsAreBlue_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::newRow("Frame1") << "Frame1";
        QTest::newRow("Frame2") << "Frame2";
    }

    void captionsAreBlue()
    {
        QFETCH(QString, frame);
        frmAuthor dialog;
        auto* groupBox = dialog.findChild<QGroupBox*>(frame);
        QImage title = groupBox->grab(QRect(0, 0, groupBox->width(), 16)).toImage();
        int bluePixels = 0;
        for (int y = 0; y < title.height(); ++y)
            for (int x = 0; x < title.width(); ++x)
                bluePixels
                    += qBlue(title.pixel(x, y)) - std::max(qRed(title.pixel(x, y)), qGreen(title.pixel(x, y)))
                    > 128;
        QVERIFY2(bluePixels > 20, qPrintable(QString::number(bluePixels)));
    }

    void texts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("blankLines");
        QTest::newRow("Text1") << "Text1" << tamberlow::Text(tamberlow::forms::frmAuthor::AuthorNote) << 9
                               << 2;
        QTest::newRow("Text2") << "Text2" << tamberlow::Text(tamberlow::forms::frmAuthor::ContactLines) << 8
                               << 2;
    }

    void texts()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(int, lines);
        QFETCH(int, blankLines);
        QVERIFY(stored.endsWith("\r\n"));
        QCOMPARE(stored.count("\r\n"), lines);
        QCOMPARE(stored.count('\n'), lines);

        frmAuthor dialog;
        auto* text = dialog.findChild<QPlainTextEdit*>(name);
        QVERIFY(text->isReadOnly());
        QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(text->font().pointSizeF(), 8.25);
        QCOMPARE(text->document()->blockCount(), lines);
        QStringList shown = text->toPlainText().split('\n');
        QCOMPARE(shown, stored.chopped(2).split("\r\n"));
        QCOMPARE(shown.count(QString()), blankLines);

        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next())
            QVERIFY2(block.layout()->lineCount() == 1, qPrintable("wrapped: " + block.text()));
    }

    void contactsAreOnExampleDomains()
    {
        QStringList lines = tamberlow::Text(tamberlow::forms::frmAuthor::ContactLines).split("\r\n");
        QVERIFY(lines[1].contains("example.org") || lines[1].contains("example.com"));
        QVERIFY(lines[4].contains("example.org") || lines[4].contains("example.com"));
        QVERIFY(lines[2].isEmpty() && lines[5].isEmpty());
    }

    void hoverHighlightsTheFramesText()
    {
        frmAuthor dialog;
        auto* Frame1 = dialog.findChild<QGroupBox*>("Frame1");
        auto* Frame2 = dialog.findChild<QGroupBox*>("Frame2");
        auto* Text1 = dialog.findChild<QPlainTextEdit*>("Text1");
        auto* Text2 = dialog.findChild<QPlainTextEdit*>("Text2");
        const QColor blue(0, 0, 255);
        const QColor black(0, 0, 0);
        QCOMPARE(TextColour(*Text1), black);
        QCOMPARE(TextColour(*Text2), black);

        MoveMouseOver(*Text1->viewport());
        QCOMPARE(TextColour(*Text1), black);

        MoveMouseOver(*Frame1);
        QCOMPARE(TextColour(*Text1), blue);
        QCOMPARE(TextColour(*Text2), black);

        MoveMouseOver(*Text2->viewport());
        MoveMouseOver(*Text2);
        QCOMPARE(TextColour(*Text1), blue);
        QCOMPARE(TextColour(*Text2), black);

        MoveMouseOver(*Frame2);
        QCOMPARE(TextColour(*Text1), black);
        QCOMPARE(TextColour(*Text2), blue);

        // Further moves over the same frame leave both texts alone.
        QSignalSpy text1Changes(Text1->document(), &QTextDocument::contentsChange);
        QSignalSpy text2Changes(Text2->document(), &QTextDocument::contentsChange);
        MoveMouseOver(*Frame2);
        QCOMPARE(text1Changes.count() + text2Changes.count(), 0);

        MoveMouseOver(*dialog.findChild<QWidget*>("Picture1"));
        MoveMouseOver(*Text1->viewport());
        QCOMPARE(TextColour(*Text1), black);
        QCOMPARE(TextColour(*Text2), blue);
    }

    void enterCloses_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("Text1, Return") << "Text1" << Qt::Key_Return;
        QTest::newRow("Text2, Return") << "Text2" << Qt::Key_Return;
        QTest::newRow("Text2, keypad Enter") << "Text2" << Qt::Key_Enter;
        QTest::newRow("cmdOk, Return") << "cmdOk" << Qt::Key_Return;
    }

    void enterCloses()
    {
        QFETCH(QString, focus);
        QFETCH(Qt::Key, key);
        frmAuthor dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QWidget* target = dialog.findChild<QWidget*>(focus);
        target->setFocus();
        QTest::keyClick(target, key);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void startsInTheContacts()
    {
        frmAuthor dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.findChild<QWidget*>("Text2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.findChild<QWidget*>("Text1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.findChild<QWidget*>("cmdOk"));
    }

    void onlyByeCloses()
    {
        frmAuthor dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
        QTest::mouseClick(dialog.findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(frmAuthorTest)
#include "frmAuthorTest.moc"
