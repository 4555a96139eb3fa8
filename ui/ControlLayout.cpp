// SPDX-License-Identifier: MIT
#include "ui/ControlLayout.h"

#include <QWidget>

namespace tamberlow {

void ApplyLayout(std::span<const ControlPlacement> layout)
{
    for (const ControlPlacement& placement : layout)
        placement.control->setGeometry(placement.pixels());
}

} // namespace tamberlow
