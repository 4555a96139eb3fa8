// SPDX-License-Identifier: MIT
#include "ui/FormFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

namespace tamberlow {

namespace {

    // The designed face, then the faces that stand in for it, the closest first.
    const QStringList AllFaces = { "MS Sans Serif", "Microsoft Sans Serif", "DejaVu Sans Condensed",
        "Liberation Sans", "DejaVu Sans" };

    // Those of them that are installed, or all should none be. A face that is missing is not merely
    // skipped: fontconfig is asked for its substitutes, which costs more than the rest of the window's
    // fonts together.
    const QStringList& Faces()
    {
        static const QStringList faces = [] {
            const QStringList installed = QFontDatabase::families();
            QStringList faces;
            for (const QString& face : AllFaces)
                if (installed.contains(face, Qt::CaseInsensitive))
                    faces << face;
            return faces.isEmpty() ? AllFaces : faces;
        }();
        return faces;
    }

    // Narrower than this, a face is no longer read as the same.
    constexpr int NarrowestStretch = QFont::UltraCondensed;

    struct Face {
        QStringList families;
        int stretch = QFont::AnyStretch;
    };

    // Whether the caption fits where the style draws it in the control's placed size: a button's
    // text within its contents, a frame's caption within the frame.
    bool CaptionFits(const ControlPlacement& placement, const QFont& font)
    {
        const QRect area(QPoint(), placement.pixels().size());
        const QWidget* control = placement.control;
        if (const auto* button = qobject_cast<const QPushButton*>(control)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.rect = area;
            if (button->autoDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
            if (button->isDefault())
                option.features |= QStyleOptionButton::DefaultButton;
            const QRect contents
                = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            return QFontMetricsF(font).horizontalAdvance(button->text()) <= contents.width();
        }
        if (const auto* frame = qobject_cast<const QGroupBox*>(control)) {
            QStyleOptionGroupBox option;
            option.initFrom(frame);
            option.rect = area;
            option.fontMetrics = QFontMetrics(font);
            option.text = frame->title();
            option.textAlignment = frame->alignment();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            return area.contains(frame->style()->subControlRect(
                QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame));
        }
        return true;
    }

    bool CaptionsFit(std::span<const ControlPlacement> layout, const Face& face)
    {
        for (const ControlPlacement& placement : layout) {
            QFont font = placement.control->font();
            font.setFamilies(face.families);
            font.setStretch(face.stretch);
            if (!CaptionFits(placement, font))
                return false;
        }
        return true;
    }

    // Each installed face is tried where the list reaches it, as the font would resolve there.
    Face FittingFace(std::span<const ControlPlacement> layout)
    {
        for (qsizetype first = 0; first < Faces().size(); ++first) {
            Face face { Faces().mid(first) };
            if (CaptionsFit(layout, face))
                return face;
        }
        // Hinting rounds each glyph's width, so a narrowing is found by trying rather than computed.
        Face narrowed { Faces(), QFont::Unstretched - 1 };
        while (narrowed.stretch > NarrowestStretch && !CaptionsFit(layout, narrowed))
            --narrowed.stretch;
        return narrowed;
    }

} // namespace

QFont FormFont(qreal pointSize)
{
    QFont font;
    font.setFamilies(Faces());
    font.setPointSizeF(pointSize);
    return font;
}

QFont SizeOnlyFont(qreal pointSize)
{
    QFont font;
    font.setPointSizeF(pointSize);
    return font;
}

void FitCaptions(QWidget& window, std::span<const ControlPlacement> layout)
{
    const Face face = FittingFace(layout);
    if (face.families == Faces() && face.stretch == QFont::AnyStretch)
        return;
    QFont font = window.font();
    font.setFamilies(face.families);
    font.setStretch(face.stretch);
    window.setFont(font);
}

} // namespace tamberlow
