// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <QStringList>

class QWidget;

namespace calvex {

// Message boxes, the masked input box, file dialogs and the beep go through
// here, so tests can answer them instead of a person (set test mode, queue
// the answers). Both programs use it.
class Prompts {
public:
    enum class Icon { Information, Exclamation, Critical, Question };
    enum class Answer { Ok, Yes, No, Cancel };

    // Exclamation icon, OK button.
    static void exclamation(QWidget* parent, const QString& title, const QString& text);
    // Any icon, OK button.
    static void message(QWidget* parent, Icon icon, const QString& title, const QString& text);
    // Question icon; Yes and No, and Cancel when withCancel. Closing the box
    // answers Cancel (No when there is no Cancel). In test mode the next
    // queued answer, or Cancel (No) when none is queued.
    static Answer question(QWidget* parent, const QString& title, const QString& text,
                           bool withCancel);
    // Empty prompt and title, masked entry; accessibleName says to a screen
    // reader what it asks for, in the caller's language. Cancel gives "".
    static QString maskedInput(QWidget* parent, const QString& accessibleName);
    static void beep();

    // File dialogs. filter in the "Text|*.ext|Text|*.*" form of the test
    // files' dialogs. Open accepts existing files only; save appends
    // defaultSuffix to a name without one and asks before replacing a file.
    // Both start in folder (the system's choice when empty) and return the
    // chosen full path without surrounding blanks, or "" when cancelled.
    static QString openFileName(QWidget* parent, const QString& filter,
                                const QString& folder = QString());
    static QString saveFileName(QWidget* parent, const QString& filter,
                                const QString& defaultSuffix, const QString& folder = QString());

    // ---- test seam ----
    // In test mode every question, input box and file dialog takes the next
    // queued answer, and every queued answer must be taken: a prompt that
    // finds nothing queued (it answers as if closed) and answers still queued
    // when test mode is set again are kept as problems, which the test run
    // reports as failures of the test. A test that means to leave a prompt
    // unanswered takes the problem itself.
    static void setTestMode(bool on);
    static bool testMode();
    // The problems so far, answers still queued included (they are dropped).
    static QStringList takeTestProblems();
    static void queueInput(const QString& answer);     // next maskedInput(); "" = cancel
    static void queueAnswer(Answer answer);            // next question() returns it
    static void queueFileName(const QString& path);    // next file dialog; "" = cancel
    struct Record {
        QString kind;  // "exclamation", "information", "critical", "question",
                       // "input", "beep", "open", "save"
        QString title;
        QString text;  // for file dialogs: the filter; for the input box: its name
        bool withCancel = false;
        QString folder;  // file dialogs: the folder they start in
    };
    static const QList<Record>& shown();
    static void clearShown();

    // "Text|*.a;*.b|All|*.*" as a Qt file-dialog filter ("Text (*.a *.b);;All (*)"):
    // "*.*" means every file, as it does where the filters come from, names
    // without a dot too.
    static QString QtFilter(const QString& filter);
};

}  // namespace calvex
