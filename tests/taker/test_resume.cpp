// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up with a journal left behind: what is offered, what the exit
// password guards, and where each answer leads.
#include "fakeclock.h"
#include "fakeshell.h"
#include "frmfinal.h"
#include "journalfixture.h"
#include "password.h"
#include "prompts.h"
#include "resume.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

using namespace calvex;
using namespace journaltest;
using Answer = Prompts::Answer;

namespace {

// Leaves a journal behind as an interrupted station would, starts a second station on the same
// folder and checks where OfferInterruptedTest leads. Each case prepares the journal and settings,
// queues the answers, makes the offer, and then compares the step, the prompts shown, the restored
// state and the journal's fate. Prompts is reached through static calls and so shared by the
// tests, which is why each one turns its test mode on before queueing and off at its end.
enum class Fate { Untouched, Aside, Ended, Gone };

struct Case {
    const char* what;
    // A plain function pointer, so that the loop can compare it with ChangeTest and know which
    // question must name the test file.
    void (*prepare)(MidTest&);  // after the journal is written
    QString settings;                       // calvex.ini; "" for none
    QList<Answer> answers;
    QString typed;  // the masked box; a null text when it is cancelled
    Step step;
    QStringList kinds;  // the prompts shown, in order
    Fate fate;
};

void Nothing(MidTest&) {}
void ChangeTest(MidTest& t) {
    t.folder.write("tests/probni.tst", t.folder.read("tests/probni.tst") + "\r\n");
}
void EndTest(MidTest& t) { EndJournal(t.state); }
// Flips the lowest bit of the middle byte, so the content is sure to differ while the length stays
// the same: of 200 bytes, number 100 changes, 0x41 to 0x40 for instance.
void Damage(MidTest& t) {
    QByteArray bytes = ReadRaw(t.journalPath());
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
    WriteRaw(t.journalPath(), bytes);
}

// The order matters: bytes equal to those written count as Untouched before the Ended mark is
// looked at. A missing journal is Aside only with exactly one .old file beside it. Gone also
// covers a journal that no longer parses or is changed but not ended; no case expects it, so it
// always fails the comparison.
Fate FateOf(const MidTest& t, const QByteArray& written) {
    const QStringList old = QDir(t.folder.path()).entryList({QStringLiteral("*.old")}, QDir::Files);
    if (!QFileInfo::exists(t.journalPath()))
        return old.size() == 1 ? Fate::Aside : Fate::Gone;
    const QByteArray now = ReadRaw(t.journalPath());
    if (now == written)
        return Fate::Untouched;
    JournalData d;
    return ParseJournal(now, &d) && d.Ended ? Fate::Ended : Fate::Gone;
}

TEST(InterruptedTest, OfferPasswordAndWhereEachAnswerLeads) {
    const QString question = QStringLiteral("question"), input = QStringLiteral("input");
    const QString hash = PasswordHashSetting(QStringLiteral("Tajna"), QByteArray("12345678"), 50);
    const QString hashed = QStringLiteral("[General]\nPassword=") + hash + QLatin1Char('\n');
    const QString none;
    const QString plain = QStringLiteral("[General]\nPassword=Tajna\n");
    // An intact, unchanged test takes up to two questions: Yes goes on, No then Yes ends it, No
    // twice starts afresh. A changed or already ended test cannot go on, so its single question
    // leads to Final on Yes. A wrong or cancelled password quits with the journal untouched, and a
    // damaged journal asks for no password though one is set.
    const Case cases[] = {
        {"go on", Nothing, "", {Answer::Yes}, none, Step::Test, {question}, Fate::Untouched},
        {"end it", Nothing, "", {Answer::No, Answer::Yes}, none, Step::Final,
         {question, question}, Fate::Ended},
        {"start afresh", Nothing, "", {Answer::No, Answer::No}, none, Step::Login,
         {question, question}, Fate::Aside},
        {"go on, password", Nothing, plain, {Answer::Yes}, "Tajna", Step::Test, {question, input},
         Fate::Untouched},
        {"go on, wrong password", Nothing, plain, {Answer::Yes}, "tajna", Step::Quit,
         {question, input}, Fate::Untouched},
        {"afresh, box cancelled", Nothing, plain, {Answer::No, Answer::No}, none, Step::Quit,
         {question, question, input}, Fate::Untouched},
        {"go on, hashed password", Nothing, hashed, {Answer::Yes}, "Tajna", Step::Test,
         {question, input}, Fate::Untouched},
        {"go on, the hash itself typed", Nothing, hashed, {Answer::Yes}, hash, Step::Quit,
         {question, input}, Fate::Untouched},
        {"test changed, end it", ChangeTest, "", {Answer::Yes}, none, Step::Final, {question},
         Fate::Ended},
        {"test changed, afresh", ChangeTest, "", {Answer::No}, none, Step::Login, {question},
         Fate::Aside},
        {"had ended, write the log", EndTest, "", {Answer::Yes}, none, Step::Final, {question},
         Fate::Ended},
        {"damaged", Damage, plain, {}, none, Step::Login, {QStringLiteral("exclamation")},
         Fate::Aside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MidTest t;
        ASSERT_TRUE(SaveJournal(t.state));
        c.prepare(t);
        if (!c.settings.isEmpty())
            t.folder.writeCp1250(QStringLiteral("calvex.ini"), c.settings);
        // Read after prepare, so only what the offer itself does counts as a change. The case that
        // had already ended still expects Ended, which means the offer must rewrite its journal
        // with different bytes.
        const QByteArray written = ReadRaw(t.journalPath());

        Prompts::setTestMode(true);
        for (Answer a : c.answers)
            Prompts::queueAnswer(a);
        if (c.kinds.contains(input))  // a null text: the box is cancelled
            Prompts::queueInput(c.typed);
        // Stands for the restarted station: it shares only the folders with t.state, so whatever
        // it holds after the offer came from the journal.
        StationState state;
        state.setProgramFolder(t.folder.path());
        state.Journal.FallbackFolder = t.fallback.path();
        FakeShell shell;
        const Step step = OfferInterruptedTest(state, shell);

        EXPECT_EQ(step, c.step);
        QStringList kinds;
        for (const Prompts::Record& r : Prompts::shown())
            kinds << r.kind;
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(FateOf(t, written), c.fate);
        // Quit restores nothing, even when the examinee chose to go on and only the password
        // failed.
        const bool restored = step == Step::Test || step == Step::Final;
        EXPECT_EQ(state.Examinee.Name, restored ? t.state.Examinee.Name : QString());
        EXPECT_EQ(state.QuestionsArray.size(), restored ? 4 : 0);
        EXPECT_EQ(state.Journal.Resume, step == Step::Test);
        EXPECT_EQ(shell.panels[4].isEmpty(), !restored);
        if (step == Step::Test) {
            EXPECT_EQ(state.CurrentQuestion, 3);
            // 125 seconds is 2 x 60 + 5, the 02:05 looked for in the panel and in the question.
            EXPECT_EQ(state.ElapsedSeconds, 125);
            EXPECT_TRUE(shell.panels[4].contains(QStringLiteral("02:05")));
            EXPECT_TRUE(shell.panels[2].contains(QStringLiteral("4")));
            EXPECT_TRUE(shell.panels[3].contains(QStringLiteral("10 min")));
        }
        if (!kinds.isEmpty() && kinds.first() == question) {
            const QString text = Prompts::shown().first().text;
            EXPECT_TRUE(text.contains(QString::fromUtf8("Đorđe Šarić")));
            EXPECT_TRUE(text.contains(QStringLiteral("Odgovoreno: 2 od 4 pitanja")));
            EXPECT_TRUE(text.contains(QStringLiteral("02:05")));
            EXPECT_EQ(text.contains(QStringLiteral("probni.tst")), c.prepare == ChangeTest);
        }
        Prompts::setTestMode(false);
    }
}

TEST(InterruptedTest, NoJournalNoQuestion) {
    TestFolder folder;
    Prompts::setTestMode(true);
    StationState state;
    state.setProgramFolder(folder.path());
    FakeShell shell;
    EXPECT_EQ(OfferInterruptedTest(state, shell), Step::Login);
    EXPECT_TRUE(Prompts::shown().isEmpty());
    Prompts::setTestMode(false);
}

// A test whose file changed is ended with the verdicts given at the time;
// the results window writes its log and the journal goes.
TEST(InterruptedTest, EndedTestIsLoggedAndItsJournalRemoved) {
    MidTest t;
    ASSERT_TRUE(SaveJournal(t.state));
    ChangeTest(t);
    Prompts::setTestMode(true);
    Prompts::queueAnswer(Answer::Yes);
    StationState state;
    state.setProgramFolder(t.folder.path());
    state.Journal.FallbackFolder = t.fallback.path();
    FakeShell shell;
    ASSERT_EQ(OfferInterruptedTest(state, shell), Step::Final);

    FakeClock clock;
    clock.setDateTime(QDate(2024, 3, 7), QTime(9, 5, 3));
    // Constructing the window is enough to write the log and remove the journal; nothing else is
    // called on it before the checks.
    frmFinal window(state, shell, &clock, t.fallback.path());
    const QString log = QString::fromUtf8("Đorđe Šarić 030724 090503.log");
    EXPECT_EQ(state.ResultLogPath, QDir(t.folder.path()).filePath(log));
    const QByteArray bytes = t.folder.read(log);
    EXPECT_TRUE(bytes.contains("\r\nQuestionNumber=4\r\nAnswered=2\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nCorrect=1\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nTestCode=PT1       \r\n"));
    EXPECT_FALSE(QFileInfo::exists(t.journalPath()));
    Prompts::setTestMode(false);
}

}  // namespace
