// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QWidget;

namespace tamberlow {

// Runs work once, as soon as window has painted its first frame, or a second from
// now should it not be painted by then: what that frame does not show need not
// keep the window from appearing.
void AfterFirstFrame(QWidget& window, std::function<void()> work);

} // namespace tamberlow
