// SPDX-License-Identifier: GPL-3.0-or-later
// Test selection: the list, the start rule, what "Početak" records and shows.
#include "catalogue.h"
#include "frmstart.h"
#include "stationkit.h"
#include "startrule.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace calvex;

namespace {

// ---- the rule on its own ----------------------------------------------------

TEST(StartRule, Table) {
    // The count and minutes are texts, as typed into the boxes; questions is the number the test
    // holds.
    struct Case {
        bool chosen;
        int questions;
        const char* count;
        const char* minutes;
        bool enabled;
    };
    // The typed count is compared with the test before it is rounded: "10.4" is refused for 10
    // questions although it would round to 10. Rounding is half to even, so "0.5" gives 0 and is
    // refused, while "1.5" gives 2. Minutes must stay below 300 as typed, which lets "299.9" pass.
    const Case cases[] = {
        {true, 10, "10", "20", true},
        {true, 10, "11", "20", false},
        {true, 10, "10.4", "20", false},
        {true, 10, "9.5", "20", true},
        {true, 20, "12abc", "20", true},
        {true, 20, " 1 2 ", "20", true},
        {true, 10, "0", "20", false},
        {true, 10, "-3", "20", false},
        {true, 10, "", "20", false},
        {true, 10, "0.4", "20", false},  // rounds to no question at all
        {true, 10, "0.6", "20", true},
        {true, 10, "0.5", "20", false},  // half to even: 0
        {true, 10, "1.5", "20", true},
        {true, 10, "10", "299", true},
        {true, 10, "10", "299.9", true},
        {true, 10, "10", "300", false},
        {true, 10, "10", "0", false},
        {true, 10, "10", "1.5", true},
        {true, 10, "10", "abc", false},
        {true, 10, "10", "0.001", false},  // 0.06 seconds is no time at all
        {true, 0, "1", "20", false},
        {false, 10, "10", "20", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanStartTest(c.chosen, qint16(c.questions), c.count, c.minutes), c.enabled)
            << c.questions << " / " << c.count << " / " << c.minutes;
}

TEST(StartRule, PlanRecordsRoundedCountSecondsAndPanelTexts) {
    struct Case {
        const char* count;
        const char* minutes;
        int asked;
        int seconds;
        const char* panel3Minutes;
    };
    // The panel shows the stored seconds divided by 60, not the typed text: "1.0166" minutes are
    // 60.996 seconds, stored as 61 and shown as 61 / 60. Half to even gives 10 for both "9.5" and
    // "10.5".
    const Case cases[] = {
        {"9.5", "20", 10, 1200, "20"},
        {"10.5", "1.5", 10, 90, "1.5"},
        {"3", "299", 3, 17940, "299"},
        {"3", "0.75", 3, 45, "0.75"},
        {"3", "1.0166", 3, 61, "1.01666666666667"},
    };
    for (const Case& c : cases) {
        const auto plan = PlanStart(20, c.count, c.minutes, "Pitanja:", "Trajanje:", QLocale::c());
        // There is no plan when the rule refuses the input, so this must hold before plan is read.
        ASSERT_TRUE(plan) << c.count << " " << c.minutes;
        EXPECT_EQ(plan->AskedCount, c.asked);
        EXPECT_EQ(plan->TimeLimitSeconds, c.seconds);
        EXPECT_EQ(plan->Panel2, QStringLiteral(" Pitanja: %1  ").arg(c.asked));
        EXPECT_EQ(plan->Panel3, QStringLiteral(" Trajanje: %1 min  ").arg(c.panel3Minutes));
    }
    // 21 of 20 questions fails the same rule as CanStartTest, and no plan comes back.
    EXPECT_FALSE(PlanStart(20, "21", "10", "", "", QLocale::c()));
}

TEST(StartRule, MinutesUseTheSystemDecimalSeparator) {
    // The argument is in seconds: 90 / 60 is written with the locale's decimal separator, and
    // 12000 / 60 comes out as a plain 200.
    EXPECT_EQ(MinutesText(90, QLocale(QLocale::German)), "1,5");
    EXPECT_EQ(MinutesText(90, QLocale::c()), "1.5");
    EXPECT_EQ(MinutesText(12000, QLocale(QLocale::English)), "200");
    // Without language texts only the blanks and the numbers remain.
    const auto plan = PlanStart(20, "5", "1.5", "", "", QLocale(QLocale::German));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->Panel2, "  5  ");
    EXPECT_EQ(plan->Panel3, "  1,5 min  ");
}

// ---- the window -------------------------------------------------------------

class Start : public ::testing::Test {
protected:
    // Declared before form, so it is destroyed after it: the window works on the state and the
    // shell held in kit.
    StationKit kit;
    std::unique_ptr<frmStart> form;

    // Each call gives the path, name, number of questions, minutes and code of a test. The names
    // are not written in alphabetical order and one starts in lower case, so that the sorting has
    // something to do.
    void SetUp() override {
        kit.test("tests/geo.tst", "Geografija", "12", "15", "GEO-01");
        kit.test("tests/mat.tst", "matematika", "50", "45", "MATH-01");
        kit.test("tests/abc.tst", "Brzi test", "10", "5", "B");
        kit.test("tests/small.tst", "Zadnji", "30", "299", "Z");
    }
    // Kept out of SetUp because a language file or status texts have to be in place before the
    // window is built. A second call replaces the window with a new one on the same state.
    void open() {
        form = std::make_unique<frmStart>(kit.state, kit.shell);
        form->show();
        // Keyboard focus needs an active window; showing the form does not guarantee that it is
        // one.
        QApplication::setActiveWindow(form.get());
    }
    QComboBox* list(const char* name) { return form->findChild<QComboBox*>(name); }
    QPushButton* button(const char* name) { return form->findChild<QPushButton*>(name); }
    QLabel* label(const char* name) { return form->findChild<QLabel*>(name); }
    void choose(const QString& itemText) {
        // findText returns -1 for an unknown text, and setting that index would silently clear the
        // choice. The assertion leaves just this helper, and the test itself goes on.
        const int i = list("cmbIspit")->findText(itemText);
        ASSERT_GE(i, 0) << itemText.toStdString();
        list("cmbIspit")->setCurrentIndex(i);
    }
    void type(const char* listName, const QString& text) {
        QComboBox* box = list(listName);
        // Works on the editable boxes alone, since lineEdit() is null for the others. The old text
        // is deleted by key first, so an empty text really empties the box, and the changes arrive
        // as a user's typing would.
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(box->lineEdit(), text);
    }
    bool startEnabled() { return button("cmdStart")->isEnabled(); }
};

TEST_F(Start, ControlsCaptionsAndGeometry) {
    open();
    EXPECT_EQ(form->objectName(), "frmStart");
    // There are 15 twips to a pixel here: 7665 / 15 = 511 and 2490 / 15 = 166. The same factor
    // turns 2400 twips into x = 160 below.
    EXPECT_EQ(form->size(), QSize(511, 166));  // 7665 x 2490 twips
    const std::pair<const char*, const char*> captions[] = {
        {"Label2", "Izbor ispita"}, {"Label1_0", "Ispit:"},    {"lblPitanja", "Broj pitanja:"},
        {"lblTrajanje", "Trajanje:"}, {"Label1_1", "minuta"},
    };
    for (const auto& [name, text] : captions) {
        ASSERT_TRUE(label(name)) << name;
        EXPECT_EQ(label(name)->text(), text) << name;
    }
    EXPECT_EQ(button("cmdQuit")->text(), "Odustani");
    EXPECT_EQ(button("Command1")->text(), "< Nazad");
    EXPECT_EQ(button("cmdStart")->text(), QString::fromUtf8("Početak"));
    EXPECT_TRUE(button("cmdStart")->isDefault());
    EXPECT_FALSE(startEnabled());
    ASSERT_TRUE(form->findChild<QWidget*>("Shape3"));

    EXPECT_FALSE(list("cmbIspit")->isEditable());
    EXPECT_TRUE(list("cmbBrojPitanja")->isEditable());
    EXPECT_TRUE(list("cmbVreme")->isEditable());
    for (const char* name : {"cmbIspit", "cmbBrojPitanja", "cmbVreme"}) {
        EXPECT_EQ(list(name)->x(), 160) << name;  // 2400 twips
        EXPECT_EQ(list(name)->currentText(), "") << name;
    }
    EXPECT_EQ(list("cmbIspit")->width(), 345);
    EXPECT_EQ(list("cmbVreme")->width(), 89);
    EXPECT_LT(list("cmbIspit")->y(), list("cmbBrojPitanja")->y());
    EXPECT_LT(list("cmbBrojPitanja")->y(), list("cmbVreme")->y());
    EXPECT_LT(button("cmdQuit")->x(), button("Command1")->x());
    EXPECT_LT(button("Command1")->x(), button("cmdStart")->x());

    // These offers do not depend on a test. A count of 50 can be picked for a test with 10
    // questions, and it is the start rule that keeps it out.
    QStringList counts, minutes;
    for (int i = 0; i < list("cmbBrojPitanja")->count(); ++i)
        counts << list("cmbBrojPitanja")->itemText(i);
    for (int i = 0; i < list("cmbVreme")->count(); ++i)
        minutes << list("cmbVreme")->itemText(i);
    EXPECT_EQ(counts, (QStringList{"10", "20", "30", "40", "50"}));
    EXPECT_EQ(minutes,
              (QStringList{"10", "20", "30", "40", "50", "60", "90", "120", "150", "180"}));
}

TEST_F(Start, ListIsSortedWithoutCaseAndEachItemLeadsToItsEntry) {
    open();
    QComboBox* tests = list("cmbIspit");
    QStringList items;
    for (int i = 0; i < tests->count(); ++i) {
        items << tests->itemText(i);
        // The item data is the entry's number in TestCatalogue counted from 1, hence the entry - 1
        // below. Missing data reads as 0 and fails the next assertion before it can be used as an
        // index.
        const int entry = tests->itemData(i).toInt();
        ASSERT_GE(entry, 1);
        EXPECT_EQ(CatalogueItemText(kit.state.TestCatalogue[entry - 1]), tests->itemText(i));
    }
    // Sorting by character codes would put "matematika" last, since lower case letters come after
    // upper case ones.
    EXPECT_EQ(items, (QStringList{"Brzi test (B)", "Geografija (GEO-01)", "matematika (MATH-01)",
                                  "Zadnji (Z)"}));
    EXPECT_EQ(tests->currentIndex(), -1);
}

TEST_F(Start, FocusStartsInTheTestListAndTabFollowsTheLists) {
    open();
    EXPECT_EQ(form->focusWidget(), list("cmbIspit"));
    // Tab passes over disabled widgets, so a test and a valid count are needed to bring cmdStart
    // into the order.
    choose("Brzi test (B)");
    type("cmbBrojPitanja", "5");
    ASSERT_TRUE(startEnabled());
    list("cmbIspit")->setFocus();
    QStringList order;
    for (int i = 0; i < 6; ++i) {
        order << form->focusWidget()->objectName();
        QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QStringList{"cmbIspit", "cmbBrojPitanja", "cmbVreme", "cmdStart", "cmdQuit",
                                  "Command1"}));
}

// The test list looks at opening as it does when Tab brings the focus to it.
TEST_F(Start, TheTestListShowsItsFocusFromTheStart) {
    open();
    QComboBox* tests = list("cmbIspit");
    ASSERT_EQ(form->focusWidget(), tests);
    // Three pictures of the same box are compared: at opening, without the focus, and after Tab
    // has brought the focus back.
    const QImage atStart = tests->grab().toImage();
    QTest::keyClick(tests, Qt::Key_Tab);
    ASSERT_NE(form->focusWidget(), tests);
    const QImage unfocused = tests->grab().toImage();
    // Limited to ten key presses, so a box that Tab does not reach fails the assertion below
    // instead of looping for ever.
    for (int i = 0; i < 10 && form->focusWidget() != tests; ++i)
        QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(form->focusWidget(), tests);
    const QImage byTab = tests->grab().toImage();
    // If the style drew both states alike, the comparison with the opening picture would prove
    // nothing.
    ASSERT_TRUE(byTab != unfocused) << "the style shows no keyboard focus";
    EXPECT_TRUE(atStart == byTab) << "no focus cue at opening";
}

TEST_F(Start, ChoosingATestSuggestsItsTimeAndKeepsTheCount) {
    open();
    // The count is typed before a test is chosen, to show that the choice fills in the minutes and
    // leaves the count alone.
    type("cmbBrojPitanja", "7");
    EXPECT_FALSE(startEnabled());  // no test chosen yet
    choose("matematika (MATH-01)");
    EXPECT_EQ(list("cmbVreme")->currentText(), "45");
    EXPECT_EQ(list("cmbBrojPitanja")->currentText(), "7");
    EXPECT_TRUE(startEnabled());
    // Without a language text the caption stays as it is.
    EXPECT_EQ(label("lblPitanja")->text(), "Broj pitanja:");
}

TEST_F(Start, MaxCaptionIsRebuiltFromTheLanguageText) {
    kit.language("1022=Broj pitanja\n");
    open();
    EXPECT_EQ(label("lblPitanja")->text(), "Broj pitanja");
    choose("matematika (MATH-01)");
    EXPECT_EQ(label("lblPitanja")->text(), "Broj pitanja (Max 50):");
    // The second choice matters: the caption has to be built from the language text again. Adding
    // to the shown caption would leave "(Max 50):" in it.
    choose("Zadnji (Z)");
    EXPECT_EQ(label("lblPitanja")->text(), "Broj pitanja (Max 30):");
}

TEST_F(Start, RuleFollowsTheBoxesAsTheyAreTyped) {
    open();
    choose("Brzi test (B)");  // 10 questions, 5 minutes
    struct Case {
        const char* count;
        const char* minutes;
        bool enabled;
    };
    const Case cases[] = {
        {"10", "5", true},    {"11", "5", false},     {"10.4", "5", false},
        {"9.5", "5", true},   {"0.4", "5", false},    {"10", "299", true},
        {"10", "300", false}, {"10", "0", false},     {"10", "1.5", true},
        {"", "5", false},
    };
    // Both boxes are retyped for each case, so the button passes through mixed states in between;
    // what counts is its state after the second box.
    for (const Case& c : cases) {
        type("cmbBrojPitanja", c.count);
        type("cmbVreme", c.minutes);
        EXPECT_EQ(startEnabled(), c.enabled) << c.count << " / " << c.minutes;
    }
    // A choice from the list counts as a change too.
    type("cmbBrojPitanja", "99");
    // 99 is more than the 10 questions of this test. Without a disabled button here, the check
    // after the choice from the list would show nothing.
    ASSERT_FALSE(startEnabled());
    list("cmbBrojPitanja")->setCurrentIndex(0);  // "10"
    EXPECT_TRUE(startEnabled());
}

TEST_F(Start, PocetakRecordsTheRunAndWritesPanelsTwoAndThree) {
    kit.language("3000=Pitanja:\n3001=Trajanje:\n");
    open();
    choose("Geografija (GEO-01)");
    // "9.5" must be recorded as 10 questions and "1.5" minutes as 90 seconds, so the rounded
    // values are what reaches the state and the panels.
    type("cmbBrojPitanja", "9.5");
    type("cmbVreme", "1.5");
    ASSERT_TRUE(startEnabled());
    // The key goes to the line edit and not to the button: cmdStart is the default button and has
    // to answer from within a box.
    QTest::keyClick(list("cmbVreme")->lineEdit(), Qt::Key_Return);  // Enter answers "Početak"

    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->nextStep(), Step::Test);
    const TestInfo* chosen = kit.state.selectedTest();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->TestName, "Geografija");
    EXPECT_EQ(chosen->AskedCount, 10);
    EXPECT_EQ(kit.state.TimeLimitSeconds, 90);
    EXPECT_EQ(kit.shell.statusText(2), " Pitanja: 10  ");
    // The panel uses the system's decimal separator, so the expected text is built with the same
    // locale and not written out as 1.5.
    EXPECT_EQ(kit.shell.statusText(3),
              QStringLiteral(" Trajanje: %1 min  ").arg(QLocale::system().toString(1.5)));
}

TEST_F(Start, EnterDoesNothingWhileStartIsDisabledAndEscIsNotAnswered) {
    open();
    choose("Brzi test (B)");
    // 11 is one more than the test has, which keeps cmdStart disabled.
    type("cmbBrojPitanja", "11");
    QTest::keyClick(list("cmbBrojPitanja")->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    QTest::keyClick(list("cmbBrojPitanja")->lineEdit(), Qt::Key_Escape);
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    // Closing the window is refused as well.
    form->close();
    EXPECT_TRUE(form->isVisible());
    // Choosing a test in the list does not select it in the state; that waits for cmdStart. 0
    // means no selection, as the entries count from 1.
    EXPECT_EQ(kit.state.SelectedTest, 0);
    // Enter did not put the typed text into the list either.
    EXPECT_EQ(list("cmbBrojPitanja")->count(), 5);
}

TEST_F(Start, BackAndQuitLeaveTheStatusBarAlone) {
    // Set before the window opens, so that any write to these panels on opening, choosing or
    // leaving would show.
    kit.shell.setStatusText(2, "earlier");
    kit.shell.setStatusText(3, "run");
    for (const char* name : {"Command1", "cmdQuit"}) {
        // Each button closes the window, so every pass needs a new one.
        open();
        choose("Brzi test (B)");
        type("cmbBrojPitanja", "5");
        QTest::mouseClick(button(name), Qt::LeftButton);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->nextStep(), QString(name) == "Command1" ? Step::Login : Step::Quit);
        EXPECT_EQ(kit.shell.statusText(2), "earlier");
        EXPECT_EQ(kit.shell.statusText(3), "run");
        EXPECT_EQ(kit.state.SelectedTest, 0);
    }
}

TEST_F(Start, ReopeningScansAgainAndStartsUnselected) {
    open();
    choose("Brzi test (B)");
    type("cmbBrojPitanja", "5");
    button("Command1")->click();
    // The files change while the window is closed: one test is added and one removed. The number
    // stays at four, so the names are checked as well.
    kit.test("tests/new.tst", "Novi", "5", "10", "N");
    QFile::remove(kit.folder.filePath("tests/geo.tst"));
    open();
    EXPECT_EQ(list("cmbIspit")->currentIndex(), -1);
    EXPECT_EQ(list("cmbBrojPitanja")->currentText(), "");
    EXPECT_EQ(list("cmbIspit")->count(), 4);
    EXPECT_EQ(list("cmbIspit")->findText("Geografija (GEO-01)"), -1);
    EXPECT_GE(list("cmbIspit")->findText("Novi (N)"), 0);
    // The catalogue must be replaced and not added to; otherwise it would hold eight entries.
    EXPECT_EQ(kit.state.TestCatalogue.size(), 4);
}

TEST_F(Start, EqualItemsLeadToTheirOwnEntries) {
    kit.test("tests/x1.tst", "Isti", "5", "11", "K");
    kit.test("tests/x2.tst", "Isti", "9", "22", "K");
    open();
    QComboBox* tests = list("cmbIspit");
    QStringList suggested;
    // Goes through the indexes because findText would return the first of the two equal items both
    // times. The different minutes, 11 and 22, tell which entry each item leads to.
    for (int i = 0; i < tests->count(); ++i) {
        if (tests->itemText(i) != "Isti (K)")
            continue;
        tests->setCurrentIndex(i);
        suggested << list("cmbVreme")->currentText();
    }
    // The order of two equal items does not matter, so it is taken out of the comparison.
    suggested.sort();
    EXPECT_EQ(suggested, (QStringList{"11", "22"}));
}

TEST_F(Start, DownOpensAClosedListWithoutChangingItUpDoesNothing) {
    open();
    // This fills cmbVreme with 15, which is not among its items. The text must survive both arrow
    // keys below, although no index stands for it.
    choose("Geografija (GEO-01)");
    for (const char* name : {"cmbIspit", "cmbBrojPitanja", "cmbVreme"}) {
        QComboBox* box = list(name);
        box->setFocus();
        const int index = box->currentIndex();
        const QString text = box->currentText();
        // In an editable box the keys are typed into the line edit; the test list has none and
        // takes them itself.
        QWidget* target = box->lineEdit() ? static_cast<QWidget*>(box->lineEdit()) : box;

        // A plain QComboBox would step to the neighbouring item while closed, which here would
        // change the test or the numbers unnoticed.
        QTest::keyClick(target, Qt::Key_Up);
        EXPECT_FALSE(box->view()->isVisible()) << name;
        EXPECT_EQ(box->currentIndex(), index) << name;
        EXPECT_EQ(box->currentText(), text) << name;

        QTest::keyClick(target, Qt::Key_Down);
        EXPECT_TRUE(box->view()->isVisible()) << name;
        EXPECT_EQ(box->currentIndex(), index) << name;
        EXPECT_EQ(box->currentText(), text) << name;

        // Open: the arrows move the highlight within the list.
        const QModelIndexList before = box->view()->selectionModel()->selectedIndexes();
        QTest::keyClick(box->view(), Qt::Key_Down);
        EXPECT_NE(box->view()->selectionModel()->selectedIndexes(), before) << name;
        // The list is closed again so that it does not take the keys meant for the next box.
        box->hidePopup();
    }
}

// Nothing chosen yet: the first Down on the open list highlights the first
// item, the item Enter would choose, not the second.
TEST_F(Start, FirstDownOnAnOpenListWithNothingChosenHighlightsTheFirstItem) {
    open();
    // The test list comes last, because choosing a test writes its minutes into cmbVreme, which
    // must still be untouched on its own turn.
    for (const char* name : {"cmbBrojPitanja", "cmbVreme", "cmbIspit"}) {
        QComboBox* box = list(name);
        ASSERT_EQ(box->currentIndex(), -1) << name;
        box->setFocus();
        QTest::keyClick(box->lineEdit() ? static_cast<QWidget*>(box->lineEdit()) : box, Qt::Key_Down);
        ASSERT_TRUE(box->view()->isVisible()) << name;
        // Gives the row when exactly one is selected and it is also the current one, otherwise -1.
        // A highlight that differs from the item Enter would take therefore fails the checks
        // below.
        const auto highlighted = [box] {
            const QModelIndexList rows = box->view()->selectionModel()->selectedIndexes();
            return rows.size() == 1 && rows[0] == box->view()->currentIndex() ? rows[0].row() : -1;
        };
        QTest::keyClick(box->view(), Qt::Key_Down);
        EXPECT_EQ(highlighted(), 0) << name;
        QTest::keyClick(box->view(), Qt::Key_Down);
        EXPECT_EQ(highlighted(), 1) << name;
        QTest::keyClick(box->view(), Qt::Key_Up);
        EXPECT_EQ(highlighted(), 0) << name;
        // Enter takes the highlighted item: back on row 0, it must become the current index and
        // the text.
        QTest::keyClick(box->view(), Qt::Key_Return);
        EXPECT_FALSE(box->view()->isVisible()) << name;
        EXPECT_EQ(box->currentIndex(), 0) << name;
        EXPECT_EQ(box->currentText(), box->itemText(0)) << name;
    }
}

TEST_F(Start, LanguageFileReplacesCaptions) {
    // Blanks and quotes around a value are removed, so the first text becomes Izlaz. The keys
    // 2002, 2004, 2005 and 1021 belong to cmdQuit, Command1, cmdStart and Label1_0.
    kit.language("2002=  \"Izlaz\"  \n2004=Nazad\n2005=Kreni\n1021=Test:\n");
    open();
    EXPECT_EQ(button("cmdQuit")->text(), "Izlaz");
    EXPECT_EQ(button("Command1")->text(), "Nazad");
    EXPECT_EQ(button("cmdStart")->text(), "Kreni");
    EXPECT_EQ(label("Label1_0")->text(), "Test:");
}

}  // namespace
