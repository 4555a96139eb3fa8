// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace tamberlow {

// Asks an X11 window manager to offer the window, before it is first shown, no
// more than moving: no minimise, maximise, full screen or close, in the title bar
// or its menu. Qt's own hints allow every function when no title-bar button is
// asked for. Elsewhere it does nothing.
void OfferOnlyMoving(QWidget& window);

// Undoes a full-screen or maximised state that a window manager gave a window
// of fixed size against its size hints. Called on each change of its state.
void KeepNormalState(QWidget& window);

// Puts a window, before it is first shown, so that its frame is centred on the
// frame of OWNER, taking its own frame to be as wide as the owner's: its real
// frame is not known before it is shown.
void CentreOnOwnerFrame(QWidget& window, const QWidget& owner);

} // namespace tamberlow
