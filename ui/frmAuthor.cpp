// SPDX-License-Identifier: MIT
#include "ui/frmAuthor.h"

#include "ui/Accessibility.h"
#include "ui/ControlLayout.h"
#include "ui/Controls.h"
#include "ui/FormFont.h"
#include "ui/WindowManagerHints.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace tamberlow {

namespace {

    namespace form = forms::frmAuthor;

    const QColor Blue(0, 0, 255);
    const QColor Black(0, 0, 0);
    const QColor White(255, 255, 255);

    // The contrast the captions need to be read at their size, by the measure of the Web Content
    // Accessibility Guidelines: from 1, two equal colours, to 21, black and white.
    constexpr double ReadableContrast = 4.5;

    double RelativeLuminance(const QColor& colour)
    {
        auto linear = [](float channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
            + 0.0722 * linear(colour.blueF());
    }

    double Contrast(const QColor& one, const QColor& other)
    {
        const double first = RelativeLuminance(one);
        const double second = RelativeLuminance(other);
        return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
    }

    // The lowest contrast of COLOUR with any pixel of PICTURE.
    double WorstContrast(const QColor& colour, const QImage& picture)
    {
        double worst = 21;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                worst = std::min(worst, Contrast(colour, picture.pixelColor(x, y)));
        return worst;
    }

    // Blue where it can be read on every pixel of BACKGROUND, as on every light scheme; otherwise blue
    // moved towards white (or, on a light background, black) as far as it takes, so that a dark scheme
    // gets a light blue.
    QColor ReadableBlue(const QImage& background)
    {
        const QColor towards
            = WorstContrast(White, background) >= WorstContrast(Black, background) ? White : Black;
        constexpr int Steps = 16;
        for (int step = 0; step < Steps; ++step) {
            auto mix = [step](int from, int to) { return from + (to - from) * step / Steps; };
            const QColor caption(mix(Blue.red(), towards.red()), mix(Blue.green(), towards.green()),
                mix(Blue.blue(), towards.blue()));
            if (WorstContrast(caption, background) >= ReadableContrast)
                return caption;
        }
        return towards;
    }

    // A frame with a blue caption, readable on what lies under it: the face of the backdrop button, as
    // the style paints it, gradient and all. The colour goes to the style alone, for styles that read the
    // text colour and for those that read the palette: set on the frame, a palette would pass on to the
    // scroll bars inside, and every opening would then draw them afresh into the style's pixmap cache.
    class BlueCaptionFrame final : public QGroupBox {
    public:
        BlueCaptionFrame(const QString& title, const QPushButton& backdrop, QWidget* parent)
            : QGroupBox(title, parent)
            , backdrop(backdrop)
        {
        }

    protected:
        void initStyleOption(QStyleOptionGroupBox* option) const override
        {
            QGroupBox::initStyleOption(option);
            const QRect label
                = style()->subControlRect(QStyle::CC_GroupBox, option, QStyle::SC_GroupBoxLabel, this);
            const QRect under(backdrop.mapFrom(parentWidget(), mapToParent(label.topLeft())), label.size());
            const Face face { option->palette.cacheKey(), backdrop.palette().cacheKey(), style(), under };
            if (face != captionFace) {
                caption = ReadableBlue(BackdropFace(under));
                captionFace = face;
            }
            option->textColor = caption;
            option->palette.setColor(QPalette::WindowText, caption);
        }

    private:
        // What the caption colour was chosen for.
        struct Face {
            qint64 palette = 0;
            qint64 backdropPalette = 0;
            const QStyle* style = nullptr;
            QRect area;
            bool operator==(const Face&) const = default;
        };

        QImage BackdropFace(const QRect& area) const
        {
            QImage face(backdrop.size(), QImage::Format_RGB32);
            face.fill(backdrop.palette().color(QPalette::Window));
            QPainter painter(&face);
            QStyleOptionButton option;
            option.initFrom(&backdrop);
            backdrop.style()->drawControl(QStyle::CE_PushButton, &option, &painter, &backdrop);
            painter.end();
            return face.copy(area);
        }

        const QPushButton& backdrop;
        mutable Face captionFace;
        mutable QColor caption;
    };

    // The whole text in that colour, given by its format rather than by the palette, whose text colour
    // would pass on to the scroll bars as well.
    void SetTextColour(QPlainTextEdit& text, const QColor& colour)
    {
        QTextCharFormat format;
        format.setForeground(colour);
        QTextCursor everything(text.document());
        everything.select(QTextCursor::Document);
        everything.mergeCharFormat(format);
    }

    void SetUpText(QPlainTextEdit& text, std::string_view lines)
    {
        text.setReadOnly(true);
        text.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Like a text box with only a vertical scroll bar, long lines wrap; these are written to fit.
        text.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Its own mouse moves are the text box's, not its frame's.
        text.setAttribute(Qt::WA_NoMousePropagation);
        // The caption size is the frame's alone; the text keeps the designed default.
        text.setFont(SizeOnlyFont(forms::DefaultFontSize));
        // Black and blue text need a light background, whatever the colour scheme. It is set on the
        // viewport alone: on the text box, a palette would pass on to the scroll bars inside.
        QPalette background = text.viewport()->palette();
        background.setColor(QPalette::Base, White);
        text.viewport()->setPalette(background);
        // The colours are formats of the text, and no history of them is kept.
        text.setUndoRedoEnabled(false);
        // The stored line endings end lines; the last one opens no empty line after them.
        QString shown = Text(lines).replace("\r\n", "\n");
        shown.chop(1);
        text.setPlainText(shown);
        SetTextColour(text, Black);
    }

} // namespace

frmAuthor::frmAuthor(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , Picture1(Named<QFrame>(form::Picture1, this))
    , Command1(Named<QPushButton>(form::Command1, Picture1))
    , Frame1(Named<BlueCaptionFrame>(form::Frame1, Text(form::Frame1.caption), *Command1, Picture1))
    , Text1(Named<QPlainTextEdit>(form::Text1, Frame1))
    , Frame2(Named<BlueCaptionFrame>(form::Frame2, Text(form::Frame2.caption), *Command1, Picture1))
    , Text2(Named<QPlainTextEdit>(form::Text2, Frame2))
    , cmdOk(Captioned<QPushButton>(form::cmdOk, Picture1))
{
    setWindowTitle(Text(form::Caption));
    setWindowModality(Qt::ApplicationModal);
    setFont(FormFont(forms::DefaultFontSize));
    const std::vector<ControlPlacement> layout = PlacementsOf(*this, form::Controls);
    ApplyLayout(layout);
    setFixedSize(forms::Twips(form::ClientWidth), forms::Twips(form::ClientHeight));

    Command1->setEnabled(false);
    LeaveOutOfAccessibility(*Command1);
    for (QGroupBox* frame : { Frame1, Frame2 }) {
        frame->setFont(SizeOnlyFont(form::FrameCaptionFontSize));
        frame->setMouseTracking(true);
        frame->installEventFilter(this);
    }
    SetUpText(*Text1, form::AuthorNote);
    SetUpText(*Text2, form::ContactLines);
    cmdOk->setDefault(true);
    FitCaptions(*this, layout);
    cmdOk->setAccessibleName(Text(form::cmdOkAccessibleName));
    SetTabOrder(*this, form::TabOrder);

    connect(cmdOk, &QPushButton::clicked, this, &frmAuthor::cmdOk_Click);
    OfferOnlyMoving(*this);
}

void frmAuthor::Frame1_MouseMove()
{
    Highlight(*Text1, *Text2);
}

void frmAuthor::Frame2_MouseMove()
{
    Highlight(*Text2, *Text1);
}

void frmAuthor::Highlight(QPlainTextEdit& blue, QPlainTextEdit& black)
{
    // Recolouring lays both texts out again and tells screen readers they changed:
    // not on every move of the mouse.
    if (highlighted == &blue)
        return;
    SetTextColour(blue, Blue);
    SetTextColour(black, Black);
    highlighted = &blue;
}

void frmAuthor::cmdOk_Click()
{
    accept();
}

void frmAuthor::reject()
{
}

void frmAuthor::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        KeepNormalState(*this);
}

bool frmAuthor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        if (watched == Frame1)
            Frame1_MouseMove();
        else if (watched == Frame2)
            Frame2_MouseMove();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tamberlow
