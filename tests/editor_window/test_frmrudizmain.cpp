// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's main window driven headless by objectName: start-up, tabs,
// question editing, New/Open/Save/Quit with their prompts, and the files.
#include "frmrudizmain.h"

#include "testformat.h"

#include "prompts.h"
#include "diskrefusal.h"
#include "testfolder.h"
#include "testpictures.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QWindow>

using namespace calvex;

namespace {

// The clock of every test here. A save or New with it writes the date as 12-16-2026, and the
// header of a saved file has 10:15:00, so files can be compared byte for byte.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 15, 0));

// The order matters: enabledQuestionControls() returns names in this order and the tests compare
// whole lists. A new question therefore has to be expected as txtQuestion, cmbType, txtAnswer_0,
// and not in another order.
QStringList questionControlNames() {
    QStringList names = {"txtQuestion", "cmbType"};
    for (int k = 0; k < 8; ++k)
        names << QStringLiteral("txtAnswer_%1").arg(k) << QStringLiteral("optAnswer_%1").arg(k)
              << QStringLiteral("chkAnswer_%1").arg(k);
    return names;
}

// gtest builds a new fixture for each test, so each starts with a fresh window, an untitled
// document and its own folder. A test queues the answers the prompts will need, acts through the
// controls by objectName, then reads the controls, the document, Prompts::shown() and the files
// written.
class EditorWindow : public ::testing::Test {
protected:
    EditorWindow() {
        // Test mode is on before the window exists, so a prompt takes its answer from the queue
        // and no dialog waits for a person in a headless run.
        Prompts::setTestMode(true);
        window = std::make_unique<frmRudizMain>();
        window->now = [] { return kNow; };
        window->show();
    }
    ~EditorWindow() override { Prompts::setTestMode(false); }

    EditorDocument& doc() { return window->document(); }
    // The caption as the window system shows it: "*" at the end while the
    // test has unsaved changes.
    QString caption() { return window->windowHandle()->title(); }
    // Add; it shows the question text, then the test goes on in subTab.
    void add(int subTab = 0) {
        // cmdInsert can be clicked only with the questions tab in front, because click() refuses a
        // hidden control. Sub-tab 0 needs no click of its own, since Add brings the question text
        // to the front by itself.
        tab("TabStrip1", 1);
        click("cmdInsert");
        if (subTab != 0)
            tab("TabStrip2", subTab);
    }
    // The check after a save finds errors in a question: No, stay.
    void findingsAnsweredNo() { Prompts::queueAnswer(Prompts::Answer::No); }

    // A missing control is recorded as a failure but still returned as null, since a function with
    // a return value cannot use ASSERT. Callers use the pointer at once, so a wrong name ends the
    // run right after its message.
    template <typename T = QWidget>
    T* get(const QString& name) {
        T* w = window->findChild<T*>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    // Refuses a control that a person could not click, as an event sent straight to a disabled or
    // hidden widget would prove nothing. ASSERT leaves only this helper: the calling test goes on
    // with the failure recorded.
    void click(const QString& name) {
        QWidget* w = get(name);
        ASSERT_TRUE(w->isVisible() && w->isEnabled()) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    }
    // Clicks the middle of the tab and does not set the index, so the strip's own handling of the
    // mouse is part of what is tested. The check afterwards catches a tab that was out of view or
    // disabled.
    void tab(const QString& strip, int index) {
        auto* bar = get<QTabBar>(strip);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(bar->currentIndex(), index);
    }
    void questionsTab(int subTab) {
        tab("TabStrip1", 1);
        tab("TabStrip2", subTab);
    }
    // Types into a box as a person would: focus, then the keys.
    void type(const QString& name, const QString& text) {
        QWidget* box = get(name);
        ASSERT_TRUE(box->isVisible() && box->isEnabled()) << name.toStdString();
        // Only the focus is set, not the cursor, so keys go in where the cursor stands. Typing "x"
        // into a name box that an open filled with "T" gives "Tx".
        box->setFocus();
        for (const QChar c : text) {
            // keyClick takes a plain char, which holds ASCII only. The letters of "Đorđe Šaković"
            // that lie beyond it take the way below.
            if (c.unicode() < 128) {
                QTest::keyClick(box, char(c.unicode()));
                continue;
            }
            // Letters beyond ASCII come as key events carrying their text.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            // sendEvent delivers at once, so the letter is in the box before the next one is sent
            // and the order of the text is kept.
            QApplication::sendEvent(box, &press);
            QApplication::sendEvent(box, &release);
        }
    }
    // Selects all and deletes with keys, so the box reports an edit as it would for a person. An
    // empty box stays empty, which lets the paste cases call this without looking first.
    void erase(const QString& name) {
        QWidget* box = get(name);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
    }
    // One arrow key moves the list by one entry, which is enough for its two types: Down reaches 1
    // from 0, Up reaches 0 from 1. Asking for the type already chosen leaves it, as the key has
    // nowhere to go.
    void chooseType(int index) {
        auto* list = get<QComboBox>("cmbType");
        ASSERT_TRUE(list->isVisible() && list->isEnabled());
        list->setFocus();
        QTest::keyClick(list, index == 1 ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(list->currentIndex(), index);
    }
    // Tries the label, the one-line box and the many-line box in turn, so tests can read any of
    // them by name. An unknown name is a failure and reads as empty, so an expected "" cannot pass
    // unnoticed.
    QString text(const QString& name) {
        if (auto* label = window->findChild<QLabel*>(name))
            return label->text();
        if (auto* box = window->findChild<QLineEdit*>(name))
            return box->text();
        if (auto* box = window->findChild<QPlainTextEdit*>(name))
            return box->toPlainText();
        ADD_FAILURE() << name.toStdString();
        return {};
    }
    // The control's own state; a disabled panel around it aside.
    bool enabled(const QString& name) { return !get(name)->testAttribute(Qt::WA_ForceDisabled); }
    bool checked(const QString& name) { return get<QAbstractButton>(name)->isChecked(); }
    QString ca() { return doc().Current() ? doc().Current()->CA : QStringLiteral("<none>"); }
    // The prompts since the last clearShown(), in the order they came. Tests compare the whole
    // list, so an extra prompt or a missing one fails as surely as a wrong one.
    QStringList kinds() {
        QStringList out;
        for (const auto& r : Prompts::shown())
            out << r.kind;
        return out;
    }
    // Question controls that take input, by name.
    QStringList enabledQuestionControls() {
        QStringList out;
        for (const QString& name : questionControlNames())
            if (enabled(name))
                out << name;
        return out;
    }
    // Positions are question numbers counted from 1; 0 stands for a test without questions. The
    // scroll bar keeps a value within its range, and setting the value it already has signals no
    // change, so showing a question again takes a move away and back.
    void moveTo(int position) { get<QScrollBar>("HScroll1")->setValue(position); }

    // A test written by hand: n questions "q1".."qn".
    QString writeTest(const QString& name, int count, int sections = -1) {
        // sections below count makes a file that promises more than it holds:
        // writeTest("three.tst", 3, 2) writes QuestionCount=3 but only [Q1] and [Q2]. With the
        // default of -1 the two agree. SuggestedTime has four digits on purpose of the tests that
        // show a read value longer than the three that can be typed.
        QString body = QStringLiteral("[General]\nTestName=T\nQuestionCount=%1\nSuggestedTime=1234\n\n").arg(count);
        for (int n = 1; n <= (sections < 0 ? count : sections); ++n)
            body += QStringLiteral("[Q%1]\nQuestion=q%1\nA1=a%1\nType=0\nCA=1\n\n").arg(n);
        return dir.writeCp1250(name, body);
    }
    // With unsaved changes the window asks about them before its file dialog, so the caller has to
    // queue that answer first. The last check means that only files which really open may come
    // through here.
    void open(const QString& file) {
        Prompts::queueFileName(file);
        click("cmdOpen");
        ASSERT_EQ(doc().FileName(), file);
    }

    // The Picture sub-panel as a person reads it: lblPicture and the three
    // information labels.
    QStringList pictureTexts() {
        return {text("lblPicture"), text("lblWidth"), text("lblHeight"), text("lblColors")};
    }
    // Null when the frame shows no picture, which is how the tests tell a preview from an empty
    // frame.
    QImage preview() { return get<QLabel>("Image1")->pixmap().toImage(); }
    // Load through the picture dialog, answered with path.
    void loadPicture(const QString& path) {
        Prompts::queueFileName(path);
        click("cmdLoadPicture");
    }
    // The stretched two-colour picture fills the frame: red left, blue right,
    // top to bottom.
    void expectTwoColourPreview() {
        // The picture is sampled in the first and the last row, so one that kept its proportions
        // and left bands above and below would fail. The columns lie slightly inside the edges,
        // and NearColour leaves room for what scaling does to a colour.
        const QImage shown = preview();
        ASSERT_FALSE(shown.isNull());
        const QSize frame = get<QLabel>("Image1")->contentsRect().size();
        ASSERT_EQ(shown.deviceIndependentSize().toSize(), frame);
        for (int y : {0, shown.height() - 1}) {
            EXPECT_TRUE(NearColour(shown.pixel(2, y), Qt::red)) << y;
            EXPECT_TRUE(NearColour(shown.pixel(shown.width() - 3, y), Qt::blue)) << y;
        }
    }

    // Members are destroyed in reverse order, so dir is declared first: the window goes while the
    // folder with its files is still there.
    TestFolder dir;
    std::unique_ptr<frmRudizMain> window;
};

// ---- The window as it starts ---------------------------------------------------------

TEST_F(EditorWindow, StartUpState) {
    // Compared whole, so this also shows that no "*" stands at the end.
    EXPECT_EQ(caption(), "Calvedit - Untitled");
    EXPECT_EQ(window->size(), QSize(568, 400));
    EXPECT_EQ(text("lblQuestion"), "0");
    EXPECT_EQ(text("lblOf"), "of 0");
    auto* scroll = get<QScrollBar>("HScroll1");
    EXPECT_EQ(scroll->minimum(), 0);
    EXPECT_EQ(scroll->maximum(), 0);
    EXPECT_EQ(scroll->value(), 0);
    EXPECT_FALSE(enabled("cmdDelete"));
    EXPECT_TRUE(enabled("cmdInsert"));
    // No question exists yet, so not even the question text or the type takes input.
    EXPECT_EQ(enabledQuestionControls(), QStringList());
    for (const char* box : {"txtTestName", "txtSuggestedTime", "txtPassingScore", "txtTestCode",
                            "txtAuthor", "txtDate"})
        EXPECT_EQ(text(box), "") << box;
    EXPECT_FALSE(doc().Modified());

    EXPECT_EQ(get<QTabBar>("TabStrip1")->currentIndex(), 0);
    EXPECT_TRUE(get("Picture1_0")->isVisible() && enabled("Picture1_0"));
    EXPECT_FALSE(get("Picture1_1")->isVisible());
    EXPECT_FALSE(enabled("Picture1_1"));
    EXPECT_EQ(get<QTabBar>("TabStrip2")->currentIndex(), 0);
    // The questions panel is behind the General one, so isVisible() would be false for everything
    // in it. isVisibleTo() asks whether picQ_0 would show once that panel does.
    EXPECT_TRUE(get("picQ_0")->isVisibleTo(get("Picture1_1")));
    EXPECT_FALSE(get("picQ_2")->isEnabled());
    EXPECT_EQ(text("lblCA"), "Correct answer");

    // The buttons along the bottom, left to right.
    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {{"cmdNew", "&New"},        {"cmdOpen", "&Open"},  {"cmdSave", "&Save"},
                   {"cmdSaveAs", "Save &As"}, {"Command1", "&Help"}, {"Command2", "About"},
                   {"cmdQuit", "Quit"}};
    // Each button has to lie further right than the one before and below the panels. Starting at
    // -1 lets the first button stand at x = 0.
    int left = -1;
    for (const auto& b : buttons) {
        auto* button = get<QPushButton>(b.name);
        EXPECT_EQ(button->text(), b.caption);
        EXPECT_GT(button->x(), left) << b.name;
        EXPECT_GT(button->y(), get("Picture1_0")->geometry().bottom()) << b.name;
        left = button->x();
    }
}

// Both strips are driven there and back, because the panel that is left has to be switched off as
// well as the new one switched on. enabled() reads each panel's own flag, so a sub-panel cannot
// pass as disabled merely because its parent is.
TEST_F(EditorWindow, TabsEnableOnlyThePanelInFront) {
    tab("TabStrip1", 1);
    EXPECT_FALSE(get("Picture1_0")->isVisible());
    EXPECT_FALSE(enabled("Picture1_0"));
    EXPECT_TRUE(get("Picture1_1")->isVisible() && enabled("Picture1_1"));
    tab("TabStrip2", 2);
    EXPECT_TRUE(get("picQ_2")->isVisible() && enabled("picQ_2"));
    EXPECT_FALSE(enabled("picQ_0"));
    EXPECT_FALSE(enabled("picQ_1"));
    EXPECT_FALSE(get("picQ_0")->isVisible());
    tab("TabStrip2", 1);
    EXPECT_TRUE(get("picQ_1")->isVisible() && enabled("picQ_1"));
    EXPECT_FALSE(enabled("picQ_2"));
    tab("TabStrip1", 0);
    EXPECT_TRUE(get("Picture1_0")->isVisible() && enabled("Picture1_0"));
    EXPECT_FALSE(enabled("Picture1_1"));
}

// The first two clicks come while onHelp and onAbout are still empty. An empty hook has to be
// skipped, as calling an empty function would end the program.
TEST_F(EditorWindow, HelpAndAboutRunTheirHooks) {
    click("Command1");
    click("Command2");  // nothing wired: nothing happens
    QStringList calls;
    window->onHelp = [&] { calls << "help"; };
    window->onAbout = [&] { calls << "about"; };
    click("Command1");
    click("Command2");
    EXPECT_EQ(calls, QStringList({"help", "about"}));
    EXPECT_TRUE(Prompts::shown().isEmpty());
}

// ---- Question editing -------------------------------------------------------------------

// Add shows the new question's text box and puts the keyboard there,
// whichever sub-panel was in front.
TEST_F(EditorWindow, AddOnAnEmptyTest) {
    // Starting in sub-tab 1 makes the later check of index 0 mean something: Add itself has to
    // bring the question text to the front.
    questionsTab(1);
    // Without an active window QApplication::focusWidget() is null, whichever box was given the
    // focus.
    QApplication::setActiveWindow(window.get());
    click("cmdInsert");
    EXPECT_EQ(text("lblQuestion"), "1");
    EXPECT_EQ(text("lblOf"), "of 1");
    EXPECT_EQ(get<QComboBox>("cmbType")->currentText(), "One answer");
    EXPECT_EQ(enabledQuestionControls(),
              QStringList({"txtQuestion", "cmbType", "txtAnswer_0"}));
    EXPECT_EQ(text("txtQuestion"), "");
    EXPECT_TRUE(enabled("cmdDelete"));
    EXPECT_TRUE(doc().Modified());
    // The whole record is compared, so a new question cannot carry over anything from what was
    // shown before.
    EXPECT_EQ(*doc().Current(), QuestionRecord());
    EXPECT_EQ(get<QTabBar>("TabStrip2")->currentIndex(), 0);
    ASSERT_EQ(QApplication::focusWidget(), get("txtQuestion"));
    // The keys go to whichever widget has the focus, not to a box found by name, so the text
    // arrives in the question only if Add really put the keyboard there.
    QTest::keyClicks(QApplication::focusWidget(), "Koliko?");
    EXPECT_EQ(doc().Current()->Question, "Koliko?");
}

// Box k+1 and the marks of answer k are open only while answer k has text. With "Sava" in box 0,
// box 1 and mark 0 open, while box 2 and mark 1 stay shut. Emptying box 0 shuts box 1 again but
// must not throw away the "Dunav" typed there.
TEST_F(EditorWindow, AnAnswerEnablesTheNextBoxAndItsMark) {
    add(1);
    type("txtAnswer_0", "Sava");
    EXPECT_TRUE(enabled("txtAnswer_1"));
    EXPECT_TRUE(enabled("optAnswer_0"));
    EXPECT_TRUE(enabled("chkAnswer_0"));
    EXPECT_FALSE(enabled("txtAnswer_2"));
    EXPECT_FALSE(enabled("optAnswer_1"));
    type("txtAnswer_1", "Dunav");
    erase("txtAnswer_0");
    EXPECT_FALSE(enabled("txtAnswer_1"));
    EXPECT_FALSE(enabled("optAnswer_0"));
    EXPECT_FALSE(enabled("chkAnswer_0"));
    EXPECT_EQ(text("txtAnswer_1"), "Dunav");  // kept, in the box and the record
    EXPECT_EQ(doc().Current()->Answers[1], "Dunav");
    EXPECT_EQ(doc().Current()->Answers[0], "");

    // An empty answer gets no key in the file and the others are not moved up: the second answer
    // is still written as A2 although there is no A1.
    const QString file = dir.filePath("reke.tst");
    Prompts::queueFileName(file);
    findingsAnsweredNo();
    click("cmdSaveAs");
    const QByteArray saved = dir.read("reke.tst");
    EXPECT_TRUE(saved.contains("\r\nA2=Dunav\r\n")) << saved.constData();
    EXPECT_FALSE(saved.contains("A1="));
}

// CA counts from 1 and the control names from 0, so optAnswer_2 gives "3". For several answers CA
// lists the numbers in rising order, not in the order of the clicks: box 3 and then box 1 give
// "2,4".
TEST_F(EditorWindow, MarksOfBothTypesSetCA) {
    add(1);
    for (int k = 0; k < 4; ++k)
        type(QStringLiteral("txtAnswer_%1").arg(k), QStringLiteral("a%1").arg(k + 1));
    click("optAnswer_2");
    EXPECT_EQ(ca(), "3");
    click("optAnswer_0");
    EXPECT_EQ(ca(), "1");

    tab("TabStrip2", 0);
    chooseType(1);
    EXPECT_EQ(doc().Current()->Type, 1);
    tab("TabStrip2", 1);
    EXPECT_EQ(text("lblCA"), "Correct answers");
    EXPECT_TRUE(get("chkAnswer_0")->isVisible());
    EXPECT_FALSE(get("optAnswer_0")->isVisible());
    click("chkAnswer_0");  // the one marked answer came along: off again
    click("chkAnswer_3");
    click("chkAnswer_1");
    EXPECT_EQ(ca(), "2,4");
    // Unmarking takes numbers out of the list again: "2,4" becomes "2" and then empty, with no
    // comma left behind.
    click("chkAnswer_3");
    click("chkAnswer_1");
    EXPECT_EQ(ca(), "");
}

// After any switch of type the marks on screen are the CA that is saved. A
// step is "T0"/"T1" (choose the type), "oK" (click option K) or "cK" (click
// check box K); the marks are those of the panel in front.
TEST_F(EditorWindow, TypeSwitchesShowTheCAThatIsSaved) {
    // The last case step by step: T1 chooses several answers, c4 gives "4", c1 gives "1,4", c4
    // again leaves "1". One mark remains, so T0 keeps it and option 1 is on. What counts is the
    // marks at the moment of the switch, not how many were clicked on the way.
    const struct {
        const char* steps;
        const char* marks;
        const char* ca;
    } cases[] = {
        {"o2 T1", "c2", "2"},          // the one marked answer stays marked
        {"T1", "", ""},
        {"T1 c1 c3 T0", "", ""},       // several marked: none is kept
        {"T1 c2 T0", "o2", "2"},       // exactly one: it is kept
        {"T1 c1 c3 T0 o2 T1", "c2", "2"},
        {"o3 T1 T0", "o3", "3"},
        {"T1 c4 c1 c4 T0", "o1", "1"},
    };
    // All cases share one document, and each works on a question added at its end. Case n is
    // therefore question n, which the reading of the saved file below relies on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        add(1);
        for (int k = 0; k < 4; ++k)
            type(QStringLiteral("txtAnswer_%1").arg(k), QStringLiteral("a%1").arg(k + 1));
        for (const QString& step : QString(c.steps).split(' ')) {
            if (step.startsWith('T')) {
                tab("TabStrip2", 0);
                chooseType(step.mid(1).toInt());
                tab("TabStrip2", 1);
            } else {
                // Steps count answers from 1, the control names from 0: "c3" clicks chkAnswer_2.
                click((step.startsWith('o') ? "optAnswer_" : "chkAnswer_") +
                      QString::number(step.mid(1).toInt() - 1));
            }
        }
        const auto shownMarks = [&] {
            QStringList on;
            // A control of the type that is not in front may still be checked, so a mark counts
            // only when its own kind is on screen.
            for (int k = 0; k < 8; ++k) {
                if (checked(QStringLiteral("optAnswer_%1").arg(k)) && get("optAnswer_0")->isVisible())
                    on << QStringLiteral("o%1").arg(k + 1);
                if (checked(QStringLiteral("chkAnswer_%1").arg(k)) && get("chkAnswer_0")->isVisible())
                    on << QStringLiteral("c%1").arg(k + 1);
            }
            return on.join(' ');
        };
        EXPECT_EQ(shownMarks(), c.marks);
        EXPECT_EQ(ca(), c.ca);
        // Shown again, the question shows the same.
        add(1);
        // The extra question just added makes the window leave the case's question, and this goes
        // back to it. The marks then have to come from the record and not from what the controls
        // still held.
        moveTo(doc().QuestionCount() - 1);
        EXPECT_EQ(shownMarks(), c.marks);
        // The extra question is deleted again, so that the next case's question gets the next
        // number.
        moveTo(doc().QuestionCount());
        Prompts::queueAnswer(Prompts::Answer::Yes);
        click("cmdDelete");
        Prompts::clearShown();
    }
    Prompts::queueFileName(dir.filePath("marks.tst"));
    findingsAnsweredNo();
    click("cmdSaveAs");
    for (int n = 1; n <= int(std::size(cases)); ++n)
        EXPECT_EQ(ReadQuestionValues(dir.filePath("marks.tst"), n).CA, cases[n - 1].ca) << n;
}

// After a delete the number stays and the following question moves in: deleting 2 of 3 shows q3 as
// number 2. For the last question the one before it is shown, and deleting the only one leaves 0
// of 0 with the controls shut. No changes nothing, not even Modified.
TEST_F(EditorWindow, DeleteAsksAndShowsTheQuestionThatMovesIn) {
    const struct {
        int count;
        int position;
        Prompts::Answer answer;
        const char* lblQuestion;
        const char* lblOf;
        const char* shown;
    } cases[] = {
        {3, 2, Prompts::Answer::Yes, "2", "of 2", "q3"},
        {3, 3, Prompts::Answer::Yes, "2", "of 2", "q2"},
        {1, 1, Prompts::Answer::Yes, "0", "of 0", ""},
        {3, 2, Prompts::Answer::No, "2", "of 3", "q2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << "/" << c.position);
        // A case that deleted its question leaves the document changed, so the next open asks
        // first. Without this answer the file dialog would not be reached.
        if (doc().Modified())
            Prompts::queueAnswer(Prompts::Answer::No);  // the open's save question
        open(writeTest("d.tst", c.count));
        questionsTab(0);
        moveTo(c.position);
        ASSERT_FALSE(doc().Modified());
        Prompts::clearShown();
        Prompts::queueAnswer(c.answer);
        click("cmdDelete");
        ASSERT_EQ(kinds(), QStringList({"beep", "question"}));
        EXPECT_EQ(Prompts::shown()[1].title, "Calvedit");
        EXPECT_EQ(Prompts::shown()[1].text, "Do You want to delete question?");
        EXPECT_FALSE(Prompts::shown()[1].withCancel);
        EXPECT_EQ(text("lblQuestion"), c.lblQuestion);
        EXPECT_EQ(text("lblOf"), c.lblOf);
        EXPECT_EQ(text("txtQuestion"), c.shown);
        EXPECT_EQ(doc().Modified(), c.answer == Prompts::Answer::Yes);
        // The bar's maximum is the number of questions: "of 2" without its first three characters
        // is 2.
        EXPECT_EQ(get<QScrollBar>("HScroll1")->maximum(), QString(c.lblOf).mid(3).toInt());
        if (QString(c.lblOf) == "of 0") {
            EXPECT_FALSE(enabled("cmdDelete"));
            EXPECT_EQ(enabledQuestionControls(), QStringList());
            EXPECT_EQ(get<QScrollBar>("HScroll1")->minimum(), 0);
        }
    }
}

TEST_F(EditorWindow, MovingDoesNotModifyTypingDoes) {
    const QString file = writeTest("m.tst", 3);
    open(file);
    EXPECT_EQ(caption(), "Calvedit - " + file);
    EXPECT_EQ(text("txtTestName"), "T");
    EXPECT_EQ(text("txtSuggestedTime"), "1234");  // shown as read; the limit is for typing
    EXPECT_FALSE(doc().Modified());
    // The questions are in memory: moving never goes back to the file.
    ASSERT_TRUE(QFile::remove(file));
    questionsTab(1);
    moveTo(2);
    // Two moves in a row, with the file already gone: text and mark of question 3 can come only
    // from memory.
    moveTo(3);
    EXPECT_EQ(text("lblQuestion"), "3");
    EXPECT_EQ(text("txtAnswer_0"), "a3");
    EXPECT_TRUE(checked("optAnswer_0"));
    // After a move the focus rests on picFoo and not in an answer box, so a key pressed then does
    // not edit the question that has just appeared.
    EXPECT_EQ(window->focusWidget(), get("picFoo"));
    EXPECT_FALSE(get("HScroll1")->focusPolicy() & Qt::ClickFocus);  // a click never gives it the focus
    EXPECT_FALSE(doc().Modified());

    tab("TabStrip1", 0);
    type("txtAuthor", "N");
    EXPECT_TRUE(doc().Modified());
    EXPECT_EQ(doc().General(GeneralField::Author), "N");
}

// Keys beyond the limit are dropped and the first ones stay: "12345" leaves "123" and "1000"
// leaves "100". For answers and the question the record is read, not the box, so what a save would
// write is known to stop at 255 and 1024 characters.
TEST_F(EditorWindow, TypingStopsAtTheLimits) {
    type("txtSuggestedTime", "12345");
    EXPECT_EQ(text("txtSuggestedTime"), "123");
    type("txtPassingScore", "1000");
    EXPECT_EQ(text("txtPassingScore"), "100");
    add(1);
    type("txtAnswer_0", QString(260, 'a'));
    EXPECT_EQ(doc().Current()->Answers[0].size(), 255);
    tab("TabStrip2", 0);
    type("txtQuestion", QString(1030, 'q'));
    EXPECT_EQ(doc().Current()->Question, QString(1024, 'q'));
}

// A paste longer than a box takes keeps the first characters that fit.
TEST_F(EditorWindow, PastingIntoALimitedBoxKeepsWhatFits) {
    // The limit counts what is already in the box: after "1" only "23" of "2345" fits, and after
    // 250 letters only five of nine digits. A paste that is too long is cut, not refused.
    const struct {
        const char* box;
        int subTab;  // -1: General
        QString before;
        QString pasted;
        QString after;
    } cases[] = {
        {"txtSuggestedTime", -1, "", "12345", "123"},
        {"txtSuggestedTime", -1, "1", "2345", "123"},
        {"txtPassingScore", -1, "", "100 %", "100"},
        {"txtAnswer_0", 1, "", QString(300, 'p'), QString(255, 'p')},
        {"txtAnswer_0", 1, QString(250, 'a'), "123456789", QString(250, 'a') + "12345"},
        {"txtQuestion", 0, "", QString(1100, 'q'), QString(1024, 'q')},
    };
    add();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        if (c.subTab < 0)
            tab("TabStrip1", 0);
        else
            questionsTab(c.subTab);
        // Cases share boxes and one question, so the text of the case before has to go first or it
        // would use up part of the limit.
        erase(c.box);
        if (!c.before.isEmpty())
            type(c.box, c.before);
        QApplication::clipboard()->setText(c.pasted);
        QWidget* box = get(c.box);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(text(c.box), c.after);
    }
    // The last case for each box decides what is left, so this shows that a cut paste reached the
    // document too, not only the box.
    EXPECT_EQ(doc().General(GeneralField::SuggestedTime), "123");
    EXPECT_EQ(doc().Current()->Answers[0], QString(250, 'a') + "12345");
}

// ---- Files ---------------------------------------------------------------------------------

TEST_F(EditorWindow, AuthoredTestIsSavedInTheExactLayout) {
    // The outer spaces here and around "Tisa" below are there to be lost: the file has to hold
    // both values without them.
    type("txtTestName", " Geografija Evrope ");
    type("txtSuggestedTime", "10");
    type("txtPassingScore", "50");
    type("txtTestCode", "GEO-01");
    type("txtAuthor", QString::fromUtf8("Đorđe Šaković"));
    EXPECT_TRUE(get<QLineEdit>("txtDate")->isReadOnly());  // a save writes the day of saving
    add();
    type("txtQuestion", "Koji je glavni grad Francuske?");
    tab("TabStrip2", 1);
    type("txtAnswer_0", "Pariz");
    type("txtAnswer_1", "Lion");
    click("optAnswer_0");
    add();
    // The type is chosen while the question text is in front, because cmbType is on that sub-panel
    // and chooseType() needs it visible.
    chooseType(1);
    type("txtQuestion", "Koje reke teku kroz Beograd?");
    tab("TabStrip2", 1);
    type("txtAnswer_0", "Sava");
    type("txtAnswer_1", "Dunav");
    type("txtAnswer_2", " Tisa ");
    // Marked in the order 2, 1; the file still has to say CA=1,2.
    click("chkAnswer_1");
    click("chkAnswer_0");

    const QString file = dir.filePath("geo.tst");
    Prompts::queueFileName(file);
    click("cmdSave");  // untitled: asks for a name
    // Only the save dialog may appear. Both questions have text, answers and a correct answer, so
    // the check after the save finds no error and asks nothing.
    ASSERT_EQ(kinds(), QStringList({"save"}));
    EXPECT_EQ(Prompts::shown()[0].text, "Calvex files (*.tst)|*.tst|All files (*.*)|*.*");
    EXPECT_EQ(caption(), "Calvedit - " + file);
    EXPECT_FALSE(doc().Modified());

    // The file as bytes: code page 1250 with CRLF line ends, written here with plain \n and
    // replaced for the comparison. Answers without text have no key, while Picture= is written
    // even when empty, and the file ends with two blank lines.
    const QString expected = QString::fromUtf8(
        "; Created by Calvedit on 12-16-2026, 10:15:00\n"
        "[General]\n"
        "TestName=Geografija Evrope\n"
        "QuestionCount=2\n"
        "SuggestedTime=10\n"
        "PassPercent=50\n"
        "TestCode=GEO-01\n"
        "Author=Đorđe Šaković\n"
        "Date=12-16-2026\n"
        "\n"
        "[Q1]\n"
        "Question=Koji je glavni grad Francuske?\n"
        "A1=Pariz\n"
        "A2=Lion\n"
        "Type=0\n"
        "CA=1\n"
        "Picture=\n"
        "\n"
        "[Q2]\n"
        "Question=Koje reke teku kroz Beograd?\n"
        "A1=Sava\n"
        "A2=Dunav\n"
        "A3=Tisa\n"
        "Type=1\n"
        "CA=1,2\n"
        "Picture=\n"
        "\n"
        "\n");
    const QByteArray first = dir.read("geo.tst");
    EXPECT_EQ(first, toCp1250(QString(expected).replace("\n", "\r\n")));

    // Saving again writes the same file; no dialog for a titled test.
    Prompts::clearShown();
    // Three seconds later the header has to read 10:15:03. Putting the old time back must give the
    // first file exactly, so nothing but the time may differ between two saves of the same test.
    window->now = [] { return kNow.addSecs(3); };
    click("cmdSave");
    EXPECT_TRUE(Prompts::shown().isEmpty());
    QByteArray second = dir.read("geo.tst");
    EXPECT_EQ(second.replace("10:15:03", "10:15:00"), first);

    // Opened again, it is the same document.
    const TestDocument authored = doc().Test();
    Prompts::clearShown();
    open(file);
    EXPECT_TRUE(Prompts::shown().size() == 1);  // unmodified: only the dialog
    // The file has the name and the third answer without outer spaces and has the day of saving,
    // whatever the typed document still held in memory. In every other field the two must agree.
    TestDocument expectedDoc = authored;
    expectedDoc.TestName = "Geografija Evrope";
    expectedDoc.Date = "12-16-2026";
    expectedDoc.Questions[1].Answers[2] = "Tisa";
    EXPECT_EQ(doc().Test(), expectedDoc);
    EXPECT_EQ(text("txtDate"), "12-16-2026");
}

TEST_F(EditorWindow, LongestQuestionRoundTrip) {
    QString question;
    for (int i = 0; question.size() < 1024; ++i)
        question += QString::fromUtf8("šž%1 ").arg(i);
    // Cut to 1023 characters plus an "x", which makes exactly 1024. The piece before may end in a
    // space, and spaces at the end are not kept in the file, so the last character has to be a
    // letter for the lengths to match.
    question = question.left(1023) + "x";
    // Set in the document directly, as typing is not the subject here and each of the 1024
    // characters would take a key event.
    doc().Add();
    doc().setQuestionText(question);
    Prompts::queueFileName(dir.filePath("long.tst"));
    findingsAnsweredNo();
    click("cmdSaveAs");
    open(dir.filePath("long.tst"));
    EXPECT_EQ(text("txtQuestion"), question);
}

// Question 3 is promised by QuestionCount but has no section. It opens as a blank question equal
// to a new one, and the count stays 3. A count of 0 gives the same state as a fresh window.
TEST_F(EditorWindow, OpeningOddFiles) {
    open(writeTest("three.tst", 3, 2));  // sections for 1 and 2 only
    EXPECT_EQ(text("lblOf"), "of 3");
    questionsTab(0);
    moveTo(3);
    EXPECT_EQ(text("txtQuestion"), "");
    EXPECT_EQ(get<QComboBox>("cmbType")->currentText(), "One answer");
    EXPECT_EQ(*doc().Current(), QuestionRecord());

    open(writeTest("none.tst", 0));
    EXPECT_EQ(text("lblQuestion"), "0");
    EXPECT_EQ(text("lblOf"), "of 0");
    EXPECT_FALSE(enabled("cmdDelete"));
    EXPECT_EQ(enabledQuestionControls(), QStringList());

    // A cancelled dialog leaves everything as it was, unsaved changes too.
    const QString three = dir.filePath("three.tst");
    open(three);
    tab("TabStrip1", 0);
    type("txtTestName", "x");
    Prompts::queueAnswer(Prompts::Answer::No);  // do not save the changes
    // An empty name stands for a cancelled dialog. Having said No to saving, the author can still
    // back out here: the changes may be dropped only once a file has been chosen and opened, so
    // the caption keeps its "*".
    Prompts::queueFileName("");
    click("cmdOpen");
    EXPECT_EQ(caption(), "Calvedit - " + three + "*");
    EXPECT_EQ(text("txtTestName"), "Tx");
    EXPECT_EQ(doc().QuestionCount(), 3);
    EXPECT_TRUE(doc().Modified());
}

// A file that is no test is not opened: the test there stays, and the
// author is told why. A missing file is told so too.
TEST_F(EditorWindow, FilesThatAreNoTestsAreNotOpened) {
    const QString test = writeTest("t.tst", 2);
    // The content decides, not the ending: the picture, the bytes and the empty file are all
    // called .tst. The byte array is given its length of 6 because it begins with a zero, where a
    // C string would already end.
    const struct {
        const char* what;
        QString file;
        const char* says;
    } cases[] = {
        {"notes", dir.write("beleske.txt", "Kupiti: hleb, mleko\r\n[ ] pozvati Anu\r\n"), "is not a test"},
        {"a picture", WriteTwoColourPicture(dir, "slika.tst", QSize(8, 8), "BMP"), "is not a test"},
        {"bytes", dir.write("x.tst", QByteArray("\0\x01\x02\xff\xfe\x80", 6)), "is not a test"},
        {"nothing", dir.write("empty.tst", ""), "is not a test"},
        {"missing", dir.filePath("missing.tst"), "does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (doc().Modified())
            Prompts::queueAnswer(Prompts::Answer::No);
        open(test);
        moveTo(2);
        Prompts::clearShown();
        Prompts::queueFileName(c.file);
        click("cmdOpen");
        ASSERT_EQ(kinds(), QStringList({"open", "critical"}));
        // The message has to begin with the full path of the file chosen, so the author knows
        // which one was turned down.
        EXPECT_EQ(Prompts::shown()[1].text.left(c.file.size()), c.file);
        EXPECT_TRUE(Prompts::shown()[1].text.contains(c.says)) << Prompts::shown()[1].text.toStdString();
        EXPECT_EQ(doc().FileName(), test);
        EXPECT_EQ(doc().QuestionCount(), 2);
        EXPECT_EQ(text("txtQuestion"), "q2");
        // Saving now writes the test there, not over the file chosen.
        click("cmdSave");
        EXPECT_EQ(ReadGeneralValues(test).QuestionCount, 2);
    }
}

// What a save would change or lose is told once, on opening; the author may
// still save, knowing.
TEST_F(EditorWindow, OpeningTellsWhatASaveWouldNotKeep) {
    // The file holds three things a save would drop: a comment line, the unknown key Hint, and
    // [Q2] although QuestionCount is 1. The 1500 characters of the question are more than can be
    // typed, yet they have to open whole and must not be named as a loss.
    const QString file = dir.writeCp1250(
        "hand.tst", "; napisano rukom\n[General]\nTestName=T\nQuestionCount=1\n\n[Q1]\nQuestion=" +
                        QString(1500, 'q') + "\nA1=a\nType=0\nCA=1\nHint=x\n\n[Q2]\nQuestion=drugo\n");
    Prompts::queueFileName(file);
    click("cmdOpen");
    ASSERT_EQ(kinds(), QStringList({"open", "exclamation"}));
    const QString said = Prompts::shown()[1].text;
    for (const char* line : {"1 comment line(s)", "[Q1] Hint: a key the format does not have",
                             "[Q2]: a question beyond the 1 that QuestionCount names", "Save As"})
        EXPECT_TRUE(said.contains(line)) << line << "\n" << said.toStdString();
    // Long values are held whole: the question is not among the losses.
    EXPECT_EQ(doc().Current()->Question.size(), 1500);
    questionsTab(0);
    EXPECT_EQ(text("txtQuestion").size(), 1500);
    EXPECT_FALSE(doc().Modified());
}

TEST_F(EditorWindow, MoreQuestionsThanADocumentHolds) {
    // QuestionCount says 40000 and the document stops at 32767, so [Q40000] is in the file but not
    // in memory. Saving over the file would lose it.
    const QString file = dir.writeCp1250(
        "big.tst", "[General]\nTestName=Big\nQuestionCount=40000\n\n[Q1]\nQuestion=q\n[Q40000]\nQuestion=last\n");
    const QByteArray original = dir.read("big.tst");
    open(file);
    ASSERT_EQ(kinds(), QStringList({"open", "exclamation"}));
    const QString said = Prompts::shown()[1].text;
    EXPECT_TRUE(said.contains("40000") && said.contains("32767") && said.contains("Save As")) << said.toStdString();
    EXPECT_EQ(text("lblOf"), "of 32767");
    tab("TabStrip1", 1);
    Prompts::clearShown();
    // The document is full, so Add is refused with a message. A refused Add must change neither
    // the count nor Modified.
    click("cmdInsert");
    ASSERT_EQ(kinds(), QStringList({"exclamation"}));
    EXPECT_EQ(text("lblOf"), "of 32767");
    EXPECT_FALSE(doc().Modified());
    // Save does not write over the bank; it says so.
    Prompts::clearShown();
    click("cmdSave");
    EXPECT_EQ(kinds(), QStringList({"exclamation"}));
    // Compared with the bytes read before the open, so a file that was written anew, even with
    // similar content, would fail.
    EXPECT_EQ(dir.read("big.tst"), original);
}

// ---- The save-changes question ----------------------------------------------------------

TEST_F(EditorWindow, NewWithoutChangesAsksNothing) {
    // New puts in the day's date, yet the document counts as unchanged: a test nobody has touched
    // must not ask about saving.
    click("cmdNew");
    EXPECT_TRUE(Prompts::shown().isEmpty());
    EXPECT_EQ(text("txtDate"), "12-16-2026");
    EXPECT_EQ(caption(), "Calvedit - Untitled");
    EXPECT_FALSE(doc().Modified());
}

TEST_F(EditorWindow, NewAfterChanges) {
    // New goes on only after a save that worked or after No. A cancelled dialog, a failed save and
    // Cancel each have to leave the question "work" and the "*" in place. In fileName, nullptr
    // means that no dialog is expected, while "" means a dialog that is cancelled.
    const struct {
        Prompts::Answer answer;
        const char* fileName;  // for the save dialog; nullptr: not asked
        bool emptied;
        bool saved;
    } cases[] = {
        {Prompts::Answer::Yes, "saved.tst", true, true},
        {Prompts::Answer::Yes, "", false, false},  // save dialog cancelled
        {Prompts::Answer::Yes, "no/such/folder/x.tst", false, false},  // save failed
        {Prompts::Answer::No, nullptr, true, false},
        {Prompts::Answer::Cancel, nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName ? c.fileName : "no dialog");
        // The case before may have left unsaved work behind. Starting anew gives each case exactly
        // one question, and clearShown() below keeps only the prompts of the click itself.
        window->NewTest();
        doc().Add();
        doc().setQuestionText("work");
        Prompts::clearShown();
        Prompts::queueAnswer(c.answer);
        const QString target = c.fileName && *c.fileName ? dir.filePath(c.fileName) : QString();
        if (c.fileName)
            Prompts::queueFileName(target);
        if (c.saved)
            findingsAnsweredNo();  // the question has no answers
        click("cmdNew");
        // The expected prompts grow with the case. A save that works gives beep, question, save,
        // and then beep and question again for the check's findings. A save that fails gives beep,
        // question, save, critical. With No or Cancel the list ends after the first question.
        QStringList expectedKinds = {"beep", "question"};
        if (c.fileName)
            expectedKinds << "save";
        if (c.fileName && *c.fileName && !c.saved)
            expectedKinds << "critical";
        if (c.saved)
            expectedKinds << "beep" << "question";
        EXPECT_EQ(kinds(), expectedKinds);
        EXPECT_EQ(Prompts::shown()[1].text, "Do You want to save changes?");
        EXPECT_EQ(Prompts::shown()[1].title, "Calvedit");
        EXPECT_TRUE(Prompts::shown()[1].withCancel);
        EXPECT_EQ(doc().QuestionCount(), c.emptied ? 0 : 1);
        EXPECT_EQ(doc().Modified(), !c.emptied);
        EXPECT_EQ(caption(), c.emptied ? "Calvedit - Untitled" : "Calvedit - Untitled*");
        // A failed save must not leave a file behind, and a good one must have written it.
        if (!target.isEmpty()) {
            EXPECT_EQ(QFile::exists(target), c.saved);
        }
    }
}

TEST_F(EditorWindow, OpenIsCancelledWhenTheSaveFails) {
    // A small file system that is filled up lets the write itself fail, not the choice of folder.
    // Where it cannot be mounted the test is skipped, as nothing else here would show the same
    // failure.
    TinyFileSystem fs(64 * 1024);
    if (!fs.mounted())
        GTEST_SKIP() << fs.skipReason().toStdString();
    for (int n = 0; n < 500; ++n) {
        doc().Add();
        doc().setQuestionText(QString(100, 'q'));
    }
    ASSERT_TRUE(fs.fillSpace());
    const QString target = fs.filePath("full.tst");
    Prompts::queueAnswer(Prompts::Answer::Yes);
    Prompts::queueFileName(target);
    click("cmdOpen");
    // The list ends with the error: no "open" follows, so the file dialog never came up and the
    // 500 questions could not be replaced.
    ASSERT_EQ(kinds(), QStringList({"beep", "question", "save", "critical"}));
    const QString message = Prompts::shown()[3].text;
    EXPECT_TRUE(message.contains(target)) << message.toStdString();
    EXPECT_EQ(doc().QuestionCount(), 500);
    EXPECT_TRUE(doc().Modified());
    EXPECT_EQ(caption(), "Calvedit - Untitled*");
}

TEST_F(EditorWindow, SaveFailureKeepsTheDocumentUnsaved) {
    const QString file = writeTest("t.tst", 2);
    open(file);
    type("txtTestName", "x");
    Prompts::clearShown();
    // Neither folder of this path exists. The save has to fail, and not create them.
    const QString target = dir.filePath("missing/folder/t.tst");
    Prompts::queueFileName(target);
    click("cmdSaveAs");
    ASSERT_EQ(kinds(), QStringList({"save", "critical"}));
    // What happened, and what to do.
    const QString message = Prompts::shown()[1].text;
    EXPECT_TRUE(message.contains(target)) << message.toStdString();
    EXPECT_TRUE(message.contains("the folder " + QFileInfo(target).path() + " does not exist"))
        << message.toStdString();
    EXPECT_TRUE(message.contains("Save As")) << message.toStdString();
    EXPECT_EQ(Prompts::shown()[1].title, "Calvedit");
    EXPECT_TRUE(doc().Modified());
    // The document keeps the name it had, so the next plain Save goes to the old file and not to
    // the one that could not be written.
    EXPECT_EQ(doc().FileName(), file);
    EXPECT_EQ(caption(), "Calvedit - " + file + "*");
}

TEST_F(EditorWindow, PicturesThatCouldNotBeCopiedAreReported) {
    doc().Add();
    // The picture never existed, so it cannot be copied beside the test. The save still counts as
    // done, with a message that names the picture, and the findings question comes only after that
    // message.
    doc().setPicture(dir.filePath("gone.jpg"));
    Prompts::queueFileName(dir.filePath("p.tst"));
    findingsAnsweredNo();
    click("cmdSaveAs");
    ASSERT_EQ(kinds(), QStringList({"save", "exclamation", "beep", "question"}));
    EXPECT_TRUE(Prompts::shown()[1].text.contains("gone.jpg"));
    EXPECT_FALSE(doc().Modified());
}

// The button and the window's own close have to ask the same question. close() returns false when
// the window refuses, and the question added at the start has to survive both times it is
// cancelled.
TEST_F(EditorWindow, QuitAndClosingAskAlike) {
    doc().Add();
    Prompts::queueAnswer(Prompts::Answer::Cancel);
    click("cmdQuit");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(kinds(), QStringList({"beep", "question"}));
    EXPECT_EQ(doc().QuestionCount(), 1);

    // The title bar's close button or the window manager.
    Prompts::clearShown();
    Prompts::queueAnswer(Prompts::Answer::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(kinds(), QStringList({"beep", "question"}));
    EXPECT_TRUE(window->isVisible());

    Prompts::clearShown();
    Prompts::queueAnswer(Prompts::Answer::No);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());

    // Nothing unsaved: closes without a question.
    window->show();
    window->NewTest();
    Prompts::clearShown();
    click("cmdQuit");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(Prompts::shown().isEmpty());
}

// ---- Pictures ----------------------------------------------------------------------------

TEST_F(EditorWindow, PictureSubPanelAsItStarts) {
    questionsTab(2);
    EXPECT_EQ(get<QPushButton>("cmdLoadPicture")->text(), "Load");
    EXPECT_EQ(get<QPushButton>("cmdClearPicture")->text(), "Clear");
    auto* image = get<QLabel>("Image1");
    EXPECT_EQ(image->size(), QSize(241, 193));
    EXPECT_NE(image->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(image->hasScaledContents());
    EXPECT_NE(get<QLabel>("lblPicture")->frameShape(), QFrame::NoFrame);
    // The labels start as "Width:" with nothing after the colon, while showing a question without
    // a picture gives "Width: " with a space. The texts are compared exactly, so the two states
    // have to be kept apart in each expectation.
    EXPECT_EQ(pictureTexts(), QStringList({"", "Width:", "Height:", "Colors:"}));
    EXPECT_TRUE(preview().isNull());
    // What a screen reader says for each: the caption, or the caption of
    // the label before the box and the preview.
    const struct {
        const char* name;
        const char* said;
    } names[] = {{"lblPicture", "Picture"}, {"Image1", "Picture"},
                 {"cmdLoadPicture", "Load"}, {"cmdClearPicture", "Clear"}};
    for (const auto& n : names) {
        // Asks the accessibility interface, which is what a screen reader reads. The preview and
        // the path box have no caption of their own and take theirs from the label "Picture".
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(get(n.name));
        ASSERT_TRUE(a) << n.name;
        EXPECT_EQ(a->text(QAccessible::Name), n.said) << n.name;
    }
}

TEST_F(EditorWindow, LoadAndClearFromTheKeyboard) {
    const QString bmp = WriteTwoColourPicture(dir, "p/map.bmp", QSize(64, 32), "BMP");
    add(2);
    // Tab moves the focus only within an active window, so the headless window has to be made
    // active first.
    QApplication::setActiveWindow(window.get());
    get("TabStrip2")->setFocus();
    QTest::keyClick(get("TabStrip2"), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), get("cmdLoadPicture"));
    Prompts::queueFileName(bmp);
    QTest::keyClick(get("cmdLoadPicture"), Qt::Key_Space);
    EXPECT_EQ(doc().Current()->Picture, bmp);
    QTest::keyClick(get("cmdLoadPicture"), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), get("cmdClearPicture"));
    QTest::keyClick(get("cmdClearPicture"), Qt::Key_Space);
    EXPECT_EQ(doc().Current()->Picture, "");
}

TEST_F(EditorWindow, LoadShowsThePictureAndWhatItsHeaderSays) {
    // The path is stored and shown in all cases, even for a file that is no picture, where the
    // numbers are 0. The numbers come from the header, so they also show when the pixels cannot:
    // 60000 x 50000 at 3 bytes each would take 9,000,000,000 bytes, and cut.bmp has a header and
    // nothing else. Only the preview is left out then.
    const struct {
        const char* name;
        QString path;
        QStringList info;  // width, height, colours
        bool preview;
    } cases[] = {
        {"24-bit bmp", WriteTwoColourPicture(dir, "p/map.bmp", QSize(640, 480), "BMP"),
         {"Width: 640", "Height: 480", "Colors: 24 bit"}, true},
        {"jpeg", WriteTwoColourPicture(dir, "p/photo.jpg", QSize(300, 200), "JPG"),
         {"Width: 300", "Height: 200", "Colors: 24 bit"}, true},
        {"gif", dir.write("p/dots.gif", TinyGif()), {"Width: 2", "Height: 1", "Colors: 1 bit"}, true},
        {"unknown format", dir.write("p/notes.gif", "just some text"),
         {"Width: 0", "Height: 0", "Colors: 0 bit"}, false},
        // A header asking for gigabytes: the numbers show, nothing is decoded.
        {"huge", dir.writeSparse("p/huge.bmp", BmpHeader(60000, 50000, 24), qint64(1) << 32),
         {"Width: 60000", "Height: 50000", "Colors: 24 bit"}, false},
        {"pixels missing", dir.write("p/cut.bmp", BmpHeader(640, 480, 24)),
         {"Width: 640", "Height: 480", "Colors: 24 bit"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (doc().Modified())
            Prompts::queueAnswer(Prompts::Answer::No);
        open(writeTest("one.tst", 1));
        questionsTab(2);
        Prompts::clearShown();
        loadPicture(c.path);
        // A picture without a preview brings up no message: the file dialog is the only prompt
        // expected in any case.
        ASSERT_EQ(kinds(), QStringList({"open"}));
        EXPECT_EQ(Prompts::shown()[0].text, "Picture files|*.jpg;*.bmp;*.gif|All files (*.*)|*.*");
        EXPECT_EQ(pictureTexts(), QStringList({c.path}) + c.info);
        EXPECT_EQ(doc().Current()->Picture, c.path);
        EXPECT_TRUE(doc().Modified());
        EXPECT_EQ(!preview().isNull(), c.preview);
        if (QString(c.name) == "24-bit bmp")
            expectTwoColourPreview();
    }
}

// Clear empties the panel; it is an edit when there was a picture to clear.
TEST_F(EditorWindow, ClearEmptiesThePanel) {
    const QString bmp = WriteTwoColourPicture(dir, "p/map.bmp", QSize(40, 40), "BMP");
    add(2);
    loadPicture(bmp);
    ASSERT_FALSE(preview().isNull());
    Prompts::queueFileName("");  // a cancelled dialog changes nothing
    click("cmdLoadPicture");
    EXPECT_EQ(doc().Current()->Picture, bmp);
    EXPECT_FALSE(preview().isNull());

    const struct {
        const char* name;
        bool hadPicture;
    } cases[] = {{"with a picture", true}, {"without one", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.hadPicture)
            loadPicture(bmp);
        // Saved through the document, without the window's prompts, so that Modified is false and
        // anything set afterwards is the work of Clear.
        doc().Save(dir.filePath("c.tst"), kNow);
        ASSERT_FALSE(doc().Modified());
        click("cmdClearPicture");
        EXPECT_EQ(pictureTexts(), QStringList({"", "Width: ", "Height: ", "Colors: "}));
        EXPECT_TRUE(preview().isNull());
        EXPECT_EQ(doc().Current()->Picture, "");
        // Without a picture Clear changes nothing in the question, so it must not bring up the
        // question about saving later.
        EXPECT_EQ(doc().Modified(), c.hadPicture);
    }
}

TEST_F(EditorWindow, WithoutAQuestionAPictureIsShownButNotStored) {
    // A header alone is enough here, since the labels need no pixels.
    const QString bmp = dir.write("p/map.bmp", BmpHeader(5, 6, 24));
    questionsTab(2);
    loadPicture(bmp);
    EXPECT_EQ(pictureTexts(), QStringList({bmp, "Width: 5", "Height: 6", "Colors: 24 bit"}));
    EXPECT_FALSE(doc().Modified());  // nothing was stored
    EXPECT_EQ(doc().QuestionCount(), 0);
    // A question added afterwards starts without it.
    click("cmdInsert");
    // The picture on the panel belonged to no question. Add has to empty the panel as well as the
    // record, or the author would see a picture that is not going to be saved.
    EXPECT_EQ(doc().Current()->Picture, "");
    EXPECT_EQ(pictureTexts(), QStringList({"", "Width: ", "Height: ", "Colors: "}));
}

TEST_F(EditorWindow, UntitledPictureIsShownAgainWithItsQuestion) {
    const QString bmp = WriteTwoColourPicture(dir, "p/map.bmp", QSize(640, 480), "BMP");
    add(2);
    loadPicture(bmp);
    add(2);
    EXPECT_EQ(pictureTexts(), QStringList({"", "Width: ", "Height: ", "Colors: "}));
    EXPECT_TRUE(preview().isNull());
    moveTo(1);
    EXPECT_EQ(pictureTexts(),
              QStringList({bmp, "Width: 640", "Height: 480", "Colors: 24 bit"}));
    expectTwoColourPreview();

    // Deleting the only question, and New, leave the cleared labels.
    for (const char* step : {"delete", "new"}) {
        SCOPED_TRACE(step);
        moveTo(1);
        ASSERT_FALSE(preview().isNull());
        if (QString(step) == "delete") {
            // The second question, which has no picture, goes first. The last delete is then that
            // of the question whose picture is on the panel.
            moveTo(2);
            Prompts::queueAnswer(Prompts::Answer::Yes);
            click("cmdDelete");
            moveTo(1);
            ASSERT_FALSE(preview().isNull());
            Prompts::queueAnswer(Prompts::Answer::Yes);
            click("cmdDelete");
        } else {
            Prompts::queueAnswer(Prompts::Answer::No);
            click("cmdNew");
        }
        EXPECT_EQ(pictureTexts(), QStringList({"", "Width:", "Height:", "Colors:"}));
        EXPECT_TRUE(preview().isNull());
        // The deletes used up both questions, so the "new" step gets the same two again: the first
        // with the picture, the second without.
        if (QString(step) == "delete") {
            add(2);
            loadPicture(bmp);
            add(2);
        }
    }
}

TEST_F(EditorWindow, TitledTestShowsAChosenPictureBeforeAndAfterSaving) {
    const QString bmp = WriteTwoColourPicture(dir, "elsewhere/map.bmp", QSize(640, 480), "BMP");
    const QString file = writeTest("t/geo.tst", 2);
    open(file);
    questionsTab(2);
    loadPicture(bmp);
    // Going away and back makes the window load the picture again from what the record holds.
    moveTo(2);
    moveTo(1);
    // Before saving: from the path chosen, not resolved against the test.
    const QStringList info = {"Width: 640", "Height: 480", "Colors: 24 bit"};
    EXPECT_EQ(pictureTexts(), QStringList({bmp}) + info);
    expectTwoColourPreview();

    click("cmdSave");
    // Saving turns the chosen path into a reference that starts with a backslash and names a
    // folder after the test: geo.tst gets \geo_files\map.bmp. The file itself is copied there byte
    // for byte.
    EXPECT_TRUE(dir.read("t/geo.tst").contains("\r\nPicture=\\geo_files\\map.bmp\r\n"));
    EXPECT_EQ(dir.read("t/geo_files/map.bmp"), dir.read("elsewhere/map.bmp"));
    // After saving: the copy the file names, under its reference, as the
    // station sees it; the same again once the test is opened anew.
    const QStringList saved = QStringList({"\\geo_files\\map.bmp"}) + info;
    // With the chosen file out of the way, the preview can come only from the copy beside the
    // test.
    ASSERT_TRUE(QFile::rename(bmp, bmp + ".moved"));
    moveTo(2);
    moveTo(1);
    EXPECT_EQ(pictureTexts(), saved);
    expectTwoColourPreview();
    open(file);
    questionsTab(2);
    EXPECT_EQ(pictureTexts(), saved);
    expectTwoColourPreview();
}

// Save As into another folder of a test holding both stored pictures and
// pictures chosen in this session: every picture shows again in the editor
// and at the station, and again after a second move.
TEST_F(EditorWindow, SaveAsTakesEveryPictureAlong) {
    WriteTwoColourPicture(dir, "old/a_files/map.bmp", QSize(640, 480), "BMP");
    WriteTwoColourPicture(dir, "old/a_files/river.jpg", QSize(300, 200), "JPG");
    const QString chosenBmp = WriteTwoColourPicture(dir, "pics/lake.bmp", QSize(200, 100), "BMP");
    const QString chosenGif = dir.write("pics/dots.gif", TinyGif());
    // Q1 and Q2 refer to stored pictures, and Q3 and Q4 get theirs in this session. Q2 writes
    // \A_FILES\River.JPG for the file a_files/river.jpg, so it has to be found whatever the case
    // of its letters, also where the file system tells them apart.
    const QString old = dir.writeCp1250(
        "old/a.tst",
        "[General]\nTestName=T\nQuestionCount=4\n\n"
        "[Q1]\nQuestion=q1\nA1=a\nPicture=\\a_files\\map.bmp\n\n"
        "[Q2]\nQuestion=q2\nA1=a\nPicture=\\A_FILES\\River.JPG\n\n"
        "[Q3]\nQuestion=q3\nA1=a\n\n[Q4]\nQuestion=q4\nA1=a\n");
    open(old);
    questionsTab(2);
    moveTo(3);
    loadPicture(chosenBmp);
    moveTo(4);
    loadPicture(chosenGif);

    const QStringList info[] = {{"Width: 640", "Height: 480", "Colors: 24 bit"},
                                {"Width: 300", "Height: 200", "Colors: 24 bit"},
                                {"Width: 200", "Height: 100", "Colors: 24 bit"},
                                {"Width: 2", "Height: 1", "Colors: 1 bit"}};
    // Read before the first save and in the order of the questions, so each copy is compared with
    // the file it began as, even after two moves.
    const QByteArray originals[] = {dir.read("old/a_files/map.bmp"),
                                    dir.read("old/a_files/river.jpg"), dir.read("pics/lake.bmp"),
                                    dir.read("pics/dots.gif")};
    // The second save starts from what the first one left. It shows that pictures chosen in the
    // session are by then handled like stored ones and move along again.
    const char* targets[] = {"new/b.tst", "third/c.tst"};
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        // The folder is made first, because Save As into a folder that does not exist fails.
        QDir().mkpath(QFileInfo(dir.filePath(target)).path());
        const QString saved = dir.filePath(target);
        Prompts::clearShown();
        Prompts::queueFileName(saved);
        findingsAnsweredNo();  // no correct answers marked
        click("cmdSaveAs");
        // No "exclamation" may stand between the dialog and the findings: it would mean that a
        // picture was not copied.
        ASSERT_EQ(kinds(), QStringList({"save", "beep", "question"}));
        ASSERT_EQ(doc().FileName(), saved);

        // The station: each question's picture resolves to a copy beside the
        // new file holding the original's bytes.
        for (int n = 1; n <= 4; ++n) {
            const QuestionValues v = ReadQuestionValues(saved, n);
            ASSERT_FALSE(v.Picture.isEmpty()) << n;
            EXPECT_TRUE(v.Picture.startsWith("\\a_files\\") || v.Picture.startsWith("\\b_files\\"))
                << v.Picture.toStdString();
            const QString copy = FindPictureFile(saved, v.Picture);
            ASSERT_FALSE(copy.isEmpty()) << n << " " << v.Picture.toStdString();
            // The copy has to lie under the new file's own folder. A path back into old or pics
            // would show today and break once those folders are gone.
            EXPECT_TRUE(copy.startsWith(QDir::toNativeSeparators(QFileInfo(saved).path())));
            EXPECT_EQ(ResolvePicturePath(saved, v.Picture), copy);
            QFile f(copy);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), originals[n - 1]) << n;
        }
        // The editor, now and after opening the saved test again.
        for (const char* when : {"saved", "reopened"}) {
            // The first pass reads the document that was just saved, the second the one read back
            // from the file. Both have to show the same.
            SCOPED_TRACE(when);
            if (QString(when) == "reopened") {
                open(saved);
                questionsTab(2);
            }
            for (int n = 1; n <= 4; ++n) {
                moveTo(n);
                // The first text, the reference, is left out here because it depends on where the
                // picture was stored; it is compared with the saved file below.
                EXPECT_EQ(pictureTexts().mid(1), info[n - 1]) << n;
                EXPECT_FALSE(preview().isNull()) << n;
                EXPECT_EQ(text("lblPicture"), ReadQuestionValues(saved, n).Picture) << n;
            }
        }
    }
}

}  // namespace
