// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace tamberlow {

// Describes the windows' own widgets to screen readers and other assistive tools.
// Called once, after the application object is made and before the first window.
void InstallAccessibility();

// Keeps a widget that a user can neither see nor use (a hidden picture box, a
// backdrop) out of the accessibility tree, so that navigation and point queries
// go straight to the controls.
void LeaveOutOfAccessibility(QWidget& widget);

} // namespace tamberlow
