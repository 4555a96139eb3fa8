// SPDX-License-Identifier: MIT
#include "ui/ProgramIcon.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QtTest>

using namespace tamberlow;

class ProgramIconTest : public QObject {
    Q_OBJECT

private slots:
    void itOffersEachSizeADesktopShows()
    {
        const QList<QSize> sizes = ProgramIcon().availableSizes();
        QCOMPARE(sizes,
            QList<QSize>({ { 16, 16 }, { 22, 22 }, { 24, 24 }, { 32, 32 }, { 48, 48 }, { 64, 64 },
                { 128, 128 }, { 256, 256 } }));
    }

    void eachSizeIsADiscDrawnSharpAtThatSize_data()
    {
        QTest::addColumn<int>("size");
        for (int size : { 16, 22, 24, 32, 48, 64, 128, 256 })
            QTest::addRow("%d", size) << size;
    }

    void eachSizeIsADiscDrawnSharpAtThatSize()
    {
        QFETCH(int, size);
        const QImage icon = ProgramIcon().pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(icon.size(), QSize(size, size));

        for (QPoint corner :
            { QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1) })
            QCOMPARE(qAlpha(icon.pixel(corner)), 0);
        // Left of the letter, within the disc: the disc's own dark red, opaque.
        const QRgb disc = icon.pixel(size / 5, size / 2);
        QCOMPARE(qAlpha(disc), 255);
        QVERIFY(qRed(disc) > 80 && qGreen(disc) < 30 && qBlue(disc) < 30);

        int letterPixels = 0;
        int edgePixels = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb pixel = icon.pixel(x, y);
                letterPixels += qAlpha(pixel) == 255 && qBlue(pixel) > 200;
                edgePixels += qAlpha(pixel) > 0 && qAlpha(pixel) < 255;
            }
        }
        QVERIFY(letterPixels > 0);
        // A rim about a pixel wide all round (circumference 2.55 × size): an
        // enlarged smaller icon would have a rim as many pixels wide as it was enlarged.
        QVERIFY2(edgePixels < 4 * size, qPrintable(QString("%1 partly clear pixels").arg(edgePixels)));
    }
};

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    ProgramIconTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ProgramIconTest.moc"
