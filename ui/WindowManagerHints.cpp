// SPDX-License-Identifier: MIT
#include "ui/WindowManagerHints.h"

#include <QGuiApplication>
#include <QWidget>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace tamberlow {

namespace {

    // The Motif window manager hints, which every X11 window manager of the
    // desktops reads: which fields count, which functions and decorations to offer.
    constexpr std::uint32_t HintFunctions = 1 << 0;
    constexpr std::uint32_t HintDecorations = 1 << 1;
    constexpr std::uint32_t FunctionMove = 1 << 2;
    constexpr std::uint32_t DecorationBorder = 1 << 1;
    constexpr std::uint32_t DecorationTitle = 1 << 3;

    xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
    {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection,
                xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
    }

} // namespace

void OfferOnlyMoving(QWidget& window)
{
    // The offscreen platform may offer the same interface without a connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t motifHints = Atom(connection, "_MOTIF_WM_HINTS");
    const std::array<std::uint32_t, 5> hints { HintFunctions | HintDecorations, FunctionMove,
        DecorationBorder | DecorationTitle, 0, 0 };
    xcb_change_property(
        connection, XCB_PROP_MODE_REPLACE, id, motifHints, motifHints, 32, hints.size(), hints.data());
    // KWin offers minimise and full screen on every dialog, whatever its hints; on a utility window it
    // offers neither. Window managers that do not know the first type take the second.
    const std::array<xcb_atom_t, 2> types { Atom(connection, "_NET_WM_WINDOW_TYPE_UTILITY"),
        Atom(connection, "_NET_WM_WINDOW_TYPE_DIALOG") };
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, Atom(connection, "_NET_WM_WINDOW_TYPE"),
        XCB_ATOM_ATOM, 32, types.size(), types.data());
    xcb_flush(connection);
}

void KeepNormalState(QWidget& window)
{
    constexpr Qt::WindowStates Refused = Qt::WindowFullScreen | Qt::WindowMaximized;
    if (window.windowState() & Refused)
        window.setWindowState(window.windowState() & ~Refused);
}

void CentreOnOwnerFrame(QWidget& window, const QWidget& owner)
{
    const QRect ownerFrame = owner.frameGeometry();
    const QRect ownerClient = owner.geometry();
    const QSize frameSize = window.size() + (ownerFrame.size() - ownerClient.size());
    const QPoint frameTopLeft(ownerFrame.x() + (ownerFrame.width() - frameSize.width()) / 2,
        ownerFrame.y() + (ownerFrame.height() - frameSize.height()) / 2);
    // Until the window manager has framed it, Qt can only place the client area of a window.
    window.setGeometry(QRect(frameTopLeft + (ownerClient.topLeft() - ownerFrame.topLeft()), window.size()));
}

} // namespace tamberlow
