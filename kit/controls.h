// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QLabel>

class QPushButton;
class QRect;

namespace calvex {

// The labels and buttons both programs' windows are built from. Captions are
// plain text, never read as markup: a test's or a language file's "<b>" is
// shown as written.

// A wrapping label that breaks a word inside only when the word alone is
// wider than the label (a long number, a web address, a formula), so no text
// runs past the right edge; other words wrap whole as in any wrapping label.
// Without word wrap, or with no text, it is a plain label.
class WrapLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool wraps() const { return wordWrap() && !text().isEmpty(); }
};

// A label that reacts to a click of the left button, as a button does; when
// focusable, Space and Enter click it too, so a link works from the keyboard.
class ClickLabel : public WrapLabel {
    Q_OBJECT
public:
    using WrapLabel::WrapLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A plain-text label with its name and place (and font).
QLabel* MakeLabel(QWidget* parent, const QString& name, const QRect& geometry,
                  const QString& text = QString());
QLabel* MakeLabel(QWidget* parent, const QString& name, const QRect& geometry, const QString& text,
                  const QFont& font);

// A button with its name, place and caption.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QRect& geometry, const QString& caption);

// A label that acts as a link: hand pointer, read to a screen reader as a
// link, reached by the keyboard as focus says (Qt::TabFocus: a click does
// not take the focus).
ClickLabel* MakeLink(QWidget* parent, const QString& name, const QRect& geometry, const QString& text,
                     Qt::FocusPolicy focus = Qt::StrongFocus);

}  // namespace calvex
