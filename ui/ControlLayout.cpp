// SPDX-License-Identifier: MIT
#include "ui/ControlLayout.h"

#include <QWidget>

namespace tamberlow {

void ApplyLayout(QWidget& window, std::span<const ControlPlacement> layout)
{
    for (const ControlPlacement& placement : layout) {
        QWidget* control = window.findChild<QWidget*>(placement.name);
        Q_ASSERT_X(control, "ApplyLayout", placement.name);
        control->setGeometry(placement.pixels());
    }
}

} // namespace tamberlow
