// SPDX-License-Identifier: GPL-3.0-or-later
#include "testdriver.h"

#include "prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSocketNotifier>
#include <QTest>
#include <QWidget>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace calvex {

namespace {

// Executes text commands from standard input against the live widgets. FromEnvironment handles the
// lines up to "go" with blocking reads, then leaves descriptor 0 to a notifier. From then on
// readInput cuts the bytes into commands_, and pump takes them in order through run. A wait that
// is not yet met goes back to the head of the queue, and retry_ calls pump again until it is met
// or WaitLimitMs has passed. Clicks and key presses reply before they act, since they may not
// return until a modal window closes.
constexpr qint64 WaitLimitMs = 30000;

// Searches the active modal window first, so a name used in several windows means the one in
// front. Hidden widgets are found too, which is why click checks visibility itself.
QWidget* findNamed(const QString& name) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal) {
        if (modal->objectName() == name)
            return modal;
        if (auto* w = modal->findChild<QWidget*>(name))
            return w;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == name)
            return top;
        if (auto* w = top->findChild<QWidget*>(name))
            return w;
    }
    return nullptr;
}

// A window by its objectName, or by its class name when it has none.
bool IsWindowNamed(const QWidget* w, const QString& name) {
    // The class name from the meta-object includes the namespace, if there is one.
    return w && (w->objectName() == name ||
                 (w->objectName().isEmpty() &&
                  QLatin1String(w->metaObject()->className()) == name));
}

QWidget* windowNamed(const QString& name) {
    if (QWidget* modal = QApplication::activeModalWidget(); IsWindowNamed(modal, name))
        return modal;
    // Qt also lists hidden top-level windows, so these are skipped here.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && IsWindowNamed(top, name))
            return top;
    }
    return nullptr;
}

QByteArray SizeText(QSize size) {
    return QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
}

QByteArray WindowName(const QWidget* w) {
    if (!w)
        return "none";
    return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                      : w->objectName())
        .toUtf8();
}

// Where a keyboard's keys go: nowhere while no window has it.
QWidget* KeyboardTarget() {
    // A window without a focused child gets the keys itself. Both are null while another program
    // has the keyboard.
    QWidget* target = QApplication::focusWidget();
    return target ? target : QApplication::activeWindow();
}

// What "get" reads: 1/0 for an option or check box, else the shown text on one line.
QString ControlText(QWidget* w) {
    QString text;
    auto* button = qobject_cast<QAbstractButton*>(w);
    // Tested before the caption branches, so an option reads as its state and not as its text. A
    // widget that fits no branch reads as empty.
    if (button && button->isCheckable())
        text = button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    else if (auto* label = qobject_cast<QLabel*>(w))
        text = label->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        text = edit->text();
    else if (button)
        text = button->text();
    // A line break would split the reply in two for the reader.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QByteArray PromptsShownJson() {
    QJsonArray list;
    for (const Prompts::Record& r : Prompts::shown())
        list.append(QJsonObject{{QStringLiteral("kind"), r.kind},
                                {QStringLiteral("title"), r.title},
                                {QStringLiteral("text"), r.text}});
    // Compact puts everything on one line; line breaks inside the texts are escaped by JSON.
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

bool queueAnswer(const QString& word) {
    static const struct {
        const char* word;
        Prompts::Answer answer;
    } answers[] = {{"yes", Prompts::Answer::Yes},
                   {"no", Prompts::Answer::No},
                   {"cancel", Prompts::Answer::Cancel},
                   {"ok", Prompts::Answer::Ok}};
    for (const auto& a : answers) {
        if (word == QLatin1String(a.word)) {
            Prompts::queueAnswer(a.answer);
            return true;
        }
    }
    // An unknown word leaves the queue as it was, and the caller reports it.
    return false;
}

#ifdef Q_OS_UNIX
// One line from standard input without reading past it, so what follows is
// left for the event loop.
bool readLineBlocking(QByteArray* line) {
    line->clear();
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(0, &c, 1);
        // At the end of input an unfinished last line is dropped, as the caller's loop stops here.
        if (n <= 0)
            return false;
        if (c == '\n')
            return true;
        line->append(c);
    }
}
#endif

}  // namespace

std::unique_ptr<TestDriver> TestDriver::FromEnvironment() {
#ifdef Q_OS_UNIX
    if (qEnvironmentVariable("CALVEX_TEST_DRIVER") != QLatin1String("stdin"))
        return nullptr;
    // Switched on before the first line is read, so that "prompts real" can switch it off again.
    Prompts::setTestMode(true);
    std::unique_ptr<TestDriver> driver(new TestDriver());
    QByteArray line;
    // Also ends when the input closes before "go"; the program then starts all the same.
    while (readLineBlocking(&line)) {
        const QString command = QString::fromUtf8(line).trimmed();
        if (command == QLatin1String("go")) {
            driver->reply("ok");
            break;
        }
        const QString word = command.section(QLatin1Char(' '), 0, 0);
        const QString rest = command.section(QLatin1Char(' '), 1);
        // "answer" with an unknown word fails this test and falls through to the error reply.
        if (word == QLatin1String("answer") && queueAnswer(rest))
            driver->reply("ok");
        else if (word == QLatin1String("input")) {
            Prompts::queueInput(rest);
            driver->reply("ok");
        } else if (command == QLatin1String("prompts real")) {
            Prompts::setTestMode(false);
            driver->reply("ok");
        } else {
            driver->reply("error before go: " + command.toUtf8());
        }
    }
    // A child of the driver: readInput finds it with findChild, and it is deleted with the driver.
    auto* notifier = new QSocketNotifier(0, QSocketNotifier::Read, driver.get());
    connect(notifier, &QSocketNotifier::activated, driver.get(), &TestDriver::readInput);
    return driver;
#else
    return nullptr;
#endif
}

TestDriver::TestDriver() {
    // Sets the pace only; pump starts the timer when a command has to be tried again.
    retry_.setInterval(20);
    connect(&retry_, &QTimer::timeout, this, &TestDriver::pump);
}

TestDriver::~TestDriver() = default;

void TestDriver::readInput() {
#ifdef Q_OS_UNIX
    char buffer[4096];
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    // A closed input stays readable, so an enabled notifier would keep firing.
    if (n <= 0) {
        // The test is gone: nothing more will come.
        if (auto* notifier = findChild<QSocketNotifier*>())
            notifier->setEnabled(false);
        return;
    }
    // A read may end in the middle of a line. "get La" followed by "bel2\n" becomes the one
    // command "get Label2"; until then the first part waits here.
    pending_.append(buffer, n);
    qsizetype end = 0;
    while ((end = pending_.indexOf('\n')) >= 0) {
        // Decoded one whole line at a time, so a UTF-8 character cut by a read is joined again
        // first. Trimming also removes blanks at the end of a TEXT argument.
        commands_.append(QString::fromUtf8(pending_.left(end)).trimmed());
        pending_.remove(0, end + 1);
    }
    pump();
#endif
}

void TestDriver::pump() {
    while (!commands_.isEmpty()) {
        // Taken off first: a click may run a modal window's loop, which
        // comes back here for the commands that follow.
        const QString command = commands_.takeFirst();
        if (!run(command)) {
            // Back to the front, so that no later command overtakes the wait.
            commands_.prepend(command);
            retry_.start();
            return;
        }
        // Each finished command clears the start time, which gives the next wait its full limit.
        waitingSinceMs_ = -1;
    }
    // Nothing is left to retry; readInput calls pump again when new lines arrive.
    retry_.stop();
}

bool TestDriver::run(const QString& line) {
    const QString word = line.section(QLatin1Char(' '), 0, 0);
    // Everything after the first space, inner spaces kept: "set Text1 Ana Marija" gives "Text1 Ana
    // Marija".
    const QString rest = line.section(QLatin1Char(' '), 1);
    if (word == QLatin1String("wait")) {
        // A modal window that lies beneath another one does not count as up.
        QWidget* modal = QApplication::activeModalWidget();
        return waitFor(rest, modal && modal->isVisible() && IsWindowNamed(modal, rest));
    }
    if (word == QLatin1String("active")) {
        QWidget* active = QApplication::activeWindow();
        return waitFor(rest, active && active->isVisible() && IsWindowNamed(active, rest));
    }
    if (word == QLatin1String("type"))
        typeText(rest);
    else if (word == QLatin1String("key"))
        pressKey(rest);
    else if (!runStationCommand(word, rest))
        runControlCommand(line, word, rest);
    // The two waits return above; every other command has been answered by now, if only with an
    // error, and must not run twice.
    return true;
}

void TestDriver::typeText(const QString& text) {
    QWidget* target = KeyboardTarget();
    if (!target) {
        reply("error no window has the keyboard");
        return;
    }
    // Sent before the keys, as one of them may open a modal window. The target is chosen once, so
    // the whole text goes to it even if the focus moves meanwhile.
    reply("ok");
    for (const QChar c : text) {
        // Letters beyond ASCII as key events that carry their text.
        if (c.unicode() < 128)
            QTest::keyClick(target, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void TestDriver::pressKey(const QString& key) {
    QWidget* target = KeyboardTarget();
    if (!target) {
        reply("error no window has the keyboard");
        return;
    }
    const QKeySequence keys = QKeySequence::fromString(key, QKeySequence::PortableText);
    // "Alt+Y" is one key with a modifier and passes; "Ctrl+K, Ctrl+C" counts as two and is
    // refused.
    if (keys.count() != 1 || keys[0].key() == Qt::Key_unknown) {
        reply("error no such key " + key.toUtf8());
        return;
    }
    reply("ok");  // before: the key may open or close a modal window
    QTest::keyClick(target, keys[0].key(), keys[0].keyboardModifiers());
}

bool TestDriver::runStationCommand(const QString& word, const QString& rest) {
    if (word == QLatin1String("size")) {
        QWidget* w = windowNamed(rest);
        reply(w ? "ok " + SizeText(w->size()) : "error no window " + rest.toUtf8());
    } else if (word == QLatin1String("screen")) {
        QScreen* screen = QGuiApplication::primaryScreen();
        reply(screen ? "ok " + SizeText(screen->size()) : QByteArray("error no screen"));
    } else if (word == QLatin1String("answer")) {
        reply(queueAnswer(rest) ? "ok" : "error no such answer");
    } else if (word == QLatin1String("input")) {
        Prompts::queueInput(rest);
        reply("ok");
    } else if (word == QLatin1String("prompts")) {
        reply("ok " + PromptsShownJson());
    } else {
        // No reply is sent here, so the caller must pass the line on.
        return false;
    }
    return true;
}

void TestDriver::runControlCommand(const QString& line, const QString& word, const QString& rest) {
    const QString name = rest.section(QLatin1Char(' '), 0, 0);
    const QString value = rest.section(QLatin1Char(' '), 1);
    // These two take no value, so their names may contain spaces. For the others the name ends at
    // the first space: "pick Combo1 3" gives "Combo1" and "3".
    const bool wholeRestNames = word == QLatin1String("get") || word == QLatin1String("click");
    // Looked up before the word is checked, so an unknown command with an unknown name is answered
    // with "no control".
    QWidget* w = findNamed(wholeRestNames ? rest : name);
    if (!w)
        reply("error no control " + rest.toUtf8());
    else if (word == QLatin1String("get"))
        reply("ok " + ControlText(w).toUtf8());
    else if (word == QLatin1String("click"))
        click(w, rest);
    else if (word == QLatin1String("set"))
        setText(w, name, value);
    else if (word == QLatin1String("pick"))
        pick(w, name, value);
    else
        reply("error unknown command " + line.toUtf8());
}

void TestDriver::click(QWidget* w, const QString& name) {
    auto* button = qobject_cast<QAbstractButton*>(w);
    // Refuses what a user could not press; click() on a disabled button would do nothing, yet "ok"
    // would be sent.
    if (!w->isVisible() || !w->isEnabled()) {
        reply("error " + name.toUtf8() + " cannot be clicked");
    } else if (button) {
        reply("ok");  // before: the click may open a modal window
        button->click();
    } else if (w->metaObject()->indexOfSignal("clicked()") >= 0) {
        reply("ok");
        QMetaObject::invokeMethod(w, "clicked");
    } else {
        reply("error " + name.toUtf8() + " has no click");
    }
}

void TestDriver::setText(QWidget* w, const QString& name, const QString& value) {
    auto* edit = qobject_cast<QLineEdit*>(w);
    auto* combo = qobject_cast<QComboBox*>(w);
    // Sets the text from the program: textChanged is emitted, but not textEdited as with real
    // typing.
    if (edit)
        edit->setText(value);
    else if (combo && combo->isEditable())
        combo->setEditText(value);
    reply(edit || (combo && combo->isEditable()) ? "ok" : "error " + name.toUtf8() + " takes no text");
}

void TestDriver::pick(QWidget* w, const QString& name, const QString& value) {
    auto* combo = qobject_cast<QComboBox*>(w);
    bool ok = false;
    const int index = value.toInt(&ok);
    // Counted from 0: a list of three items takes 0 to 2. The combo test comes first, so count()
    // is not called on null.
    const bool valid = combo && ok && index >= 0 && index < combo->count();
    if (valid)
        combo->setCurrentIndex(index);
    reply(valid ? "ok" : "error " + name.toUtf8() + " has no item " + value.toUtf8());
}

bool TestDriver::waitFor(const QString& what, bool found) {
    if (found) {
        reply("ok");
        return true;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The first failed try starts the clock; later tries measure from it. A wait begun at 1000 ms
    // gives up at the first try from 31000 ms on.
    if (waitingSinceMs_ < 0)
        waitingSinceMs_ = now;
    if (now - waitingSinceMs_ < WaitLimitMs)
        return false;
    reply("error timed out waiting for " + what.toUtf8() + " (up: " +
          WindowName(QApplication::activeModalWidget()) +
          ", keyboard: " + WindowName(QApplication::activeWindow()) + ")");
    // True although it failed: the command has been answered, so pump drops it and goes on.
    return true;
}

void TestDriver::reply(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    // Output to a pipe is buffered in blocks, so without this the test would wait for a reply that
    // is still held here.
    std::fflush(stdout);
}

}  // namespace calvex
