// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls.h"

#include "accessiblelink.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace calvex {

// ---- WrapLabel --------------------------------------------------------------

namespace {

// Lays text out in lines of the given width, at word boundaries where a word
// fits and anywhere inside one that does not; returns the height of the lines.
qreal LayOutLines(QTextLayout& layout, qreal width, Qt::Alignment alignment) {
    // Only the horizontal part of the alignment matters to the lines; paintEvent works out the
    // vertical part itself.
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // A negative leading would pull the lines into each other, so it counts as 0. The leading goes
    // above each line, the first included: with leading 2 and line height 15, two lines start at 2
    // and 19 and the result is 34.
    const qreal leading = std::max<qreal>(0, QFontMetricsF(layout.font()).leading());
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it must be set before the height is
        // read or the next line is created. createLine gives an invalid line once the text is used
        // up, which ends the loop.
        line.setLineWidth(width);
        y += leading;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

// QTextLayout breaks a line at the Unicode line separator, not at a newline character, so without
// this a caption of several lines would run together.
QString LayoutText(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return t;
}

}  // namespace

int WrapLabel::heightForWidth(int width) const {
    if (!wraps())
        return QLabel::heightForWidth(width);
    const QMargins m = contentsMargins();
    const int inner = width - m.left() - m.right() - 2 * margin();
    QTextLayout layout(LayoutText(text()), font());
    const qreal lines = LayOutLines(layout, std::max(1, inner), alignment());
    return static_cast<int>(std::ceil(lines)) + m.top() + m.bottom() + 2 * margin();
}

void WrapLabel::paintEvent(QPaintEvent* event) {
    if (!wraps()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    drawFrame(&p);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QTextLayout layout(LayoutText(text()), font());
    const qreal height = LayOutLines(layout, std::max(1, area.width()), alignment());
    qreal top = area.top();
    if (alignment() & Qt::AlignBottom)
        top = area.bottom() + 1 - height;
    else if (alignment() & Qt::AlignVCenter)
        top = area.top() + (area.height() - height) / 2;
    const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    p.setPen(palette().color(group, foregroundRole()));
    // What does not fit the label's height is not shown.
    p.setClipRect(area);
    layout.draw(&p, QPointF(area.left(), top));
}

// ---- ClickLabel -------------------------------------------------------------

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // The widget that took the press also gets the release, even outside it, so dragging off the
    // label before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
        emit clicked();
}

void ClickLabel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The press action of a marked link arrives here too, as Space. These keys stop here and do
    // not reach the parent.
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ClickLabel::paintEvent(QPaintEvent* event) {
    WrapLabel::paintEvent(event);
    // The base class's painter has ended by now; a widget takes only one active painter at a time.
    // The frame goes on top of the text.
    QPainter p(this);
    DrawLinkFocus(this, p);
}

// ---- factories --------------------------------------------------------------

QLabel* MakeLabel(QWidget* parent, const QString& name, const QRect& geometry, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // QLabel's default format guesses whether a text is markup, so it has to be set explicitly.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    return label;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QRect& geometry, const QString& text,
                  const QFont& font) {
    QLabel* label = MakeLabel(parent, name, geometry, text);
    label->setFont(font);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QRect& geometry, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

ClickLabel* MakeLink(QWidget* parent, const QString& name, const QRect& geometry, const QString& text,
                     Qt::FocusPolicy focus) {
    auto* link = new ClickLabel(text, parent);
    link->setObjectName(name);
    link->setTextFormat(Qt::PlainText);
    link->setGeometry(geometry);
    link->setCursor(Qt::PointingHandCursor);
    link->setFocusPolicy(focus);
    MarkAsLink(link);
    return link;
}

}  // namespace calvex
