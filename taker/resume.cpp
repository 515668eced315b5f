// SPDX-License-Identifier: GPL-3.0-or-later
#include "resume.h"

#include "journal.h"
#include "prompts.h"
#include "session.h"
#include "shell.h"
#include "startrule.h"
#include "state.h"
#include "stationwindow.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace calvex {

namespace {

// Decides at start-up what becomes of a journal left behind by an earlier run, and turns that into
// the first step of the dialog chain. OfferInterruptedTest finds and reviews the journal; a
// damaged or already recorded one is settled at once, without a question. For the rest, ask puts
// the facts to the user, and the exit password must follow before the answer takes effect. Only
// then is the journal set aside or restored into the state, and the status panels are filled from
// that restored state.
const QString Title = QStringLiteral("Calvex");

// Each later arg() call fills the lowest-numbered place still open, so the calls must keep the
// order of the text: answered, total, then the two times. A blank test code drops its brackets
// too, giving "Test: Name" instead of "Test: Name (A1)".
QString summary(const JournalData& d) {
    const QString code = d.Test.TestCode.trimmed();
    return QStringLiteral("Ispitanik: %1\nTest: %2%3\nOdgovoreno: %4 od %5 pitanja\n"
                          "Proteklo vreme: %6 (dozvoljeno %7 min)")
        .arg(d.Examinee.Name, d.Test.TestName.trimmed(),
             code.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(code))
        .arg(AnsweredCount(d))
        .arg(d.Questions.size())
        .arg(ElapsedText(d.ElapsedSeconds), MinutesText(d.TimeLimitSeconds));
}

const QString EndQuestion = QStringLiteral(
    "Da li želite da završite ovaj test sa datim odgovorima i upišete zapisnik rezultata?");
// Goes only with the prompts where "No" really sets the journal aside. The offer to continue
// leaves it out, because "No" there leads to a second question.
const QString SetAsideNote = QStringLiteral(
    "Ako odgovorite sa „Ne“, zapis prekinutog testa se čuva po strani i počinje novi test.");

enum class Choice { Continue, End, SetAside };

// Continue can come back only when the review says the test can go on; the other cases choose
// between End and SetAside. An answer other than Yes counts as No, so nothing is ended without a
// clear Yes.
Choice ask(const JournalReview& review, QWidget* parent) {
    const QString facts = summary(review.Data);
    switch (review.Status) {
    case JournalStatus::Continue:
        if (Prompts::question(parent, Title,
                              QStringLiteral("Pronađen je nezavršen test.\n\n") + facts +
                                  QStringLiteral("\n\nDa li želite da nastavite ovaj test?"),
                              false) == Prompts::Answer::Yes)
            return Choice::Continue;
        return Prompts::question(parent, Title, EndQuestion + QStringLiteral("\n\n") + SetAsideNote,
                                 false) == Prompts::Answer::Yes
                   ? Choice::End
                   : Choice::SetAside;
    case JournalStatus::TestChanged:
        return Prompts::question(
                   parent, Title,
                   QStringLiteral("Pronađen je nezavršen test, ali je ispitni fajl „%1“ u "
                                  "međuvremenu izmenjen ili uklonjen, pa se test ne može "
                                  "nastaviti.\n\n")
                           .arg(review.Data.TestFile) +
                       facts + QStringLiteral("\n\n") + EndQuestion + QStringLiteral("\n\n") +
                       SetAsideNote,
                   false) == Prompts::Answer::Yes
                   ? Choice::End
                   : Choice::SetAside;
    // Only Ended gets this far in practice: the caller returns on Recorded and Damaged before
    // asking. The prompt below is therefore worded for a finished test.
    case JournalStatus::Ended:
    case JournalStatus::Recorded:
    case JournalStatus::Damaged:
        break;
    }
    return Prompts::question(parent, Title,
                             QStringLiteral("Pronađen je završen test čiji zapisnik rezultata "
                                            "nije upisan.\n\n") +
                                 facts +
                                 QStringLiteral("\n\nDa li želite da se zapisnik rezultata "
                                                "upiše sada?\n\n") +
                                 SetAsideNote,
                             false) == Prompts::Answer::Yes
               ? Choice::End
               : Choice::SetAside;
}

// Reads the questions and times from the state, so it is called after RestoreJournal.
void showPanels(const StationState& state, StationShell& shell) {
    shell.setStatusText(2, QuestionsPanelText(state.languageString(3000),
                                              qint16(state.QuestionsArray.size())));
    shell.setStatusText(3, DurationPanelText(state.languageString(3001), state.TimeLimitSeconds));
    shell.setStatusText(4, ElapsedPanelText(state.languageString(3002), state.ElapsedSeconds));
}

}  // namespace

Step OfferInterruptedTest(StationState& state, StationShell& shell) {
    const QString path = FindJournal(state.ProgramFolder, state.Journal.FallbackFolder);
    if (path.isEmpty())
        return Step::Login;
    QWidget* parent = shell.shellWidget();
    const JournalReview review = ReviewJournal(path, state.TestsFolder);

    if (review.Status == JournalStatus::Damaged) {
        // Nothing of it is used; it is kept aside for whoever wants to look.
        const QString aside = SetJournalAside(path, QDateTime::currentDateTime());
        // The message names the place the journal was moved to, or its old path when setting it
        // aside returned no new one.
        Prompts::exclamation(parent, Title,
                             QStringLiteral("Pronađen je zapis nezavršenog testa, ali je oštećen "
                                            "i ne može se upotrebiti.\n\n") +
                                 QDir::toNativeSeparators(aside.isEmpty() ? path : aside));
        return Step::Login;
    }

    if (review.Status == JournalStatus::Recorded) {
        // Its log is written: nothing is left to decide. The results window
        // comes back (its report may not have been printed) and adds the
        // row if it is missing.
        RestoreJournal(review, path, false, state);
        showPanels(state, shell);
        return Step::Final;
    }

    // The answer is only held at first. Nothing is moved or restored until the password is given,
    // so giving up there drops the choice and leaves the journal for the next start.
    const Choice choice = ask(review, parent);
    // Neither going on, nor ending, nor starting afresh without the proctor.
    if (!AskExitPassword(state, parent))
        return Step::Quit;
    if (choice == Choice::SetAside) {
        SetJournalAside(path, QDateTime::currentDateTime());
        return Step::Login;
    }

    const bool resume = choice == Choice::Continue;
    // The state has to be filled before EndJournal works on it. The recorded case above restores
    // in the same way but skips EndJournal, its log being written already.
    RestoreJournal(review, path, resume, state);
    if (!resume)
        EndJournal(state);
    showPanels(state, shell);
    return resume ? Step::Test : Step::Final;
}

}  // namespace calvex
