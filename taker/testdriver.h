// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>

class QWidget;

namespace calvex {

// A hook for tests that run the station program in its own process (to kill it
// and start it again); only the test build calvex_driven has it, and only with
// CALVEX_TEST_DRIVER=stdin in the environment:
// the prompts then answer from a queue (kit/prompts.h), and the station takes
// one command per line on its standard input and answers each with one line
// on its standard output, "ok[ value]" or "error reason":
//
//   answer yes|no|cancel|ok   queue the answer of the next question box
//   input TEXT                queue the text of the next masked input box
//   prompts real              (before go) show the real message and input
//                             boxes instead, driven like the other windows
//   go                        (first) start the program; the lines before it
//                             are read before any window opens
//   wait NAME                 until the modal window named NAME is up
//   active NAME               until the window named NAME has the keyboard
//   type TEXT                 key presses of TEXT to the focused control of
//                             the window that has the keyboard
//   key KEY                   one key there, as "Return", "Alt+Y", "Escape"
//   size NAME                 a window's size, "WIDTHxHEIGHT"
//   screen                    the screen's size, "WIDTHxHEIGHT"
//   set NAME TEXT             the text of an entry box or combo box
//   pick NAME INDEX           a combo box's item
//   click NAME                a button, option, check box or link
//   get NAME                  a label's or entry box's text, or 1/0 for an
//                             option or check box
//   prompts                   every prompt shown so far, as one JSON line
//
// Names are objectNames, looked up in the modal window that is up, then in
// every other window (the main window's status bar panels: sb1_1 .. sb1_6).
// A window without a name (a message or input box) answers to its class name
// in wait, active and size: QMessageBox, QInputDialog.
class TestDriver : public QObject {
public:
    // nullptr unless the environment asks for it (or where it cannot work).
    static std::unique_ptr<TestDriver> FromEnvironment();
    ~TestDriver() override;

private:
    TestDriver();
    void readInput();
    void pump();
    bool run(const QString& line);  // false: not done yet, call again later
    void typeText(const QString& text);
    void pressKey(const QString& key);
    // size, screen, answer, input, prompts; false for any other word.
    bool runStationCommand(const QString& word, const QString& rest);
    // get, click, set and pick, on the control the line names.
    void runControlCommand(const QString& line, const QString& word, const QString& rest);
    void click(QWidget* w, const QString& name);
    void setText(QWidget* w, const QString& name, const QString& value);
    void pick(QWidget* w, const QString& name, const QString& value);
    bool waitFor(const QString& what, bool found);  // the same for wait and active
    void reply(const QByteArray& line);

    QByteArray pending_;
    QStringList commands_;
    QTimer retry_;
    qint64 waitingSinceMs_ = -1;
};

}  // namespace calvex
