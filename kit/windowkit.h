// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QRect>
#include <QString>

class QComboBox;
class QScrollBar;
class QWidget;

namespace calvex {

// Window sizes are given in twips; 15 twips make one device-independent pixel.
inline constexpr int TwipsPerPixel = 15;
int Px(double twips);
int Tw(int pixels);  // pixels back to twips
QRect TwRect(int left, int top, int width, int height);

// Topmost on or off, keeping position and size. Nothing under Wayland, where
// the compositor keeps the stacking.
void MakeTopmost(QWidget* window, bool on);
// Centres the window's outer size on its screen (under Wayland the compositor
// places it; a kiosk compositor centres dialogs).
void CentreOnScreen(QWidget* window);

// The busy pointer for as long as it lives, however the work ends.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// Down on a closed list opens it; Up on a closed list does nothing; keys on an
// open list pass, except that the first Down on an open list with nothing
// highlighted highlights the first item. Returns true when the key is to be
// ignored (code set to 0).
bool HandleComboKeys(QComboBox* list, int& keyCode);
// Installs the above on a list's key presses.
void InstallComboKeys(QComboBox* list);

// Left and Right on a focused horizontal scroll bar move it the way they
// point; Qt's own handling of scroll bars turns them round.
void InstallScrollBarArrows(QScrollBar* bar);

}  // namespace calvex
