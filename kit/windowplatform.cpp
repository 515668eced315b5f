// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowplatform.h"

#include <QGuiApplication>
#include <QWindow>

#if defined(CALVEX_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#define CALVEX_X11_GRAB 1
#endif

namespace calvex::platform {

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

#ifdef CALVEX_X11_GRAB
namespace {
xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
}  // namespace

bool KeyboardGrabAvailable() { return X11Connection() != nullptr; }

bool GrabKeyboard(QWindow* window) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || !window)
        return false;
    // Owner events on: a key goes to the program's focused window as it
    // would without the grab, so every window of the run keeps its keys.
    const xcb_grab_keyboard_cookie_t cookie = xcb_grab_keyboard(
        connection, 1, static_cast<xcb_window_t>(window->winId()), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
        XCB_GRAB_MODE_ASYNC);
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(connection, cookie, nullptr);
    const bool granted = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    return granted;
}

void UngrabKeyboard() {
    if (xcb_connection_t* connection = X11Connection()) {
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
        xcb_flush(connection);
    }
}
#else
bool KeyboardGrabAvailable() { return false; }
bool GrabKeyboard(QWindow*) { return false; }
void UngrabKeyboard() {}
#endif

}  // namespace calvex::platform
