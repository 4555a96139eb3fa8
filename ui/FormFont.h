// SPDX-License-Identifier: MIT
#pragma once

#include "ui/ControlLayout.h"

#include <QFont>

#include <span>

class QWidget;

namespace tamberlow {

// The windows' designed font, MS Sans Serif, or else the first installed of the faces that
// stand in for it, the closest first.
[[nodiscard]] QFont FormFont(qreal pointSize);

// A font that says only its size: set on a control, it gives the control its own size of
// whichever face its window has.
[[nodiscard]] QFont SizeOnlyFont(qreal pointSize);

// Keeps of the window's faces the first in which every caption of the layout fits its control,
// each at its control's own size; where none fits, narrows the first until they do. Called once
// the controls are laid out and have their sizes of font.
void FitCaptions(QWidget& window, std::span<const ControlPlacement> layout);

} // namespace tamberlow
