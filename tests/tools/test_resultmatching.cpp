// SPDX-License-Identifier: GPL-3.0-or-later
// calvextool results counts every finished test once: rows meet the logs
// beside their table by name and content, logs of one name in two folders
// are two tests, and every file or row it does not count, or that disagrees,
// gets a line saying why.
#include "classresults.h"
#include "resultfixtures.h"
#include "testfolder.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace calvex;
using namespace resultfixtures;

namespace {

const QDate Day(2024, 5, 10);
const QTime Second(10, 0, 0);

// An examinee of the given name and user code who got right of four.
ResultRecord marko(const char* userCode, int right, const QString& logFile) {
    QVector<ResultItem> items;
    for (int q = 1; q <= 4; ++q)
        items.append({q, "1", q <= right ? R : W});
    ResultRecord r = taken(u("Marko Marković"), Day, Second, "Istorija", "IST-1", 50, items);
    r.UserCode = userCode;
    r.LogFile = logFile;
    return r;
}

QString stem() {
    return u("Marko Marković 051024 100000");
}

QStringList names(const QVector<ResultRecord>& tests) {
    QStringList list;
    for (const ResultRecord& r : tests)
        list.append(r.UserCode + ":" + QString::number(r.Correct));
    list.sort();
    return list;
}

TEST(ResultMatching, SameNameSameSecondEachCountsOnce) {
    // As stations write them now: the later logs take " (2)", " (3)" ...
    TestFolder dir;
    QVector<ResultRecord> four;
    const char* codes[] = {"A1", "B2", "C3", "D4"};
    for (int i = 0; i < 4; ++i) {
        const QString name = stem() + (i ? QStringLiteral(" (%1)").arg(i + 1) : QString()) + ".log";
        four.append(marko(codes[i], i + 1, name));
        dir.write("lab/" + name, logOf(four.last()));
    }
    dir.write("lab/results.csv", tableOf(four));
    const ClassResults both = CollectResults({dir.filePath("lab")});
    EXPECT_TRUE(both.Notes.isEmpty()) << both.Notes.join('\n').toStdString();
    EXPECT_EQ(names(both.Tests), (QStringList{"A1:1", "B2:2", "C3:3", "D4:4"}));
    EXPECT_EQ(both.FromLogsOnly, 0);
    for (const ResultRecord& r : both.Tests) {
        EXPECT_TRUE(r.HasItems);                // each its row
        EXPECT_EQ(r.Time, Second);              // the suffix is not part of the time
    }

    // The logs alone: four tests, their time read past the suffix.
    QFile::remove(dir.filePath("lab/results.csv"));
    const ClassResults logs = CollectResults({dir.filePath("lab")});
    EXPECT_EQ(names(logs.Tests), (QStringList{"A1:1", "B2:2", "C3:3", "D4:4"}));
    for (const ResultRecord& r : logs.Tests)
        EXPECT_EQ(r.Time, Second);

    // As stations wrote them before: four rows naming one log, which the
    // last of them overwrote. Four tests; three rows lost their log.
    TestFolder old;
    QVector<ResultRecord> rows;
    for (int i = 0; i < 4; ++i)
        rows.append(marko(codes[i], i + 1, stem() + ".log"));
    old.write("lab/" + stem() + ".log", logOf(rows.last()));
    old.write("lab/results.csv", tableOf(rows));
    const ToolRun r = tool({"results", old.filePath("lab")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.startsWith("Finished tests: 4\n")) << r.out.toStdString();
    EXPECT_EQ(r.err.count(u("names the log \"Marko Marković 051024 100000.log\", which holds another finished test")), 3)
        << r.err.toStdString();
}

TEST(ResultMatching, SameNamedLogsInTwoFoldersAreTwoTests) {
    TestFolder dir;
    const ResultRecord one = marko("A1", 2, stem() + ".log");
    // Two copied program folders, the same examinee name in the same second,
    // byte for byte the same log.
    dir.write("pc1/" + one.LogFile, logOf(one));
    dir.write("pc2/" + one.LogFile, logOf(one));
    EXPECT_EQ(CollectResults({dir.path()}).Tests.size(), 2);
    // With each station's table: still two, each row meeting its own log.
    dir.write("pc1/results.csv", tableOf({one}));
    dir.write("pc2/results.csv", tableOf({marko("B2", 2, stem() + ".log")}));
    dir.write("pc2/" + one.LogFile, logOf(marko("B2", 2, stem() + ".log")));
    const ClassResults results = CollectResults({dir.path()});
    EXPECT_TRUE(results.Notes.isEmpty()) << results.Notes.join('\n').toStdString();
    EXPECT_EQ(names(results.Tests), (QStringList{"A1:2", "B2:2"}));
    EXPECT_EQ(results.FromLogsOnly, 0);
    // A folder named twice is read once.
    EXPECT_EQ(CollectResults({dir.path(), dir.filePath("pc1")}).Tests.size(), 2);
}

TEST(ResultMatching, RowsAndLogsThatDisagreeAreNoted) {
    TestFolder dir;
    const ResultRecord ana = taken("Ana", Day, QTime(9, 0, 0), "Istorija", "IST-1", 60, {{1, "1", R}, {2, "2", W}});
    const ResultRecord bora = taken("Bora", Day, QTime(9, 1, 0), "Istorija", "IST-1", 60, {{1, "1", R}, {2, "1", R}});
    ResultRecord ceca = taken("Ceca", Day, QTime(9, 2, 0), "Istorija", "IST-1", 60, {{1, "1", R}, {2, "3", W}});
    ceca.LogFile.clear();  // the station could write no log
    // A row someone added by hand, naming a log that never was.
    const ResultRecord made = taken("Zoran", Day, QTime(9, 3, 0), "Istorija", "IST-1", 60, {{1, "1", R}, {2, "1", R}});
    dir.write("lab/results.csv", tableOf({ana, bora, ceca, made}));
    dir.write("lab/" + bora.LogFile, logOf(bora));
    // Ana's log changed afterwards to a pass, 2 of 2, its figures in step.
    ResultRecord better = ana;
    SetResultFigures(&better, ComputeFigures(2, 2, 0, 60));
    dir.write("lab/" + ana.LogFile, logOf(better));

    const QString table = dir.filePath("lab/results.csv");
    const ToolRun r = tool({"results", dir.filePath("lab")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.startsWith("Finished tests: 4\n")) << r.out.toStdString();
    const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{
                         "calvextool: " + dir.filePath("lab/" + ana.LogFile) + " disagrees with its row in " +
                             table + ": Correct 2 in the log, 1 in the row; CorrectP 100 in the log, 50 in "
                                     "the row; Result 1 in the log, 0 in the row",
                         "calvextool: " + table + ": the row of Ceca, 2024-05-10 09:02:00 has no result log "
                                                  "(none was written)",
                         "calvextool: " + table + ": the row of Zoran, 2024-05-10 09:03:00 names the log \"" +
                             made.LogFile + "\", which is not there",
                     }))
        << r.err.toStdString();
    // The row's figures are shown, not the log's.
    EXPECT_TRUE(r.out.contains(QRegularExpression("Ana +U-A +Istorija \\(IST-1\\) +1/2 +50%  failed")))
        << r.out.toStdString();

    // The table named alone still meets the logs beside it.
    const ToolRun alone = tool({"results", table});
    EXPECT_EQ(alone.err, r.err);
}

TEST(ResultMatching, EveryFileNotCountedGetsALine) {
    TestFolder dir;
    const ResultRecord ana = taken("Ana", Day, QTime(9, 0, 0), "Istorija", "IST-1", 50, {{1, "1", R}, {2, "2", W}});
    const QByteArray good = logOf(ana);
    const struct {
        const char* file;
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"cut.log", good.left(good.indexOf("CorrectP=")), "cut short: no CorrectP, Result"},
        {"big.log", QByteArray(good).replace("CorrectP=50%", "CorrectP=99999999999%"),
         "CorrectP=99999999999% is not a percent from 0 to 100"},
        {"two.log", QByteArray(good).replace("Result=1", "Result=2"), "Result=2 is neither 0 nor 1"},
        {"odd.log", QByteArray(good).replace("CorrectP=50%", "CorrectP=75%"),
         "CorrectP=75% does not follow from Correct=1 of QuestionNumber=2 (50%)"},
        {"pass.log", QByteArray(good).replace("Result=1", "Result=0"),
         "Result=0 does not follow from CorrectP=50% and PassingScore=50%"},
        {"more.log", QByteArray(good).replace("Correct=1", "Correct=3"),
         "Correct=3 is not a count from 0 to QuestionNumber=2"},
        {"old.log", "[Personal]\r\nName=x\r\n", "cut short: no [Test] section"},
        {"other.log", "something else\n", "not a result log (no [Test] section)"},
        {"other.csv", "a,b\r\n1,2\r\n",
         "not a results table (no header with Date, Name, TestName, TestCode, QuestionNumber, Correct, "
         "CorrectP and Result)"},
    };
    dir.write("lab/" + ana.LogFile, good);
    dir.write("lab/notes.txt", "not ours");
    dir.write("lab/logo.bmp", "BM");
    QStringList expected;
    for (const auto& c : cases) {
        dir.write(QStringLiteral("lab/sub/") + c.file, c.bytes);
        expected.append("calvextool: " + dir.filePath(QStringLiteral("lab/sub/") + c.file) + ": not counted: " + c.why);
    }
    expected.sort();
    const ToolRun r = tool({"results", dir.filePath("lab")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.startsWith("Finished tests: 1 (1 known from their result log only)\n")) << r.out.toStdString();
    QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.takeLast(),
              "calvextool: 2 other file(s) passed over (neither a result log .log nor a results table .csv)");
    lines.sort();
    EXPECT_EQ(lines, expected);

    // A file named on its own that is not counted is bad input.
    const ToolRun named = tool({"results", dir.filePath("lab/sub/two.log")});
    EXPECT_EQ(named.status, 2);
    EXPECT_EQ(named.err.split('\n', Qt::SkipEmptyParts).first(),
              "calvextool: " + dir.filePath("lab/sub/two.log") + ": not counted: Result=2 is neither 0 nor 1");
}

TEST(ResultMatching, RowsNotCountedAreNamedByLine) {
    TestFolder dir;
    const ResultRecord ana = taken("Ana", Day, QTime(9, 0, 0), "Istorija", "IST-1", 50, {{1, "1", R}, {2, "2", W}});
    ResultRecord bora = taken("Bora", Day, QTime(9, 1, 0), "Istorija", "IST-1", 50, {{1, "1", R}, {2, "1", R}});
    dir.write("lab/" + ana.LogFile, logOf(ana));
    dir.write("lab/" + bora.LogFile, logOf(bora));
    QByteArray table = tableOf({ana, bora});
    table.replace(",100,1,15,", ",100,2,15,");  // Bora's Result
    dir.write("lab/results.csv", table);
    const ToolRun r = tool({"results", dir.filePath("lab")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "calvextool: " + dir.filePath("lab/results.csv") +
                         ": line 3: the row is not counted: Result \"2\" does not read\n");
    EXPECT_TRUE(r.out.startsWith("Finished tests: 2 (1 known from their result log only)\n")) << r.out.toStdString();
}

#ifdef Q_OS_UNIX
// calvextool run as nobody, which may not read what root keeps to itself.
ToolRun asNobody(const QStringList& args) {
    ToolRun run;
    const passwd* pw = ::getpwnam("nobody");
    if (!pw)
        return run;
    const uid_t uid = pw->pw_uid;
    const gid_t gid = pw->pw_gid;
    QProcess p;
    p.setChildProcessModifier([uid, gid] {
        if (::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(99);
    });
    p.start(QStringLiteral(CALVEX_TOOL_BINARY), args);
    p.waitForFinished(30000);
    run.status = p.exitCode();
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

TEST(ResultMatching, AFolderThatMayNotBeReadSaysPermissionDenied) {
    if (::geteuid() != 0 || !::getpwnam("nobody"))
        GTEST_SKIP() << "needs root and the user nobody";
    TestFolder dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const ResultRecord ana = taken("Ana", Day, QTime(9, 0, 0), "Istorija", "IST-1", 50, {{1, "1", R}});
    dir.write("logs/" + ana.LogFile, logOf(ana));
    const QString logs = dir.filePath("logs");
    ::chmod(QFile::encodeName(logs).constData(), 0750);  // root's group only

    const ToolRun r = asNobody({"results", logs});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "calvextool: " + logs + ": permission denied\n");
    EXPECT_TRUE(r.out.isEmpty());

    // A log in a readable folder that may not be read, and a subfolder.
    ::chmod(QFile::encodeName(logs).constData(), 0755);
    ::chmod(QFile::encodeName(dir.filePath("logs/" + ana.LogFile)).constData(), 0600);
    QDir().mkpath(dir.filePath("logs/pc2"));
    ::chmod(QFile::encodeName(dir.filePath("logs/pc2")).constData(), 0700);
    const ToolRun inside = asNobody({"results", logs});
    EXPECT_EQ(inside.status, 2);
    EXPECT_TRUE(inside.err.contains(dir.filePath("logs/" + ana.LogFile) + ": permission denied\n")) << inside.err.toStdString();
    EXPECT_TRUE(inside.err.contains(dir.filePath("logs/pc2") + ": permission denied\n")) << inside.err.toStdString();
    EXPECT_FALSE(inside.err.contains("no finished tests found"));
}
#endif

}  // namespace
