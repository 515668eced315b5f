// SPDX-License-Identifier: GPL-3.0-or-later
// The question window and the journal: what it writes as the examinee goes,
// and how it goes on with an interrupted test.
#include "fakeclock.h"
#include "fakeshell.h"
#include "frmtest.h"
#include "journalfixture.h"
#include "prompts.h"
#include "session.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace calvex;
using namespace journaltest;

namespace {

// Runs the window over a state that each test brings along, new or restored, and reads the journal
// back from disk after each step to see what an interruption at that point would leave.
class JournalWindow : public ::testing::Test {
protected:
    JournalWindow() { Prompts::setTestMode(true); }
    ~JournalWindow() override { Prompts::setTestMode(false); }

    // Unlike a window with a forced order, this one keeps what its constructor made of the state,
    // whether drawn or resumed, since that is what the journal must agree with.
    frmTest& open(StationState& state) {
        window = std::make_unique<frmTest>(state, shell, &clock, &gen);
        window->findChild<QTimer*>(QStringLiteral("Timer1"))->stop();  // ticks come from the test
        window->show();
        return *window;
    }
    void click(const QString& name) {
        auto* w = window->findChild<QWidget*>(name);
        ASSERT_TRUE(w && w->isVisible() && w->isEnabled()) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() - 3, w->height() / 2));
        // Lets queued events run, so that the journal is read after everything the click set off.
        QCoreApplication::processEvents();
    }
    bool checked(const QString& name) {
        auto* b = window->findChild<QAbstractButton*>(name);
        EXPECT_TRUE(b) << name.toStdString();
        // Goes through the common button class, so it serves options and check boxes alike, and
        // gives false for a missing button instead of crashing.
        return b && b->isChecked();
    }
    void tick() {
        clock.advanceMs(1000);
        window->Timer1Tick();
    }
    // Parses the file afresh on each call. A journal that cannot be parsed fails the test and
    // comes back without usable data.
    JournalData journal(const QString& path) {
        JournalData d;
        QString error;
        EXPECT_TRUE(ParseJournal(ReadRaw(path), &d, &error)) << error.toStdString();
        return d;
    }

    FakeShell shell;
    FakeClock clock;
    DrawGenerator gen{7};
    std::unique_ptr<frmTest> window;
};

TEST_F(JournalWindow, WrittenAsAnswersMarksPositionAndTimeChange) {
    Session s(FourQuestions());
    TestFolder fallback;
    s.state.Journal.FallbackFolder = fallback.path();
    s.state.Examinee.Name = QStringLiteral("Ana");
    // Twelve seconds go past one regular write at 10 and end between two, so the write at the end
    // can be told from the regular one.
    s.state.TimeLimitSeconds = 12;
    open(s.state);
    const QString path = QDir(s.folder.path()).filePath(JournalFileName());

    JournalData d = journal(path);
    EXPECT_EQ(d.Examinee.Name, QStringLiteral("Ana"));
    EXPECT_EQ(d.TestFile, QStringLiteral("probni.tst"));
    ASSERT_EQ(d.Questions.size(), 4);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(d.Questions[p].QuestionNo, s.state.QuestionsArray[p].QuestionNo);
    EXPECT_EQ(d.CurrentQuestion, 1);
    EXPECT_EQ(d.ElapsedSeconds, 0);

    // A mark on screen is written before it is stored.
    click(QStringLiteral("optAnswer_1"));
    d = journal(path);
    // Marked counts slots from 0, and the slots not listed are false. So this is slot 1 alone,
    // which is stored as "2" later.
    EXPECT_EQ(d.Marked, (std::array<bool, 8>{false, true}));
    EXPECT_TRUE(d.Questions[0].Answer.isEmpty());
    click(QStringLiteral("optAnswer_0"));
    EXPECT_EQ(journal(path).Marked, (std::array<bool, 8>{true}));
    click(QStringLiteral("optAnswer_1"));

    click(QStringLiteral("cmdNext"));
    d = journal(path);
    EXPECT_EQ(d.Questions[0].Answer, QStringLiteral("2"));
    EXPECT_EQ(d.Questions[0].Verdict, 1);
    EXPECT_EQ(d.CurrentQuestion, 2);
    // The marks belong to the question on screen. Once the answer is stored and the window has
    // moved on, they start empty.
    EXPECT_EQ(d.Marked, (std::array<bool, 8>{}));

    // The time used every ten seconds.
    for (int i = 1; i <= 9; ++i)
        tick();
    EXPECT_EQ(journal(path).ElapsedSeconds, 0);
    tick();
    EXPECT_EQ(journal(path).ElapsedSeconds, 10);
    tick();
    EXPECT_EQ(journal(path).ElapsedSeconds, 10);
    // The time is up: written at once, and the answer on screen once stored.
    tick();
    ASSERT_TRUE(window->testEnded());
    d = journal(path);
    // 12 is no multiple of ten, so this value comes from the end of the test. Ended stays false:
    // running out of time closes the window but does not by itself mark the journal as ended.
    EXPECT_EQ(d.ElapsedSeconds, 12);
    EXPECT_FALSE(d.Ended);
}

TEST_F(JournalWindow, InterruptedTestGoesOnWhereItWas) {
    MidTest t;
    // Goes the whole way of a restart: save the journal, review the file, then restore it into a
    // new state that shares nothing with the old one but the folders.
    ASSERT_TRUE(SaveJournal(t.state));
    const JournalReview review = ReviewJournal(t.journalPath(), t.state.TestsFolder);
    ASSERT_EQ(review.Status, JournalStatus::Continue);
    StationState state;
    state.setProgramFolder(t.folder.path());
    state.Journal.FallbackFolder = t.fallback.path();
    RestoreJournal(review, t.journalPath(), true, state);
    open(state);

    // No new draw: the same questions in the same order.
    ASSERT_EQ(state.QuestionsArray.size(), 4);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(state.QuestionsArray[p].QuestionNo, t.state.QuestionsArray[p].QuestionNo);
    // The request to resume is used up by the load.
    EXPECT_FALSE(state.Journal.Resume);
    EXPECT_EQ(window->findChild<QLabel*>("lblCurrQuestion")->text(), QStringLiteral("Pitanje 3"));
    EXPECT_EQ(window->findChild<QLabel*>("lblQuestion")->text(), QStringLiteral("Drugo"));
    EXPECT_TRUE(window->findChild<QWidget*>("picType_1")->isVisible());
    // Boxes 0 and 2 come from the marks in the journal, as this question has no stored answer yet.
    EXPECT_TRUE(checked("chkAnswer_0"));
    EXPECT_FALSE(checked("chkAnswer_1"));
    EXPECT_TRUE(checked("chkAnswer_2"));
    EXPECT_TRUE(state.QuestionsArray[2].Answer.isEmpty());  // on screen, not yet stored

    tick();
    // The count goes on from the restored 125 seconds; 126 are 2 minutes and 6 seconds.
    EXPECT_EQ(state.ElapsedSeconds, 126);
    EXPECT_EQ(shell.panels[4], QStringLiteral(" Vreme: 02:06  "));

    click(QStringLiteral("cmdPrev"));
    EXPECT_EQ(window->findChild<QLabel*>("lblQuestion")->text(), QString::fromUtf8("Treće"));
    EXPECT_TRUE(checked("optAnswer_0"));
    // The restored marks are stored and judged on leaving, just as if they had been clicked in
    // this run.
    EXPECT_EQ(state.QuestionsArray[2].Answer, QStringLiteral("1,3"));
    EXPECT_EQ(state.QuestionsArray[2].Verdict, 1);
    const JournalData d = journal(t.journalPath());
    EXPECT_EQ(d.CurrentQuestion, 2);
    // Moving writes the time as well, without waiting for the next full ten seconds.
    EXPECT_EQ(d.ElapsedSeconds, 126);
    EXPECT_EQ(d.Questions[2].Answer, QStringLiteral("1,3"));
}

// Marks the journal names on a slot the question does not show are not put
// on screen.
TEST_F(JournalWindow, MarksOnHiddenSlotsStayOff) {
    MidTest t;
    t.state.CurrentQuestion = 2;  // Q3: answers 1, 2 and 4
    StationState& state = t.state;
    state.Journal.Resume = true;
    // The one mark is on slot 2, which would be A3, and this question has no A3. The window falls
    // back on the stored answer, so option 0 is checked.
    state.Journal.Marked = {false, false, true, false, false, false, false, false};
    open(state);
    EXPECT_FALSE(checked(QStringLiteral("optAnswer_2")));
    EXPECT_TRUE(checked(QStringLiteral("optAnswer_0")));  // the stored answer
}

}  // namespace
