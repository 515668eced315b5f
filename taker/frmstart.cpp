// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmstart.h"

#include "catalogue.h"
#include "controls.h"
#include "shell.h"
#include "startrule.h"
#include "state.h"
#include "stationwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace calvex {

namespace {
// Lets the examinee choose a test, a number of questions and a time limit, and stores the choice
// in state_ for the test window. load scans the tests folder into state_.TestCatalogue, and each
// list item carries the 1-based number of its catalogue entry, which chosenEntry reads back.
// Changes to the lists lead to TestIfCanStart, which switches the start button. start works out
// the plan and writes the choice only if there is one, while back and quit just set next_.
constexpr int Width = 7665;
constexpr int Height = 2490;
constexpr int LabelLeft = 120;
constexpr int ListLeft = 2400;
constexpr int TestListWidth = 5175;
constexpr int ShortListWidth = 1335;
constexpr int ListHeight = 315;
constexpr int Rows[3] = {660, 1080, 1500};
constexpr int ButtonTop = 1980;
constexpr int ButtonWidth = 1215;
constexpr int ButtonHeight = 375;

// The items are suggestions, and other values can be typed. NoInsert keeps typed values out of the
// list, and without a completer a typed "1" is not filled up to "10".
QComboBox* makeEditableList(QWidget* parent, const QString& name, const QStringList& items) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setCompleter(nullptr);
    list->addItems(items);
    // Adding items to an empty combo box selects the first one, so the selection is taken back and
    // the box starts blank.
    list->setCurrentIndex(-1);
    list->clearEditText();
    InstallComboKeys(list);
    return list;
}
}  // namespace

frmStart::frmStart(StationState& state, StationShell& shell, QWidget* parent)
    : QDialog(parent), state_(state), shell_(shell) {
    setObjectName(QStringLiteral("frmStart"));
    ConfigureStationDialog(this, Width, Height);
    buildLists();
    buildButtons();
    // Loaded before the signals are connected: filling the list chooses no test.
    load();
    connectControls();
    cmbIspit_->setFocus();
}

// The heading, and the three lists with their labels.
void frmStart::buildLists() {
    AddHeadingBar(this, QStringLiteral("Izbor ispita"), 1020);
    auto addLabel = [this](const QString& name, const QString& caption, int key, int left, int top,
                           int width) {
        return Tagged(MakeLabel(this, name, TwRect(left, top + 45, width, 255), caption), key);
    };

    // The label is 2400 - 120 - 60 = 2220 twips wide and so ends 60 twips before the list.
    QLabel* testLabel = addLabel(QStringLiteral("Label1_0"), QStringLiteral("Ispit:"), 1021,
                                 LabelLeft, Rows[0], ListLeft - LabelLeft - 60);
    cmbIspit_ = new QComboBox(this);
    cmbIspit_->setObjectName(QStringLiteral("cmbIspit"));
    cmbIspit_->setGeometry(TwRect(ListLeft, Rows[0], TestListWidth, ListHeight));
    InstallComboKeys(cmbIspit_);

    lblPitanja_ = addLabel(QStringLiteral("lblPitanja"), QStringLiteral("Broj pitanja:"), 1022,
                           LabelLeft, Rows[1], ListLeft - LabelLeft - 60);
    cmbBrojPitanja_ = makeEditableList(this, QStringLiteral("cmbBrojPitanja"),
                                       {"10", "20", "30", "40", "50"});
    cmbBrojPitanja_->setGeometry(TwRect(ListLeft, Rows[1], ShortListWidth, ListHeight));

    QLabel* timeLabel = addLabel(QStringLiteral("lblTrajanje"), QStringLiteral("Trajanje:"), 1023,
                                 LabelLeft, Rows[2], ListLeft - LabelLeft - 60);
    cmbVreme_ = makeEditableList(this, QStringLiteral("cmbVreme"),
                                 {"10", "20", "30", "40", "50", "60", "90", "120", "150", "180"});
    cmbVreme_->setGeometry(TwRect(ListLeft, Rows[2], ShortListWidth, ListHeight));
    addLabel(QStringLiteral("Label1_1"), QStringLiteral("minuta"), 1024, ListLeft + ShortListWidth + 120,
             Rows[2], 1500);
    // Each label names its list to a screen reader, the caption it shows now
    // included ("Broj pitanja (Max 20):").
    testLabel->setBuddy(cmbIspit_);
    lblPitanja_->setBuddy(cmbBrojPitanja_);
    timeLabel->setBuddy(cmbVreme_);
}

void frmStart::buildButtons() {
    cmdQuit_ = Tagged(
        MakeButton(this, QStringLiteral("cmdQuit"), TwRect(LabelLeft, ButtonTop, ButtonWidth, ButtonHeight),
                   QStringLiteral("Odustani")),
        2002);

    // This gives 7665 - 120 - 1215 = 6330; Command1_ goes one button width and a 120 gap to the
    // left of it, at 4995.
    const int startLeft = Width - LabelLeft - ButtonWidth;
    cmdStart_ = Tagged(
        MakeButton(this, QStringLiteral("cmdStart"), TwRect(startLeft, ButtonTop, ButtonWidth, ButtonHeight),
                   QString::fromUtf8("Početak")),
        2005);
    cmdStart_->setDefault(true);
    // Nothing is chosen yet, and the constructor does not run TestIfCanStart, so the button has to
    // start out disabled.
    cmdStart_->setEnabled(false);

    Command1_ = Tagged(MakeButton(this, QStringLiteral("Command1"),
                                  TwRect(startLeft - 120 - ButtonWidth, ButtonTop, ButtonWidth, ButtonHeight),
                                  QStringLiteral("< Nazad")),
                       2004);

    setTabOrder(cmbIspit_, cmbBrojPitanja_);
    setTabOrder(cmbBrojPitanja_, cmbVreme_);
    setTabOrder(cmbVreme_, cmdStart_);
    setTabOrder(cmdStart_, cmdQuit_);
    setTabOrder(cmdQuit_, Command1_);
}

// Set-up, then the catalogue scan.
void frmStart::load() {
    StandardWindowSetup(this, state_.LanguageFile, true, true);
    setAccessibleName(findChild<QLabel*>(QStringLiteral("Label2"))->text());  // no title bar
    // The unit stands in a label of its own after the list, so it is given to a screen reader as
    // the list's description.
    cmbVreme_->setAccessibleDescription(findChild<QLabel*>(QStringLiteral("Label1_1"))->text());
    // The entry numbers in the list are positions in this very catalogue. Replacing or reordering
    // it while the window is open would make the items point at other tests.
    state_.TestCatalogue = ScanCatalogue(state_.TestsFolder);
    // Numbers start at 1 so that 0 can mean "no test" in chosenEntry.
    for (int k = 1; k <= state_.TestCatalogue.size(); ++k)
        addCatalogueItem(CatalogueItemText(state_.TestCatalogue[k - 1]), k);
    // The first insertion into the empty list made an item current; the examinee must choose one
    // explicitly.
    cmbIspit_->setCurrentIndex(-1);
}

void frmStart::connectControls() {
    connect(cmbIspit_, &QComboBox::currentIndexChanged, this, &frmStart::chooseTest);
    // editTextChanged covers typing as well as picking an item, so both ways of entering a value
    // are checked.
    connect(cmbBrojPitanja_, &QComboBox::editTextChanged, this, &frmStart::TestIfCanStart);
    connect(cmbVreme_, &QComboBox::editTextChanged, this, &frmStart::TestIfCanStart);
    connect(cmdStart_, &QPushButton::clicked, this, &frmStart::start);
    connect(Command1_, &QPushButton::clicked, this, &frmStart::back);
    connect(cmdQuit_, &QPushButton::clicked, this, &frmStart::quit);
}

void frmStart::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The list does not look focused until the keyboard moves the focus, and
    // showing the window forgets any such move; the examinee starts with the
    // keyboard here, so show where it acts at once.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

void frmStart::addCatalogueItem(const QString& text, int entry) {
    // The list stays sorted; the entry number links an item to its test.
    int at = cmbIspit_->count();
    // Stops at the first item the new text sorts before: "Fizika" goes to position 1 in
    // "Biologija", "Hemija". Equal texts go after those already there and so keep their catalogue
    // order.
    for (int i = 0; i < cmbIspit_->count(); ++i) {
        if (LessNoCase(text, cmbIspit_->itemText(i))) {
            at = i;
            break;
        }
    }
    cmbIspit_->insertItem(at, text, entry);
}

int frmStart::chosenEntry() const {
    if (cmbIspit_->currentIndex() < 0)
        return 0;
    // The position in the list says nothing about the catalogue because the list is sorted; the
    // number stored with the item does. A number outside the catalogue counts as no choice.
    const int entry = cmbIspit_->currentData().toInt();
    return entry >= 1 && entry <= state_.TestCatalogue.size() ? entry : 0;
}

void frmStart::chooseTest() {
    const int entry = chosenEntry();
    if (entry == 0)
        return;
    const TestInfo& info = state_.TestCatalogue[entry - 1];
    const QString label = state_.languageString(1022);
    // The caption is built anew from the language string on each choice, so the maximum of an
    // earlier test never stays in it. Without such a string the present caption is kept.
    if (!label.isEmpty())
        lblPitanja_->setText(label + QStringLiteral(" (Max ") +
                             QString::number(info.QuestionCount) + QStringLiteral("):"));
    // Replaces any minutes typed before; the number of questions is left as entered.
    cmbVreme_->setEditText(QString::number(info.SuggestedTime));
    // Needed besides the signal of the edit box: if the new test suggests the same time, the text
    // does not change and no signal comes, yet the maximum number of questions may differ.
    TestIfCanStart();
}

void frmStart::TestIfCanStart() {
    const int entry = chosenEntry();
    const qint16 count = entry ? state_.TestCatalogue[entry - 1].QuestionCount : 0;
    cmdStart_->setEnabled(
        CanStartTest(entry != 0, count, cmbBrojPitanja_->currentText(), cmbVreme_->currentText()));
}

void frmStart::start() {
    const int entry = chosenEntry();
    if (entry == 0 || !cmdStart_->isEnabled())
        return;
    // A reference, so the AskedCount set below lands in the catalogue entry itself.
    TestInfo& info = state_.TestCatalogue[entry - 1];
    const std::optional<StartPlan> plan =
        PlanStart(info.QuestionCount, cmbBrojPitanja_->currentText(), cmbVreme_->currentText(),
                  state_.languageString(3000), state_.languageString(3001));
    // Without a plan the window stays open and nothing in state_ or on the status bar has changed.
    if (!plan)
        return;
    // Stored as the 1-based entry number, so it takes - 1 to index TestCatalogue.
    state_.SelectedTest = static_cast<qint16>(entry);
    info.AskedCount = plan->AskedCount;
    state_.TimeLimitSeconds = plan->TimeLimitSeconds;
    shell_.setStatusText(2, plan->Panel2);
    shell_.setStatusText(3, plan->Panel3);
    next_ = Step::Test;
    done(QDialog::Accepted);
}

void frmStart::back() {
    // back and quit both finish with Rejected, so the dialog result cannot tell them apart; next_
    // does.
    next_ = Step::Login;
    done(QDialog::Rejected);
}

void frmStart::quit() {
    next_ = Step::Quit;
    done(QDialog::Rejected);
}

Step RunStart(StationState& state, StationShell& shell) {
    frmStart dialog(state, shell, shell.shellWidget());
    dialog.exec();
    return dialog.nextStep();
}

}  // namespace calvex
