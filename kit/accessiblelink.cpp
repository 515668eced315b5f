// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessiblelink.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace calvex {

namespace {

// Replaces the plain accessible interface of a marked label with one that reports a link.
// MarkAsLink installs LinkFactory once per process and sets a dynamic property on the label; when
// Qt next needs an interface for that label, the factory sees the property and builds an
// AccessibleLink. Its press action is turned into key events sent to the label, so the label's own
// key handling does the work. DrawLinkFocus stands apart from this and only paints.
constexpr char LinkProperty[] = "calvexLink";

class AccessibleLink : public QAccessibleWidget {
public:
    explicit AccessibleLink(QLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        return s;
    }
    QStringList actionNames() const override {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        // Other actions, and a press on a disabled label, are left to the base class.
        if (action != pressAction() || !widget()->isEnabled()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // sendEvent delivers at once and takes no ownership, so both events can live on the stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(widget(), &press);
        QCoreApplication::sendEvent(widget(), &release);
    }
};

QAccessibleInterface* LinkFactory(const QString&, QObject* object) {
    auto* label = qobject_cast<QLabel*>(object);
    if (label && label->property(LinkProperty).toBool())
        return new AccessibleLink(label);
    // Null tells Qt to go on to its other factories, so unmarked labels keep their usual
    // interface.
    return nullptr;
}

}  // namespace

void MarkAsLink(QLabel* label) {
    static const bool installed = [] {
        QAccessible::installFactory(LinkFactory);
        return true;
    }();
    Q_UNUSED(installed);
    label->setProperty(LinkProperty, true);
    // Setting a label's text already made its plain interface; drop it so
    // the next one asked for is the link.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
    // If no interface existed, the query has just built the link, because the property is already
    // set; the role test keeps that one.
    if (made && made->role() != QAccessible::Link)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void DrawLinkFocus(QLabel* label, QPainter& painter) {
    if (!label->hasFocus())
        return;
    QStyleOptionFocusRect option;
    option.initFrom(label);
    const QRect text = label->fontMetrics().boundingRect(label->text()).adjusted(-2, 0, 2, 0);
    QRect r = text;
    // QRect's right edge is inclusive: in a label 200 wide, a frame 62 wide covers 138 to 199.
    if (label->alignment() & Qt::AlignRight)
        r.moveRight(label->width() - 1);
    else
        r.moveLeft(0);
    r.moveTop((label->height() - text.height()) / 2);
    option.rect = r;
    label->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, label);
}

}  // namespace calvex
