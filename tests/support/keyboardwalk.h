// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Walks a window with the keyboard only, as a person without a mouse or with a
// screen reader does: Tab from control to control, arrow keys inside a group
// of option buttons, and the keys a window offers to bring another page to
// the front. Checks that every control that can take input is reached and
// has a name a screen reader can read (through QAccessible, as it does).
#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

namespace keywalk {

// A control that is not a Tab stop on purpose, and why.
struct NotATabStop {
    QString name;  // objectName
    QString reason;
};

// One state of the window, brought about with the keyboard from the state the
// stage before left (the first stage is the window as it opens). reach
// returns false when the keys did not get there; it may use TabTo and Press.
struct Stage {
    QString name;
    std::function<bool(QWidget* window)> reach;
    // When given: the order Tab goes round in (names, from any of them; an
    // option group as its options in arrow order).
    QStringList order = {};
};

struct WindowPlan {
    QList<Stage> stages;  // none: the window as it opens
    QList<NotATabStop> notTabStops;
};

// What a screen reader reads as the object's name.
QString AccessibleName(QWidget* widget);
// objectName, or the class and the accessible name when it has none.
QString Describe(QWidget* widget);

// Every control of the window that takes the focus from the keyboard, in any
// state: focus policy with Tab, no focus proxy, and not a part of another
// such control (the buttons of a tab strip, the view of a list).
QList<QWidget*> Controls(QWidget* window);

// Shows the window when it is not shown yet and makes it the active window.
bool Activate(QWidget* window);
// Presses Tab until the control named name has the focus.
bool TabTo(QWidget* window, const QString& name, int limit = 200);
// A key to whatever has the focus (the window when nothing has).
void Press(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types text into whatever has the focus.
void Type(QWidget* window, const QString& text);

// One round of Tab through the window as it is now, from the control that has
// the focus (or the first one Tab reaches) until the focus comes back to it.
struct Walk {
    QStringList reached;        // in the order reached; option groups by arrows
    QStringList missed;         // enabled and shown, but never reached
    QStringList unnamed;        // reached without an accessible name
    QStringList notStopsTaken;  // declared not to be Tab stops, yet reached by Tab
    QString problem;            // the focus left, got stuck or never came back
};
Walk WalkOnce(QWidget* window, const QList<NotATabStop>& notTabStops);

// Every stage in turn, each walked once; then every control of the window
// must have been reached in some stage or be declared not a Tab stop, and the
// window itself must have a name.
::testing::AssertionResult WalkWindow(QWidget* window, const WindowPlan& plan);

// A stage's keys: Tab until the control named name has the focus, then key.
std::function<bool(QWidget*)> KeyOn(const QString& name, int key,
                                    Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The names of a control array: "stem_0" .. "stem_<count - 1>".
QStringList Numbered(const QString& stem, int count);

// A row of a program's table of windows: how the window opens on a bench of
// the program's own (its files, state and stand-ins), and the walk it must pass.
template <typename Bench>
struct WindowCase {
    const char* window;  // its objectName
    std::function<std::unique_ptr<QWidget>(Bench&)> open;
    std::function<WindowPlan()> plan;

    void check() const {
        Bench bench;
        const std::unique_ptr<QWidget> w = open(bench);
        ASSERT_EQ(w->objectName(), QLatin1String(window));
        EXPECT_TRUE(WalkWindow(w.get(), plan()));
    }
};

template <typename Bench>
void PrintTo(const WindowCase<Bench>& c, std::ostream* os) {
    *os << c.window;
}

// Names each instance of a table's test after its window.
struct WindowName {
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return info.param.window;
    }
};

}  // namespace keywalk
