// SPDX-License-Identifier: GPL-3.0-or-later
// The journal of a test in progress: its file, what a damaged or altered
// one comes to, the review against the test file, and where it is written.
#include "diskrefusal.h"
#include "journalfixture.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace calvex;
using namespace journaltest;

namespace {

// Pins the file byte for byte: the order of sections and keys, the CRLF line ends, the quoting and
// the comment lines. A change of format that the parser would still accept fails here.
TEST(JournalFile, SmallJournalBytes) {
    MidTest t;
    // Two of the test's four questions are asked, so QuestionCount=4 and AskedCount=2 differ in
    // the text and cannot be swapped unnoticed.
    t.setOrder({1, 2});
    t.test().AskedCount = 2;
    t.state.QuestionsArray[0] = {1, QStringLiteral("2"), 1};
    t.state.QuestionsArray[1] = {2, QStringLiteral("1,3"), 1};
    t.state.CurrentQuestion = 2;
    // With no mark set the key is still written, with nothing after the equals sign.
    t.state.Journal.Marked = {};
    // One of each awkward character: inner quotes stay as they are, the backslash is doubled, and
    // the tab becomes \x09.
    t.state.Examinee.Name = QStringLiteral("Ana \"Mala\" \\ A\tB");
    const JournalData d = JournalOf(t.state);
    const QByteArray body =
        "; Calvex: journal of the test in progress at this station.\r\n"
        "; Written while the test runs, removed when its result log is written.\r\n"
        "[Journal]\r\nVersion=1\r\nEnded=0\r\n\r\n"
        "[Personal]\r\nName=\"Ana \"Mala\" \\\\ A\\x09B\"\r\nAdress=\"Ulica 5\"\r\nPhone=\"064\"\r\n"
        "E-mail=\"d@s.rs\"\r\nUserCode=\"K9\"\r\nFemale=0\r\n\r\n"
        "[Test]\r\nFile=\"probni.tst\"\r\nFileSize=" + QByteArray::number(d.TestFileSize) +
        "\r\nFileTime=" + QByteArray::number(d.TestFileTimeNs) +
        "\r\nTestName=\"Probni test\"\r\nTestCode=\"PT1\"\r\nQuestionCount=4\r\n"
        "SuggestedTime=10\r\nPassPercent=50\r\nAskedCount=2\r\nTimeLimitSeconds=600\r\n\r\n"
        "[Progress]\r\nCurrentQuestion=2\r\nElapsedSeconds=125\r\nMarked=\r\n\r\n"
        "[Questions]\r\n; position=question number|verdict|answer\r\n1=1|1|2\r\n2=2|1|1,3\r\n";
    EXPECT_EQ(JournalBytes(d).toStdString(), Seal(body).toStdString());
    // The expected text takes size and time from d itself, so zeros would match on both sides
    // above. These two checks make sure the test file was really looked at.
    EXPECT_GT(d.TestFileSize, 0);
    EXPECT_NE(d.TestFileTimeNs, 0);
}

// Writes and parses one journal for each name. The names try the quoting from several sides: outer
// spaces, quotes, text that looks like an escape, line breaks, and characters that mean something
// in an ini file.
TEST(JournalFile, EveryFieldSurvivesTheRoundTrip) {
    const struct {
        const char* name;
        bool utf8;  // beyond code page 1250: written as UTF-8 with a BOM
    } names[] = {
        {"Đorđe Šarić", false},
        {" \"Ana\" ", false},
        {"'x'", false},
        {"a\\b\\\\x09 \r\n\x01 kraj", false},
        {"Key=Value; [Section]", false},
        {"Юлия 😀", true},
        {"", false},
    };
    for (const auto& c : names) {
        SCOPED_TRACE(c.name);
        MidTest t;
        t.state.Examinee.Name = QString::fromUtf8(c.name);
        t.state.Examinee.Female = true;
        // The user code gets the same text as the name, so the escaping is tried on two keys.
        t.state.Examinee.UserCode = QString::fromUtf8(c.name);
        const JournalData d = JournalOf(t.state);
        const QByteArray bytes = JournalBytes(d);
        // The encoding follows from the content: Đ, Š and ć exist in code page 1250 and need no
        // BOM, while Cyrillic letters or an emoji turn the whole file to UTF-8.
        EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), c.utf8);
        JournalData back;
        QString error;
        ASSERT_TRUE(ParseJournal(bytes, &back, &error)) << error.toStdString();
        // Compared with d, the data that was written, and not with the literal, so that a failure
        // points at the writer or the parser and not at JournalOf.
        EXPECT_EQ(back.Examinee.Name, d.Examinee.Name);
        EXPECT_EQ(back.Examinee.UserCode, d.Examinee.UserCode);
        EXPECT_EQ(back.Examinee.Address, d.Examinee.Address);
        EXPECT_EQ(back.Examinee.Phone, d.Examinee.Phone);
        EXPECT_EQ(back.Examinee.Email, d.Examinee.Email);
        EXPECT_TRUE(back.Examinee.Female);
        EXPECT_EQ(back.TestFile, QStringLiteral("probni.tst"));
        EXPECT_EQ(back.TestFileSize, d.TestFileSize);
        EXPECT_EQ(back.TestFileTimeNs, d.TestFileTimeNs);
        EXPECT_EQ(back.Test.TestName, QStringLiteral("Probni test"));
        EXPECT_EQ(back.Test.TestCode, QStringLiteral("PT1"));
        EXPECT_EQ(back.Test.QuestionCount, 4);
        EXPECT_EQ(back.Test.SuggestedTime, 10);
        EXPECT_EQ(back.Test.PassPercent, 50);
        EXPECT_EQ(back.Test.AskedCount, 4);
        EXPECT_EQ(back.TimeLimitSeconds, 600);
        // Fatal, because the loop below indexes four entries.
        ASSERT_EQ(back.Questions.size(), 4);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(back.Questions[p].QuestionNo, d.Questions[p].QuestionNo);
            EXPECT_EQ(back.Questions[p].Answer, d.Questions[p].Answer);
            EXPECT_EQ(back.Questions[p].Verdict, d.Questions[p].Verdict);
        }
        EXPECT_EQ(back.CurrentQuestion, 3);
        EXPECT_EQ(back.ElapsedSeconds, 125);
        EXPECT_EQ(back.Marked, d.Marked);
        EXPECT_FALSE(back.Ended);
    }
}

TEST(JournalFile, CutOrAlteredFileIsDamaged) {
    MidTest t;
    const QByteArray bytes = JournalBytes(JournalOf(t.state));
    JournalData d;
    // The untouched bytes must parse first; otherwise the refusals below would prove nothing.
    ASSERT_TRUE(ParseJournal(bytes, &d));
    // Tries each shorter length from the empty file to one byte short, so cuts at a line end,
    // where the remaining text still looks well formed, are covered too.
    for (qsizetype size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(ParseJournal(bytes.left(size), &d)) << size;
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        QByteArray flipped = bytes;
        // Flips one bit, which often leaves plausible text: the digit 1 (0x31) becomes 5 (0x35).
        // Such a change can parse well field by field, so it takes the seal to notice it. The loop
        // reaches the bytes of the seal as well.
        flipped[at] = char(flipped[at] ^ 0x04);
        EXPECT_FALSE(ParseJournal(flipped, &d)) << at;
    }
    // Bytes after the end count as damage too, not just missing or changed ones.
    EXPECT_FALSE(ParseJournal(bytes + "x", &d));
    EXPECT_FALSE(ParseJournal(QByteArray(), &d));
}

// Whole journals (sealed as the writer seals them) whose fields do not fit
// together: none of them is taken.
TEST(JournalFile, FieldsThatDoNotFitAreRefused) {
    MidTest t;
    // The cases replace text of this journal, so they depend on the values MidTest sets up: four
    // questions asked in the order 1, 3, 2, 4, position 3 on screen with marks 1 and 3, and 125 of
    // 600 seconds used.
    const QByteArray good = JournalBytes(JournalOf(t.state));
    const struct {
        // One replacement for each rule. For example, AskedCount=3 is refused because four
        // positions are listed, and AskedCount=5 because the test has four questions. The text in
        // from must occur in the good journal, so a change of the fixture's values has to be
        // carried over here.
        const char *from, *to;
    } cases[] = {
        {"Version=1", "Version=2"},
        {"Version=1", "Version="},
        {"Ended=0", "Ended=2"},
        {"Female=0", "Female=x"},
        {"Name=\"", "Name=\"\\q"},
        {"Name=\"", "Name=\"\\x4"},
        {"Name=\"", "Name=\"\\x41"},  // only control characters are escaped
        {"File=\"probni.tst\"", "File=\"../probni.tst\""},
        {"File=\"probni.tst\"", "File=\"a\\\\probni.tst\""},
        {"File=\"probni.tst\"", "File=\"\""},
        {"FileSize=", "FileSize=-"},
        {"TestCode=\"PT1\"", "TestCode=\"PT1234567890\""},
        {"QuestionCount=4", "QuestionCount=3"},
        {"QuestionCount=4", "QuestionCount=0"},
        {"AskedCount=4", "AskedCount=5"},
        {"AskedCount=4", "AskedCount=3"},
        {"AskedCount=4", "AskedCount=4.0"},
        {"TimeLimitSeconds=600", "TimeLimitSeconds=0"},
        {"TimeLimitSeconds=600", "TimeLimitSeconds=18001"},
        {"CurrentQuestion=3", "CurrentQuestion=0"},
        {"CurrentQuestion=3", "CurrentQuestion=5"},
        {"ElapsedSeconds=125", "ElapsedSeconds=-1"},
        {"Marked=1,3", "Marked=1,3,"},
        {"Marked=1,3", "Marked=3,1"},
        {"Marked=1,3", "Marked=1,9"},
        {"Marked=1,3", "Mark=1,3"},
        {"1=1|1|2", "1=2|1|2"},    // the draw asks question 1 first
        {"2=3|-1|1", "2=1|-1|1"},  // a question asked twice
        {"2=3|-1|1", "2=5|-1|1"},  // beyond the test's questions
        {"2=3|-1|1", "2=0|-1|1"},
        {"2=3|-1|1", "2=x|-1|1"},
        {"2=3|-1|1", "2=3|0|1"},   // an answer without a verdict
        {"2=3|-1|1", "2=3|1|"},    // a verdict without an answer
        {"2=3|-1|1", "2=3|2|1"},
        {"2=3|-1|1", "2=3|-1|9"},
        {"2=3|-1|1", "2=3|-1|1,1"},
        {"2=3|-1|1", "2=3|-1|01"},
        {"2=3|-1|1", "2=3|-1"},
        {"2=3|-1|1", "2=3|-1|1|"},
        {"4=4|0|\r\n", ""},          // a position missing
        {"4=4|0|\r\n", "4=4|0|\r\n5=2|0|\r\n"},  // one more than asked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        JournalData d;
        QString error;
        EXPECT_FALSE(ParseJournal(Replaced(good, c.from, c.to), &d, &error));
        // A refusal has to come with a reason, not just with false.
        EXPECT_FALSE(error.isEmpty());
    }
    // Time counted past the limit by a late tick: the time is simply up.
    JournalData d;
    // Unlike the negative time refused above, 700 of 600 seconds is accepted and cut to the limit,
    // so the answers of an examinee whose time ran out are not lost.
    ASSERT_TRUE(ParseJournal(Replaced(good, "ElapsedSeconds=125", "ElapsedSeconds=700"), &d));
    EXPECT_EQ(d.ElapsedSeconds, 600);
}

// ---- Review ---------------------------------------------------------------

TEST(JournalReview, UnchangedTestContinuesWithAnswersJudgedAgain) {
    MidTest t;
    ASSERT_TRUE(SaveJournal(t.state));
    const QString path = t.journalPath();
    // The fallback folder holds no journal here; the search must come back with the one in the
    // program folder.
    ASSERT_EQ(FindJournal(t.folder.path(), t.fallback.path()), path);
    // A verdict altered in the file counts for nothing: the test file judges.
    WriteRaw(path, Replaced(ReadRaw(path), "2=3|-1|1", "2=3|1|1"));

    const JournalReview review = ReviewJournal(path, t.state.TestsFolder);
    ASSERT_EQ(review.Status, JournalStatus::Continue) << review.Why.toStdString();
    // The file now says 1, but the review judges answer 1 to question 3 against the test file and
    // comes back to -1.
    EXPECT_EQ(review.Data.Questions[1].Verdict, -1);
    // Positions 1 and 2 have answers. The marks on screen at position 3 are not an answer yet and
    // do not count.
    EXPECT_EQ(AnsweredCount(review.Data), 2);

    // Stands for the station after a restart: it gets its folders, but no examinee and no test, so
    // what is checked below must come from RestoreJournal.
    StationState fresh;
    fresh.setProgramFolder(t.folder.path());
    fresh.Journal.FallbackFolder = t.fallback.path();
    // The true asks to go on with the test: Resume is set, Ended is not, and the marks on screen
    // come back.
    RestoreJournal(review, path, true, fresh);
    EXPECT_EQ(fresh.Examinee.Name, QString::fromUtf8("Đorđe Šarić"));
    // Nothing was chosen on this state by hand; restoring has to leave a test selected. Fatal, as
    // the pointer is followed next.
    ASSERT_NE(fresh.selectedTest(), nullptr);
    EXPECT_EQ(fresh.selectedTest()->FilePath, t.test().FilePath);
    EXPECT_EQ(fresh.selectedTest()->TestName, QStringLiteral("Probni test"));
    EXPECT_EQ(fresh.selectedTest()->AskedCount, 4);
    EXPECT_EQ(fresh.selectedTest()->PassPercent, 50);
    EXPECT_EQ(fresh.TimeLimitSeconds, 600);
    ASSERT_EQ(fresh.QuestionsArray.size(), 4);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(fresh.QuestionsArray[p].QuestionNo, t.state.QuestionsArray[p].QuestionNo);
        EXPECT_EQ(fresh.QuestionsArray[p].Answer, t.state.QuestionsArray[p].Answer);
        EXPECT_EQ(fresh.QuestionsArray[p].Verdict, t.state.QuestionsArray[p].Verdict);
    }
    EXPECT_EQ(fresh.CurrentQuestion, 3);
    EXPECT_EQ(fresh.ElapsedSeconds, 125);
    EXPECT_TRUE(fresh.Journal.Active);
    EXPECT_TRUE(fresh.Journal.Resume);
    EXPECT_FALSE(fresh.Journal.Ended);
    EXPECT_EQ(fresh.Journal.Marked, t.state.Journal.Marked);
    // The path is taken over as well, so later saves replace this file instead of starting a
    // second journal.
    EXPECT_EQ(fresh.Journal.Path, path);

    // It goes on writing to the same file, which reads as before.
    fresh.ElapsedSeconds = 130;
    ASSERT_TRUE(SaveJournal(fresh));
    JournalData again;
    ASSERT_TRUE(ParseJournal(ReadRaw(path), &again));
    EXPECT_EQ(again.ElapsedSeconds, 130);
    // The file time noted at the start of the test must pass through restore and save unchanged.
    // If it were lost, the next review would take the test file for a changed one.
    EXPECT_EQ(again.TestFileTimeNs, review.Data.TestFileTimeNs);
}

TEST(JournalReview, ChangedOrGoneTestAndEndedRunOnlyEnd) {
    const struct {
        const char* what;
        // Runs after the journal is saved, so the journal still holds the size and time of the
        // test file from before the change.
        std::function<void(MidTest&)> change;
        JournalStatus status;
    } cases[] = {
        {"one byte more", [](MidTest& t) { t.folder.write("tests/probni.tst", t.folder.read("tests/probni.tst") + "\r\n"); },
         JournalStatus::TestChanged},
        {"same size, newer time",
         [](MidTest& t) {
             // The content and the size stay as they are; five seconds on the modification time
             // alone must be enough to count as a change.
             QFile f(t.test().FilePath);
             // Qt sets file times on an open file only. A failed assertion here leaves the lambda
             // and not the test, so the status check further down reports the case as well.
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.setFileTime(f.fileTime(QFileDevice::FileModificationTime).addSecs(5),
                           QFileDevice::FileModificationTime);
         },
         JournalStatus::TestChanged},
        {"removed", [](MidTest& t) { QFile::remove(t.test().FilePath); }, JournalStatus::TestChanged},
        {"tests folder gone", [](MidTest& t) { QDir(t.folder.filePath("tests")).removeRecursively(); },
         JournalStatus::TestChanged},
        {"ended", [](MidTest& t) { EndJournal(t.state); }, JournalStatus::Ended},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture for each case, because the changes remove files or end the run.
        MidTest t;
        ASSERT_TRUE(SaveJournal(t.state));
        c.change(t);
        const JournalReview review = ReviewJournal(t.journalPath(), t.state.TestsFolder);
        EXPECT_EQ(review.Status, c.status);
        // The verdicts given at the time stand: the file cannot judge them now.
        ASSERT_EQ(review.Data.Questions.size(), 4);
        // Question 1 was judged right and question 3 wrong while the test ran, and both verdicts
        // come through even where the test file is gone.
        EXPECT_EQ(review.Data.Questions[0].Verdict, 1);
        EXPECT_EQ(review.Data.Questions[1].Verdict, -1);

        StationState fresh;
        fresh.setProgramFolder(t.folder.path());
        // With false the run comes back as ended, also in the cases where the journal on disk
        // still says Ended=0.
        RestoreJournal(review, t.journalPath(), false, fresh);
        EXPECT_TRUE(fresh.Journal.Ended);
        EXPECT_FALSE(fresh.Journal.Resume);
        // Marks 1 and 3 were in the journal, but they were not stored as an answer, and a run that
        // is over has no question on screen to show them on.
        EXPECT_EQ(fresh.Journal.Marked, (std::array<bool, 8>{}));
        EXPECT_EQ(fresh.QuestionsArray.size(), 4);
        ASSERT_NE(fresh.selectedTest(), nullptr);
        // The name of the test file is still known when the file itself was removed, so the
        // results can say which test it was.
        EXPECT_EQ(QFileInfo(fresh.selectedTest()->FilePath).fileName(), QStringLiteral("probni.tst"));
    }
}

// A journal that reads well but does not fit the unchanged test file.
TEST(JournalReview, AnswersThatDoNotFitTheTestAreDamaged) {
    const struct {
        // The parser knows the range of answer numbers but not the questions. It refuses answer 9
        // by itself, while 3 and 8 pass it and turn out wrong only beside a question with fewer
        // answers.
        const char *from, *to;
    } cases[] = {
        {"2=3|-1|1", "2=3|-1|3"},      // Q3 has no third answer
        {"2=3|-1|1", "2=3|-1|1,2"},    // two answers to a one-answer question
        {"1=1|1|2", "1=1|1|8"},
        {"Marked=1,3", "Marked=1,5"},  // Q2 has four answers
        {"TestName=\"Probni test\"", "TestName=\"Drugi test\""},
        {"TestCode=\"PT1\"", "TestCode=\"PT2\""},
        {"PassPercent=50", "PassPercent=40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        MidTest t;
        ASSERT_TRUE(SaveJournal(t.state));
        // The altered text is sealed anew, so the review gets past the seal and has to find the
        // mismatch in the fields.
        WriteRaw(t.journalPath(), Replaced(ReadRaw(t.journalPath()), c.from, c.to));
        const JournalReview review = ReviewJournal(t.journalPath(), t.state.TestsFolder);
        EXPECT_EQ(review.Status, JournalStatus::Damaged);
        EXPECT_FALSE(review.Why.isEmpty());
    }
    // The marks of a one-answer question on screen: one at most.
    MidTest t;
    // CurrentQuestion is a position, not a question number: position 2 holds question 3.
    t.state.CurrentQuestion = 2;  // Q3, one answer
    t.state.Journal.Marked = {true, true, false, false, false, false, false, false};
    // Saving does not check the marks against the kind of question, so the journal is written; the
    // review is what refuses it.
    ASSERT_TRUE(SaveJournal(t.state));
    EXPECT_EQ(ReviewJournal(t.journalPath(), t.state.TestsFolder).Status, JournalStatus::Damaged);
}

TEST(JournalReview, UnreadableFilesAreDamaged) {
    MidTest t;
    const QString path = t.journalPath();
    QDir().mkpath(path);  // a folder under the journal's name
    EXPECT_EQ(ReviewJournal(path, t.state.TestsFolder).Status, JournalStatus::Damaged);
    // The folder has to go before a file can be written under the same path.
    QDir().rmdir(path);
    // One byte more than the limit.
    WriteRaw(path, QByteArray(MaxJournalBytes + 1, '['));
    EXPECT_EQ(ReviewJournal(path, t.state.TestsFolder).Status, JournalStatus::Damaged);
    // A missing file has no status of its own; it comes out as damaged, like one that cannot be
    // read.
    EXPECT_EQ(ReviewJournal(t.folder.filePath("none.ini"), t.state.TestsFolder).Status,
              JournalStatus::Damaged);
}

// ---- Writing ----------------------------------------------------------------

TEST(JournalWrite, ProgramFolderFirstThenTheFallbackAndGoneWithTheLog) {
    {
        MidTest t;
        ASSERT_TRUE(SaveJournal(t.state));
        EXPECT_EQ(t.state.Journal.Path, t.journalPath());
        // The fallback is used only when the program folder fails, so a normal save leaves no
        // second copy there.
        EXPECT_TRUE(QDir(t.fallback.path()).entryList(QDir::Files).isEmpty());

        // No log written: the journal stays, with the answers.
        EndJournal(t.state);
        // ResultLogPath is still empty, so finishing must leave the journal alone: it is the only
        // record of the answers.
        FinishJournal(t.state);
        EXPECT_TRUE(QFileInfo::exists(t.journalPath()));
        EXPECT_EQ(ReviewJournal(t.journalPath(), t.state.TestsFolder).Status, JournalStatus::Ended);
        // The log is only named here, not written. FinishJournal goes by the path being set.
        t.state.ResultLogPath = t.folder.filePath("x.log");
        FinishJournal(t.state);
        EXPECT_FALSE(QFileInfo::exists(t.journalPath()));
        EXPECT_FALSE(t.state.Journal.Active);
        // A save that comes after the end, such as one from a late timer, is refused and does not
        // bring the file back.
        EXPECT_FALSE(SaveJournal(t.state));
        EXPECT_FALSE(QFileInfo::exists(t.journalPath()));
        // Finishing clears the journal's state but keeps the fallback folder, which the next test
        // on the same state needs.
        EXPECT_EQ(t.state.Journal.FallbackFolder, t.fallback.path());
    }
    {
        // A program folder that cannot take a file: the user's folder does,
        // created when missing, and start-up finds it there.
        MidTest t;
        // A path below a regular file cannot be created by anyone. Taking away permissions would
        // not do, since root may write regardless of them.
        const QString blocker = t.folder.write("blocker", "x");
        const QString tests = t.state.TestsFolder;
        // Only this field is set, without setProgramFolder, so TestsFolder goes on pointing at the
        // real test file and the review below can still judge the answers.
        t.state.ProgramFolder = blocker + QStringLiteral("/station");
        t.state.Journal.FallbackFolder = t.fallback.filePath("sub/calvex");
        ASSERT_TRUE(SaveJournal(t.state));
        const QString there = QDir(t.fallback.filePath("sub/calvex")).filePath(JournalFileName());
        EXPECT_EQ(t.state.Journal.Path, there);
        EXPECT_EQ(FindJournal(t.state.ProgramFolder, t.state.Journal.FallbackFolder), there);
        EXPECT_EQ(ReviewJournal(there, tests).Status, JournalStatus::Continue);

        // The time is passed in, so the name is predictable. Its parts are padded to fixed width:
        // 7 March 2024, 9:05:03 gives 20240307-090503.
        const QString aside = SetJournalAside(there, QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
        EXPECT_EQ(aside, there + QStringLiteral(".20240307-090503.old"));
        EXPECT_TRUE(QFileInfo::exists(aside));
        // The renamed file no longer counts as a journal, so start-up does not offer it again.
        EXPECT_EQ(FindJournal(t.state.ProgramFolder, t.state.Journal.FallbackFolder), QString());
    }
    {
        // Nowhere to write: nothing claims to be written.
        MidTest t;
        const QString blocker = t.folder.write("blocker", "x");
        t.state.ProgramFolder = blocker + QStringLiteral("/station");
        t.state.Journal.FallbackFolder = blocker + QStringLiteral("/data");
        EXPECT_FALSE(SaveJournal(t.state));
        // The path stays empty after a failed save, so later code does not take it for a journal
        // on disk.
        EXPECT_TRUE(t.state.Journal.Path.isEmpty());
    }
    {
        // No test chosen: no journal.
        MidTest t;
        t.state.SelectedTest = 0;
        // Beginning without a selected test must not make the journal active, which the refused
        // save shows.
        BeginJournal(t.state);
        EXPECT_FALSE(SaveJournal(t.state));
        EXPECT_FALSE(QFileInfo::exists(t.journalPath()));
    }
}

// The program folder runs full after the first save: the next save goes to
// the fallback folder and takes the older journal away, so start-up finds
// the newer answers and not the older ones.
TEST(JournalWrite, FullProgramFolderMovesTheJournalWhole) {
    MidTest t;
    TinyFileSystem disk(64 * 1024);
    // Mounting depends on what the machine allows, so the test is skipped with the reason, not
    // failed, where it cannot be done.
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    t.state.ProgramFolder = disk.path();
    ASSERT_TRUE(SaveJournal(t.state));
    const QString first = disk.filePath(JournalFileName());
    ASSERT_EQ(t.state.Journal.Path, first);

    // Filled only after the first save, so an older journal already exists when the next one finds
    // no room.
    ASSERT_TRUE(disk.fillSpace());
    // Index 2 is position 3, which asks question 2; answers 1 and 3 are right. This answer is what
    // tells the newer journal from the older.
    t.state.QuestionsArray[2] = {2, QStringLiteral("1,3"), 1};
    ASSERT_TRUE(SaveJournal(t.state));
    const QString moved = QDir(t.fallback.path()).filePath(JournalFileName());
    EXPECT_EQ(t.state.Journal.Path, moved);
    // Start-up looks in the program folder first, so an older journal left there would win over
    // the newer one in the fallback folder.
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(FindJournal(disk.path(), t.fallback.path()), moved);
    const JournalReview review = ReviewJournal(moved, t.state.TestsFolder);
    ASSERT_EQ(review.Status, JournalStatus::Continue) << review.Why.toStdString();
    EXPECT_EQ(review.Data.Questions[2].Answer, QStringLiteral("1,3"));
}

// Journals stay where only their user writes: a program folder others may
// write gets none, and a file under the user's journal name that is not the
// user's own (another account's, or a link planted there) is never offered,
// written through, set aside or removed.
TEST(JournalWrite, OnlyWhereTheUserAloneWritesAndNeverAnotherUsersFile) {
    {
        MidTest t;
        // Qt keeps owner, user, group and other in one hex digit each, so 0x7777 gives read, write
        // and execute to everybody. The folder could take the file, and the save must still pass
        // it over.
        ASSERT_TRUE(QFile::setPermissions(t.folder.path(), QFileDevice::Permissions(0x7777)));
        ASSERT_TRUE(SaveJournal(t.state));
        EXPECT_EQ(t.state.Journal.Path, QDir(t.fallback.path()).filePath(JournalFileName()));
        EXPECT_FALSE(QFileInfo::exists(t.journalPath()));
        // One left there is not this user's to trust either.
        WriteRaw(t.journalPath(), ReadRaw(t.state.Journal.Path));
        // With the copy in the fallback folder gone, the one in the open folder is the only one
        // left to find, and it must not be found.
        QFile::remove(t.state.Journal.Path);
        EXPECT_EQ(FindJournal(t.folder.path(), t.fallback.path()), QString());
    }
    struct Planted {
        const char* what;
        // Giving a file to another account takes root, so this case runs only under root.
        bool needsRoot;
    } planted[] = {{"a link to a file of the user's", false}, {"another account's file", true}};
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.what);
        // Passes over the one case rather than skipping the test, so the case with the link counts
        // for ordinary users as well.
        if (p.needsRoot && ::geteuid() != 0)
            continue;
        MidTest t;
        // The link's target belongs to the user. An ownership check that followed the link would
        // therefore pass, so the link itself has to be recognised.
        const QString mine = t.fallback.write("mine.txt", "keep me");
        const QString path = QDir(t.fallback.path()).filePath(JournalFileName());
        if (p.needsRoot) {
            WriteRaw(path, "[Journal]\r\n");
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        } else {
            ASSERT_TRUE(QFile::link(mine, path));
        }
        // Reads through the link in the first case, so these bytes are those of mine.txt there.
        const QByteArray plantedBytes = ReadRaw(path);
        // Rules out the program folder, so the planted file is in the way at the only place left.
        t.state.ProgramFolder = t.folder.write("blocker", "x") + QStringLiteral("/station");
        EXPECT_EQ(FindJournal(t.state.ProgramFolder, t.fallback.path()), QString());
        EXPECT_FALSE(SaveJournal(t.state));
        EXPECT_EQ(SetJournalAside(path, QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3))), QString());
        // Set by hand together with a log path: this is the state in which FinishJournal removes
        // the journal, so only the check of the file itself can hold it back.
        t.state.Journal.Path = path;
        t.state.ResultLogPath = t.fallback.filePath("x.log");
        FinishJournal(t.state);
        EXPECT_EQ(ReadRaw(path), plantedBytes);
        EXPECT_EQ(ReadRaw(mine), "keep me");
    }
}

TEST(JournalWrite, NamedForTheStationAndTheAccount) {
    // A null value means the variable was not set, which differs from set but empty. The
    // difference is kept when it is put back, before the checks, so that later tests in the
    // process see the environment as it was.
    const QByteArray saved = qgetenv("USER");
    // A name that would lead out of the folder if used as it is. The slashes and the space become
    // underscores and the dots stay: ana_.._x_y.
    qputenv("USER", "ana/../x y");
    const QString name = JournalFileName();
    qputenv("USER", "bojan");
    const QString other = JournalFileName();
    if (saved.isNull())
        qunsetenv("USER");
    else
        qputenv("USER", saved);
    EXPECT_TRUE(name.startsWith(QStringLiteral("calvex-journal-"))) << name.toStdString();
    EXPECT_TRUE(name.endsWith(QStringLiteral("-ana_.._x_y.ini"))) << name.toStdString();
    // Two accounts at one station get different files, so neither finds the journal of the other.
    EXPECT_NE(name, other);
}

// The kernel refuses the write half way: the last journal stays whole and
// readable, and the next save writes the new state.
TEST(JournalWrite, RefusedWriteKeepsTheLastJournal) {
    MidTest t;
    ASSERT_TRUE(SaveJournal(t.state));
    const QByteArray before = ReadRaw(t.journalPath());
    t.state.QuestionsArray[2] = {2, QStringLiteral("1,3"), 1};
    // Four thousand letters push the journal well over the limit of 1024 bytes set below, so the
    // write is certain to be cut off.
    t.state.Examinee.Address = QString(4000, QLatin1Char('a'));
    bool written = true;
    {
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // By default this signal ends the process when a file reaches the limit. Ignored, it lets
        // the write fail with an error that SaveJournal can report.
        auto* old = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
        // without special rights.
        limited.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &limited);
        written = SaveJournal(t.state);
        // The limit holds for the whole process, so it is lifted before the checks, whose output
        // may go to a file.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, old);
    }
    EXPECT_FALSE(written);
    // Nothing of the refused write may reach the journal already in place, down to the last byte.
    EXPECT_EQ(ReadRaw(t.journalPath()), before);
    EXPECT_EQ(ReviewJournal(t.journalPath(), t.state.TestsFolder).Status, JournalStatus::Continue);
    // The limit strikes in the fallback folder as well, and no half-written file may be left there
    // either.
    EXPECT_EQ(QDir(t.fallback.path()).entryList(QDir::Files).size(), 0);

    // With the limit gone the same state is saved: a refused write does not switch the journal
    // off.
    ASSERT_TRUE(SaveJournal(t.state));
    const JournalReview review = ReviewJournal(t.journalPath(), t.state.TestsFolder);
    ASSERT_EQ(review.Status, JournalStatus::Continue) << review.Why.toStdString();
    EXPECT_EQ(review.Data.Questions[2].Answer, QStringLiteral("1,3"));
    EXPECT_EQ(review.Data.Examinee.Address.size(), 4000);
}

}  // namespace
