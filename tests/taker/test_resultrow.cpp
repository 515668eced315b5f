// SPDX-License-Identifier: GPL-3.0-or-later
// The results table row of a finished test: its fields, and the folder it
// goes to beside the log.
#include "diskrefusal.h"
#include "resultlog.h"
#include "resultrow.h"
#include "resulttable.h"
#include "state.h"
#include "testfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <optional>

using namespace calvex;

namespace {

// Builds the state of a station that has just finished a three-question test, turns it into a
// record and checks the results table row made from it, first as bytes and then as a file on disk.
// RecordResultHere writes log and row and reports through the state's log path, table path and
// table error. MakeResultRecord takes the log's file name from the state, so the log path must be
// set before the record is made.
struct RowCase : ::testing::Test {
    TestFolder folder;
    TestFolder fallback;
    StationState state;

    RowCase() {
        state.setProgramFolder(folder.path());
        state.Examinee = {QStringLiteral("Petar Petrović"), QStringLiteral("Bulevar 1"),
                          QStringLiteral("011/123"), QStringLiteral("p@x.rs"),
                          QStringLiteral("A7"), false};
        TestInfo test;
        test.TestName = QStringLiteral("Računari, Š");
        test.TestCode = QStringLiteral("RC1");
        // One correct answer of three is 33 whole percent, one short of this mark, so the row must
        // carry the verdict 0.
        test.PassPercent = 34;
        test.AskedCount = 3;
        state.TestCatalogue = {test};
        state.SelectedTest = 1;
        state.TimeLimitSeconds = 90;
        state.ElapsedSeconds = 75;
        // Number, answer and verdict of each entry become one part of the row's last field:
        // verdicts 1, -1 and 0 print as +, - and 0, so the unanswered third entry gives 3::0. The
        // counts in Results must agree with them.
        state.QuestionsArray = {{1, "2", 1}, {4, "1,3", -1}, {3, "", 0}};
        state.Results = {1, 1};
    }
};

TEST_F(RowCase, RowHoldsTheFiguresTimesAndEveryDrawnQuestion) {
    state.ResultLogPath = QDir(folder.path()).filePath(QStringLiteral("Petar Petrović 030724 090503.log"));
    const QByteArray row = FormatResultRow(MakeResultRecord(state, QDate(2024, 3, 7), QTime(9, 5, 3)));
    // The unanswered question counts as wrong too: 3 - 1 = 2 wrong, 66 %. Not answered is the
    // complement, 100 - 66 = 34 %, not 33. The limit of 90 seconds prints as 1.5 minutes. The test
    // name and the question list are quoted because they hold commas.
    EXPECT_EQ(row, QStringLiteral("2024-03-07,09:05:03,Petar Petrović 030724 090503.log,"
                                  "Petar Petrović,Bulevar 1,011/123,p@x.rs,A7,0,\"Računari, Š\",RC1,"
                                  "34,3,2,66,1,34,2,66,1,33,0,1.5,1,75,\"1:2:+ 4:1,3:- 3::0\"\r\n")
                       .toUtf8());

    state.ResultLogPath.clear();
    state.Examinee.Female = true;
    const ResultRecord r = MakeResultRecord(state, QDate(2024, 3, 7), QTime(9, 5, 3));
    EXPECT_TRUE(r.LogFile.isEmpty());
    EXPECT_EQ(r.Female, true);
}

// Where the log went, the row goes. A file-size limit that the log's bytes
// pass but the table's do not stands for a folder that takes no log.
TEST_F(RowCase, RowGoesWhereTheLogWent) {
    const QDate date(2024, 3, 7);
    const QTime time(9, 5, 3);
    const QString name = QStringLiteral("Petar Petrović 030724 090503.log");
    const ResultRecord r = MakeResultRecord(state, date, time);
    const QByteArray log = LogFileBytes(ResultLogText(r));
    const auto rowOf = [&](const QString& logPath) {
        ResultRecord named = r;
        named.LogFile = logPath.isEmpty() ? QString() : QFileInfo(logPath).fileName();
        return FormatResultRow(named);
    };
    // Header plus a row that names the log, the longest table the loop expects. As the file-size
    // limit it lets the table through and stops the log; if the log were not longer, the noLog
    // cases would prove nothing.
    const qint64 tableBytes = ResultTableHeader().size() + rowOf(name).size();
    ASSERT_LT(tableBytes, log.size());

    const QString blocker = folder.write(QStringLiteral("blocker"), "x");
    const QString inProgram = QDir(folder.path()).filePath(QStringLiteral("results.csv"));
    const QString inFallback = QDir(fallback.path()).filePath(QStringLiteral("results.csv"));
    const QString logInProgram = QDir(folder.path()).filePath(name);
    const QString logInFallback = QDir(fallback.path()).filePath(name);
    const struct {
        const char* what;
        QString programFolder, fallbackFolder;
        bool noLog;       // no folder takes the log
        bool earlierLog;  // an earlier run left the log in the fallback
        QString logPath, expected;
    } cases[] = {
        {"log in the program folder", folder.path(), fallback.path(), false, false, logInProgram, inProgram},
        {"an earlier log in the fallback folder", folder.path(), fallback.path(), false, true, logInFallback,
         inFallback},
        {"no log: the program folder first", folder.path(), fallback.path(), true, false, "", inProgram},
        {"no log, program folder refuses", blocker + "/station", fallback.path(), true, false, "",
         inFallback},
        {"nowhere", blocker + "/station", blocker + "/data", true, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A table left by the case before would gain a second row, and a log left there would push
        // the next one to a numbered name.
        for (const QString& file : {inProgram, inFallback, logInProgram, logInFallback})
            QFile::remove(file);
        state.setProgramFolder(c.programFolder);
        // With this set the recorder looks for a log of exactly these bytes first, so the fallback
        // folder wins although the program folder could take the file.
        state.Journal.RecordAgain = c.earlierLog;
        if (c.earlierLog)
            fallback.write(name, log);
        {
            std::optional<FileSizeLimit> limit;
            if (c.noLog)
                limit.emplace(tableBytes);
            RecordResultHere(state, r, {c.fallbackFolder});
        }
        EXPECT_EQ(state.ResultLogPath, c.logPath);
        EXPECT_EQ(state.ResultTablePath, c.expected);
        EXPECT_EQ(state.ResultTableError.isEmpty(), !c.expected.isEmpty());
        if (!c.expected.isEmpty()) {
            QFile f(c.expected);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), ResultTableHeader() + rowOf(c.logPath));
        }
        // The only log is the one named.
        EXPECT_EQ(QFileInfo::exists(logInProgram), c.logPath == logInProgram);
        EXPECT_EQ(QFileInfo::exists(logInFallback), c.logPath == logInFallback);
    }

    // A table that cannot be appended to where the log went is not written
    // anywhere else: a row away from its log would be lost to the teacher.
    state.setProgramFolder(folder.path());
    state.Journal.RecordAgain = false;
    QFile::remove(logInProgram);
    // A folder by the table's name cannot be opened for appending, even by root, while the log
    // beside it can still be written.
    QDir(folder.path()).mkpath(QStringLiteral("results.csv"));
    RecordResultHere(state, r, {fallback.path()});
    EXPECT_EQ(state.ResultLogPath, logInProgram);
    EXPECT_TRUE(state.ResultTablePath.isEmpty());
    EXPECT_TRUE(state.ResultTableError.contains(QStringLiteral("results.csv")));
    EXPECT_FALSE(QFileInfo::exists(inFallback));
}

}  // namespace
