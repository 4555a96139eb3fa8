// SPDX-License-Identifier: MIT
#include "ui/ControlLayout.h"

#include "ui/Controls.h"

#include <QWidget>

namespace tamberlow {

std::vector<ControlPlacement> PlacementsOf(const QWidget& window, std::span<const forms::Control> controls)
{
    std::vector<ControlPlacement> placements;
    for (const forms::Control& definition : controls) {
        auto* control = window.findChild<QWidget*>(Text(definition.name));
        Q_ASSERT_X(control != nullptr, "PlacementsOf", "every defined control is made before it is placed");
        placements.push_back({ control, definition.place });
    }
    return placements;
}

void ApplyLayout(std::span<const ControlPlacement> layout)
{
    for (const ControlPlacement& placement : layout)
        placement.control->setGeometry(placement.pixels());
}

void SetTabOrder(QWidget& window, std::span<const std::string_view> order)
{
    QWidget* previous = nullptr;
    for (std::string_view name : order) {
        auto* control = window.findChild<QWidget*>(Text(name));
        Q_ASSERT_X(control != nullptr, "SetTabOrder", "every control in the order is made before it");
        if (previous == nullptr)
            control->setFocus();
        else
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

} // namespace tamberlow
