// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's habits from the keyboard: the modified marker in the caption,
// the command keys, undo and redo across questions, paging one question at
// a time, the check after a save, and where the file dialogs start.
#include "frmrudizmain.h"
#include "keyboardwalk.h"
#include "prompts.h"
#include "testfolder.h"
#include "testformat.h"
#include "testpictures.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace calvex;
using keywalk::Press;

namespace {

const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 15, 0));

class EditorHabits : public ::testing::Test {
protected:
    EditorHabits() {
        Prompts::setTestMode(true);
        window = std::make_unique<frmRudizMain>();
        window->now = [] { return kNow; };
        window->programFolder = dir.filePath("program");
        keywalk::Activate(window.get());
    }
    ~EditorHabits() override { Prompts::setTestMode(false); }

    EditorDocument& doc() { return window->document(); }
    QString caption() { return window->windowHandle()->title(); }
    template <typename T = QWidget>
    T* get(const QString& name) {
        T* w = window->findChild<T*>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    QString focus() {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QString();
    }
    void keys(QWidget* on, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        on->setFocus();
        QTest::keyClick(on, Qt::Key(key), modifiers);
    }
    QStringList kinds() {
        QStringList out;
        for (const auto& r : Prompts::shown())
            out << r.kind;
        return out;
    }
    // n questions "q1".."qn" with answers "a1" and "b1".., the first marked.
    QString writeTest(const QString& name, int count) {
        QString body = QStringLiteral("[General]\nTestName=T\nQuestionCount=%1\n\n").arg(count);
        for (int n = 1; n <= count; ++n)
            body += QStringLiteral("[Q%1]\nQuestion=q%1\nA1=a%1\nA2=b%1\nType=0\nCA=1\n\n").arg(n);
        return dir.writeCp1250(name, body);
    }
    void open(const QString& file) {
        Prompts::queueFileName(file);
        window->OpenTest();
        ASSERT_EQ(doc().FileName(), file);
        Prompts::clearShown();
    }

    TestFolder dir;
    std::unique_ptr<frmRudizMain> window;
};

// The caption carries "*" exactly while the test differs from its file, over
// edits, undo, redo and a save.
TEST_F(EditorHabits, CaptionMarkerFollowsModified) {
    EXPECT_EQ(caption(), "Calvedit - Untitled");
    auto* name = get<QLineEdit>("txtTestName");
    name->setFocus();
    QTest::keyClicks(name, "Istorija");
    EXPECT_EQ(caption(), "Calvedit - Untitled*");
    get("cmdSave")->setFocus();
    Press(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(name->text(), "");
    EXPECT_EQ(caption(), "Calvedit - Untitled");
    Press(window.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(name->text(), "Istorija");
    EXPECT_EQ(caption(), "Calvedit - Untitled*");

    const QString file = dir.filePath("istorija.tst");
    Prompts::queueFileName(file);
    Press(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(kinds(), QStringList({"save", "exclamation"}));  // the check: no questions yet
    EXPECT_EQ(caption(), "Calvedit - " + file);
    Press(window.get(), Qt::Key_Z, Qt::ControlModifier);  // back past the save
    EXPECT_EQ(caption(), "Calvedit - " + file + "*");
    Press(window.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(caption(), "Calvedit - " + file);
}

TEST_F(EditorHabits, CommandKeys) {
    const QString file = writeTest("t.tst", 2);
    Prompts::queueFileName(file);
    Press(window.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(doc().FileName(), file);
    EXPECT_EQ(kinds(), QStringList({"open"}));

    // Ctrl+S on a test with a name writes it without asking.
    Prompts::clearShown();
    doc().setGeneral(GeneralField::Author, "N. N.");
    Press(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(Prompts::shown().isEmpty());
    EXPECT_FALSE(doc().Modified());
    EXPECT_TRUE(dir.read("t.tst").contains("Author=N. N.\r\n"));

    // Ctrl+Shift+S asks for a name.
    const QString copy = dir.filePath("copy.tst");
    Prompts::queueFileName(copy);
    Press(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(kinds(), QStringList({"save"}));
    EXPECT_EQ(doc().FileName(), copy);

    // Ctrl+N asks about unsaved changes first.
    Prompts::clearShown();
    doc().setGeneral(GeneralField::Author, "X");
    Prompts::queueAnswer(Prompts::Answer::No);
    Press(window.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(kinds(), QStringList({"beep", "question"}));
    EXPECT_EQ(caption(), "Calvedit - Untitled");
    EXPECT_EQ(doc().QuestionCount(), 0);
}

// Typing in a box is undone by the box while it is on screen; after a move
// to another question the same keys undo it in the document, which shows
// the question again.
TEST_F(EditorHabits, UndoReachesTypingAfterAMove) {
    open(writeTest("t.tst", 3));
    window->findChild<QTabBar*>("TabStrip1")->setCurrentIndex(1);
    window->findChild<QTabBar*>("TabStrip2")->setCurrentIndex(1);
    auto* answer = get<QLineEdit>("txtAnswer_1");
    answer->setFocus();
    answer->end(false);
    QTest::keyClicks(answer, "xy");
    ASSERT_EQ(doc().Current()->Answers[1], "b1xy");
    // The box's own undo, while it is on screen.
    keys(answer, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(answer->text(), "b1");
    EXPECT_EQ(doc().Current()->Answers[1], "b1");
    EXPECT_FALSE(doc().Modified());
    keys(answer, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(doc().Current()->Answers[1], "b1xy");

    get<QScrollBar>("HScroll1")->setValue(3);
    get<QScrollBar>("HScroll1")->setValue(2);
    get<QLineEdit>("txtAnswer_0")->setFocus();
    keys(get("txtAnswer_0"), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc().CurrentPosition(), 1);
    EXPECT_EQ(get<QLineEdit>("txtAnswer_1")->text(), "b1");
    EXPECT_EQ(doc().Current()->Answers[1], "b1");
    EXPECT_FALSE(doc().Modified());
    Press(window.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(get<QLineEdit>("txtAnswer_1")->text(), "b1xy");
}

// Undoing Delete brings the question back at its place, picture and all,
// and shows it.
TEST_F(EditorHabits, UndoOfDeleteRestoresTheQuestionWithItsPicture) {
    const QString bmp = WriteTwoColourPicture(dir, "p/map.bmp", QSize(64, 32), "BMP");
    open(writeTest("t.tst", 3));
    doc().MoveTo(2);
    Prompts::queueFileName(bmp);
    window->findChild<QTabBar*>("TabStrip1")->setCurrentIndex(1);
    window->findChild<QTabBar*>("TabStrip2")->setCurrentIndex(2);
    get<QAbstractButton>("cmdLoadPicture")->click();
    Prompts::queueAnswer(Prompts::Answer::Yes);
    get<QAbstractButton>("cmdDelete")->click();
    ASSERT_EQ(doc().QuestionCount(), 2);
    EXPECT_EQ(get<QPlainTextEdit>("txtQuestion")->toPlainText(), "q3");
    Press(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc().QuestionCount(), 3);
    EXPECT_EQ(get<QLabel>("lblQuestion")->text(), "2");
    EXPECT_EQ(get<QLabel>("lblOf")->text(), "of 3");
    EXPECT_EQ(get<QPlainTextEdit>("txtQuestion")->toPlainText(), "q2");
    EXPECT_EQ(get<QLabel>("lblPicture")->text(), bmp);
    EXPECT_EQ(get<QLabel>("lblWidth")->text(), "Width: 64");
    EXPECT_FALSE(get<QLabel>("Image1")->pixmap().isNull());
    Press(window.get(), Qt::Key_Z, Qt::ControlModifier);  // and the Load
    EXPECT_EQ(get<QLabel>("lblPicture")->text(), "");
    EXPECT_FALSE(doc().Modified());
}

// Page Up and Page Down, and a click beside the thumb, move one question;
// Ctrl+Home and Ctrl+End go to the first and the last.
TEST_F(EditorHabits, PagingMovesOneQuestion) {
    open(writeTest("t.tst", 15));
    window->findChild<QTabBar*>("TabStrip1")->setCurrentIndex(1);
    auto* bar = get<QScrollBar>("HScroll1");
    ASSERT_TRUE(keywalk::TabTo(window.get(), "HScroll1"));
    Press(window.get(), Qt::Key_PageDown);
    EXPECT_EQ(doc().CurrentPosition(), 2);
    Press(window.get(), Qt::Key_PageDown);
    Press(window.get(), Qt::Key_PageUp);
    EXPECT_EQ(doc().CurrentPosition(), 2);
    // Beside the thumb, towards the end: the bar's page.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, bar->height() / 2));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, bar->height() / 2));
    EXPECT_EQ(doc().CurrentPosition(), 3);
    Press(window.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(doc().CurrentPosition(), 15);
    EXPECT_EQ(get<QLabel>("lblQuestion")->text(), "15");
    Press(window.get(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(doc().CurrentPosition(), 1);
    EXPECT_FALSE(doc().Modified());
}

// After a save the checker's errors are listed, the first few and how many
// more, and the author may go to the first; the test is saved either way.
TEST_F(EditorHabits, ASaveListsWhatTheStationWillFindWrong) {
    doc().NewTest(kNow.date());
    for (int n = 1; n <= 11; ++n) {
        doc().Add();
        doc().setQuestionText(QStringLiteral("q%1").arg(n));
        doc().setAnswer(1, "a");
        doc().setCA(n == 1 ? "1" : QString());  // only the first has a correct answer
    }
    doc().MoveTo(1);
    const QString file = dir.filePath("t.tst");
    Prompts::queueFileName(file);
    Prompts::queueAnswer(Prompts::Answer::Yes);
    get<QAbstractButton>("cmdSaveAs")->click();
    ASSERT_EQ(kinds(), QStringList({"save", "beep", "question"}));
    const QString text = Prompts::shown()[2].text;
    EXPECT_TRUE(text.startsWith("The test was saved, but the station will find errors in it:\n\n"
                                "Question 2: CA \"\" names no answer from 1 to 8: no answer can be right\n"
                                "Question 3: "))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\nQuestion 9: ")) << text.toStdString();
    EXPECT_FALSE(text.contains("Question 10:")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\nand 2 more\n\nGo to question 2?")) << text.toStdString();
    EXPECT_FALSE(doc().Modified());
    EXPECT_EQ(ReadGeneralValues(file).QuestionCount, 11);
    EXPECT_EQ(doc().CurrentPosition(), 2);
    EXPECT_EQ(window->findChild<QTabBar*>("TabStrip1")->currentIndex(), 1);

    // Mended, the next save says nothing; warnings stay quiet.
    for (int n = 2; n <= 11; ++n) {
        doc().MoveTo(n);
        doc().setCA("1");
    }
    doc().setGeneral(GeneralField::SuggestedTime, "abc");  // a warning only
    Prompts::clearShown();
    get<QAbstractButton>("cmdSave")->click();
    EXPECT_TRUE(Prompts::shown().isEmpty());
}

// Asked to save before New, Open or Quit, an author who goes to an error
// the check found stays with the test.
TEST_F(EditorHabits, GoingToAnErrorStopsTheCommandThatAskedForTheSave) {
    doc().Add();
    const QString file = dir.filePath("t.tst");
    Prompts::queueAnswer(Prompts::Answer::Yes);  // save the changes
    Prompts::queueFileName(file);
    Prompts::queueAnswer(Prompts::Answer::Yes);  // go to the question
    get<QAbstractButton>("cmdNew")->click();
    EXPECT_EQ(doc().FileName(), file);
    EXPECT_EQ(doc().QuestionCount(), 1);
    EXPECT_FALSE(doc().Modified());
}

// calvedit FILE opens the test, named from the folder it was started in, so
// the test keeps its folder; a file that cannot be opened says why.
TEST_F(EditorHabits, TheCommandLineOpensATest) {
    const QString file = writeTest("work/t.tst", 2);
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.filePath("work")));
    window->OpenArguments({"t.tst"});
    window->OpenArguments({"gone.tst"});
    QDir::setCurrent(started);
    EXPECT_EQ(doc().FileName(), file);
    EXPECT_EQ(caption(), "Calvedit - " + file);
    EXPECT_EQ(doc().QuestionCount(), 2);
    ASSERT_EQ(kinds(), QStringList({"critical"}));
    EXPECT_EQ(Prompts::shown()[0].text, dir.filePath("work/gone.tst") + " does not exist.");
    window->OpenArguments({});
    EXPECT_EQ(Prompts::shown().size(), 1);
}

// The dialogs start in the tests folder, then where the author last was,
// and in the folder of the test once it has one.
TEST_F(EditorHabits, DialogsStartWhereTheAuthorWorks) {
    QDir().mkpath(dir.filePath("program/tests"));
    const QString file = writeTest("work/t.tst", 1);
    Prompts::queueFileName(file);
    window->OpenTest();
    ASSERT_EQ(Prompts::shown().size(), 1);
    EXPECT_EQ(Prompts::shown()[0].folder, dir.filePath("program/tests"));
    window->NewTest();
    Prompts::clearShown();
    Prompts::queueFileName(QString());
    window->SaveTest(QString());
    EXPECT_EQ(Prompts::shown()[0].folder, dir.filePath("work"));
    // The picture dialog starts where the last picture came from; "All
    // files" means every file there, names without a dot too.
    const QString bmp = WriteTwoColourPicture(dir, "slike/map", QSize(8, 8), "BMP");
    doc().Add();
    window->findChild<QTabBar*>("TabStrip1")->setCurrentIndex(1);
    window->findChild<QTabBar*>("TabStrip2")->setCurrentIndex(2);
    Prompts::clearShown();
    Prompts::queueFileName(bmp);
    get<QAbstractButton>("cmdLoadPicture")->click();
    Prompts::queueFileName(QString());
    get<QAbstractButton>("cmdLoadPicture")->click();
    EXPECT_EQ(Prompts::shown()[1].folder, dir.filePath("slike"));
    EXPECT_TRUE(Prompts::QtFilter(Prompts::shown()[1].text).endsWith("All files (*)"));
}

}  // namespace
