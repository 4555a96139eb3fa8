// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

namespace tamberlow {

// The program's icon: the lettered disc A, transparent outside the disc.
[[nodiscard]] QImage ProgramIcon();

} // namespace tamberlow
