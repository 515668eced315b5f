// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWindow;

// The window system's side of the window kit: the few things Qt leaves to the
// platform. X11 calls live here and nowhere else; on other platforms they do
// nothing and say so.
namespace calvex::platform {

// True under a Wayland compositor. There a program cannot place its windows
// or keep one above another: the compositor decides, and a kiosk compositor
// fills the screen with the main window and centres the dialogs itself.
bool OnWayland();

// X11 only: every key press of the display comes to this program, to its
// window that has the focus as usual; the desktop's own combinations (Alt+Tab,
// the Super key, a terminal's shortcut) never see them. Grabbing again with
// another window moves the grab there. False where the server refuses (another
// program holds the keyboard, the window is not on screen) and off X11.
bool KeyboardGrabAvailable();
bool GrabKeyboard(QWindow* window);
void UngrabKeyboard();

}  // namespace calvex::platform
