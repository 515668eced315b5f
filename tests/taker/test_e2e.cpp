// SPDX-License-Identifier: GPL-3.0-or-later
// A whole test at the station: the examinee form, the test selection, the
// questions (answered from the keyboard only), the results window and the
// result log, through the real dialog chain.
#include "fakeshell.h"
#include "prompts.h"
#include "sessionfixture.h"
#include "state.h"
#include "station.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>

using namespace calvex;

namespace {

// Tabs (and, inside an option group, arrow keys) until name has the focus.
bool FocusByKeys(QWidget* window, const QString& name) {
    // The focus is checked before a key is sent, so a widget that already has it needs no key. The
    // limit of 60 ends the search when the name is never reached, and the caller gets false.
    for (int i = 0; i < 60; ++i) {
        QWidget* f = window->focusWidget();
        if (f && f->objectName() == name)
            return true;
        // Tab would leave the option group instead of moving inside it, so Down is used, but only
        // when both the focused widget and the wanted one are options.
        const bool inOptions = f && f->objectName().startsWith(QStringLiteral("optAnswer_")) &&
                               name.startsWith(QStringLiteral("optAnswer_"));
        QTest::keyClick(f ? f : window, inOptions ? Qt::Key_Down : Qt::Key_Tab);
    }
    return false;
}

// Drives the modal dialogs from a timer. RunDialogChain blocks inside each dialog, so drive() is
// called from that dialog's event loop, picks the helper by object name and lets it act as the
// examinee would. The helpers store what they saw in the fields, and the test checks them after
// the chain has returned.
class WholeTest : public ::testing::Test {
protected:
    WholeTest() { Prompts::setTestMode(true); }
    ~WholeTest() override { Prompts::setTestMode(false); }

    void login(QDialog* w) {
        const struct {
            const char *box, *text;
        } rows[] = {{"txtName", "Marko Marković"}, {"txtAdress", "Ulica 5"}, {"txtPhone", "064"},
                    {"txtEmail", "m@m.rs"}, {"txtCode", "K9"}};
        for (const auto& r : rows) {
            auto* box = w->findChild<QLineEdit*>(QLatin1String(r.box));
            // An ASSERT in a helper ends only that helper. The dialog then stays open until the
            // time limit in drive() closes it and sets failed.
            ASSERT_TRUE(box) << r.box;
            // Letters beyond ASCII go in as key events that carry their text.
            for (QChar c : QString::fromUtf8(r.text)) {
                if (c.unicode() < 128)
                    QTest::keyClick(box, c.toLatin1());
                else
                    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
        QTest::mouseClick(w->findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
    }

    void chooseTest(QDialog* w) {
        w->findChild<QComboBox*>("cmbIspit")->setCurrentIndex(0);
        // Asks for all four questions of the only test in the folder.
        w->findChild<QComboBox*>("cmbBrojPitanja")->setEditText("4");
        auto* start = w->findChild<QPushButton*>("cmdStart");
        ASSERT_TRUE(start->isEnabled());
        QTest::mouseClick(start, Qt::LeftButton);
    }

    // Question text -> slots to mark: two right, one wrong, one left open.
    void answerEverything(QDialog* w) {
        // Keyed by the question's text, so the answers fit whatever order the questions come in.
        // Against the CA lines written by the test, Prvo and Drugo are right and Treće is wrong,
        // since its CA is 1.
        const QMap<QString, QList<int>> marks{
            {"Prvo", {2}}, {"Drugo", {1, 3}}, {"Treće", {2}}, {"Četvrto", {}}};
        for (int pos = 1; pos <= 4; ++pos) {
            const QString question = w->findChild<QLabel*>("lblQuestion")->text();
            questionsSeen << question;
            const bool more = w->findChild<QWidget*>("picType_1")->isVisible();
            for (int slot : marks.value(question)) {
                // Slots count from 1 and widget names from 0: slot 3 of Drugo is chkAnswer_2.
                const QString name =
                    QStringLiteral("%1_%2").arg(more ? "chkAnswer" : "optAnswer").arg(slot - 1);
                ASSERT_TRUE(FocusByKeys(w, name)) << name.toStdString();
                QTest::keyClick(w->focusWidget(), Qt::Key_Space);
            }
            if (pos < 4) {
                ASSERT_TRUE(FocusByKeys(w, "cmdNext"));
                QTest::keyClick(w->focusWidget(), Qt::Key_Space);
            }
        }
        ASSERT_TRUE(FocusByKeys(w, "cmdQuitTest"));
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(w->findChild<QWidget*>("picEnd")->isVisible());
        QTest::keyClick(w->focusWidget(), Qt::Key_Y, Qt::AltModifier);
    }

    void leave(QDialog* w) {
        // The figures are read before Command1 is pressed, while the window is still up.
        for (const char* name : {"Label1_7", "Label1_8", "Label1_9", "Label1_11", "Label1_12",
                                 "lblCorrectPercent", "Label1_13"})
            shownFigures << w->findChild<QLabel*>(QLatin1String(name))->text();
        ASSERT_TRUE(FocusByKeys(w, "Command1"));
        QTest::keyClick(w->focusWidget(), Qt::Key_Space);
    }

    // Acts once on each modal window as it comes up.
    void drive() {
        QWidget* active = QApplication::activeModalWidget();
        auto* w = qobject_cast<QDialog*>(active);
        // Tested before the driven mark, so a dialog that was already handled but never closed is
        // ended too. The time runs from the start of the chain, so any later dialog is closed on
        // its first tick as well.
        if (w && watch.elapsed() > 20000) {  // never hang the suite
            failed = true;
            w->done(QDialog::Accepted);
            return;
        }
        // Marked on the window itself: the next dialog may reuse the address.
        if (!w || !w->isVisible() || w->property("driven").toBool())
            return;
        // Arrow keys in an option group move only within the active window;
        // on a busy machine the activation can come after the first look.
        if (!w->isActiveWindow()) {
            // Returns without setting the mark, so the next tick tries the same window again.
            w->activateWindow();
            return;
        }
        // One round of input per window: a helper that gave up halfway is not started again on the
        // same dialog.
        w->setProperty("driven", true);
        seen << w->objectName();
        if (w->objectName() == "frmLogin")
            login(w);
        else if (w->objectName() == "frmStart")
            chooseTest(w);
        else if (w->objectName() == "frmTest")
            answerEverything(w);
        else if (w->objectName() == "frmFinal")
            leave(w);
    }

    QStringList seen, questionsSeen, shownFigures;
    QElapsedTimer watch;
    bool failed = false;
};

TEST_F(WholeTest, FromTheLoginToTheResultLog) {
    TestFolder folder;
    folder.writeCp1250("lng.ini", QString::fromUtf8(sessiontest::LanguageText()));
    folder.writeCp1250(
        "tests/probni.tst",
        sessiontest::TestFileText({{"Question=Prvo", "A1=a", "A2=b", "A3=c", "Type=0", "CA=2"},
                                   {"Question=Drugo", "A1=a", "A2=b", "A3=c", "A4=d", "Type=1",
                                    "CA=1,3"},
                                   {"Question=Treće", "A1=a", "A2=b", "Type=0", "CA=1"},
                                   {"Question=Četvrto", "A1=a", "A2=b", "Type=0", "CA=1"}}));
    StationState state;
    state.setProgramFolder(folder.path());
    FakeShell shell;

    // Must be running before RunDialogChain, which does not return until the dialogs are done.
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [this] { drive(); });
    watch.start();
    driver.start();
    RunDialogChain(state, shell, Step::Login);
    driver.stop();

    ASSERT_FALSE(failed) << seen.join(", ").toStdString();
    EXPECT_EQ(seen, QStringList({"frmLogin", "frmStart", "frmTest", "frmFinal"}));
    EXPECT_EQ(questionsSeen.first(), QStringLiteral("Prvo"));
    // Four different texts in four positions: no question was asked twice.
    EXPECT_EQ(QSet<QString>(questionsSeen.begin(), questionsSeen.end()).size(), 4);
    // In order: asked, answered, left open, correct, not correct, percent correct, verdict. The
    // second 2 is the wrong answer plus the open one.
    EXPECT_EQ(shownFigures, QStringList({"4", "3", "1", "2", "2", "50%", QString::fromUtf8("Položio")}));
    EXPECT_EQ(state.Results.Correct, 2);
    // Counts only questions answered wrongly, unlike Wrong=2 in the log below, which includes the
    // open one.
    EXPECT_EQ(state.Results.AnsweredWrong, 1);
    EXPECT_FALSE(shell.topmost);

    const QStringList logs = QDir(folder.path()).entryList({"*.log"}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    // The three captured pairs are month, day and year. Taking the date from the name keeps the
    // test independent of the day it runs on: 030724 gives Date=03-07-2024.
    const QRegularExpression name(QString::fromUtf8("^Marko Marković (\\d\\d)(\\d\\d)(\\d\\d) \\d{6}\\.log$"));
    const QRegularExpressionMatch m = name.match(logs.first());
    ASSERT_TRUE(m.hasMatch()) << logs.first().toStdString();
    EXPECT_EQ(state.ResultLogPath, QDir(folder.path()).filePath(logs.first()));
    const QByteArray date = (m.captured(1) + "-" + m.captured(2) + "-20" + m.captured(3)).toLatin1();
    // The log is compared byte for byte: ć is the single byte E6 of code page 1250, lines end in
    // CR LF, and the test name is padded with spaces to 255 characters, here 11 of text and 244 of
    // padding.
    const QByteArray expected =
        "[Personal]\r\nName=Marko Markovi\xe6\r\nAdress=Ulica 5\r\nPhone=064\r\n"
        "E-mail=m@m.rs\r\nUserCode=K9\r\n\r\n[Test]\r\nDate=" + date +
        "\r\nTestName=Probni test" + QByteArray(255 - 11, ' ') +
        "\r\nTestCode=PT1       \r\nPassingScore=50%\r\nQuestionNumber=4\r\nAnswered=3\r\n"
        "AnsweredP=75%\r\nNotAnswered=1\r\nNotAnsweredP=25%\r\nWrong=2\r\nWrongP=50%\r\n"
        "Correct=2\r\nCorrectP=50%\r\nResult=1\r\n";
    EXPECT_EQ(folder.read(logs.first()), expected);
}

}  // namespace
