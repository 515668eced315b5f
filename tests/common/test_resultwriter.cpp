// SPDX-License-Identifier: GPL-3.0-or-later
// Recording a finished test: the log's name never replaces another log, the
// privileged writer (calvex-record) takes only a checked finished test and
// names its files itself, a second attempt writes nothing twice, and, run as
// another user, an examinee can neither change nor remove what it wrote.
#include "recorder.h"
#include "resultwriter.h"
#include "testfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

using namespace calvex;

namespace {

ResultRecord Finished(const QString& name = QString::fromUtf8("Ana Ilić")) {
    ResultRecord r;
    r.Date = QDate(2024, 5, 11);
    r.Time = QTime(9, 30, 0);
    r.Name = name;
    r.Address = QStringLiteral("Ulica 5");
    r.UserCode = QStringLiteral("U-1");
    r.Female = true;
    r.TestName = QStringLiteral("Hemija");
    r.TestCode = QStringLiteral("HEM");
    SetResultFigures(&r, ComputeFigures(3, 2, 1, 50));
    r.MinutesAllowed = QStringLiteral("10");
    r.SecondsUsed = 125;
    r.HasItems = true;
    r.Items = {{1, QStringLiteral("2"), 1}, {3, QStringLiteral("1,2"), 1}, {2, QStringLiteral("4"), -1}};
    return r;
}

QStringList Logs(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
}

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ResultLogName, TakenNamesGetANumberTheFirstKeepsItsForm) {
    TestFolder dir;
    const QString stem = ResultFileStem(QStringLiteral("Ana"), QDate(2024, 5, 11), QTime(9, 30, 0));
    dir.write(stem + QStringLiteral(" (3).log"), "someone else's");
    QStringList written;
    for (int i = 1; i <= 4; ++i) {
        QString error;
        const QString path = WriteResultLog(dir.path(), stem, "log " + QByteArray::number(i), &error);
        ASSERT_FALSE(path.isEmpty()) << error.toStdString();
        written << QFileInfo(path).fileName();
    }
    EXPECT_EQ(written, (QStringList{"Ana 051124 093000.log", "Ana 051124 093000 (2).log",
                                    "Ana 051124 093000 (4).log", "Ana 051124 093000 (5).log"}));
    EXPECT_EQ(dir.read("Ana 051124 093000 (3).log"), "someone else's");
    EXPECT_EQ(dir.read("Ana 051124 093000 (4).log"), "log 3");
    // A folder of that name is taken too; nothing is written into it.
    QDir(dir.path()).mkpath(QStringLiteral("Bo 051124 093000.log"));
    EXPECT_EQ(QFileInfo(WriteResultLog(dir.path(), QStringLiteral("Bo 051124 093000"), "x")).fileName(),
              "Bo 051124 093000 (2).log");
}

// The log and the row come from one record: the log holds what the row
// holds, a line break in a text cannot add a line, and a second attempt
// finds both and adds neither.
TEST(RecordResultIn, OneLogOneRowAndAResumeAddsNothing) {
    TestFolder dir;
    ResultRecord r = Finished();
    r.Name = QStringLiteral("Ana\r\nResult=1");
    RecordOutcome first = RecordResultIn(dir.path(), r, false);
    ASSERT_FALSE(first.LogPath.isEmpty()) << first.LogError.toStdString();
    ASSERT_FALSE(first.TablePath.isEmpty()) << first.TableError.toStdString();
    const QByteArray log = Read(first.LogPath);
    EXPECT_TRUE(log.contains("\r\nName=Ana Result=1\r\n"));
    EXPECT_EQ(log.count("\r\nResult="), 1);
    EXPECT_TRUE(log.contains("\r\nDate=05-11-2024\r\n"));
    EXPECT_TRUE(TableHasRowFor(first.TablePath, QFileInfo(first.LogPath).fileName()));

    QString called;
    const RecordOutcome again = RecordResultIn(dir.path(), r, true, QString(),
                                               [&](const QString& p, bool found) {
                                                   called = p + (found ? " found" : "");
                                               });
    EXPECT_EQ(again.LogPath, first.LogPath);
    EXPECT_TRUE(again.LogFound);
    EXPECT_TRUE(again.RowFound);
    EXPECT_EQ(called, first.LogPath + " found");
    EXPECT_EQ(Logs(dir.path()).size(), 1);
    QVector<ResultRecord> rows;
    ASSERT_TRUE(ParseResultTable(Read(first.TablePath), &rows));
    EXPECT_EQ(rows.size(), 1);

    // Another test of the same name in the same second is another log.
    ResultRecord other = r;
    other.Phone = QStringLiteral("011");
    const RecordOutcome second = RecordResultIn(dir.path(), other, true);
    EXPECT_FALSE(second.LogFound);
    EXPECT_TRUE(second.LogPath.endsWith(QStringLiteral(" (2).log")));
    ASSERT_TRUE(ParseResultTable(Read(first.TablePath), &rows));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].LogFile, QFileInfo(second.LogPath).fileName());
}

// ---- calvex-record -----------------------------------------------------------

struct Served {
    int status = -1;
    QList<QByteArray> reply;
};

Served Serve(const QByteArray& request, const QString& folder) {
    Served s;
    s.status = ServeRecorderRequest(request, folder, [&](const QByteArray& l) { s.reply << l; });
    return s;
}

TEST(Recorder, RefusesWhatIsNoFinishedTestAndWritesNothing) {
    TestFolder dir;
    const QByteArray good = RecorderRequest(Finished(), false, QString());
    ResultRecord forged = Finished();
    forged.CorrectP = 100;
    forged.Passed = true;
    ResultRecord notAdding = Finished();
    notAdding.Items[2].Verdict = 1;
    ResultRecord twice = Finished();
    twice.Items[2].QuestionNo = 1;
    ResultRecord none = Finished();
    none.QuestionNumber = 0;
    const struct {
        const char* why;
        QByteArray request;
    } cases[] = {
        {"empty", QByteArray()},
        {"another version", QByteArray(good).replace("calvex-record 1", "calvex-record 2")},
        {"neither new nor resume", QByteArray(good).replace("\nnew\n", "\nagain\n")},
        {"figures that do not follow", RecorderRequest(forged, false, QString())},
        {"verdicts that do not add up", RecorderRequest(notAdding, false, QString())},
        {"a question asked twice", RecorderRequest(twice, false, QString())},
        {"no questions", RecorderRequest(none, false, QString())},
        {"two rows", good + good.mid(good.indexOf(ResultTableHeader()) + ResultTableHeader().size())},
        {"a row cut short", good.left(good.size() - 2)},
        {"a number written otherwise", QByteArray(good).replace(",125,", ",0125,")},
        {"a log named by the caller",
         QByteArray(good).replace(",09:30:00,,", ",09:30:00,x.log,")},
        {"too large", good + QByteArray(MaxRecorderRequestBytes, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Served s = Serve(c.request, dir.path());
        EXPECT_EQ(s.status, 2);
        ASSERT_EQ(s.reply.size(), 1);
        EXPECT_TRUE(s.reply[0].startsWith("error request ")) << s.reply[0].toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // A name the caller hands in on a resume is used only if it is one the
    // writer would have chosen itself.
    const Served s = Serve(RecorderRequest(Finished(), true, QStringLiteral("../../x.log")), dir.path());
    EXPECT_EQ(s.status, 0);
    ASSERT_EQ(s.reply.size(), 2);
    EXPECT_EQ(s.reply[0], "log " + QFile::encodeName(dir.filePath(QString::fromUtf8("Ana Ilić 051124 093000.log"))));
    EXPECT_TRUE(s.reply[1].startsWith("row "));
    EXPECT_EQ(Logs(dir.path()).size(), 1);
}

// Several stations finishing the same name in the same second, each through
// its own writer process: as many logs as tests, none replaced, and as many
// rows, each naming its own log.
TEST(Recorder, SameNameSameSecondAcrossProcesses) {
    TestFolder dir;
    constexpr int Writers = 6;
    QList<QProcess*> writers;
    for (int i = 0; i < Writers; ++i) {
        ResultRecord r = Finished(QStringLiteral("Marko"));
        r.Phone = QString::number(i);
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CALVEX_RECORD_FOLDER"), dir.path());
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(RECORD_BINARY), {});
        ASSERT_TRUE(p->waitForStarted(20000));
        p->write(RecorderRequest(r, false, QString()));
        writers << p;
    }
    for (QProcess* p : writers)
        p->closeWriteChannel();
    for (QProcess* p : writers) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
        delete p;
    }
    const QStringList logs = Logs(dir.path());
    ASSERT_EQ(logs.size(), Writers) << logs.join(",").toStdString();
    QSet<QByteArray> phones;
    for (const QString& log : logs) {
        const QByteArray bytes = dir.read(log);
        phones.insert(bytes.mid(bytes.indexOf("Phone="), 7));
    }
    EXPECT_EQ(phones.size(), Writers);
    QVector<ResultRecord> rows;
    ASSERT_TRUE(ParseResultTable(dir.read("results.csv"), &rows));
    ASSERT_EQ(rows.size(), Writers);
    QSet<QString> named;
    for (const ResultRecord& row : rows) {
        named.insert(row.LogFile);
        EXPECT_TRUE(dir.read(row.LogFile).contains("Phone=" + row.Phone.toUtf8() + "\r\n"));
    }
    EXPECT_EQ(named.size(), Writers);
}

// Installed as the package installs it: setgid to a group of its own, the
// log folder that group's alone. As an examinee (nobody), the writer records
// a test, and the examinee can then neither read, truncate, delete, replace
// nor add to anything there, their own log included; a teacher's group
// reads everything. Needs root.
TEST(Recorder, AnExamineeCannotAlterWhatTheWriterWrote) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as another user";
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer runtime fails the setgid program's exit; the plain build
    // runs this test.
    GTEST_SKIP() << "a sanitizer build's setgid program does not exit cleanly";
#endif
    constexpr gid_t WriterGroup = 54321, TeacherGroup = 54322;
    TestFolder dir;
    const QString base = dir.path();
    const QString logs = dir.filePath(QStringLiteral("logs"));
    const QString program = dir.filePath(QStringLiteral("calvex-record"));
    ASSERT_TRUE(QDir().mkpath(logs));
    ASSERT_TRUE(QFile::copy(QStringLiteral(RECORD_BINARY), program));
    const auto enc = [](const QString& p) { return QFile::encodeName(p); };
    ASSERT_EQ(::chmod(enc(base).constData(), 0711), 0);
    ASSERT_EQ(::chown(enc(program).constData(), 0, WriterGroup), 0);
    ASSERT_EQ(::chmod(enc(program).constData(), 02755), 0);
    ASSERT_EQ(::chown(enc(logs).constData(), 0, WriterGroup), 0);
    ASSERT_EQ(::chmod(enc(logs).constData(), 02770), 0);
    const bool acl = QProcess::execute(QStringLiteral("setfacl"),
                                       {"-m", QStringLiteral("g:%1:r-x").arg(TeacherGroup), "-d", "-m",
                                        QStringLiteral("u::rwx,g::rwx,g:%1:r-x,o::---").arg(TeacherGroup),
                                        logs}) == 0;

    const auto as = [&](uid_t uid, gid_t gid, const QStringList& command, const QByteArray& input = {}) {
        QProcess p;
        QProcessEnvironment env;
        env.insert(QStringLiteral("CALVEX_RECORD_FOLDER"), logs);
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("setpriv"),
                QStringList{QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
                            QStringLiteral("--clear-groups"), QStringLiteral("--")} +
                    command);
        p.waitForStarted(20000);
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return std::make_pair(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                              p.readAllStandardOutput());
    };
    const auto [status, reply] = as(65534, 65534, {program}, RecorderRequest(Finished(), false, QString()));
    ASSERT_EQ(status, 0) << reply.toStdString();
    const QString log = QDir(logs).filePath(QString::fromUtf8("Ana Ilić 051124 093000.log"));
    const QString table = QDir(logs).filePath(QStringLiteral("results.csv"));
    ASSERT_TRUE(QFileInfo::exists(log));
    struct stat st {};
    ASSERT_EQ(::stat(enc(log).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);  // the account that recorded it
    EXPECT_EQ(st.st_gid, WriterGroup);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    const QByteArray logBefore = Read(log), tableBefore = Read(table);

    const QString sh = QStringLiteral("/bin/sh");
    const QStringList attacks = {
        QStringLiteral(": > '%1'").arg(table),
        QStringLiteral("echo forged >> '%1'").arg(table),
        QStringLiteral("cat '%1'").arg(table),
        QStringLiteral("rm -f '%1'").arg(log),
        QStringLiteral("chmod 666 '%1'").arg(log),
        QStringLiteral("echo Result=1 >> '%1'").arg(log),
        QStringLiteral("mv '%1' '%2'").arg(log, log + QStringLiteral(".x")),
        QStringLiteral("ls '%1'").arg(logs),
    };
    for (const QString& attack : attacks)
        EXPECT_NE(as(65534, 65534, {sh, QStringLiteral("-c"), attack}).first, 0) << attack.toStdString();
    EXPECT_EQ(Read(log), logBefore);
    EXPECT_EQ(Read(table), tableBefore);

    // The writer itself adds a second row, never a second copy of the log.
    const auto again = as(65534, 65534, {program}, RecorderRequest(Finished(), true, QString()));
    EXPECT_EQ(again.first, 0);
    EXPECT_TRUE(again.second.startsWith("log-found ")) << again.second.toStdString();
    EXPECT_EQ(Read(table), tableBefore);

    if (!acl) {
        std::printf("note: the teachers' reading is not checked (no ACLs here)\n");
        return;
    }
    for (const QString& file : {log, table})
        EXPECT_EQ(as(65533, TeacherGroup, {sh, QStringLiteral("-c"), QStringLiteral("cat '%1' >/dev/null").arg(file)}).first, 0);
    EXPECT_NE(as(65533, TeacherGroup, {sh, QStringLiteral("-c"), QStringLiteral(": > '%1'").arg(table)}).first, 0);
}

}  // namespace
