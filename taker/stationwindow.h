// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "windowkit.h"

#include <QString>

class QDialog;
class QFont;
class QLabel;
class QWidget;

namespace calvex {

struct StationState;

// The language key of a control (its tag). ApplyLanguage looks for it.
void SetTag(QWidget* control, int key);
int Tag(const QWidget* control);  // 0 when none
// The control, tagged: to build and tag a control in one expression.
template <typename Control>
Control* Tagged(Control* control, int key) {
    SetTag(control, key);
    return control;
}

// Replaces the caption of every tagged label, button and option of the window
// (children at any depth) by its language text when that is not empty.
void ApplyLanguage(QWidget* window, const QString& languageFile);

// Borderless-caption dialog as the station's dialogs are: fixed size, no
// title bar or buttons, no task-bar button, modal.
void ConfigureStationDialog(QDialog* dialog, int widthTwips, int heightTwips);

// The standard set-up at the start of a dialog's load: topmost (when asked),
// language texts, centred (when asked).
void StandardWindowSetup(QWidget* window, const QString& languageFile, bool topmost, bool centre);

// The heading drawn inside the window: a band in the active-title colour
// (Shape3) from 120,120 to the right edge, 315 high, and a bold 9.75 pt label
// (Label2) at 195,150 in the title-text colour. A window that gives the
// band's and the label's widths (twips) passes them; 0 means to the right
// edge, which is the inner edge of the dialog's frame when it has one
// (ConfigureStationDialog first), so the band never covers the frame.
// Returns the label.
QLabel* AddHeadingBar(QWidget* window, const QString& text, int key, int bandWidthTwips = 0,
                      int labelWidthTwips = 0);

// The exit password, when the settings set one: asks for it in the masked
// input box and says whether it was given (a plain text exactly, a hash by
// what it hashes). True at once when none is set.
bool AskExitPassword(const StationState& state, QWidget* parent);

// Font of the given face and size with the Central European texts in mind.
QFont StationFont(double pointSize, bool bold = false, bool underline = false);

}  // namespace calvex
