// SPDX-License-Identifier: GPL-3.0-or-later
// The station program itself, killed in the middle of a test and started
// again: it goes on where it was with nothing lost. Driven through its test
// hook (taker/testdriver.h) in a program folder of its own.
#include "drivenstation.h"
#include "journal.h"
#include "sessionfixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <set>
#include <unistd.h>

using namespace calvex;

namespace {

// What the examinee marks on each question (by its text), and whether that
// is right.
struct Marks {
    // Slots count from 1, as in the CA= line of the test file.
    QList<int> marked;
    // True for a question with several answers, which the station shows with check boxes instead
    // of option buttons.
    bool more;
    // Must agree with CA= in the file StationFolder writes: Treće has CA=1 and is marked 2, so it
    // is the one wrong answer.
    bool right;
};
// Keyed by the text because the station draws the order; a test reads the question on screen and
// looks up what to mark.
const QMap<QString, Marks>& Plan() {
    static const QMap<QString, Marks> plan{
        {QStringLiteral("Prvo"), {{2}, false, true}},
        {QStringLiteral("Drugo"), {{1, 3}, true, true}},
        {QString::fromUtf8("Treće"), {{2}, false, false}},
        {QString::fromUtf8("Četvrto"), {{1}, false, true}},
    };
    return plan;
}

// Turns slots into the form of the journal's Marked array, which counts from 0: slots 1 and 3 of
// Drugo set entries 0 and 2.
std::array<bool, 8> MarkedArray(const QString& question) {
    std::array<bool, 8> a{};
    for (int slot : Plan().value(question).marked)
        a[slot - 1] = true;
    return a;
}

// The controls count from 0 and their name depends on the kind of question: slot 3 of Drugo is
// chkAnswer_2, slot 2 of Prvo is optAnswer_1.
QString SlotName(const Marks& m, int slot) {
    return QStringLiteral("%1_%2").arg(m.more ? "chkAnswer" : "optAnswer").arg(slot - 1);
}

// A program folder with the station, its language file and one test.
class StationFolder {
public:
    // Uses EXPECT because GoogleTest's fatal assertions cannot be used in a constructor.
    StationFolder() {
        const QString program = folder.filePath(QStringLiteral("calvex"));
        // The station is copied, not linked, so the folder it runs from is this one and it looks
        // for its files here.
        EXPECT_TRUE(QFile::copy(QStringLiteral(CALVEX_STATION_BINARY), program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        folder.writeCp1250(QStringLiteral("lng.ini"), QString::fromUtf8(sessiontest::LanguageText()));
        folder.writeCp1250(
            QStringLiteral("tests/probni.tst"),
            sessiontest::TestFileText(
                {{"Question=Prvo", "A1=a", "A2=b", "A3=c", "Type=0", "CA=2"},
                 {"Question=Drugo", "A1=a", "A2=b", "A3=c", "A4=d", "Type=1", "CA=1,3"},
                 {QString::fromUtf8("Question=Treće"), "A1=a", "A2=b", "Type=0", "CA=1"},
                 {QString::fromUtf8("Question=Četvrto"), "A1=a", "A2=b", "Type=0", "CA=1"}}));
    }
    // The file name depends on the account in the environment. The station inherits the
    // environment of this process, so both arrive at the same name.
    QString journalPath() const { return QDir(folder.path()).filePath(JournalFileName()); }
    // No file gives empty data, but a file that does not parse fails the test. As this is also
    // called while the station writes, a half-written journal would be caught here.
    JournalData journal() const {
        QFile f(journalPath());
        JournalData d;
        if (!f.open(QIODevice::ReadOnly))
            return d;
        QString error;
        EXPECT_TRUE(ParseJournal(f.readAll(), &d, &error)) << error.toStdString();
        return d;
    }

    TestFolder folder;
    TestFolder data;  // the user's data folder of the runs
};

// One run of the station under the test hook, offscreen.
class Station : public DrivenStation {
public:
    // The lines in before are for what comes up ahead of the first window, such as the answer to
    // the offer to go on with a test.
    Station(const StationFolder& where, const QStringList& before)
        : DrivenStation(where.folder.filePath(QStringLiteral("calvex")), {},
                        Environment(where), before) {}

private:
    // Static because it is called for the base class, before the Station itself exists.
    static QProcessEnvironment Environment(const StationFolder& where) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Both folders lead into the test's own data folder, so the account's real one stays
        // untouched and successive runs share the same place.
        env.insert(QStringLiteral("XDG_DATA_HOME"), where.data.path());
        env.insert(QStringLiteral("XDG_STATE_HOME"), where.data.path());
        return env;
    }
};

// Elapsed seconds shown in the status bar, " Vreme: mm:ss  ".
int ShownSeconds(const QString& panel) {
    // 02:05 gives 2 * 60 + 5 = 125. Without a time in the text the result is -1, which fails the
    // lower bounds of the callers.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("(\\d+):(\\d\\d)")).match(panel);
    return m.hasMatch() ? m.captured(1).toInt() * 60 + m.captured(2).toInt() : -1;
}

// Only clicks. The marks become a stored answer when the question is left, and until then they
// stand in the journal as marks alone.
void Mark(Station& s, const QString& question) {
    const Marks& m = Plan().value(question);
    for (int slot : m.marked)
        s.ok(QStringLiteral("click ") + SlotName(m, slot));
}

void ExpectMarked(Station& s, const QString& question) {
    const Marks& m = Plan().value(question);
    // Goes through four slots whatever the question has; a slot without an answer must read as not
    // marked.
    for (int slot = 1; slot <= 4; ++slot) {
        const QString name = SlotName(m, slot);
        EXPECT_EQ(s.ok(QStringLiteral("get ") + name), m.marked.contains(slot) ? "1" : "0")
            << question.toStdString() << " " << name.toStdString();
    }
}

// Goes from the login to the first question, asking all four questions with ten minutes. Each wait
// holds back the next commands until their window is there.
void StartTest(Station& s) {
    s.ok(QStringLiteral("wait frmLogin"));
    s.ok(QString::fromUtf8("set txtName Marko Marković"));
    s.ok(QStringLiteral("set txtAdress Ulica 5"));
    s.ok(QStringLiteral("set txtCode K9"));
    s.ok(QStringLiteral("click cmdOk"));
    s.ok(QStringLiteral("wait frmStart"));
    s.ok(QStringLiteral("pick cmbIspit 0"));
    s.ok(QStringLiteral("set cmbBrojPitanja 4"));
    s.ok(QStringLiteral("set cmbVreme 10"));
    s.ok(QStringLiteral("click cmdStart"));
    s.ok(QStringLiteral("wait frmTest"));
}

// Polls the journal on disk until it says what is asked (it is written from
// the station's event loop, a moment after the click).
template <typename Pred>
JournalData JournalWhen(const StationFolder& f, Pred pred) {
    QElapsedTimer t;
    t.start();
    JournalData d;
    // Twenty seconds leave room for a slow machine; a run that goes well returns at the first
    // match.
    while (t.elapsed() < 20000) {
        if (QFileInfo::exists(f.journalPath())) {
            d = f.journal();
            if (pred(d))
                return d;
        }
        QThread::msleep(50);
    }
    // Not fatal: the last journal read is returned, and the caller's own checks then show how far
    // it got.
    ADD_FAILURE() << "the journal never showed what was expected";
    return d;
}

TEST(StationProcess, KilledMidTestGoesOnWhereItWasWithNothingLost) {
    StationFolder f;
    QStringList order;  // the question texts by position
    int elapsedBefore = 0;
    {
        Station s(f, {});
        StartTest(s);
        QThread::msleep(2300);  // some time used before the first answer
        for (int pos = 1; pos <= 3; ++pos) {
            order << s.ok(QStringLiteral("get lblQuestion"));
            Mark(s, order.last());
            // Position 3 is not left, so its marks are not stored as an answer.
            if (pos < 3)
                s.ok(QStringLiteral("click cmdNext"));
        }
        // The marks on position 3 are on screen only: not stored yet.
        const std::array<bool, 8> third = MarkedArray(order[2]);
        // The position is asked for as well as the marks, because Prvo and Treće have the same
        // marks and an earlier journal could match by them alone.
        const JournalData d = JournalWhen(
            f, [&](const JournalData& j) { return j.CurrentQuestion == 3 && j.Marked == third; });
        EXPECT_TRUE(d.Questions[2].Answer.isEmpty());
        elapsedBefore = d.ElapsedSeconds;
        // At least the two full seconds of the 2.3 slept above.
        EXPECT_GE(elapsedBefore, 2);
        // This signal cannot be caught, so the station has no chance of a last write and the
        // restart depends on what is already on disk.
        s.signal(SIGKILL);
        ASSERT_TRUE(s.ended());
    }
    QThread::msleep(2500);  // the station is off: this time is nobody's
    {
        // Started after the pause, so the upper bounds below allow for this run's own time and a
        // second of rounding, but not for the time the station was off.
        QElapsedTimer running;
        running.start();
        // The answer is given in advance, because the offer comes up before the test window that
        // the next line waits for.
        Station s(f, {QStringLiteral("answer yes")});
        s.ok(QStringLiteral("wait frmTest"));
        const QJsonArray prompts =
            QJsonDocument::fromJson(s.ok(QStringLiteral("prompts")).toUtf8()).array();
        ASSERT_EQ(prompts.size(), 1);
        const QString offer = prompts[0].toObject()[QStringLiteral("text")].toString();
        EXPECT_EQ(prompts[0].toObject()[QStringLiteral("kind")].toString(), "question");
        EXPECT_TRUE(offer.contains(QString::fromUtf8("Marko Marković")));
        // Two and not three: the marks on position 3 were not stored when the station was killed.
        EXPECT_TRUE(offer.contains(QStringLiteral("Odgovoreno: 2 od 4")));

        EXPECT_EQ(s.ok(QStringLiteral("get lblCurrQuestion")), QStringLiteral("Pitanje 3"));
        EXPECT_EQ(s.ok(QStringLiteral("get lblQuestion")), order[2]);
        ExpectMarked(s, order[2]);
        const int shown = ShownSeconds(s.ok(QStringLiteral("get sb1_4")));
        EXPECT_GE(shown, elapsedBefore);
        EXPECT_LE(shown, elapsedBefore + running.elapsed() / 1000 + 1);
        // Going back leaves position 3, which stores its marks as an answer; the journal read at
        // the end of this run has it.
        for (int pos = 2; pos >= 1; --pos) {
            s.ok(QStringLiteral("click cmdPrev"));
            EXPECT_EQ(s.ok(QStringLiteral("get lblQuestion")), order[pos - 1]);
            ExpectMarked(s, order[pos - 1]);
        }
        s.ok(QStringLiteral("click cmdNext"));
        s.ok(QStringLiteral("click cmdNext"));
        EXPECT_EQ(s.ok(QStringLiteral("get lblQuestion")), order[2]);
        ExpectMarked(s, order[2]);
        QThread::msleep(1200);
        const int later = ShownSeconds(s.ok(QStringLiteral("get sb1_4")));
        EXPECT_LE(later, elapsedBefore + running.elapsed() / 1000 + 1);

        // A polite end this time: the journal is written once more.
        s.signal(SIGTERM);
        ASSERT_TRUE(s.ended());
        // On Unix, QProcess reports a program ended by a signal as a crash, with the signal's
        // number as exit code. The station therefore writes its journal and still dies of the
        // signal, instead of leaving with a code of its own.
        EXPECT_EQ(s.process().exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(s.process().exitCode(), SIGTERM);
        const JournalData d = f.journal();
        EXPECT_EQ(d.CurrentQuestion, 3);
        EXPECT_GE(d.ElapsedSeconds, later);
        for (int pos = 1; pos <= 3; ++pos) {
            const Marks& m = Plan().value(order[pos - 1]);
            QStringList marked;
            for (int slot : m.marked)
                marked << QString::number(slot);
            // A stored answer is the list of slots joined by commas, so Drugo gives 1,3.
            EXPECT_EQ(d.Questions[pos - 1].Answer, marked.join(QLatin1Char(','))) << pos;
            EXPECT_EQ(d.Questions[pos - 1].Verdict, m.right ? 1 : -1) << pos;
        }
        // Position 4 was not reached in either run.
        EXPECT_TRUE(d.Questions[3].Answer.isEmpty());
    }
    {
        Station s(f, {QStringLiteral("answer yes")});
        s.ok(QStringLiteral("wait frmTest"));
        s.ok(QStringLiteral("click cmdQuitTest"));
        s.ok(QStringLiteral("click cmdYes"));
        s.ok(QStringLiteral("wait frmFinal"));
        // Depends on the draw: only Treće is answered wrongly, so three are right when it is left
        // for position 4, and two otherwise.
        int correct = 0;
        for (int pos = 1; pos <= 3; ++pos)
            correct += Plan().value(order[pos - 1]).right ? 1 : 0;
        EXPECT_EQ(s.ok(QStringLiteral("get Label1_7")), QStringLiteral("4"));
        EXPECT_EQ(s.ok(QStringLiteral("get Label1_8")), QStringLiteral("3"));
        EXPECT_EQ(s.ok(QStringLiteral("get Label1_11")), QString::number(correct));
        // Gone with the log; left behind, it would be offered at the next start.
        EXPECT_FALSE(QFileInfo::exists(f.journalPath()));
        s.ok(QStringLiteral("click Command1"));
        ASSERT_TRUE(s.ended());
        EXPECT_EQ(s.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(s.process().exitCode(), 0);

        const QStringList logs = QDir(f.folder.path()).entryList({QStringLiteral("*.log")}, QDir::Files);
        // One log after three runs: the two that were cut short wrote none.
        ASSERT_EQ(logs.size(), 1);
        const QByteArray log = f.folder.read(logs.first());
        // The log is in code page 1250, where ć is the single byte E6.
        EXPECT_TRUE(log.contains("Name=Marko Markovi\xe6\r\n"));
        EXPECT_TRUE(log.contains("Adress=Ulica 5\r\n"));
        EXPECT_TRUE(log.contains("UserCode=K9\r\n"));
        EXPECT_TRUE(log.contains("QuestionNumber=4\r\nAnswered=3\r\n"));
        EXPECT_TRUE(log.contains("\r\nCorrect=" + QByteArray::number(correct) + "\r\n"));
    }
}

// Killed after the log was written, while the row waits for results.csv
// (another program holds its lock): the journal knows the log is written, so
// the next start brings the results window back without a question, writes
// no second log and adds only the missing row.
TEST(StationProcess, KilledWhileTheRowWaitsWritesTheLogOnce) {
    StationFolder f;
    // The literal is split after the BOM because the D and a of Date are hex digits and would be
    // read as part of the last escape.
    const QString table = f.folder.write(QStringLiteral("results.csv"), "\xEF\xBB\xBF" "Date,Name\r\n");
    // Closed on exec, so the station does not inherit the descriptor. An inherited one would share
    // the lock and keep it alive after the close below.
    const int locker = ::open(QFile::encodeName(table).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(locker, 0);
    // Start and length stay zero, which locks the whole file however long it grows.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // This kind of lock belongs to the open file, not to the process, and the call fails at once
    // instead of waiting.
    ASSERT_EQ(::fcntl(locker, F_OFD_SETLK, &whole), 0);
    const QByteArray before = f.folder.read(QStringLiteral("results.csv"));
    {
        Station s(f, {});
        StartTest(s);
        Mark(s, s.ok(QStringLiteral("get lblQuestion")));
        s.ok(QStringLiteral("click cmdQuitTest"));
        s.ok(QStringLiteral("click cmdYes"));
        // The log's name in the journal is the sign that the log is written while the row is still
        // waiting, which is the moment to kill the station.
        const JournalData d = JournalWhen(f, [](const JournalData& j) { return !j.LogFile.isEmpty(); });
        EXPECT_TRUE(d.Ended);
        EXPECT_TRUE(QFileInfo::exists(d.LogFile));
        s.signal(SIGKILL);
        ASSERT_TRUE(s.ended());
    }
    ::close(locker);
    const QStringList filter{QStringLiteral("*.log")};
    ASSERT_EQ(QDir(f.folder.path()).entryList(filter, QDir::Files).size(), 1);
    // The killed run left the table untouched, so the row found later comes from the second run.
    EXPECT_EQ(f.folder.read(QStringLiteral("results.csv")), before);
    {
        // No answer is prepared, as no question is expected.
        Station s(f, {});
        s.ok(QStringLiteral("wait frmFinal"));
        EXPECT_EQ(s.ok(QStringLiteral("prompts")), QStringLiteral("[]"));
        EXPECT_EQ(s.ok(QStringLiteral("get Label1_7")), QStringLiteral("4"));
        EXPECT_EQ(s.ok(QStringLiteral("get lblLogNote")), QString());
        // The journal outlives the log until the row is in the table too, so its absence shows
        // that nothing is left to do.
        EXPECT_FALSE(QFileInfo::exists(f.journalPath()));
        s.ok(QStringLiteral("click Command1"));
        ASSERT_TRUE(s.ended());
    }
    const QStringList logs = QDir(f.folder.path()).entryList(filter, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    const QByteArray rows = f.folder.read(QStringLiteral("results.csv"));
    // Two line ends: the header and a single row, neither missing nor added twice.
    EXPECT_EQ(rows.count("\r\n"), 2) << rows.toStdString();
    // The row names the log of the first run, which ties the two together.
    EXPECT_TRUE(rows.contains("," + logs.first().toUtf8() + ",")) << rows.toStdString();
}

// SIGTERM and SIGHUP: the time used since the last write is written, and
// the program ends as asked.
TEST(StationProcess, TermAndHangUpWriteTheJournalOnceMore) {
    for (int number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(number);
        StationFolder f;
        Station s(f, {});
        StartTest(s);
        const QString first = s.ok(QStringLiteral("get lblQuestion"));
        Mark(s, first);
        // Waits until the marks are on disk, so the clock runs on from a journal already written.
        const JournalData before =
            JournalWhen(f, [&](const JournalData& j) { return j.Marked == MarkedArray(first); });
        QThread::msleep(2600);
        const int shown = ShownSeconds(s.ok(QStringLiteral("get sb1_4")));
        // Time used that no write has taken yet.
        ASSERT_LT(f.journal().ElapsedSeconds, shown);
        s.signal(number);
        ASSERT_TRUE(s.ended());
        EXPECT_EQ(s.process().exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(s.process().exitCode(), number);
        const JournalData after = f.journal();
        // The journal was behind the clock just before the signal, so only a write made on the way
        // out can have brought it up to the time shown.
        EXPECT_GE(after.ElapsedSeconds, shown);
        // The last write keeps the marks as they were on screen.
        EXPECT_EQ(after.Marked, before.Marked);
        EXPECT_EQ(after.Examinee.Name, QString::fromUtf8("Marko Marković"));
    }
}

}  // namespace
