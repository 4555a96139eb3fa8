// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>

#include <span>

class QWidget;

namespace tamberlow {

// Window layouts are given in twips, 1/1440 inch: 15 twips to a logical pixel.
constexpr int TwipsPerPixel = 15;

// Rounds to the nearest logical pixel.
[[nodiscard]] constexpr int Twips(int twips)
{
    return (twips + TwipsPerPixel / 2) / TwipsPerPixel;
}

// Where a control sits, in twips relative to its parent.
struct ControlPlacement {
    QWidget* control;
    int left;
    int top;
    int width;
    int height;

    [[nodiscard]] constexpr QRect pixels() const
    {
        return { Twips(left), Twips(top), Twips(width), Twips(height) };
    }
};

// Puts each control where its placement says.
void ApplyLayout(std::span<const ControlPlacement> layout);

} // namespace tamberlow
