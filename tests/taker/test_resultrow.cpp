// SPDX-License-Identifier: GPL-3.0-or-later
// The results table row of a finished test: its fields, and the folder it
// goes to beside the log.
#include "resultrow.h"
#include "resulttable.h"
#include "state.h"
#include "testfolder.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace calvex;

namespace {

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
        test.PassPercent = 34;
        test.AskedCount = 3;
        state.TestCatalogue = {test};
        state.SelectedTest = 1;
        state.TimeLimitSeconds = 90;
        state.ElapsedSeconds = 75;
        state.QuestionsArray = {{1, "2", 1}, {4, "1,3", -1}, {3, "", 0}};
        state.Results = {1, 1};
    }
};

TEST_F(RowCase, RowHoldsTheFiguresTimesAndEveryDrawnQuestion) {
    state.ResultLogPath = QDir(folder.path()).filePath(QStringLiteral("Petar Petrović 030724 090503.log"));
    const QByteArray row = FormatResultRow(MakeResultRecord(state, QDate(2024, 3, 7), QTime(9, 5, 3)));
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

TEST_F(RowCase, RowGoesWhereTheLogWent) {
    const QString blocker = folder.write(QStringLiteral("blocker"), "x");
    const QString inProgram = QDir(folder.path()).filePath(QStringLiteral("results.csv"));
    const QString inFallback = QDir(fallback.path()).filePath(QStringLiteral("results.csv"));
    const struct {
        const char* what;
        QString programFolder, logPath, fallbackFolder, expected;
    } cases[] = {
        {"log in the program folder", folder.path(), folder.filePath("a.log"), fallback.path(), inProgram},
        {"log in the fallback folder", folder.path(), fallback.filePath("a.log"), fallback.path(), inFallback},
        {"no log: the program folder first", folder.path(), "", fallback.path(), inProgram},
        {"no log, program folder refuses", blocker + "/station", "", fallback.path(), inFallback},
        {"nowhere", blocker + "/station", "", blocker + "/data", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(inProgram);
        QFile::remove(inFallback);
        state.setProgramFolder(c.programFolder);
        state.ResultLogPath = c.logPath;
        const QString path = AppendResultRow(state, "row\r\n", QStringList{c.fallbackFolder});
        EXPECT_EQ(path, c.expected);
        EXPECT_EQ(state.ResultTablePath, c.expected);
        EXPECT_EQ(state.ResultTableError.isEmpty(), !c.expected.isEmpty());
        if (!c.expected.isEmpty()) {
            QFile f(c.expected);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), ResultTableHeader() + "row\r\n");
        }
    }

    // A table that cannot be appended to where the log went is not written
    // anywhere else: a row away from its log would be lost to the teacher.
    state.setProgramFolder(folder.path());
    QDir(folder.path()).mkpath(QStringLiteral("results.csv"));
    state.ResultLogPath = folder.filePath("a.log");
    EXPECT_TRUE(AppendResultRow(state, "row\r\n", QStringList{fallback.path()}).isEmpty());
    EXPECT_TRUE(state.ResultTableError.contains(QStringLiteral("results.csv")));
    EXPECT_FALSE(QFileInfo::exists(inFallback));
}

}  // namespace
