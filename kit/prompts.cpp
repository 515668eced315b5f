// SPDX-License-Identifier: GPL-3.0-or-later
#include "prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <utility>

namespace calvex {

namespace {
bool g_testMode = false;
QStringList g_inputs;
QList<Prompts::Answer> g_answers;
QStringList g_fileNames;
QList<Prompts::Record> g_shown;
QStringList g_problems;

QString kindOf(Prompts::Icon icon) {
    switch (icon) {
    case Prompts::Icon::Information: return QStringLiteral("information");
    case Prompts::Icon::Exclamation: return QStringLiteral("exclamation");
    case Prompts::Icon::Critical: return QStringLiteral("critical");
    case Prompts::Icon::Question: return QStringLiteral("question");
    }
    return QString();
}

QMessageBox::Icon boxIcon(Prompts::Icon icon) {
    switch (icon) {
    case Prompts::Icon::Information: return QMessageBox::Information;
    case Prompts::Icon::Exclamation: return QMessageBox::Warning;
    case Prompts::Icon::Critical: return QMessageBox::Critical;
    case Prompts::Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

void unanswered(const QString& what) {
    g_problems.append(QStringLiteral("nothing was queued to answer ") + what);
}

QString nextFileName(const QString& kind, const QString& filter, const QString& folder) {
    g_shown.append({kind, QString(), filter, false, folder});
    if (g_fileNames.isEmpty()) {
        unanswered(QStringLiteral("the %1 dialog (%2)").arg(kind, filter));
        return QString();
    }
    return g_fileNames.takeFirst().trimmed();
}

QString answerName(Prompts::Answer a) {
    switch (a) {
    case Prompts::Answer::Ok: return QStringLiteral("Ok");
    case Prompts::Answer::Yes: return QStringLiteral("Yes");
    case Prompts::Answer::No: return QStringLiteral("No");
    case Prompts::Answer::Cancel: return QStringLiteral("Cancel");
    }
    return QString();
}

// Answers nobody took become problems; the queues are emptied.
void dropLeftovers() {
    for (const Prompts::Answer a : std::as_const(g_answers))
        g_problems.append(QStringLiteral("the queued answer %1 was never used").arg(answerName(a)));
    for (const QString& name : std::as_const(g_fileNames))
        g_problems.append(QStringLiteral("the queued file name \"%1\" was never used").arg(name));
    for (int i = 0; i < g_inputs.size(); ++i)
        g_problems.append(QStringLiteral("a queued input was never used"));
    g_answers.clear();
    g_fileNames.clear();
    g_inputs.clear();
}
}  // namespace

void Prompts::exclamation(QWidget* parent, const QString& title, const QString& text) {
    message(parent, Icon::Exclamation, title, text);
}

void Prompts::message(QWidget* parent, Icon icon, const QString& title, const QString& text) {
    if (g_testMode) {
        g_shown.append({kindOf(icon), title, text, false, QString()});
        return;
    }
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, parent);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
}

Prompts::Answer Prompts::question(QWidget* parent, const QString& title, const QString& text,
                                  bool withCancel) {
    const Answer closed = withCancel ? Answer::Cancel : Answer::No;
    if (g_testMode) {
        g_shown.append({QStringLiteral("question"), title, text, withCancel, QString()});
        if (g_answers.isEmpty()) {
            unanswered(QStringLiteral("the question \"%1\"").arg(text));
            return closed;
        }
        return g_answers.takeFirst();
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
    box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return closed;
    }
}

QString Prompts::maskedInput(QWidget* parent, const QString& accessibleName) {
    if (g_testMode) {
        g_shown.append({QStringLiteral("input"), QString(), accessibleName, false, QString()});
        if (g_inputs.isEmpty()) {
            unanswered(QStringLiteral("the input box"));
            return QString();
        }
        return g_inputs.takeFirst();
    }
    QInputDialog box(parent);
    box.setWindowTitle(QString());
    box.setLabelText(QString());
    box.setInputMode(QInputDialog::TextInput);
    box.setTextEchoMode(QLineEdit::Password);
    // The box shows no prompt and no title; a screen reader still says what
    // it asks for.
    box.setAccessibleName(accessibleName);
    if (auto* entry = box.findChild<QLineEdit*>())
        entry->setAccessibleName(accessibleName);
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

void Prompts::beep() {
    if (g_testMode) {
        g_shown.append({QStringLiteral("beep"), QString(), QString(), false, QString()});
        return;
    }
    QApplication::beep();
}

QString Prompts::openFileName(QWidget* parent, const QString& filter, const QString& folder) {
    if (g_testMode)
        return nextFileName(QStringLiteral("open"), filter, folder);
    QFileDialog dialog(parent, QString(), folder, QtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst().trimmed();
}

QString Prompts::saveFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix,
                              const QString& folder) {
    if (g_testMode)
        return nextFileName(QStringLiteral("save"), filter, folder);
    QFileDialog dialog(parent, QString(), folder, QtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // Qt asks before replacing an existing file unless told not to.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst().trimmed();
}

QString Prompts::QtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'));
        for (QString& pattern : patterns)
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        QString text = parts[i];
        // "Calvex files (*.tst)" already names its patterns; Qt reads the
        // last parenthesis as the patterns, so give it the real ones.
        const int paren = text.lastIndexOf(QLatin1String(" ("));
        if (paren >= 0 && text.endsWith(QLatin1Char(')')))
            text.truncate(paren);
        out.append(text + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return out.join(QStringLiteral(";;"));
}

void Prompts::setTestMode(bool on) {
    dropLeftovers();
    g_testMode = on;
    g_shown.clear();
}

QStringList Prompts::takeTestProblems() {
    dropLeftovers();
    return std::exchange(g_problems, QStringList());
}

bool Prompts::testMode() { return g_testMode; }

void Prompts::queueInput(const QString& answer) { g_inputs.append(answer); }

void Prompts::queueAnswer(Answer answer) { g_answers.append(answer); }

void Prompts::queueFileName(const QString& path) { g_fileNames.append(path); }

const QList<Prompts::Record>& Prompts::shown() { return g_shown; }

void Prompts::clearShown() { g_shown.clear(); }

}  // namespace calvex
