// SPDX-License-Identifier: MIT
#pragma once

#include <QPlainTextEdit>
#include <QTextBlock>

// The colour a text box is told to show all its text in; invalid where no colour is given or the
// parts differ.
inline QColor TextColour(const QPlainTextEdit& text)
{
    QColor colour;
    for (QTextBlock block = text.document()->begin(); block.isValid(); block = block.next())
        for (auto part = block.begin(); !part.atEnd(); ++part) {
            const QTextCharFormat format = part.fragment().charFormat();
            if (!format.hasProperty(QTextFormat::ForegroundBrush)
                || (colour.isValid() && format.foreground().color() != colour))
                return {};
            colour = format.foreground().color();
        }
    return colour;
}
