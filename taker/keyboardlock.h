// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace calvex {

// The keyboard held for the station on an X11 desktop from the first question
// of a test until the program ends: Alt+Tab, the Super key and the desktop's
// shortcuts then reach the station, which ignores them, instead of taking the
// examinee elsewhere. The grab follows the station's focused window (else the
// given one) and is taken again when the server lets it go, as it does when
// the grabbing window closes. Elsewhere nothing is held: the exam session's
// kiosk compositor has no such combinations.
void HoldKeyboard(QWidget* window);
void ReleaseKeyboard();
// Whether the server granted the grab the last time it was asked.
bool KeyboardHeld();

// Lets the keyboard go for as long as it lives (the exit password box), and
// holds it again afterwards if it was held.
class KeyboardPause {
public:
    KeyboardPause();
    ~KeyboardPause();
    KeyboardPause(const KeyboardPause&) = delete;
    KeyboardPause& operator=(const KeyboardPause&) = delete;

private:
    bool wanted_ = false;
};

}  // namespace calvex
