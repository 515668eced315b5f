// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmlogin.h"

#include "controls.h"
#include "shell.h"
#include "state.h"
#include "stationwindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace calvex {

namespace {
// Collects the examinee's details in a modal dialog and turns the button that closes it into the
// next Step. The constructor builds the controls, connects them and then fills them from
// state_.Examinee. The details go back to state_ in goOn alone, so leaving through quit keeps the
// stored ones as they were. RunLogin reads next_ once exec() has returned.
constexpr int Width = 5985;
constexpr int Height = 3465;
constexpr int LabelLeft = 120;
constexpr int BoxLeft = 1320;
constexpr int BoxWidth = 4575;
constexpr int FirstRow = 720;
constexpr int RowStep = 360;
constexpr int BoxHeight = 285;
constexpr int ButtonTop = 2940;
constexpr int ButtonWidth = 1215;
constexpr int ButtonHeight = 375;

// Row 5, the options, starts at 720 + 5 * 360 = 2520 and ends at 2805, which leaves 135 twips
// above the buttons.
int rowTop(int row) { return FirstRow + row * RowStep; }

// Only space characters are stripped, and only at the ends.
QString trimSpaces(const QString& text) {
    // For "  Ana  " begin stops at 2 and end at 5, so mid(2, 3) gives "Ana". With blanks alone
    // begin runs up to end, the second loop does nothing and the result is empty.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}
}  // namespace

frmLogin::frmLogin(StationState& state, StationShell&, QWidget* parent)
    : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("frmLogin"));
    ConfigureStationDialog(this, Width, Height);
    buildRows();
    buildButtons();
    connectControls();
    load();
}

// The heading, and a label with its box (or the two options) on each row.
void frmLogin::buildRows() {
    AddHeadingBar(this, QStringLiteral("Podaci o ispitaniku"), 1000);
    // row is the position on screen, while index only names the label; the two differ, as
    // "Telefon" is row 2 but Label1_3.
    auto addRow = [this](int row, int index, const char* caption, int key, const char* boxName) {
        // The width is 1320 - 120 - 60 = 1140 twips, so the label ends 60 twips before the box.
        QLabel* label = Tagged(MakeLabel(this, QStringLiteral("Label1_%1").arg(index),
                                         TwRect(LabelLeft, rowTop(row) + 30, BoxLeft - LabelLeft - 60, 255),
                                         QString::fromUtf8(caption)),
                               key);
        // The row of options needs no box. The cast gives both returns of the lambda the same
        // type.
        if (!boxName)
            return static_cast<QLineEdit*>(nullptr);
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setGeometry(TwRect(BoxLeft, rowTop(row), BoxWidth, BoxHeight));
        // The label names its box to a screen reader.
        label->setBuddy(box);
        return box;
    };
    txtName_ = addRow(0, 0, "Ime i prezime", 1001, "txtName");
    txtAdress_ = addRow(1, 1, "Adresa", 1002, "txtAdress");
    txtPhone_ = addRow(2, 3, "Telefon", 1003, "txtPhone");
    txtCode_ = addRow(3, 5, "Šifra korisnika", 1004, "txtCode");
    txtEmail_ = addRow(4, 2, "E-mail", 1005, "txtEmail");
    addRow(5, 4, "Pol", 1006, nullptr);

    const char* sexes[2] = {"M", "Ž"};
    for (int i = 0; i < 2; ++i) {
        // Both options have the dialog as parent, so Qt makes them exclude each other. Index 1 is
        // the one load and goOn treat as Female.
        optPol_[i] = new QRadioButton(QString::fromUtf8(sexes[i]), this);
        optPol_[i]->setObjectName(QStringLiteral("optPol_%1").arg(i));
        SetTag(optPol_[i], 1007 + i);
        optPol_[i]->setGeometry(TwRect(BoxLeft + i * 840, rowTop(5), 735, BoxHeight));
    }
}

void frmLogin::buildButtons() {
    Command1_ = Tagged(
        MakeButton(this, QStringLiteral("Command1"), TwRect(LabelLeft, ButtonTop, ButtonWidth, ButtonHeight),
                   QStringLiteral("Odustani")),
        2002);

    // Mirrors Command1_ at the right edge: 5985 - 120 - 1215 = 4650.
    cmdOk_ = Tagged(MakeButton(this, QStringLiteral("cmdOk"),
                               TwRect(Width - LabelLeft - ButtonWidth, ButtonTop, ButtonWidth, ButtonHeight),
                               QStringLiteral("Dalje >")),
                    2003);
    cmdOk_->setDefault(true);

    // Each call places its second control after its first, so the chain must be built in this
    // order. The code box comes last for Tab although it is the fourth row on screen.
    setTabOrder(txtName_, txtAdress_);
    setTabOrder(txtAdress_, txtPhone_);
    setTabOrder(txtPhone_, txtEmail_);
    setTabOrder(txtEmail_, optPol_[0]);
    setTabOrder(optPol_[0], optPol_[1]);
    setTabOrder(optPol_[1], cmdOk_);
    setTabOrder(cmdOk_, Command1_);
    setTabOrder(Command1_, txtCode_);
}

void frmLogin::connectControls() {
    connect(cmdOk_, &QPushButton::clicked, this, &frmLogin::goOn);
    connect(Command1_, &QPushButton::clicked, this, &frmLogin::quit);
    for (QLineEdit* box : {txtName_, txtAdress_, txtPhone_})
        connect(box, &QLineEdit::textChanged, this, &frmLogin::TestIfCanLogOn);
}

// The examinee's details as they were, and where the keyboard starts.
void frmLogin::load() {
    StandardWindowSetup(this, state_.LanguageFile, true, true);
    // No title bar: the heading names the window, and "Pol" says what the
    // two options choose, to a screen reader (in the language's words).
    setAccessibleName(findChild<QLabel*>(QStringLiteral("Label2"))->text());
    // Found by object name and used without a check, so the label of row 5 must stay "Label1_4".
    const QLabel* sexLabel = findChild<QLabel*>(QStringLiteral("Label1_4"));
    for (QRadioButton* option : optPol_)
        option->setAccessibleDescription(sexLabel->text());
    const Examinee& e = state_.Examinee;
    txtName_->setText(e.Name);
    txtAdress_->setText(e.Address);
    txtPhone_->setText(e.Phone);
    txtEmail_->setText(e.Email);
    optPol_[e.Female ? 1 : 0]->setChecked(true);
    // Needed even though textChanged is connected: setting an empty name in an empty box emits no
    // signal, and the button would stay enabled.
    TestIfCanLogOn();
    txtName_->setFocus();
}

void frmLogin::TestIfCanLogOn() {
    // The untrimmed text decides: a name of blanks still enables.
    cmdOk_->setEnabled(!txtName_->text().isEmpty());
}

void frmLogin::goOn() {
    if (!cmdOk_->isEnabled())
        return;
    Examinee& e = state_.Examinee;
    e.Name = trimSpaces(txtName_->text());
    e.Address = trimSpaces(txtAdress_->text());
    e.Phone = trimSpaces(txtPhone_->text());
    e.Email = trimSpaces(txtEmail_->text());
    e.UserCode = trimSpaces(txtCode_->text());
    // load always checks one option, so "not the first" means the second.
    e.Female = !optPol_[0]->isChecked();
    next_ = Step::Start;
    done(QDialog::Accepted);
}

void frmLogin::quit() {
    next_ = Step::Quit;
    done(QDialog::Rejected);
}

// QDialog calls this for Esc and for a close request. quit ends through done() and not reject(),
// so the two do not call each other in a loop.
void frmLogin::reject() { quit(); }

Step RunLogin(StationState& state, StationShell& shell) {
    frmLogin dialog(state, shell, shell.shellWidget());
    dialog.exec();
    return dialog.nextStep();
}

}  // namespace calvex
