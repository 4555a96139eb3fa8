// SPDX-License-Identifier: MIT
#pragma once

#include "forms/Forms.h"

#include <QRect>

#include <span>
#include <string_view>
#include <vector>

class QWidget;

namespace tamberlow {

// Where a control sits, in twips relative to its parent.
struct ControlPlacement {
    QWidget* control;
    forms::TwipsRect place;

    // Rounded to the nearest logical pixel.
    [[nodiscard]] constexpr QRect pixels() const
    {
        using forms::Twips;
        return { Twips(place.left), Twips(place.top), Twips(place.width), Twips(place.height) };
    }
};

// Each control of the definition, found among the window's children by its name, with its place.
[[nodiscard]] std::vector<ControlPlacement> PlacementsOf(
    const QWidget& window, std::span<const forms::Control> controls);

// Puts each control where its placement says.
void ApplyLayout(std::span<const ControlPlacement> layout);

// Chains the window's controls of those names in that order for the keyboard, and gives the first
// the focus.
void SetTabOrder(QWidget& window, std::span<const std::string_view> order);

} // namespace tamberlow
