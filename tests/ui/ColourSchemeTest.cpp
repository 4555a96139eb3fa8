// SPDX-License-Identifier: MIT
#include "ui/frmAuthor.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <algorithm>
#include <cmath>

using tamberlow::frmAuthor;
using tamberlow::frmMain;

namespace {

// A dark scheme as dark Fusion setups and dark desktop themes give it.
QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(42, 42, 42));
    dark.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127));
    return dark;
}

// The Web Content Accessibility Guidelines' measures: relative luminance, 0 to 1, and contrast, 1 to 21.
double Luminance(QRgb colour)
{
    auto linear = [](int channel) {
        const double value = channel / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

double Contrast(QRgb one, QRgb other)
{
    const double first = Luminance(one), second = Luminance(other);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// What a piece of a widget shows: in each row its commonest colour as the background there, and the
// colour that stands out most from those as the text. Its contrast is the lowest with any row's
// background, so that a gradient behind the text counts at its worst.
struct Shown {
    QRgb background;
    QRgb text;
    QList<QRgb> rowBackgrounds;

    [[nodiscard]] double contrast() const
    {
        double lowest = Contrast(text, background);
        for (QRgb row : rowBackgrounds)
            lowest = std::min(lowest, Contrast(text, row));
        return lowest;
    }
    // On a mid-grey face only a pale blue reaches the contrast: a tenth of saturation still shows.
    [[nodiscard]] bool textIsBlue() const
    {
        const QColor colour(text);
        return std::abs(colour.hsvHue() - 240) <= 20 && colour.hsvSaturation() >= 24;
    }
    [[nodiscard]] QString describe() const
    {
        auto hex = [](QRgb colour) { return QString("%1").arg(colour & 0xffffff, 6, 16, QChar('0')); };
        QStringList rows;
        for (QRgb row : rowBackgrounds)
            rows << hex(row);
        return QString("text %1 on %2 (rows: %3), contrast %4")
            .arg(hex(text), hex(background), rows.join(' '))
            .arg(contrast(), 0, 'f', 2);
    }
};

template<class Colours> QRgb Commonest(const Colours& counts)
{
    return std::max_element(counts.keyValueBegin(), counts.keyValueEnd(), [](auto one, auto other) {
        return one.second < other.second;
    })->first;
}

// The part of a window as it is painted, whatever lies under its controls.
Shown ShownIn(QWidget& window, const QRect& part)
{
    const QImage image = window.grab(part).toImage().convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    QList<QRgb> rowBackgrounds;
    for (int y = 0; y < image.height(); ++y) {
        QHash<QRgb, int> row;
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
            ++row[image.pixel(x, y)];
        }
        if (const QRgb background = Commonest(row); !rowBackgrounds.contains(background))
            rowBackgrounds << background;
    }
    const QRgb background = Commonest(counts);
    QRgb text = background;
    for (auto [colour, count] : counts.asKeyValueRange())
        if (Contrast(colour, background) > Contrast(text, background))
            text = colour;
    return { background, text, rowBackgrounds };
}

// Where a control's caption is painted, in its window: a frame's label, or a button's face inside its
// border.
QRect CaptionOf(QWidget& control)
{
    QRect caption = control.rect().adjusted(3, 3, -3, -3);
    if (auto* frame = qobject_cast<QGroupBox*>(&control)) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        option.textAlignment = frame->alignment();
        caption
            = frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
    }
    return { control.mapTo(control.window(), caption.topLeft()), caption.size() };
}

// Text that people with moderately low vision can read, at the windows' sizes.
constexpr double Readable = 4.5;

} // namespace

class ColourSchemeTest : public QObject {
    Q_OBJECT

private slots:
    // Run by in-colour-scheme, the test measures the scheme that desktop's platform theme gives; run
    // alone, a dark palette whose buttons are as dark as the window.
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TAMBERLOW_SCHEME_IS_DARK")) {
            QApplication::setPalette(DarkPalette());
            return;
        }
        const bool dark = qEnvironmentVariableIntValue("TAMBERLOW_SCHEME_IS_DARK") == 1;
        const QPalette palette = QApplication::palette();
        qInfo("Window %s, Button %s, style %s", qPrintable(palette.color(QPalette::Window).name()),
            qPrintable(palette.color(QPalette::Button).name()), qPrintable(QApplication::style()->name()));
        QVERIFY2((Luminance(palette.color(QPalette::Window).rgb()) < 0.2) == dark,
            "the platform theme should have given the scheme's palette");
    }

    void captionsAreReadable_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("blue");
        QTest::newRow("frmMain Frame1") << "frmMain"
                                        << "Frame1" << false;
        QTest::newRow("frmMain Frame2") << "frmMain"
                                        << "Frame2" << false;
        QTest::newRow("frmMain cmdStart") << "frmMain"
                                          << "cmdStart" << false;
        QTest::newRow("frmMain cmdClear") << "frmMain"
                                          << "cmdClear" << false;
        QTest::newRow("frmAuthor Frame1") << "frmAuthor"
                                          << "Frame1" << true;
        QTest::newRow("frmAuthor Frame2") << "frmAuthor"
                                          << "Frame2" << true;
        QTest::newRow("frmAuthor cmdOk") << "frmAuthor"
                                         << "cmdOk" << false;
    }

    void captionsAreReadable()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(bool, blue);
        frmMain main(TAMBERLOW_ASSETS "/back.jpg");
        frmAuthor dialog;
        QWidget& shownWindow = window == "frmMain" ? static_cast<QWidget&>(main) : dialog;
        shownWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shownWindow));
        const Shown caption = ShownIn(shownWindow, CaptionOf(*shownWindow.findChild<QWidget*>(control)));
        qInfo("%s %s: %s", qPrintable(window), qPrintable(control), qPrintable(caption.describe()));
        QVERIFY2(caption.contrast() >= Readable, qPrintable(caption.describe()));
        QVERIFY2(caption.textIsBlue() == blue, qPrintable(caption.describe()));
    }

    void textsAreDarkOnLightWhereverTheMouseWas_data()
    {
        QTest::addColumn<QString>("hovered");
        QTest::addColumn<bool>("text1Blue");
        QTest::addColumn<bool>("text2Blue");
        QTest::newRow("at opening") << "" << false << false;
        QTest::newRow("over Frame1") << "Frame1" << true << false;
        QTest::newRow("over Frame2") << "Frame2" << false << true;
    }

    void textsAreDarkOnLightWhereverTheMouseWas()
    {
        QFETCH(QString, hovered);
        QFETCH(bool, text1Blue);
        QFETCH(bool, text2Blue);
        frmAuthor dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Away from the texts, whose black cursor would stand out more than any text.
        dialog.findChild<QWidget*>("cmdOk")->setFocus();
        if (!hovered.isEmpty()) {
            QMouseEvent move(
                QEvent::MouseMove, QPointF(4, 4), QPointF(4, 4), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(dialog.findChild<QGroupBox*>(hovered), &move);
        }
        for (auto [name, blue] : { std::pair { "Text1", text1Blue }, std::pair { "Text2", text2Blue } }) {
            QWidget* viewport = dialog.findChild<QPlainTextEdit*>(name)->viewport();
            const Shown text
                = ShownIn(dialog, QRect(viewport->mapTo(&dialog, QPoint(0, 0)), viewport->size()));
            const QString description = QString(name) + ": " + text.describe();
            QVERIFY2(Luminance(text.background) > 0.8, qPrintable(description));
            QVERIFY2(text.contrast() >= Readable, qPrintable(description));
            QVERIFY2(text.textIsBlue() == blue, qPrintable(description));
            if (!blue)
                QVERIFY2(Luminance(text.text) < 0.01, qPrintable(description));
        }
    }
};

QTEST_MAIN(ColourSchemeTest)
#include "ColourSchemeTest.moc"
