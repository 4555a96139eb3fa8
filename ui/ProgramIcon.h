// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

namespace tamberlow {

// The program's icon, the lettered disc A, as drawn at each size a desktop shows it:
// the same pictures as the installed icons.
[[nodiscard]] QIcon ProgramIcon();

} // namespace tamberlow
