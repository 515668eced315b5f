// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLabel;
class QPainter;

namespace calvex {

// A label that acts on a click (a link to a page or a panel) is read to a
// screen reader as a link: its caption (or the name it was given) as name,
// and a press action that does what Space does on it when it has the focus.
// The label itself handles the click and the keys; this only tells a screen
// reader what it is.
void MarkAsLink(QLabel* label);

// The focus frame of such a label, around its text only (on the side its
// alignment puts the text), drawn while it has the focus.
void DrawLinkFocus(QLabel* label, QPainter& painter);

}  // namespace calvex
