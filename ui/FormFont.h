// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

namespace tamberlow {

// The windows' designed font, MS Sans Serif, or the closest narrow sans-serif installed.
[[nodiscard]] QFont FormFont(qreal pointSize);

// The size the controls were designed with where no other is given.
constexpr qreal DefaultFormFontSize = 8.25;

} // namespace tamberlow
