// SPDX-License-Identifier: GPL-3.0-or-later
// The examinee form: what enables "Dalje >", what is stored, what comes back.
#include "frmlogin.h"
#include "stationkit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace calvex;

namespace {

// Drives the examinee form with simulated keys, clicks and direct widget calls, then checks what
// the widgets show, what reaches the shared station state and which step follows. Tests that need
// stored values or a language file prepare them through kit before calling open(), because the
// form is built from what is there at that moment. Widgets are found by object name in the live
// form, so those names are part of what is pinned down here.
class Login : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the form goes before the state and shell it was
    // built with. Keep kit declared first.
    StationKit kit;
    std::unique_ptr<frmLogin> form;

    // A second call builds the new form before the old one is destroyed. kit carries over, so
    // anything stored through one form would be there for the next.
    void open() {
        form = std::make_unique<frmLogin>(kit.state, kit.shell);
        form->show();
        // Qt gives keyboard focus inside the active window, so the focus and Tab checks rely on
        // this.
        QApplication::setActiveWindow(form.get());
    }
    // findChild gives null when no child of this class has the name, which is why the geometry
    // test asserts that each text box exists before reading it.
    QLineEdit* box(const char* name) { return form->findChild<QLineEdit*>(name); }
    QPushButton* button(const char* name) { return form->findChild<QPushButton*>(name); }
    QRadioButton* option(int i) {
        return form->findChild<QRadioButton*>(QStringLiteral("optPol_%1").arg(i));
    }
};

TEST_F(Login, ControlsCaptionsAndGeometry) {
    open();
    EXPECT_EQ(form->objectName(), "frmLogin");
    EXPECT_EQ(form->size(), QSize(399, 231));  // 5985 x 3465 twips
    const std::pair<const char*, const char*> captions[] = {
        {"Label2", "Podaci o ispitaniku"}, {"Label1_0", "Ime i prezime"},
        {"Label1_1", "Adresa"},            {"Label1_3", "Telefon"},
        {"Label1_5", "Šifra korisnika"},   {"Label1_2", "E-mail"},
        {"Label1_4", "Pol"},
    };
    for (const auto& [name, text] : captions) {
        auto* label = form->findChild<QLabel*>(name);
        ASSERT_TRUE(label) << name;
        EXPECT_EQ(label->text(), QString::fromUtf8(text)) << name;
    }
    EXPECT_EQ(option(0)->text(), "M");
    EXPECT_EQ(option(1)->text(), QString::fromUtf8("Ž"));
    EXPECT_EQ(button("Command1")->text(), "Odustani");
    EXPECT_EQ(button("cmdOk")->text(), "Dalje >");
    EXPECT_TRUE(button("cmdOk")->isDefault());
    ASSERT_TRUE(form->findChild<QWidget*>("Shape3"));

    // Boxes from 1320 twips, 4575 wide, rows 360 apart from 720.
    const char* boxes[] = {"txtName", "txtAdress", "txtPhone", "txtCode", "txtEmail"};
    // At 15 twips to the pixel, 1320 gives x = 88, 4575 gives width 305, 720 gives the first row
    // at 48 and 360 a step of 24. Row 2, the phone, therefore stands at y = 96.
    for (int row = 0; row < 5; ++row) {
        ASSERT_TRUE(box(boxes[row])) << boxes[row];
        EXPECT_EQ(box(boxes[row])->geometry().topLeft(), QPoint(88, 48 + 24 * row)) << boxes[row];
        EXPECT_EQ(box(boxes[row])->width(), 305);
    }
    EXPECT_EQ(option(0)->y(), 48 + 24 * 5);
    EXPECT_LT(option(0)->x(), option(1)->x());
    EXPECT_LT(button("Command1")->x(), button("cmdOk")->x());
}

TEST_F(Login, FirstLoadIsEmptyWithMChosenAndFocusInTheName) {
    open();
    for (const char* name : {"txtName", "txtAdress", "txtPhone", "txtCode", "txtEmail"})
        EXPECT_TRUE(box(name)->text().isEmpty()) << name;
    EXPECT_TRUE(option(0)->isChecked());
    EXPECT_FALSE(button("cmdOk")->isEnabled());
    EXPECT_TRUE(button("Command1")->isEnabled());
    EXPECT_EQ(form->focusWidget(), box("txtName"));
}

TEST_F(Login, TabOrderEndsInTheUserCode) {
    open();
    // Tab skips disabled widgets, so the name must be filled or cmdOk would drop out of the
    // recorded order.
    box("txtName")->setText("Ana");
    box("txtName")->setFocus();
    QStringList order;
    // The focus is noted before each Tab. Eight stops and a ninth entry show that the order wraps
    // from the user code back to the name.
    for (int i = 0; i < 9; ++i) {
        order << form->focusWidget()->objectName();
        QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
    }
    // The two options are one stop: the chosen one takes the focus.
    EXPECT_EQ(order, (QStringList{"txtName", "txtAdress", "txtPhone", "txtEmail", "optPol_0",
                                  "cmdOk", "Command1", "txtCode", "txtName"}));
}

TEST_F(Login, OnlyTheNameBoxEnablesDalje) {
    struct Case {
        const char* box;
        const char* typed;
        bool enabled;
    };
    const Case cases[] = {
        {"txtName", "Ana", true},
        {"txtName", "   ", true},  // the untrimmed text decides
        {"txtAdress", "Ulica 1", false},
        {"txtPhone", "011 123", false},
        {"txtEmail", "a@b.rs", false},
        {"txtCode", "K-7", false},
    };
    for (const Case& c : cases) {
        // Nothing is stored in this test, so kit.state stays empty and every case starts with
        // cleared boxes and a disabled button.
        open();
        QTest::keyClicks(box(c.box), c.typed);
        EXPECT_EQ(button("cmdOk")->isEnabled(), c.enabled) << c.box << " " << c.typed;
    }
}

TEST_F(Login, DeletingTheNameDisablesAgainAndEnterDoesNothing) {
    open();
    QTest::keyClicks(box("txtName"), "Al");
    ASSERT_TRUE(button("cmdOk")->isEnabled());
    QTest::keyClick(box("txtName"), Qt::Key_Backspace);
    QTest::keyClick(box("txtName"), Qt::Key_Backspace);
    EXPECT_FALSE(button("cmdOk")->isEnabled());
    // Enter would press the default button, but that is disabled, so the form stays open, stores
    // nothing and still reports Step::Quit as its next step.
    QTest::keyClick(box("txtName"), Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->nextStep(), Step::Quit);
    EXPECT_TRUE(kit.state.Examinee.Name.isEmpty());
}

TEST_F(Login, DaljeStoresTrimmedFieldsAndGoesToTheSelection) {
    open();
    box("txtName")->insert(QString::fromUtf8("  Ana Anić "));
    QTest::keyClicks(box("txtAdress"), " Ulica 5");
    QTest::keyClicks(box("txtPhone"), "011 222 ");
    // Blanks at both ends go, while the one inside "K 7" has to survive.
    QTest::keyClicks(box("txtCode"), "  K 7  ");
    QTest::keyClicks(box("txtEmail"), " ana@primer.rs ");
    QTest::mouseClick(option(1), Qt::LeftButton);
    box("txtEmail")->setFocus();
    QTest::keyClick(box("txtEmail"), Qt::Key_Return);  // Enter answers "Dalje >"

    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->nextStep(), Step::Start);
    const Examinee& e = kit.state.Examinee;
    EXPECT_EQ(e.Name, QString::fromUtf8("Ana Anić"));
    EXPECT_EQ(e.Address, "Ulica 5");
    EXPECT_EQ(e.Phone, "011 222");
    EXPECT_EQ(e.UserCode, "K 7");
    EXPECT_EQ(e.Email, "ana@primer.rs");
    EXPECT_TRUE(e.Female);
}

TEST_F(Login, BlankNameIsStoredEmpty) {
    open();
    // Four blanks enable the button, since the untrimmed text decides, yet trimming leaves an
    // empty name and the form still moves on to Step::Start.
    QTest::keyClicks(box("txtName"), "    ");
    button("cmdOk")->click();
    EXPECT_EQ(form->nextStep(), Step::Start);
    EXPECT_EQ(kit.state.Examinee.Name, "");
}

TEST_F(Login, OnlySpacesAreTrimmed) {
    open();
    // setText is used because a typed Tab would move the focus. QString::trimmed() would strip
    // these tabs as well, so the form cannot use it for storing.
    box("txtName")->setText("\tAna\t");
    button("cmdOk")->click();
    EXPECT_EQ(kit.state.Examinee.Name, "\tAna\t");
}

TEST_F(Login, ComingBackShowsTheStoredValuesButNotTheUserCode) {
    // A reference into kit.state: values set here prefill the form, and the checks after the click
    // read what the form wrote back.
    Examinee& e = kit.state.Examinee;
    e.Name = "Ana";
    e.Address = "Ulica 5";
    e.Phone = "011";
    e.Email = "a@b.rs";
    e.UserCode = "K-7";
    e.Female = true;
    open();
    EXPECT_EQ(box("txtName")->text(), "Ana");
    EXPECT_EQ(box("txtAdress")->text(), "Ulica 5");
    EXPECT_EQ(box("txtPhone")->text(), "011");
    EXPECT_EQ(box("txtEmail")->text(), "a@b.rs");
    EXPECT_EQ(box("txtCode")->text(), "");
    EXPECT_TRUE(option(1)->isChecked());
    EXPECT_TRUE(button("cmdOk")->isEnabled());

    button("cmdOk")->click();
    // The code box opened blank, so confirming overwrites the stored "K-7" with an empty string,
    // while the choice of sex is kept.
    EXPECT_EQ(e.UserCode, "");
    EXPECT_TRUE(e.Female);
}

TEST_F(Login, OdustaniAndEscEndWithoutStoring) {
    for (bool viaEsc : {false, true}) {
        // The second round also proves the first stored nothing, since a stored name would already
        // be in the box and in the final check.
        open();
        QTest::keyClicks(box("txtName"), "Ana");
        if (viaEsc)
            QTest::keyClick(box("txtName"), Qt::Key_Escape);
        else
            QTest::mouseClick(button("Command1"), Qt::LeftButton);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->nextStep(), Step::Quit);
        EXPECT_TRUE(kit.state.Examinee.Name.isEmpty());
    }
}

// ---- language texts --------------------------------------------------------

TEST_F(Login, LanguageFileReplacesCaptions) {
    // The checks below show which key belongs to which widget: 1000 to Label2, 1001 to Label1_0,
    // 1002 to Label1_1, 1008 to optPol_1, 2002 to Command1.
    kit.language(
        "1000=Podaci o kandidatu\n"
        "1001=  Ime  \n"           // blanks stripped
        "1002=\"Mesto\"\n"         // quotes stripped
        "1003=<i>Telefon</i>\n"     // shown as written, not as markup
        "1008='Ženski'\n"
        "2002=Izlaz\n"
        "2003=\n");                // empty: the built-in text stays
    open();
    EXPECT_EQ(form->findChild<QLabel*>("Label2")->text(), "Podaci o kandidatu");
    EXPECT_EQ(form->findChild<QLabel*>("Label1_0")->text(), "Ime");
    EXPECT_EQ(form->findChild<QLabel*>("Label1_1")->text(), "Mesto");
    auto* phone = form->findChild<QLabel*>("Label1_3");
    // text() returns the tags whether or not they are rendered, so the width is compared instead:
    // a label treating them as markup would ask for less room than the raw string needs.
    EXPECT_GE(phone->sizeHint().width(), phone->fontMetrics().horizontalAdvance(phone->text()));
    EXPECT_EQ(option(1)->text(), QString::fromUtf8("Ženski"));
    EXPECT_EQ(button("Command1")->text(), "Izlaz");
    EXPECT_EQ(button("cmdOk")->text(), "Dalje >");
}

TEST_F(Login, LanguageFileWithoutItsSectionKeepsBuiltInTexts) {
    // The form knows both keys, but here they stand under [Jezik], so they must have no effect.
    kit.folder.writeCp1250("lng.ini", "[Jezik]\n2002=Izlaz\n1001=Ime\n");
    kit.refresh();
    open();
    EXPECT_EQ(button("Command1")->text(), "Odustani");
    EXPECT_EQ(form->findChild<QLabel*>("Label1_0")->text(), "Ime i prezime");
}

}  // namespace
