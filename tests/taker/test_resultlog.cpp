// SPDX-License-Identifier: GPL-3.0-or-later
// The result log: its exact bytes, its name and where it is written.
#include "diskrefusal.h"
#include "fakeclock.h"
#include "resultlog.h"
#include "resultrow.h"
#include "results.h"
#include "resulttable.h"
#include "state.h"
#include "testfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace calvex;

namespace {

struct LogCase : ::testing::Test {
    TestFolder folder;
    TestFolder fallback;
    StationState state;
    TestInfo test;

    LogCase() {
        state.setProgramFolder(folder.path());
        state.Examinee = {QStringLiteral("Petar Petrović"), QStringLiteral("Bulevar 1"),
                          QStringLiteral("011/123"), QStringLiteral("p@x.rs"),
                          QStringLiteral("A7"), false};
        test.TestName = QStringLiteral("Računari Š");
        test.TestCode = QStringLiteral("RC1");
        test.PassPercent = 70;
        test.AskedCount = 10;
    }

    // The record the station makes of this examinee's test, finished with
    // these counts at this moment.
    ResultRecord finished(int correct, int wrong, const QDate& date, const QTime& time = QTime(9, 5, 3)) {
        state.TestCatalogue = {test};
        state.SelectedTest = 1;
        state.Results = {static_cast<qint16>(correct), static_cast<qint16>(wrong)};
        return MakeResultRecord(state, date, time);
    }
    // Its log's bytes.
    static QByteArray logOf(const ResultRecord& r) { return LogFileBytes(ResultLogText(r)); }
};

TEST_F(LogCase, TenQuestionsSevenCorrectTwoWrongByteForByte) {
    const ResultRecord r = finished(7, 2, QDate(2024, 3, 7), QTime(9, 5, 3));
    const QByteArray expected =
        "[Personal]\r\n"
        "Name=Petar Petrovi\xe6\r\n"
        "Adress=Bulevar 1\r\n"
        "Phone=011/123\r\n"
        "E-mail=p@x.rs\r\n"
        "UserCode=A7\r\n"
        "\r\n"
        "[Test]\r\n"
        "Date=03-07-2024\r\n"
        "TestName=Ra\xe8unari \x8a" + QByteArray(255 - 10, ' ') + "\r\n"
        "TestCode=RC1       \r\n"
        "PassingScore=70%\r\n"
        "QuestionNumber=10\r\n"
        "Answered=9\r\n"
        "AnsweredP=90%\r\n"
        "NotAnswered=1\r\n"
        "NotAnsweredP=10%\r\n"
        "Wrong=3\r\n"
        "WrongP=30%\r\n"
        "Correct=7\r\n"
        "CorrectP=70%\r\n"
        "Result=1\r\n";
    EXPECT_EQ(logOf(r), expected);

    RecordResultHere(state, r, {fallback.path()});
    EXPECT_EQ(state.ResultLogPath,
              QDir(folder.path()).filePath(QStringLiteral("Petar Petrović 030724 090503.log")));
    EXPECT_EQ(folder.read(QStringLiteral("Petar Petrović 030724 090503.log")), expected);
}

TEST_F(LogCase, LongNameAndCodeAreCutToTheirFixedWidths) {
    test.TestName = QString(300, QLatin1Char('n'));
    test.TestCode = QStringLiteral("ABCDEFGHIJKL");
    const QString text = ResultLogText(finished(0, 0, QDate(2024, 12, 31)));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nTestName=") + QString(255, QLatin1Char('n')) +
                              QStringLiteral("\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nTestCode=ABCDEFGHIJ\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nDate=12-31-2024\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nResult=0")));
}

TEST_F(LogCase, SeparatorsInTheNameStayInTheProgramFolder) {
    state.Examinee.Name = QStringLiteral("a/b\\c:d");
    const ResultRecord r = finished(7, 2, QDate(2024, 1, 2), QTime(23, 4, 5));
    RecordResultHere(state, r, {fallback.path()});
    EXPECT_EQ(state.ResultLogPath, QDir(folder.path()).filePath(QStringLiteral("a_b_c_d 010224 230405.log")));
    EXPECT_EQ(folder.read(QStringLiteral("a_b_c_d 010224 230405.log")), logOf(r));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("a_b_c_d 010224 230405.log"), QStringLiteral("results.csv")}));
}

// Every character a file name may not hold, on any system the station
// runs on, becomes "_"; letters of any script stay.
TEST(ResultFileStem, CharactersNoFileNameMayHold) {
    const struct {
        QString name;
        QString stem;
    } cases[] = {
        {QStringLiteral("a\tb"), QStringLiteral("a_b")},
        {QStringLiteral("a") + QChar(1) + QStringLiteral("b") + QChar(31) + QChar(127),
         QStringLiteral("a_b__")},
        {QStringLiteral("a*b?c\"d<e>f|g"), QStringLiteral("a_b_c_d_e_f_g")},
        {QStringLiteral("a/b\\c:d"), QStringLiteral("a_b_c_d")},
        {QString::fromUtf8("Đorđe Šaković-Ž. (3)"), QString::fromUtf8("Đorđe Šaković-Ž. (3)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(ResultFileStem(c.name, QDate(2024, 1, 2), QTime(3, 4, 5)),
                  c.stem + QStringLiteral(" 010224 030405"));
    }
}

// The log carries the exact percentages the results window shows.
TEST_F(LogCase, ExactPercentagesAndVerdict) {
    test.PassPercent = 58;
    test.AskedCount = 50;
    const QString text = ResultLogText(finished(29, 0, QDate(2024, 1, 2)));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nCorrectP=58%\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nWrongP=42%\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nAnsweredP=58%\r\nNotAnswered=21\r\nNotAnsweredP=42%\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nResult=1")));
}

TEST_F(LogCase, VeryLongNameIsCutSoTheLogIsStillWritten) {
    // 150 two-byte letters and a four-byte character at the cut: too long
    // for one file name whole.
    state.Examinee.Name = QString(99, QChar(0x0161)) + QString::fromUtf8("\xF0\x9F\x98\x80") +
                          QString(150, QChar(0x0107));
    RecordResultHere(state, finished(7, 2, QDate(2024, 1, 2), QTime(1, 2, 3)), {fallback.path()});
    const QString path = state.ResultLogPath;
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    // Cut before the character that no longer fits, never inside it.
    EXPECT_EQ(QFileInfo(path).fileName(),
              QString(99, QChar(0x0161)) + QStringLiteral(" 010224 010203.log"));
    EXPECT_LE(QFileInfo(path).fileName().toUtf8().size(), 255 - 7);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(ResultFileStem(QStringLiteral("Ana"), QDate(2024, 1, 2), QTime(1, 2, 3)),
              QStringLiteral("Ana 010224 010203"));
}

// Same examinee name, same second: a log never replaces another, the next
// takes " (2)" before ".log". A restart that began to record the test finds
// the log of exactly its bytes instead of writing a second.
TEST_F(LogCase, SameNameAndSecondTakesTheNextNumberAndARestartWritesNothingTwice) {
    const QDate d(2024, 1, 2);
    const QTime t(1, 2, 3);
    const ResultRecord r1 = finished(7, 2, d, t), r2 = finished(6, 2, d, t), r3 = finished(5, 2, d, t);
    const auto record = [&](const ResultRecord& r) {
        RecordResultHere(state, r, {fallback.path()});
        return state.ResultLogPath;
    };
    const QString first = record(r1);
    const QString second = record(r2);
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("Petar Petrović 010224 010203.log"));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("Petar Petrović 010224 010203 (2).log"));
    EXPECT_EQ(folder.read(QFileInfo(first).fileName()), logOf(r1));
    EXPECT_EQ(folder.read(QFileInfo(second).fileName()), logOf(r2));

    state.Journal.RecordAgain = true;
    EXPECT_EQ(record(r2), second);
    state.Journal.LogPath = first;
    EXPECT_EQ(record(r2), second);
    EXPECT_TRUE(record(r3).endsWith(" (3).log"));
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.log")}).size(), 3);
    // One row for each log: the restarts added none.
    EXPECT_EQ(folder.read(QStringLiteral("results.csv")).count("\r\n"), 1 + 3);
}

// The program folder and the package's log folder are where logs belong;
// only the user's own data folder is a fallback worth a warning.
TEST(LogPlace, TheProgramAndTheSharedFolderAreNormal) {
    EXPECT_TRUE(IsNormalLogPlace("/opt/calvex/a.log", "/opt/calvex", "/var/opt/calvex/logs"));
    EXPECT_TRUE(IsNormalLogPlace("/var/opt/calvex/logs/a.log", "/opt/calvex", "/var/opt/calvex/logs/"));
    EXPECT_FALSE(IsNormalLogPlace("/home/ana/.local/share/Calvex/a.log", "/opt/calvex",
                                  "/var/opt/calvex/logs"));
    EXPECT_FALSE(IsNormalLogPlace("/var/opt/calvex/logs/a.log", "/opt/calvex", QString()));
}

#ifdef RECORD_BINARY
// The station hands the finished test to the privileged writer: the log is
// reported (and the journal hears of it) before the row is added; a writer
// that refuses its folder leaves the writing to the station.
TEST_F(LogCase, ThePrivilegedWriterRecordsTheTestOrLeavesItToTheStation) {
    const QByteArray saved = qgetenv("CALVEX_RECORD_FOLDER");
    qputenv("CALVEX_RECORD_FOLDER", QFile::encodeName(fallback.path()));
    ResultRecord r;
    r.Date = QDate(2024, 1, 2);
    r.Time = QTime(1, 2, 3);
    r.Name = state.Examinee.Name;
    r.TestName = test.TestName;
    SetResultFigures(&r, ComputeFigures(10, 7, 2, 70));
    int told = 0;
    QString toldPath;
    ASSERT_TRUE(RecordThroughWriter(state, QStringLiteral(RECORD_BINARY), r, [&] {
        ++told;
        toldPath = state.ResultLogPath;
    }));
    const QString log = QDir(fallback.path()).filePath(QStringLiteral("Petar Petrović 010224 010203.log"));
    EXPECT_EQ(state.ResultLogPath, log);
    EXPECT_EQ(toldPath, log);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(state.ResultTablePath, fallback.filePath(QStringLiteral("results.csv")));
    EXPECT_EQ(fallback.read(QFileInfo(log).fileName()), LogFileBytes(ResultLogText(r)));

    // The writer's folder must be its own: one others may write is refused.
    ASSERT_TRUE(QFile::setPermissions(fallback.path(), QFileDevice::Permissions(0x7777)));
    EXPECT_FALSE(RecordThroughWriter(state, QStringLiteral(RECORD_BINARY), r, [&] { ++told; }));
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(state.ResultLogPath.isEmpty());
    QFile::setPermissions(fallback.path(), QFileDevice::Permissions(0x7700));
    // No writer program at all.
    EXPECT_FALSE(RecordThroughWriter(state, folder.filePath(QStringLiteral("missing")), r, {}));
    if (saved.isNull())
        qunsetenv("CALVEX_RECORD_FOLDER");
    else
        qputenv("CALVEX_RECORD_FOLDER", saved);
}
#endif

TEST_F(LogCase, UnwritableProgramFolderGoesToTheFallbackFolder) {
    // A program folder that is a regular file's path can never take a file,
    // whatever rights the test runs with.
    const QString blocker = folder.write(QStringLiteral("blocker"), "x");
    state.setProgramFolder(blocker + QStringLiteral("/station"));
    const QString target = fallback.filePath(QStringLiteral("data/calvex"));
    const ResultRecord r = finished(7, 2, QDate(2024, 1, 2), QTime(1, 2, 3));
    RecordResultHere(state, r, {target});
    const QString path = state.ResultLogPath;
    EXPECT_EQ(path, QDir(target).filePath(QStringLiteral("Petar Petrović 010224 010203.log")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), logOf(r));

    // Neither folder can take it: nothing written, and nothing claimed.
    RecordResultHere(state, r, {blocker + QStringLiteral("/data")});
    EXPECT_TRUE(state.ResultLogPath.isEmpty());
}

// A portable station whose program folder takes the log leaves no fallback
// folder behind; one is made only when the log comes to it.
TEST_F(LogCase, FallbackFoldersAreMadeOnlyWhenTheLogComesToThem) {
    const QString shared = fallback.filePath(QStringLiteral("shared/logs"));
    const QString user = fallback.filePath(QStringLiteral("home/.local/share/Calvex"));
    RecordResultHere(state, finished(7, 2, QDate(2024, 1, 2), QTime(1, 2, 3)), {shared, user});
    EXPECT_EQ(state.ResultLogPath,
              QDir(folder.path()).filePath(QStringLiteral("Petar Petrović 010224 010203.log")));
    EXPECT_TRUE(QDir(fallback.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// A program folder on a disk that is full when the bytes arrive: the log
// goes to the fallback folder, and no empty log stays behind to look saved.
// A file-size limit refuses it everywhere, and nothing is claimed.
TEST_F(LogCase, RefusedBytesGoToTheFallbackFolderOrAreReported) {
    TinyFileSystem disk(64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    ASSERT_TRUE(disk.fillSpace());
    state.setProgramFolder(disk.path());
    const ResultRecord r = finished(7, 2, QDate(2024, 1, 2), QTime(1, 2, 3));
    RecordResultHere(state, r, {fallback.path()});
    const QString name = QStringLiteral("Petar Petrović 010224 010203.log");
    EXPECT_EQ(state.ResultLogPath, QDir(fallback.path()).filePath(name));
    EXPECT_EQ(fallback.read(name), logOf(r));
    EXPECT_TRUE(disk.entries().isEmpty());
    const QByteArray table = fallback.read(QStringLiteral("results.csv"));

    {
        FileSizeLimit limit(100);
        RecordResultHere(state, finished(7, 2, QDate(2024, 1, 2), QTime(1, 2, 4)), {fallback.path()});
    }
    EXPECT_TRUE(state.ResultLogPath.isEmpty());
    // No log anywhere, not even an empty one (the row alone tried the full
    // disk too).
    EXPECT_TRUE(disk.entries().filter(QStringLiteral(".log")).isEmpty());
    EXPECT_EQ(QDir(fallback.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{name, QStringLiteral("results.csv")}));
    EXPECT_EQ(fallback.read(QStringLiteral("results.csv")), table);
}

// A shared log folder whose disk is full passes the log on to the next
// fallback folder rather than losing it.
TEST_F(LogCase, FullSharedFolderPassesTheLogToTheNextFallback) {
    TinyFileSystem shared(64 * 1024);
    if (!shared.mounted())
        GTEST_SKIP() << shared.skipReason().toStdString();
    ASSERT_TRUE(shared.fillSpace());
    const QString blocker = folder.write(QStringLiteral("blocker"), "x");
    state.setProgramFolder(blocker + QStringLiteral("/station"));
    RecordResultHere(state, finished(7, 2, QDate(2024, 1, 2), QTime(1, 2, 3)),
                     {shared.path(), fallback.path()});
    EXPECT_EQ(state.ResultLogPath,
              QDir(fallback.path()).filePath(QStringLiteral("Petar Petrović 010224 010203.log")));
    EXPECT_TRUE(shared.entries().isEmpty());
}

TEST_F(LogCase, TextBeyondCodePage1250IsKeptAsUtf8) {
    const QByteArray bytes = LogFileBytes(QStringLiteral("Name=Иван"));
    EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBFName=\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\r\n"));
}

TEST_F(LogCase, AFinishedTestIsNamedFromTheClock) {
    FakeClock clock;
    clock.setDateTime(QDate(2025, 11, 30), QTime(14, 0, 9));
    finished(7, 2, QDate());
    RecordFinishedTest(state, clock, {fallback.path()});
    EXPECT_EQ(state.ResultLogPath,
              QDir(folder.path()).filePath(QStringLiteral("Petar Petrović 113025 140009.log")));
}

TEST_F(LogCase, SharedLogFolderComesBeforeTheUsersOwn) {
    const QString shared = fallback.filePath(QStringLiteral("var/opt/calvex/logs"));
    const QString user = fallback.filePath(QStringLiteral("home/pupil/.local/share/Calvex"));
    // Without the package there is no shared folder, and none is made.
    EXPECT_EQ(ChooseLogFallback(shared, user), user);
    EXPECT_EQ(ChooseLogFallback(QString(), user), user);
    EXPECT_FALSE(QFileInfo::exists(shared));
    const QString notAFolder = fallback.write(QStringLiteral("plain-file"), "x");
    EXPECT_EQ(ChooseLogFallback(notAFolder, user), user);

    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(ChooseLogFallback(shared, user), shared);

    // A read-only program folder: the log lands in the shared folder.
    state.setProgramFolder(folder.write(QStringLiteral("blocker"), "x") + QStringLiteral("/station"));
    RecordResultHere(state, finished(7, 2, QDate(2024, 1, 2), QTime(1, 2, 3)),
                     {ChooseLogFallback(shared, user)});
    EXPECT_EQ(state.ResultLogPath, QDir(shared).filePath(QStringLiteral("Petar Petrović 010224 010203.log")));
    EXPECT_FALSE(QFileInfo::exists(user));
}

#ifdef Q_OS_UNIX
// The package's folder lets every user write a log but list none: an examinee
// who neither owns it nor belongs to its group still writes there, and a
// folder such a user cannot write is passed over. As root the check runs in a
// child that becomes an ordinary user; otherwise the folder is made write-only
// for its owner, which puts the same rule to the test.
TEST_F(LogCase, ExamineeWritesIntoTheSharedFolderButCannotListIt) {
    const bool root = geteuid() == 0;
    const QString shared = fallback.filePath(QStringLiteral("logs"));
    const QString closed = fallback.filePath(QStringLiteral("closed"));
    const QString user = fallback.filePath(QStringLiteral("user"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(QDir().mkpath(closed));
    const QString earlier = QDir(shared).filePath(QStringLiteral("Ana 010224 080000.log"));
    QFile(earlier).open(QIODevice::WriteOnly);
    ASSERT_EQ(chmod(QFile::encodeName(fallback.path()).constData(), 0711), 0);
    ASSERT_EQ(chmod(QFile::encodeName(shared).constData(), root ? 01733 : 01333), 0);
    ASSERT_EQ(chmod(QFile::encodeName(closed).constData(), root ? 0755 : 0555), 0);

    const ResultRecord r = finished(7, 2, QDate(2024, 1, 2), QTime(9, 0, 0));
    // 0 when all holds, else the number of the first check that failed.
    const auto check = [&]() -> int {
        if (ChooseLogFallback(shared, user) != shared)
            return 1;
        if (ChooseLogFallback(closed, user) != user)
            return 2;
        if (!QDir(shared).entryList(QDir::Files).isEmpty())
            return 3;
        state.setProgramFolder(closed);
        RecordResultHere(state, r, {ChooseLogFallback(shared, user)});
        return state.ResultLogPath ==
                       QDir(shared).filePath(QStringLiteral("Petar Petrović 010224 090000.log"))
                   ? 0
                   : 4;
    };
    int result = 0;
    if (root) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(9);
            _exit(check());
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        result = WEXITSTATUS(status);
    } else {
        result = check();
    }
    chmod(QFile::encodeName(shared).constData(), 0755);
    chmod(QFile::encodeName(closed).constData(), 0755);
    EXPECT_EQ(result, 0);
    const QString written = QDir(shared).filePath(QStringLiteral("Petar Petrović 010224 090000.log"));
    QFile f(written);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), logOf(r));
    if (root) {
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(written).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
    }
}
#endif

}  // namespace
