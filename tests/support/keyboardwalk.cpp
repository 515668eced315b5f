// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyboardwalk.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QWidget>

namespace keywalk {

namespace {

// Takes input of its own: a control a person would expect to reach.
bool IsControlKind(QWidget* w) {
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSlider*>(w) ||
        qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
        qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QTabBar*>(w) ||
        qobject_cast<QAbstractSpinBox*>(w))
        return true;
    if (w->focusPolicy() & Qt::TabFocus)
        return true;
    // A label a screen reader is told is a link acts on a click.
    if (qobject_cast<QLabel*>(w)) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        return iface && iface->role() == QAccessible::Link;
    }
    return false;
}

bool IsControl(QWidget* window, QWidget* w) {
    if (w == window || w->window() != window || w->focusProxy() || !IsControlKind(w))
        return false;
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (IsControlKind(p))
            return false;  // a part of a control, reached with it
    return true;
}

QWidget* FocusIn(QWidget* window) {
    QWidget* f = QApplication::focusWidget();
    return f && f->window() == window ? f : nullptr;
}

QSet<QString> DeclaredNames(const QList<NotATabStop>& notTabStops) {
    QSet<QString> names;
    for (const NotATabStop& n : notTabStops)
        names.insert(n.name);
    return names;
}

// The option buttons that arrow keys move between together with this one.
QList<QRadioButton*> OptionGroup(QWidget* window, QRadioButton* option) {
    QList<QRadioButton*> group;
    if (!option->autoExclusive() || !option->parentWidget())
        return group;
    const auto siblings =
        option->parentWidget()->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (QRadioButton* r : siblings)
        if (r->autoExclusive() && r->isVisibleTo(window) && r->isEnabled())
            group.append(r);
    return group;
}

// The same round, whichever control it was started from.
bool SameRound(const QStringList& reached, const QStringList& order) {
    if (reached.size() != order.size() || reached.isEmpty())
        return false;
    const qsizetype from = order.indexOf(reached.first());
    if (from < 0)
        return false;
    for (qsizetype i = 0; i < reached.size(); ++i)
        if (reached[i] != order[(from + i) % order.size()])
            return false;
    return true;
}

class Walker {
public:
    Walker(QWidget* window, const QList<NotATabStop>& notTabStops)
        : window_(window), declared_(DeclaredNames(notTabStops)) {}

    Walk run() {
        QList<QWidget*> stops;
        for (QWidget* c : Controls(window_))
            if (c->isVisibleTo(window_) && c->isEnabled() && !declared_.contains(c->objectName()))
                stops.append(c);

        QWidget* start = FocusIn(window_);
        if (!start || !stops.contains(start)) {
            Press(window_, Qt::Key_Tab);
            start = FocusIn(window_);
        }
        if (start) {
            tabLoop(start, stops.size() == 1);
        } else if (!stops.isEmpty()) {
            out_.problem = QStringLiteral("Tab reaches no control");
        }
        for (QWidget* s : stops)
            if (!seen_.contains(s))
                out_.missed << Describe(s);
        return out_;
    }

private:
    // alone: the window has one control, so Tab leaves the focus on it.
    void tabLoop(QWidget* start, bool alone) {
        note(start);
        exploreOptions(start);
        QWidget* previous = start;
        int same = 0;
        const int limit = 40 * (Controls(window_).size() + 5);
        for (int i = 0; i < limit; ++i) {
            Press(window_, Qt::Key_Tab);
            QWidget* f = FocusIn(window_);
            if (!f) {
                out_.problem = QStringLiteral("the focus left the window after ") + Describe(previous);
                return;
            }
            if (f == start && (previous != start || alone))
                return;  // the chain closed on itself
            if (f == previous) {
                // A text with links steps through them first; nothing else keeps Tab.
                if (++same > 100) {
                    out_.problem = QStringLiteral("Tab stays in ") + Describe(f);
                    return;
                }
            } else {
                same = 0;
            }
            note(f);
            exploreOptions(f);
            previous = f;
        }
        out_.problem = QStringLiteral("Tab never came back to ") + Describe(start);
    }

    void note(QWidget* w) {
        if (seen_.contains(w))
            return;
        seen_.insert(w);
        out_.reached << Describe(w);
        if (AccessibleName(w).isEmpty())
            out_.unnamed << Describe(w);
        if (declared_.contains(w->objectName()))
            out_.notStopsTaken << Describe(w);
    }

    // A group of option buttons is one Tab stop; the arrow keys move inside
    // it. Visits every option of the group and comes back to the one Tab
    // reached, so the next Tab goes on from where it would have.
    void exploreOptions(QWidget* w) {
        auto* entry = qobject_cast<QRadioButton*>(w);
        if (!entry)
            return;
        const QList<QRadioButton*> group = OptionGroup(window_, entry);
        if (group.size() < 2 || exploredGroups_.contains(entry->parentWidget()))
            return;
        exploredGroups_.insert(entry->parentWidget());
        const int room = group.size() + 1;
        const auto moveWhileItMoves = [&](int key, bool record) {
            for (int i = 0; i < room; ++i) {
                QWidget* before = FocusIn(window_);
                Press(window_, key);
                QWidget* after = FocusIn(window_);
                if (!after || after == before)
                    return;
                if (record)
                    note(after);
            }
        };
        moveWhileItMoves(Qt::Key_Up, false);
        moveWhileItMoves(Qt::Key_Left, false);
        if (QWidget* first = FocusIn(window_))
            note(first);
        moveWhileItMoves(Qt::Key_Down, true);
        moveWhileItMoves(Qt::Key_Right, true);
        for (int key : {Qt::Key_Up, Qt::Key_Left, Qt::Key_Down, Qt::Key_Right}) {
            for (int i = 0; i < room && FocusIn(window_) != entry; ++i) {
                QWidget* before = FocusIn(window_);
                Press(window_, key);
                if (FocusIn(window_) == before)
                    break;
            }
        }
        for (QRadioButton* r : group)
            if (!seen_.contains(r))
                out_.missed << Describe(r) + QStringLiteral(" (arrow keys in its group)");
        if (FocusIn(window_) != entry && out_.problem.isEmpty())
            out_.problem = QStringLiteral("the arrow keys do not lead back to ") + Describe(entry);
    }

    QWidget* window_;
    QSet<QString> declared_;
    QSet<QWidget*> seen_;
    QSet<QWidget*> exploredGroups_;
    Walk out_;
};

}  // namespace

QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* iface = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

QString Describe(QWidget* widget) {
    if (!widget)
        return QStringLiteral("(nothing)");
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(widget->metaObject()->className()),
                                           AccessibleName(widget));
}

QList<QWidget*> Controls(QWidget* window) {
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (IsControl(window, w))
            out.append(w);
    return out;
}

bool Activate(QWidget* window) {
    if (!window->isVisible())
        window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, 3000);
}

bool TabTo(QWidget* window, const QString& name, int limit) {
    for (int i = 0; i < limit; ++i) {
        QWidget* f = FocusIn(window);
        if (f && f->objectName() == name)
            return true;
        Press(window, Qt::Key_Tab);
    }
    return false;
}

void Press(QWidget* window, int key, Qt::KeyboardModifiers modifiers) {
    QWidget* f = FocusIn(window);
    QTest::keyClick(f ? f : window, static_cast<Qt::Key>(key), modifiers);
}

void Type(QWidget* window, const QString& text) {
    for (const QChar c : text) {
        QWidget* f = FocusIn(window);
        QWidget* target = f ? f : window;
        if (c.unicode() < 128) {
            QTest::keyClick(target, char(c.unicode()));
            continue;
        }
        // Letters beyond ASCII come as key events carrying their text.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

std::function<bool(QWidget*)> KeyOn(const QString& name, int key, Qt::KeyboardModifiers modifiers) {
    return [name, key, modifiers](QWidget* window) {
        if (!TabTo(window, name))
            return false;
        Press(window, key, modifiers);
        return true;
    };
}

QStringList Numbered(const QString& stem, int count) {
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("%1_%2").arg(stem).arg(i);
    return names;
}

Walk WalkOnce(QWidget* window, const QList<NotATabStop>& notTabStops) {
    return Walker(window, notTabStops).run();
}

::testing::AssertionResult WalkWindow(QWidget* window, const WindowPlan& plan) {
    QStringList failures, trace;
    const QSet<QString> declared = DeclaredNames(plan.notTabStops);
    for (const NotATabStop& n : plan.notTabStops) {
        if (!window->findChild<QWidget*>(n.name))
            failures << QStringLiteral("declared not a Tab stop, but the window has no ") + n.name;
        if (n.reason.trimmed().isEmpty())
            failures << QStringLiteral("no reason given why ") + n.name + QStringLiteral(" is not a Tab stop");
    }
    if (!Controls(window).isEmpty() && !Activate(window))
        failures << QStringLiteral("the window did not become active");

    QList<Stage> stages = plan.stages;
    if (stages.isEmpty())
        stages.append({QStringLiteral("as it opens"), nullptr});
    QSet<QString> reachedEver;
    for (const Stage& stage : stages) {
        const QString at = QStringLiteral("[") + stage.name + QStringLiteral("] ");
        if (stage.reach && !stage.reach(window)) {
            failures << at + QStringLiteral("the keys did not bring this about");
            break;
        }
        const Walk walk = WalkOnce(window, plan.notTabStops);
        trace << at + walk.reached.join(QStringLiteral(" > "));
        for (const QString& r : walk.reached)
            reachedEver.insert(r);
        if (!walk.problem.isEmpty())
            failures << at + walk.problem;
        if (!walk.missed.isEmpty())
            failures << at + QStringLiteral("not reached: ") + walk.missed.join(QStringLiteral(", "));
        if (!walk.unnamed.isEmpty())
            failures << at + QStringLiteral("no accessible name: ") +
                            walk.unnamed.join(QStringLiteral(", "));
        if (!stage.order.isEmpty() && !SameRound(walk.reached, stage.order))
            failures << at + QStringLiteral("Tab goes round as ") +
                            walk.reached.join(QStringLiteral(" > ")) +
                            QStringLiteral(", not as ") + stage.order.join(QStringLiteral(" > "));
        if (!walk.notStopsTaken.isEmpty())
            failures << at + QStringLiteral("Tab stops declared not to be: ") +
                            walk.notStopsTaken.join(QStringLiteral(", "));
    }
    for (QWidget* c : Controls(window))
        if (!declared.contains(c->objectName()) && !reachedEver.contains(Describe(c)))
            failures << QStringLiteral("never reached in any stage: ") + Describe(c);
    if (AccessibleName(window).isEmpty())
        failures << QStringLiteral("the window has no accessible name");

    const QString name = window->objectName();
    if (failures.isEmpty())
        return ::testing::AssertionSuccess() << name.toStdString();
    return ::testing::AssertionFailure()
           << name.toStdString() << ":\n  " << failures.join(QStringLiteral("\n  ")).toStdString()
           << "\nreached:\n  " << trace.join(QStringLiteral("\n  ")).toStdString();
}

}  // namespace keywalk
