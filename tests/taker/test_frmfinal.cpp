// SPDX-License-Identifier: GPL-3.0-or-later
// The results window driven headless: counting, figures, bars, the log and
// the exit password.
#include "diskrefusal.h"
#include "fakeclock.h"
#include "fakeshell.h"
#include "frmfinal.h"
#include "journal.h"
#include "password.h"
#include "prompts.h"
#include "resultlog.h"
#include "resultrow.h"
#include "results.h"
#include "resulttable.h"
#include "sessionfixture.h"
#include "windowkit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace calvex;
using sessiontest::Session;
using Qs = QVector<sessiontest::Section>;

namespace {

// Opens the results window on a prepared session and checks what it shows, what it writes and when
// it lets the user leave. A test sets the verdicts, folders and settings first and then calls
// open(), because building the window already counts the answers and writes the log and the table
// row. The fake clock fixes the date and time, so file names and contents can be predicted.
// Messages are recorded by Prompts in test mode, and typed passwords are queued there before the
// exit button is clicked.
class ResultsWindow : public ::testing::Test {
protected:
    ResultsWindow() : session(Qs{{"Question=a"}}) {
        Prompts::setTestMode(true);
        // This moment gives the log name its ending: 7 March 2024, 09:05:03 becomes 030724 090503.
        clock.setDateTime(QDate(2024, 3, 7), QTime(9, 5, 3));
        session.state.Examinee.Name = QStringLiteral("Ana Anić");
    }
    ~ResultsWindow() override { Prompts::setTestMode(false); }

    // n positions with the given verdicts, the rest unanswered.
    void verdicts(int n, int correct, int wrong, int passPercent) {
        session.test().AskedCount = static_cast<qint16>(n);
        session.test().PassPercent = static_cast<qint16>(passPercent);
        session.state.QuestionsArray = QVector<AnswerRecord>(n);
        // Correct verdicts come first, then wrong, then open: n = 3 with one correct and one wrong
        // gives 1, -1, 0.
        for (int i = 0; i < n; ++i)
            session.state.QuestionsArray[i].Verdict =
                static_cast<qint16>(i < correct ? 1 : i < correct + wrong ? -1 : 0);
    }
    // Everything the window reads must be in place before this call. A second call builds the new
    // window first and only then destroys the old one, so a test that needs the old one gone
    // resets window itself.
    frmFinal& open() {
        window = std::make_unique<frmFinal>(session.state, shell, &clock, fallback.path());
        window->show();
        return *window;
    }
    // Returns a value, so gtest's ASSERT macros cannot be used here; EXPECT reports the missing
    // name instead.
    QLabel* label(const QString& name) {
        auto* l = window->findChild<QLabel*>(name);
        EXPECT_TRUE(l) << name.toStdString();
        return l;
    }
    QString text(const QString& name) { return label(name)->text(); }
    // The log of the examinee's test with these figures, dated date.
    QByteArray logOf(const Figures& f, const QDate& date) {
        // The time is left null, yet the result is compared with logs written at 09:05:03: the
        // log's text must not depend on the time of day, which only its file name carries.
        ResultRecord r = MakeResultRecord(session.state, date, QTime());
        SetResultFigures(&r, f);
        return LogFileBytes(ResultLogText(r));
    }
    void clickKraj() {
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    }

    Session session;
    TestFolder fallback;
    FakeShell shell;
    FakeClock clock;
    // Declared last so that it is destroyed first, while the state, shell and clock it was given
    // still exist.
    std::unique_ptr<frmFinal> window;
};

TEST_F(ResultsWindow, FiguresBarsAndVerdictLine) {
    // values holds, in order: asked, answered, open, needed percent, correct, not correct.
    // Percentages are cut, not rounded: 1 of 3 gives 33% and 66%, which passes at 33 and fails at
    // 34. Not correct includes open questions, so in the second row it is 2 although only one
    // answer was wrong.
    const struct {
        int n, correct, wrong, pass;
        const char* values[6];  // Label1_7 .. Label1_12
        const char *correctP, *wrongP, *verdict;
    } cases[] = {
        {3, 3, 0, 100, {"3", "3", "0", "100%", "3", "0"}, "100%", "0%", "Položio"},
        {3, 1, 1, 33, {"3", "2", "1", "33%", "1", "2"}, "33%", "66%", "Položio"},
        {3, 1, 0, 34, {"3", "1", "2", "34%", "1", "2"}, "33%", "66%", "Nije položio"},
        {5, 0, 0, 0, {"5", "0", "5", "0%", "0", "5"}, "0%", "100%", "Položio"},
        {10, 7, 2, 70, {"10", "9", "1", "70%", "7", "3"}, "70%", "30%", "Položio"},
        {100, 58, 0, 58, {"100", "58", "42", "58%", "58", "42"}, "58%", "42%", "Položio"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 of %2 at %3").arg(c.correct).arg(c.n).arg(c.pass).toStdString());
        verdicts(c.n, c.correct, c.wrong, c.pass);
        // Cleared so that the counts checked below come from this window and not from the case
        // before.
        session.state.Results = {};
        open();
        EXPECT_EQ(session.state.Results.Correct, c.correct);
        EXPECT_EQ(session.state.Results.AnsweredWrong, c.wrong);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(text(QStringLiteral("Label1_%1").arg(7 + i)), QString::fromUtf8(c.values[i])) << i;
        EXPECT_EQ(text("lblCorrectPercent"), QLatin1String(c.correctP));
        EXPECT_EQ(text("lblFalsePercent"), QLatin1String(c.wrongP));
        // Stays at 100% in each case; the needed percentage itself is in Label1_10.
        EXPECT_EQ(text("lblNeededPercent"), QStringLiteral("100%"));
        EXPECT_EQ(text("Label1_13"), QString::fromUtf8(c.verdict));

        const Figures f = ComputeFigures(c.n, c.correct, c.wrong, c.pass);
        // The bars start at 120 and take 50 units per percent: a pass mark of 70 gives a bar 3500
        // wide and the marker line at 3620.
        EXPECT_EQ(label("lblNeeded")->width(), Px(c.pass * 50));
        EXPECT_EQ(label("Line2")->x(), Px(120 + c.pass * 50));
        EXPECT_EQ(label("lblCorrect")->width(), Px(f.CorrectP * 50));
        QLabel* red = label("lblFalse");
        // With everything correct there is nothing left for the second bar, so it is hidden.
        // Otherwise it begins where the first ends and runs to 5115: at 33% correct it starts at
        // 120 + 1650 = 1770.
        if (f.CorrectP == 100) {
            EXPECT_FALSE(red->isVisible());
        } else {
            EXPECT_TRUE(red->isVisible());
            EXPECT_EQ(red->x(), Px(120 + f.CorrectP * 50));
            EXPECT_EQ(red->x() + red->width(), Px(120 + 4995));
        }
    }
}

// The results window's heading band stops short of its border, unlike the
// other dialogs' bands, which run to the right edge.
TEST_F(ResultsWindow, HeadingBandAndLabelKeepTheirWidths) {
    verdicts(1, 1, 0, 50);
    open();
    auto* band = window->findChild<QWidget*>(QStringLiteral("Shape3"));
    ASSERT_TRUE(band);
    // The band ends at 120 + 5055 = 5175, which is 75 units before the right edge of the 5250 wide
    // window.
    EXPECT_EQ(band->geometry(), TwRect(120, 120, 5055, 315));
    EXPECT_EQ(label("Label2")->geometry(), TwRect(195, 150, 4695, 255));
}

TEST_F(ResultsWindow, LoadDropsTopmostAndWritesTheLogBeforeShowing) {
    verdicts(10, 7, 2, 70);
    open();
    EXPECT_EQ(window->objectName(), QStringLiteral("frmFinal"));
    EXPECT_EQ(window->size(), QSize(Px(5250), Px(4665)));
    EXPECT_FALSE(shell.topmost);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);

    const QString name = QStringLiteral("Ana Anić 030724 090503.log");
    EXPECT_EQ(session.state.ResultLogPath, QDir(session.folder.path()).filePath(name));
    EXPECT_EQ(session.folder.read(name), logOf(ComputeFigures(10, 7, 2, 70), QDate(2024, 3, 7)));
    EXPECT_TRUE(text("lblLogNote").isEmpty());
    // Runs pending events first, so that a message the window had put off until the event loop
    // would be recorded by now.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Prompts::shown().isEmpty());
}

TEST_F(ResultsWindow, UnwritableProgramFolderIsReportedWithTheLogsPlace) {
    verdicts(3, 1, 1, 50);
    // A regular file stands where a folder is needed, so nothing can be created below it. Unlike
    // removed write permission, this also stops a user with full rights.
    const QString blocker = session.folder.write("blocker", "x");
    // Kept and put back after setProgramFolder, so the window's texts still come from the
    // session's language file.
    const QString language = session.state.LanguageFile;
    session.state.setProgramFolder(blocker + QStringLiteral("/station"));
    session.state.LanguageFile = language;
    open();
    const QString path = QDir(fallback.path()).filePath(QStringLiteral("Ana Anić 030724 090503.log"));
    EXPECT_EQ(session.state.ResultLogPath, path);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(text("lblLogNote").isEmpty());
    EXPECT_EQ(label("lblLogNote")->toolTip(), path);
    QCoreApplication::processEvents();
    ASSERT_EQ(Prompts::shown().size(), 1);
    EXPECT_EQ(Prompts::shown()[0].kind, QStringLiteral("exclamation"));
    EXPECT_TRUE(Prompts::shown()[0].text.contains(QDir::toNativeSeparators(path)));
    // The figures are shown all the same.
    EXPECT_EQ(text("Label1_11"), QStringLiteral("1"));
}

// The program folder's disk is full: the log is written elsewhere and the
// proctor is told where, as for a folder that cannot be written at all.
TEST_F(ResultsWindow, FullProgramFolderDiskIsReportedWithTheLogsPlace) {
    TinyFileSystem disk(64 * 1024);
    // Mounting a small file system is not possible on every machine; the test is then skipped with
    // the reason and does not fail.
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    ASSERT_TRUE(disk.fillSpace());
    verdicts(3, 1, 1, 50);
    const QString language = session.state.LanguageFile;
    session.state.setProgramFolder(disk.path());
    session.state.LanguageFile = language;
    open();
    const QString path = QDir(fallback.path()).filePath(QStringLiteral("Ana Anić 030724 090503.log"));
    EXPECT_EQ(session.state.ResultLogPath, path);
    // The failed attempt must leave nothing behind, such as an empty or half-written log that
    // could be taken for the real one.
    EXPECT_TRUE(disk.entries().isEmpty());
    EXPECT_EQ(text("lblLogNote"), QStringLiteral("Zapisnik rezultata je u drugom folderu."));
    QCoreApplication::processEvents();
    ASSERT_EQ(Prompts::shown().size(), 1);
    EXPECT_EQ(Prompts::shown()[0].kind, QStringLiteral("exclamation"));
    EXPECT_TRUE(Prompts::shown()[0].text.contains(QDir::toNativeSeparators(path)));
}

TEST_F(ResultsWindow, LogThatCannotBeWrittenAnywhereIsReported) {
    verdicts(3, 1, 1, 50);
    const QString blocker = session.folder.write("blocker", "x");
    session.state.setProgramFolder(blocker + QStringLiteral("/station"));
    // Built here and not through open(), because the fallback folder has to be unusable too. An
    // empty ResultLogPath then tells that no log exists anywhere.
    window = std::make_unique<frmFinal>(session.state, shell, &clock, blocker + QStringLiteral("/data"));
    window->show();
    EXPECT_TRUE(session.state.ResultLogPath.isEmpty());
    EXPECT_FALSE(text("lblLogNote").isEmpty());
    // The results table could go nowhere either: both in one note, one message.
    EXPECT_EQ(text("lblLogNote"), QStringLiteral("Zapisnik i tabela rezultata nisu upisani!"));
    QCoreApplication::processEvents();
    ASSERT_EQ(Prompts::shown().size(), 1);
    EXPECT_EQ(Prompts::shown()[0].kind, QStringLiteral("exclamation"));
    EXPECT_TRUE(Prompts::shown()[0].text.contains(QStringLiteral("Zapisnik rezultata nije mogao")));
    EXPECT_TRUE(Prompts::shown()[0].text.contains(QStringLiteral("tabelu rezultata")));
}

TEST_F(ResultsWindow, EachFinishedTestAppendsItsRowBesideTheLog) {
    verdicts(3, 1, 1, 50);
    session.state.ElapsedSeconds = 130;
    open();
    const QString log = session.state.ResultLogPath;
    const QByteArray firstLog = session.folder.read(QFileInfo(log).fileName());
    ASSERT_FALSE(firstLog.isEmpty());
    // Built after open(), when the window has filled the state with its counts. Since the expected
    // row comes from the same functions the program uses, the check below also compares its
    // beginning with literal text.
    const QByteArray first =
        FormatResultRow(MakeResultRecord(session.state, QDate(2024, 3, 7), QTime(9, 5, 3)));
    EXPECT_TRUE(first.startsWith(QStringLiteral("2024-03-07,09:05:03,Ana Anić 030724 090503.log,Ana Anić,").toUtf8()))
        << first.toStdString();
    EXPECT_EQ(session.folder.read("results.csv"), ResultTableHeader() + first);
    EXPECT_EQ(session.state.ResultTablePath, QDir(session.folder.path()).filePath("results.csv"));

    // The next examinee at this station: one more row, the header stays single.
    window.reset();
    session.state.Examinee.Name = QStringLiteral("Bora");
    clock.setDateTime(QDate(2024, 3, 7), QTime(10, 0, 0));
    verdicts(3, 3, 0, 50);
    open();
    const QByteArray second =
        FormatResultRow(MakeResultRecord(session.state, QDate(2024, 3, 7), QTime(10, 0, 0)));
    EXPECT_EQ(session.folder.read("results.csv"), ResultTableHeader() + first + second);
    EXPECT_TRUE(text("lblLogNote").isEmpty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(Prompts::shown().isEmpty());
    // The second examinee's log has its own name, and the first log must still hold the same
    // bytes.
    EXPECT_EQ(session.folder.read(QFileInfo(log).fileName()), firstLog);
}

TEST_F(ResultsWindow, TableThatCannotBeAppendedIsReportedAndTheLogStays) {
    verdicts(10, 7, 2, 70);
    QDir(session.folder.path()).mkpath("results.csv");  // not a file that can take a row
    open();
    const QString name = QStringLiteral("Ana Anić 030724 090503.log");
    EXPECT_EQ(session.folder.read(name), logOf(ComputeFigures(10, 7, 2, 70), QDate(2024, 3, 7)));
    // An empty path marks the table as not written. The log is a separate step and is complete all
    // the same.
    EXPECT_TRUE(session.state.ResultTablePath.isEmpty());
    EXPECT_EQ(text("lblLogNote"), QStringLiteral("Tabela rezultata nije upisana!"));
    QCoreApplication::processEvents();
    ASSERT_EQ(Prompts::shown().size(), 1);
    EXPECT_EQ(Prompts::shown()[0].kind, QStringLiteral("exclamation"));
    EXPECT_TRUE(Prompts::shown()[0].text.contains(QStringLiteral("tabelu rezultata (results.csv)")));
    EXPECT_TRUE(Prompts::shown()[0].text.contains(session.folder.filePath("results.csv")));
    EXPECT_EQ(text("Label1_11"), QStringLiteral("7"));
}

TEST_F(ResultsWindow, ExitPassword) {
    // The typed password must match exactly: another case or a trailing space is refused. The
    // settings file is read more loosely, as the last row shows: section and key match in any
    // case, and spaces around the value are dropped. Without a password the window closes at once
    // and no box appears.
    const struct {
        const char* settings;  // calvex.ini, nullptr = none
        const char* typed;     // nullptr = the box is cancelled
        bool asked, exits;
    } cases[] = {
        {nullptr, nullptr, false, true},
        {"[General]\nBackColor=red\n", nullptr, false, true},
        {"[General]\nPassword=Tajna\n", "Tajna", true, true},
        {"[General]\nPassword=Tajna\n", "tajna", true, false},
        {"[General]\nPassword=Tajna\n", "Tajna ", true, false},
        {"[General]\nPassword=Tajna\n", nullptr, true, false},
        {"[general]\npassword= Tajna \n", "Tajna", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.settings ? c.settings : "none") + " / " + (c.typed ? c.typed : "cancel"));
        // Removes the file of the case before, so that a case with no settings really has none.
        QFile::remove(session.folder.filePath("calvex.ini"));
        if (c.settings)
            session.folder.writeCp1250("calvex.ini", QString::fromUtf8(c.settings));
        session.state.setProgramFolder(session.folder.path());
        Prompts::setTestMode(true);
        // Queued only where a box is expected, so no unused answer is left for a later case.
        if (c.asked)  // a cancelled box answers "" as an empty one does
            Prompts::queueInput(c.typed ? QString::fromUtf8(c.typed) : QString());
        verdicts(3, 1, 0, 50);
        open();
        // Drops what opening the window may have shown, so the first entry below can only come
        // from the click.
        Prompts::clearShown();
        clickKraj();
        const bool asked = !Prompts::shown().isEmpty() && Prompts::shown()[0].kind == QStringLiteral("input");
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(window->exitConfirmed(), c.exits);
        EXPECT_EQ(window->isVisible(), !c.exits);
    }
}

// The setting holds a salted hash: the password it was made from opens the
// lock, exactly as the plain setting does; the hash's own text does not.
TEST_F(ResultsWindow, HashedPasswordLocksAsThePlainOneDoes) {
    const QString hash = PasswordHashSetting(QStringLiteral("Tajna"), 1000);
    session.folder.writeCp1250("calvex.ini", QStringLiteral("[General]\nPassword=") + hash + "\n");
    session.state.setProgramFolder(session.folder.path());
    // All cases share one window, so the password that opens the lock has to come last; the
    // refused ones before it also show that failed attempts do not block a later correct one.
    const struct {
        QString typed;  // null: the box is cancelled
        bool exits;
    } cases[] = {
        {QString(), false},
        {QStringLiteral("tajna"), false},
        {QStringLiteral("Tajna "), false},
        {hash, false},
        {QStringLiteral("Tajna"), true},
    };
    verdicts(3, 1, 0, 50);
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Prompts::clearShown();
        Prompts::queueInput(c.typed);
        clickKraj();
        // Just the password box: a refused password brings up no further message.
        ASSERT_EQ(Prompts::shown().size(), 1);
        EXPECT_EQ(Prompts::shown()[0].kind, QStringLiteral("input"));
        EXPECT_EQ(Prompts::shown()[0].text, QStringLiteral("Lozinka"));  // what a screen reader says
        EXPECT_EQ(window->exitConfirmed(), c.exits);
        EXPECT_EQ(window->isVisible(), !c.exits);
    }
}

// The results window ends the journal of its test once the log holds the
// answers, and not before.
TEST_F(ResultsWindow, JournalGoesOnceTheLogIsWritten) {
    for (const bool logWritten : {false, true}) {
        SCOPED_TRACE(logWritten);
        verdicts(3, 1, 1, 50);
        // The first pass leaves ProgramFolder pointing below the blocker, so it is set back before
        // a new journal is begun in a folder that can be written.
        session.state.setProgramFolder(session.folder.path());
        BeginJournal(session.state);
        ASSERT_TRUE(SaveJournal(session.state));
        const QString journal = session.state.Journal.Path;
        // The program folder refuses the log; the fallback takes it or not.
        const QString blocker = session.folder.write("blocker", "x");
        // Assigns the field alone, after the journal has been saved, so that only the log's target
        // becomes unusable while the journal stays where it is.
        session.state.ProgramFolder = blocker + QStringLiteral("/station");
        // The window is never shown here: building it is enough to write the log and end the
        // journal. If neither folder takes the log, the journal file remains and stays active,
        // because it is then the only copy of the answers on disk.
        window = std::make_unique<frmFinal>(session.state, shell, &clock,
                                            logWritten ? fallback.path() : blocker + "/data");
        EXPECT_EQ(session.state.ResultLogPath.isEmpty(), !logWritten);
        EXPECT_EQ(QFileInfo::exists(journal), !logWritten);
        EXPECT_EQ(session.state.Journal.Active, !logWritten);
    }
}

TEST_F(ResultsWindow, WrongPasswordCanBeRetriedAndEscapeDoesNotLeave) {
    session.folder.writeCp1250("calvex.ini", "[General]\nPassword=x\n");
    session.state.setProgramFolder(session.folder.path());
    verdicts(1, 1, 0, 50);
    open();
    // Escape normally closes a QDialog; here that would be a way out past the password, so the
    // window has to stay.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    Prompts::queueInput("y");
    clickKraj();
    EXPECT_TRUE(window->isVisible());
    // Same window, second attempt: the refusal of y must leave the button working.
    Prompts::queueInput("x");
    clickKraj();
    EXPECT_TRUE(window->exitConfirmed());
}

}  // namespace
