// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmrudizmain.h"

#include "controls.h"
#include "dialogfolders.h"
#include "pictureload.h"
#include "prompts.h"
#include "savefindings.h"
#include "testcheck.h"
#include "windowkit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTabBar>
#include <QTextDocument>
#include <QValidator>

namespace calvex {

namespace {

// Builds the editor's main window and binds its controls to the document in doc_. An author's edit
// runs from a control's signal through a handler into a setter of doc_; the document's signals run
// the other way and refill the controls. Filling_, ClearingGeneral_ and syncingScroll_ are raised
// while the program itself writes to the controls, so that the handlers do not take that for an
// edit or a move. The constructor builds all controls first and connects them last, because the
// connections look some of them up by name. New, Open and closing first pass AskSaveChanges, which
// may save and check the test before they go on.
constexpr int Width = 8520;
constexpr int Height = 6000;
constexpr int Margin = 120;
constexpr int TabHeight = 360;
// The sizes hang together: the outer panel is 8520 - 2 * 120 = 8280 wide, and the buttons start at
// 480 + 4920 + 120 = 5520 and end at 5895, inside the height of 6000. Change one constant and the
// derived ones follow, but the fit has to be worked out again.
constexpr int PanelWidth = Width - 2 * Margin;
constexpr int PanelTop = Margin + TabHeight;
constexpr int PanelHeight = 4920;
constexpr int SubPanelWidth = PanelWidth - 2 * Margin;
constexpr int SubPanelTop = 600 + TabHeight;
constexpr int SubPanelHeight = 3840;
constexpr int ButtonTop = PanelTop + PanelHeight + 120;
constexpr int ButtonWidth = 1095;
constexpr int ButtonHeight = 375;
constexpr int ButtonGap = 90;
// Eight rows of 420 from 360 end at 3720, which just fits the sub-panel of 3840 less its frame of
// 60.
constexpr int AnswerTop = 360;
constexpr int AnswerStep = 420;
constexpr int MarksLeft = 6600;
constexpr int MarksWidth = 1080;

constexpr int QuestionLimit = 1024;
constexpr int AnswerLimit = 255;
constexpr int ShortLimit = 3;

const QString Title = QStringLiteral("Calvedit");
const QString TestFilter = QStringLiteral("Calvex files (*.tst)|*.tst|All files (*.*)|*.*");
const QString PictureFilter =
    QStringLiteral("Picture files|*.jpg;*.bmp;*.gif|All files (*.*)|*.*");

// A length limit on typing only: text the program puts in may be longer, and
// shortening it is always allowed. Text typed, pasted or dropped beyond the
// limit keeps its first characters that fit. The edit already holds the new
// text when it asks, so the validator keeps the length it last let through.
class TypingLimit : public QValidator {
public:
    // programFills: set while the program puts its own text in.
    TypingLimit(QLineEdit* edit, int limit, const bool* programFills)
        : QValidator(edit), limit_(limit), programFills_(programFills) {
        // textChanged also comes for text the program puts in, so a 300 character answer from a
        // file raises the allowance to 300. Each deletion then lowers it again, until the plain
        // limit holds.
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { length_ = text.size(); });
    }
    State validate(QString& input, int& pos) const override {
        // With a limit of 3, pasting "3456" behind "12" gives "123456" with the cursor at 6: 3
        // characters are allowed, 3 are cut from in front of the cursor, and "123" stays with the
        // cursor at 3.
        const qsizetype allowed = std::max<qsizetype>(limit_, length_);
        if (input.size() <= allowed || *programFills_)
            return Acceptable;
        // What was put in ends at the cursor: its end goes.
        qsizetype cut = input.size() - allowed;
        // There is less text before the cursor than has to go, so the excess cannot be what was
        // just put in there. Invalid makes the line edit refuse the whole change.
        if (cut > pos)
            return Invalid;
        // The cut would start between the two halves of a surrogate pair. Taking one more unit
        // removes the first half too, at the price of ending one short of the limit.
        if (pos - cut > 0 && input.at(pos - cut - 1).isHighSurrogate() && input.at(pos - cut).isLowSurrogate())
            ++cut;  // never half a character
        input.remove(pos - cut, cut);
        pos -= int(cut);
        return Acceptable;
    }

private:
    int limit_;
    // A pointer to the window's flag and not a copy: validate has to see the flag as it is at the
    // moment of the change.
    const bool* programFills_;
    // Length of the text now in the box, as of its last textChanged; 0 for a new, empty box.
    qsizetype length_ = 0;
};

// The question box: typing and pasting stop at the limit; a tab moves on.
class LimitedTextEdit : public QPlainTextEdit {
public:
    LimitedTextEdit(int limit, QWidget* parent) : QPlainTextEdit(parent), limit_(limit) {
        setTabChangesFocus(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const QString text = event->text();
        // Return and Enter are named because their text is a control character and not printable,
        // yet they add a line. Arrows, Backspace and Ctrl combinations do not count as inserting
        // and go through even when the box is full.
        const bool inserts = !text.isEmpty() && (text.at(0).isPrint() ||
                                                 event->key() == Qt::Key_Return ||
                                                 event->key() == Qt::Key_Enter);
        if (inserts && text.size() > room())
            return;
        QPlainTextEdit::keyPressEvent(event);
    }
    // Pasted and dropped text both arrive here, so keyPressEvent need not watch for them. The text
    // is cut to what still fits. The max matters: room() is negative when a loaded text is over
    // the limit, and left() with a negative length would return the whole text.
    void insertFromMimeData(const QMimeData* source) override {
        if (source->hasText())
            insertPlainText(source->text().left(std::max(0, room())));
    }

private:
    // What is selected will be replaced, so it counts as free: a full box of 1024 characters with
    // 10 selected has room for 10. Negative when the program has put in more than the limit.
    int room() const {
        const QTextCursor c = textCursor();
        return limit_ - (toPlainText().size() - (c.selectionEnd() - c.selectionStart()));
    }
    int limit_;
};

// A limit of 0 means no validator at all. Otherwise programFills must be the flag that is raised
// around the setText calls for this box, or longer text from a file would be cut: ClearingGeneral_
// for the General boxes, Filling_ for the answers.
QLineEdit* addBox(QWidget* parent, const QString& name, int left, int top, int width, int limit,
                  const bool* programFills) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(TwRect(left, top, width, 315));
    if (limit > 0)
        box->setValidator(new TypingLimit(box, limit, programFills));
    return box;
}

// The panels of one tab strip share a single rectangle, so each one paints its own background and
// covers what lies beneath it.
QWidget* addPanel(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setGeometry(geometry);
    panel->setAutoFillBackground(true);
    return panel;
}

// The frame a tab strip draws around its client area.
void addTabFrame(QWidget* parent, int left, int top, int width, int height) {
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    frame->setGeometry(TwRect(left, top, width, height));
}

}  // namespace

frmRudizMain::frmRudizMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmRudizMain"));
    // With CustomizeWindowHint the title bar gets just what is listed here. There is no minimize
    // or maximize button among it, which goes with the fixed size below.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Px(Width), Px(Height));

    TabStrip1_ = new QTabBar(this);
    TabStrip1_->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1_->addTab(QStringLiteral("General"));
    TabStrip1_->addTab(QStringLiteral("Questions"));
    TabStrip1_->setGeometry(TwRect(Margin, Margin, PanelWidth, TabHeight));
    TabStrip1_->setExpanding(false);
    // Made before the panels, because later children lie above earlier ones. The panels are inset
    // by 30 on each side so that the frame's edge stays visible around them.
    addTabFrame(this, Margin, PanelTop, PanelWidth, PanelHeight);
    const QRect panelRect = TwRect(Margin + 30, PanelTop + 30, PanelWidth - 60, PanelHeight - 60);
    generalAndQuestions_ = {addPanel(this, QStringLiteral("Picture1_0"), panelRect),
                            addPanel(this, QStringLiteral("Picture1_1"), panelRect)};
    buildGeneralPanel(generalAndQuestions_[0]);
    buildQuestionsPanel(generalAndQuestions_[1]);
    buildButtons();

    // Off screen: takes the focus after a move so no control keeps it. Not a
    // Tab stop; it stands in the Tab order where the scroll bar is, so Tab
    // goes on from there, and it reads as the position it stands for.
    picFoo_ = new QWidget(this);
    picFoo_->setObjectName(QStringLiteral("picFoo"));
    picFoo_->setFocusPolicy(Qt::ClickFocus);
    picFoo_->setGeometry(-Px(2000), -Px(2000), Px(300), Px(300));
    picFoo_->setAccessibleName(QStringLiteral("Question"));
    // Possible only now that buildQuestionsPanel has made the scroll bar; setTabOrder needs both
    // widgets in the same window.
    setTabOrder(HScroll1_, picFoo_);
    addTabSwitchKeys();

    // The start state: General in front, the questions panel disabled and,
    // inside it, the Question sub-panel in front and the Picture one disabled.
    selectTab(TabStrip1_, generalAndQuestions_, 0);
    for (QWidget* panel : questionPanels_)
        panel->setVisible(panel == questionPanels_[0]);
    questionPanels_[2]->setEnabled(false);
    // No question is on screen yet, so nothing may take input until showCurrent finds a record.
    DisableControls();
    showTypePanel(0);
    // Qt puts the modified marker where "[*]" stands.
    setWindowTitle(doc_.Caption() + QStringLiteral("[*]"));

    // Comes after the building and the start state, so that none of the widget changes above
    // reaches a handler. It also needs buildButtons to have run, since it finds the buttons by
    // their object names.
    connectControls();
    addShortcuts();
    CentreOnScreen(this);
}

void frmRudizMain::buildGeneralPanel(QWidget* panel) {
    constexpr int LabelLeft = 360;
    constexpr int BoxLeft = 2160;
    constexpr int Row = 480;
    constexpr int Top = 360;
    struct Box {
        const char* label;
        const char* name;
        int width;
        int limit;
        const char* after;
    };
    // The rows stand in the order of the fields tables in connectControls and loadGeneralBoxes,
    // which go by the same index; a row moved here alone would tie a box to another field. The
    // date is picked out below as index 5. A limit of 0 leaves typing unlimited.
    const Box boxes[6] = {
        {"Test name", "txtTestName", 5655, 0, nullptr},
        {"Suggested time", "txtSuggestedTime", 615, ShortLimit, "minutes"},
        {"Passing score", "txtPassingScore", 615, ShortLimit, "%"},
        {"Test code", "txtTestCode", 2415, 0, nullptr},
        {"Author", "txtAuthor", 5655, 0, nullptr},
        {"Date", "txtDate", 1815, 0, nullptr},
    };
    for (int i = 0; i < 6; ++i) {
        const int top = Top + i * Row;
        QLabel* label = MakeLabel(panel, QString(),
                                  TwRect(LabelLeft, top + 45, BoxLeft - LabelLeft - 60, 255),
                                  QString::fromLatin1(boxes[i].label));
        generalBoxes_[i] = addBox(panel, QString::fromLatin1(boxes[i].name), BoxLeft, top,
                                  boxes[i].width, boxes[i].limit, &ClearingGeneral_);
        label->setBuddy(generalBoxes_[i]);  // names the box to a screen reader
        // Lets eventFilter see the undo and redo keys before the window's shortcuts take them.
        generalBoxes_[i]->installEventFilter(this);
        if (boxes[i].after) {
            MakeLabel(panel, QString(), TwRect(BoxLeft + boxes[i].width + 120, top + 45, 1200, 255),
                      QString::fromLatin1(boxes[i].after));
            generalBoxes_[i]->setAccessibleDescription(QString::fromLatin1(boxes[i].after));
        }
    }
    // Every save writes the day of saving; the box shows what the file holds.
    QLineEdit* date = generalBoxes_[5];
    // Read-only stops typing, not setText, so loadGeneralBoxes can still put in the date after a
    // save.
    date->setReadOnly(true);
    date->setToolTip(QStringLiteral("The day the test was last saved"));
    date->setAccessibleDescription(date->toolTip());
}

void frmRudizMain::buildQuestionsPanel(QWidget* panel) {
    QLabel* caption = MakeLabel(panel, QString(), TwRect(Margin, 165, 840, 255), QStringLiteral("Question"));
    lblQuestion_ = MakeLabel(panel, QString(), TwRect(960, 120, 735, 315), QStringLiteral("0"));
    lblQuestion_->setObjectName(QStringLiteral("lblQuestion"));
    lblQuestion_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblQuestion_->setAlignment(Qt::AlignCenter);

    HScroll1_ = new QScrollBar(Qt::Horizontal, panel);
    HScroll1_->setObjectName(QStringLiteral("HScroll1"));
    HScroll1_->setGeometry(TwRect(1755, 120, 1500, 315));
    // Position 0 stands for "no question". showCurrent widens the range to 1..count as soon as
    // there is one.
    HScroll1_->setRange(0, 0);
    // A page is one question: a click beside the thumb or Page Down never
    // skips one unseen.
    HScroll1_->setPageStep(1);
    // A click never gives it the focus (a move sends the focus to the sink);
    // Tab does, and then the arrow keys move between questions.
    HScroll1_->setFocusPolicy(Qt::TabFocus);
    InstallScrollBarArrows(HScroll1_);
    caption->setBuddy(HScroll1_);

    lblOf_ = MakeLabel(panel, QString(), TwRect(3315, 165, 1500, 255), QStringLiteral("of 0"));
    lblOf_->setObjectName(QStringLiteral("lblOf"));
    cmdInsert_ = MakeButton(panel, QStringLiteral("cmdInsert"), TwRect(5640, 90, 1215, ButtonHeight),
                            QStringLiteral("Add"));
    cmdDelete_ = MakeButton(panel, QStringLiteral("cmdDelete"), TwRect(6945, 90, 1215, ButtonHeight),
                            QStringLiteral("Delete"));
    // Enabled by showCurrent while the test has at least one question.
    cmdDelete_->setEnabled(false);

    TabStrip2_ = new QTabBar(panel);
    TabStrip2_->setObjectName(QStringLiteral("TabStrip2"));
    TabStrip2_->addTab(QStringLiteral("Question"));
    TabStrip2_->addTab(QStringLiteral("Answers"));
    TabStrip2_->addTab(QStringLiteral("Picture"));
    TabStrip2_->setExpanding(false);
    TabStrip2_->setGeometry(TwRect(Margin, 600, SubPanelWidth, TabHeight));
    addTabFrame(panel, Margin, SubPanelTop, SubPanelWidth, SubPanelHeight);
    const QRect rect = TwRect(Margin + 30, SubPanelTop + 30, SubPanelWidth - 60, SubPanelHeight - 60);
    // The panels are appended in the order of the tabs above, so a tab's index is also its panel's
    // index. showChange and addQuestion rely on 0 for Question, 1 for Answers and 2 for Picture.
    for (int i = 0; i < 3; ++i)
        questionPanels_.append(addPanel(panel, QStringLiteral("picQ_%1").arg(i), rect));
    buildQuestionSubPanel(questionPanels_[0]);
    buildAnswersSubPanel(questionPanels_[1]);
    buildPictureSubPanel(questionPanels_[2]);
}

void frmRudizMain::buildQuestionSubPanel(QWidget* panel) {
    cmbType_ = new QComboBox(panel);
    cmbType_->setObjectName(QStringLiteral("cmbType"));
    cmbType_->addItems({QStringLiteral("One answer"), QStringLiteral("More answers")});
    cmbType_->setGeometry(TwRect(Margin, Margin, 2415, 315));
    cmbType_->setAccessibleName(QStringLiteral("Answer type"));  // it has no label
    QLabel* caption = MakeLabel(panel, QString(), TwRect(Margin, 585, 2400, 255),
                                QStringLiteral("Question text"));
    txtQuestion_ = new LimitedTextEdit(QuestionLimit, panel);
    txtQuestion_->setObjectName(QStringLiteral("txtQuestion"));
    caption->setBuddy(txtQuestion_);
    txtQuestion_->setGeometry(TwRect(Margin, 870, SubPanelWidth - 300, 2820));
}

void frmRudizMain::buildAnswersSubPanel(QWidget* panel) {
    constexpr int BoxLeft = 420;
    constexpr int CaptionWidth = 1500;
    // The caption is wider than the column of marks and is centred over it: 6600 + (1080 - 1500) /
    // 2 = 6390, so both have their middle at 7140.
    lblCA_ = MakeLabel(panel, QString(),
                       TwRect(MarksLeft + (MarksWidth - CaptionWidth) / 2, 60, CaptionWidth, 255),
                       CorrectAnswerCaption(0));
    lblCA_->setObjectName(QStringLiteral("lblCA"));
    lblCA_->setAlignment(Qt::AlignHCenter);
    // Both panels take the same place and showTypePanel shows one of them. The option buttons need
    // a parent of their own, since Qt makes the radio buttons of one parent exclude each other.
    for (int t = 0; t < 2; ++t) {
        picType_[t] = new QWidget(panel);
        picType_[t]->setObjectName(QStringLiteral("picType_%1").arg(t));
        picType_[t]->setGeometry(TwRect(MarksLeft, AnswerTop, MarksWidth, 8 * AnswerStep));
    }
    const int markLeft = (MarksWidth - 255) / 2;
    for (int k = 0; k < 8; ++k) {
        // The answer box is placed in the sub-panel, its marks in a picType_ panel that itself
        // starts at AnswerTop. For k = 2 the box stands at 360 + 840 = 1200 and the marks at 840
        // within their panel, which is the same row.
        const int top = AnswerTop + k * AnswerStep;
        QLabel* number = MakeLabel(panel, QString(), TwRect(Margin, top + 45, 240, 255),
                                   QString::number(k + 1));
        txtAnswer_[k] = addBox(panel, QStringLiteral("txtAnswer_%1").arg(k), BoxLeft, top,
                               MarksLeft - BoxLeft - 180, AnswerLimit, &Filling_);
        number->setBuddy(txtAnswer_[k]);
        // A bare number says little to a screen reader; the marks have no caption.
        txtAnswer_[k]->setAccessibleName(QStringLiteral("Answer %1").arg(k + 1));
        optAnswer_[k] = new QRadioButton(picType_[0]);
        optAnswer_[k]->setObjectName(QStringLiteral("optAnswer_%1").arg(k));
        optAnswer_[k]->setGeometry(TwRect(markLeft, k * AnswerStep, 315, 315));
        chkAnswer_[k] = new QCheckBox(picType_[1]);
        chkAnswer_[k]->setObjectName(QStringLiteral("chkAnswer_%1").arg(k));
        chkAnswer_[k]->setGeometry(TwRect(markLeft, k * AnswerStep, 315, 315));
        const QString mark = QStringLiteral("Correct answer %1").arg(k + 1);
        optAnswer_[k]->setAccessibleName(mark);
        chkAnswer_[k]->setAccessibleName(mark);
    }
}

void frmRudizMain::buildPictureSubPanel(QWidget* panel) {
    const QString caption = QStringLiteral("Picture");
    MakeLabel(panel, QString(), TwRect(Margin, 165, 780, 255), caption);
    lblPicture_ = MakeLabel(panel, QString(), TwRect(960, 120, 4320, 315));
    lblPicture_->setObjectName(QStringLiteral("lblPicture"));
    lblPicture_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblPicture_->setAccessibleName(caption);
    cmdLoadPicture_ = MakeButton(panel, QStringLiteral("cmdLoadPicture"),
                                 TwRect(5400, 90, 1215, ButtonHeight), QStringLiteral("Load"));
    cmdClearPicture_ = MakeButton(panel, QStringLiteral("cmdClearPicture"),
                                  TwRect(6690, 90, 1215, ButtonHeight), QStringLiteral("Clear"));

    // The preview stretches the picture over the whole frame.
    Image1_ = MakeLabel(panel, QString(), TwRect(Margin, 600, 3615, 2895));
    Image1_->setObjectName(QStringLiteral("Image1"));
    Image1_->setFrameStyle(QFrame::Box | QFrame::Plain);
    Image1_->setLineWidth(1);
    Image1_->setScaledContents(true);
    Image1_->setAccessibleName(caption);

    constexpr int InfoLeft = Margin + 3615 + 240;
    lblWidth_ = MakeLabel(panel, QString(), TwRect(InfoLeft, 720, 3000, 255));
    lblWidth_->setObjectName(QStringLiteral("lblWidth"));
    lblHeight_ = MakeLabel(panel, QString(), TwRect(InfoLeft, 1080, 3000, 255));
    lblHeight_->setObjectName(QStringLiteral("lblHeight"));
    lblColors_ = MakeLabel(panel, QString(), TwRect(InfoLeft, 1440, 3000, 255));
    lblColors_->setObjectName(QStringLiteral("lblColors"));
    // Gives the labels their first texts; ClearedPicture has no file, so the preview starts empty.
    showPicture(ClearedPicture());
}

// The object names are keys: connectControls and addShortcuts find these buttons by them, so a
// name changed here must be changed there as well.
void frmRudizMain::buildButtons() {
    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {
        {"cmdNew", "&New"},       {"cmdOpen", "&Open"},    {"cmdSave", "&Save"},
        {"cmdSaveAs", "Save &As"}, {"Command1", "&Help"}, {"Command2", "About"},
        {"cmdQuit", "Quit"},
    };
    // Seven buttons take 7 * 1095 + 6 * 90 = 8205, so the row runs from 120 to 8325 and stays
    // within the right margin at 8400. An eighth would not fit.
    int left = Margin;
    for (const auto& b : buttons) {
        MakeButton(this, QString::fromLatin1(b.name), TwRect(left, ButtonTop, ButtonWidth, ButtonHeight),
                   QString::fromLatin1(b.caption));
        left += ButtonWidth + ButtonGap;
    }
}

void frmRudizMain::connectControls() {
    auto button = [this](const char* name) {
        return findChild<QPushButton*>(QString::fromLatin1(name));
    };
    // NewTest and OpenTest replace the document without asking, so the question about unsaved
    // changes has to come before them here. When AskSaveChanges returns false the test on screen
    // stays as it is.
    connect(button("cmdNew"), &QPushButton::clicked, this, [this] {
        if (AskSaveChanges())
            NewTest();
    });
    connect(button("cmdOpen"), &QPushButton::clicked, this, [this] {
        if (AskSaveChanges())
            OpenTest();
    });
    // An untitled test has an empty file name, which makes saveAndCheck ask for one. Save As
    // passes an empty name on purpose to get the same dialog.
    connect(button("cmdSave"), &QPushButton::clicked, this, [this] { SaveTest(doc_.FileName()); });
    connect(button("cmdSaveAs"), &QPushButton::clicked, this, [this] { SaveTest(QString()); });
    connect(button("Command1"), &QPushButton::clicked, this, [this] {
        if (onHelp)
            onHelp();
    });
    connect(button("Command2"), &QPushButton::clicked, this, [this] {
        if (onAbout)
            onAbout();
    });
    // Goes through closeEvent, so Quit asks about unsaved changes just as the title bar's close
    // button does.
    connect(button("cmdQuit"), &QPushButton::clicked, this, &QWidget::close);

    connect(TabStrip1_, &QTabBar::currentChanged, this,
            [this](int i) { selectTab(TabStrip1_, generalAndQuestions_, i); });
    connect(TabStrip2_, &QTabBar::currentChanged, this,
            [this](int i) { selectTab(TabStrip2_, questionPanels_, i); });

    const GeneralField fields[6] = {GeneralField::TestName, GeneralField::SuggestedTime,
                                    GeneralField::PassPercent, GeneralField::TestCode,
                                    GeneralField::Author, GeneralField::Date};
    for (int i = 0; i < 6; ++i)
        connect(generalBoxes_[i], &QLineEdit::textChanged, this,
                [this, field = fields[i]](const QString& text) {
                    // textChanged comes for setText as well. Without this test, loading the boxes
                    // would write every changed value back as an edit of the author's.
                    if (!ClearingGeneral_)
                        doc_.setGeneral(field, text);
                });

    connect(HScroll1_, &QScrollBar::valueChanged, this, &frmRudizMain::scrolled);
    connect(cmdInsert_, &QPushButton::clicked, this, &frmRudizMain::addQuestion);
    connect(cmdDelete_, &QPushButton::clicked, this, &frmRudizMain::deleteQuestion);
    connect(cmdLoadPicture_, &QPushButton::clicked, this, &frmRudizMain::loadPicture);
    connect(cmdClearPicture_, &QPushButton::clicked, this, &frmRudizMain::clearPicture);
    // activated comes only when the user picks an entry, not from setCurrentIndex, so showing
    // another question does not switch its type.
    connect(cmbType_, &QComboBox::activated, this, &frmRudizMain::typeChosen);
    connect(txtQuestion_, &QPlainTextEdit::textChanged, this, &frmRudizMain::questionTextChanged);
    for (int k = 0; k < 8; ++k) {
        // textChanged also comes from the program's own setText, which is why answerChanged looks
        // at Filling_. The clicked signals of the marks do not come from setChecked.
        connect(txtAnswer_[k], &QLineEdit::textChanged, this, [this, k] { answerChanged(k); });
        connect(optAnswer_[k], &QRadioButton::clicked, this, [this, k] { optionClicked(k); });
        connect(chkAnswer_[k], &QCheckBox::clicked, this, &frmRudizMain::checkClicked);
    }

    connect(&doc_, &EditorDocument::fileNameChanged, this,
            [this] { setWindowTitle(doc_.Caption() + QStringLiteral("[*]")); });
    connect(&doc_, &EditorDocument::modifiedChanged, this, &QWidget::setWindowModified);
    // This signal drives the whole question panel: the handlers for moving, adding and deleting
    // just call the document and leave the redrawing to showCurrent.
    connect(&doc_, &EditorDocument::currentChanged, this, &frmRudizMain::showCurrent);
    connect(&doc_, &EditorDocument::changeShown, this, &frmRudizMain::showChange);
    txtQuestion_->installEventFilter(this);
    for (QLineEdit* answer : txtAnswer_)
        answer->installEventFilter(this);
}

void frmRudizMain::addShortcuts() {
    const auto shortcut = [this](const QKeySequence& keys, auto action) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
    };
    const auto button = [this](const char* name) {
        return findChild<QPushButton*>(QString::fromLatin1(name));
    };
    // Beside the access keys the buttons have, the keys of every editor.
    const struct {
        QKeySequence keys;
        const char* button;
    } commands[] = {{QKeySequence(Qt::CTRL | Qt::Key_N), "cmdNew"},
                    {QKeySequence(Qt::CTRL | Qt::Key_O), "cmdOpen"},
                    {QKeySequence(Qt::CTRL | Qt::Key_S), "cmdSave"},
                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "cmdSaveAs"}};
    // The key presses the button itself, so it takes the same way as the mouse, with the question
    // about unsaved changes where there is one.
    for (const auto& c : commands)
        shortcut(c.keys, [b = button(c.button)] { b->click(); });
    // Reached when the focus is outside the boxes that eventFilter watches. Inside them the filter
    // claims these keys first and may use the box's own undo.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { doc_.undoStack().undo(); });
    for (const QKeySequence& redo : {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)})
        shortcut(redo, [this] { doc_.undoStack().redo(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { moveToQuestion(1); });
    // Without a question the count is 0, and MoveTo clamps the position to the questions there
    // are. The Questions tab comes to the front in either case.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { moveToQuestion(doc_.QuestionCount()); });
}

namespace {

enum class UndoKey { None, Undo, Redo };

// Compares the whole combination, so a further modifier such as Alt gives None. The keys are the
// same three that addShortcuts binds; add one there and it belongs here too, or the text boxes
// will treat it differently.
UndoKey undoKeyOf(const QKeyEvent* key) {
    const QKeyCombination pressed = key->keyCombination();
    if (pressed == QKeyCombination(Qt::CTRL, Qt::Key_Z))
        return UndoKey::Undo;
    if (pressed == QKeyCombination(Qt::CTRL, Qt::Key_Y) ||
        pressed == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z))
        return UndoKey::Redo;
    return UndoKey::None;
}

}  // namespace

// A text box keeps its own undo for the typing in it while it is on screen;
// once that is used up (or the box was filled anew by moving to another
// question), the same keys undo the document's edits.
bool frmRudizMain::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends ShortcutOverride before it looks for a shortcut, and KeyPress after that if the
    // override was accepted. Both are QKeyEvents, which the cast below relies on.
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const UndoKey which = undoKeyOf(static_cast<QKeyEvent*>(event));
    if (which == UndoKey::None)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();  // the key comes here, not to the window's shortcut
        return true;
    }
    bool own = false;
    // Undoing inside the box changes its text, and the resulting textChanged carries the change to
    // the document like typing does, so box and record stay alike.
    if (auto* line = qobject_cast<QLineEdit*>(watched)) {
        own = which == UndoKey::Undo ? line->isUndoAvailable() : line->isRedoAvailable();
        if (own)
            which == UndoKey::Undo ? line->undo() : line->redo();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(watched)) {
        own = which == UndoKey::Undo ? text->document()->isUndoAvailable()
                                     : text->document()->isRedoAvailable();
        if (own)
            which == UndoKey::Undo ? text->undo() : text->redo();
    }
    // The box has nothing left to undo or redo, or is of neither kind. With nothing on the
    // document's stack either, the call does nothing.
    if (!own)
        which == UndoKey::Undo ? doc_.undoStack().undo() : doc_.undoStack().redo();
    // The key is used up in both cases; passed on, the box would act on it a second time.
    return true;
}

// Brings the result of an undo or redo into view. The General boxes are reloaded here because
// showCurrent refills just the question panel. A change of the question list brings up the
// Questions tab but leaves its inner tab as it was.
void frmRudizMain::showChange(EditPlace place) {
    if (place == EditPlace::General) {
        loadGeneralBoxes();
        selectTab(TabStrip1_, generalAndQuestions_, 0);
        return;
    }
    selectTab(TabStrip1_, generalAndQuestions_, 1);
    switch (place) {
    case EditPlace::QuestionText:
    case EditPlace::QuestionType: selectTab(TabStrip2_, questionPanels_, 0); break;
    case EditPlace::Answers:
    case EditPlace::Marks: selectTab(TabStrip2_, questionPanels_, 1); break;
    case EditPlace::Picture: selectTab(TabStrip2_, questionPanels_, 2); break;
    default: break;
    }
}

// ---- Panels and the document's state on screen ----------------------------------

void frmRudizMain::selectTab(QTabBar* strip, const QList<QWidget*>& panels, int index) {
    // Once connected, setCurrentIndex calls selectTab again with the index already current, so the
    // inner call does the work and the outer one repeats it to the same end. During construction
    // there is no connection yet, and the outer call does it alone.
    if (strip->currentIndex() != index)
        strip->setCurrentIndex(index);  // comes back here through currentChanged
    // Disabled as well as hidden, so that no control on a panel in the back can be used. An index
    // outside the list, such as the -1 of a strip without tabs, leaves all of them disabled.
    for (QWidget* panel : panels)
        panel->setEnabled(false);
    if (index < 0 || index >= panels.size())
        return;
    panels[index]->setEnabled(true);
    // The new panel is shown before the others are hidden, so at no point are they all hidden.
    panels[index]->show();
    panels[index]->raise();
    for (QWidget* panel : panels)
        if (panel != panels[index])
            panel->hide();
}

void frmRudizMain::loadGeneralBoxes() {
    // The flag does two things here: it keeps the textChanged handlers from pushing edits, and it
    // lets TypingLimit pass values from a file that are longer than an author could type.
    ClearingGeneral_ = true;
    const GeneralField fields[6] = {GeneralField::TestName, GeneralField::SuggestedTime,
                                    GeneralField::PassPercent, GeneralField::TestCode,
                                    GeneralField::Author, GeneralField::Date};
    for (int i = 0; i < 6; ++i)
        generalBoxes_[i]->setText(doc_.General(fields[i]));
    ClearingGeneral_ = false;
}

// The question panel after any change of position or of the list: the moving
// steps (clear, position, show, focus to the sink).
void frmRudizMain::showCurrent() {
    ClearBoxes();
    const int position = doc_.CurrentPosition();
    const int count = doc_.QuestionCount();
    // setRange can move the value by itself. When the last of 5 questions goes, the range 1..4
    // pulls the value from 5 to 4 and valueChanged comes; without the flag, scrolled would call
    // MoveTo in the middle of this update.
    syncingScroll_ = true;
    HScroll1_->setRange(count > 0 ? 1 : 0, count);
    HScroll1_->setValue(position);
    syncingScroll_ = false;
    lblQuestion_->setText(QString::number(position));
    lblOf_->setText(QStringLiteral("of ") + QString::number(count));
    const QString where = lblQuestion_->text() + QLatin1Char(' ') + lblOf_->text();
    HScroll1_->setAccessibleDescription(where);
    picFoo_->setAccessibleDescription(where);
    cmdDelete_->setEnabled(count > 0);
    // Comes after ClearBoxes, so with no record the boxes stay empty and disabled.
    GetQuestion();
    // Moving from the keyboard keeps the focus on the scroll bar, so the next
    // arrow moves on; any other move sends it to the sink.
    if (!HScroll1_->hasFocus())
        picFoo_->setFocus();
}

void frmRudizMain::addTabSwitchKeys() {
    // Shift+Tab usually arrives from Qt as Backtab, so the step back is bound under both names.
    const struct {
        QKeySequence keys;
        int step;
    } switches[] = {{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
                    {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                    {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}};
    for (const auto& s : switches)
        connect(new QShortcut(s.keys, this), &QShortcut::activated, this,
                [this, step = s.step] { switchTab(step); });
}

void frmRudizMain::switchTab(int step) {
    // The strip of the panel that holds the focus: inside the questions'
    // sub-panels the inner one, anywhere else the outer one.
    QWidget* focus = QApplication::focusWidget();
    // The strip itself counts as inside, because the focus is put on it below; pressing the key
    // again then goes on in the same strip.
    bool inner = focus == TabStrip2_;
    for (QWidget* panel : questionPanels_)
        inner = inner || (focus && panel->isAncestorOf(focus));
    QTabBar* strip = inner ? TabStrip2_ : TabStrip1_;
    const int count = strip->count();
    // Adding count keeps the sum from going negative: from the first of 3 tabs, a step of -1 gives
    // (0 - 1 + 3) % 3 = 2, the last one.
    strip->setCurrentIndex((strip->currentIndex() + step + count) % count);
    // The control that had the focus may sit on the panel that was just hidden.
    strip->setFocus(Qt::ShortcutFocusReason);
}

void frmRudizMain::ClearBoxes() {
    // clear() sends textChanged. Without the flag, leaving a question would empty its text and
    // answers in the document.
    Filling_ = true;
    txtQuestion_->clear();
    for (int k = 0; k < 8; ++k) {
        txtAnswer_[k]->clear();
        chkAnswer_[k]->setChecked(false);
    }
    uncheckOptions();
    cmbType_->setEnabled(false);
    Filling_ = false;
    showPicture(ClearedPicture());
}

// Qt does not let the checked button of an exclusive group be unchecked, so each button leaves the
// group for the moment it is cleared and joins again afterwards. The result is a group with no
// mark, which a question without a correct answer needs.
void frmRudizMain::uncheckOptions() {
    for (QRadioButton* opt : optAnswer_) {
        opt->setAutoExclusive(false);
        opt->setChecked(false);
        opt->setAutoExclusive(true);
    }
}

void frmRudizMain::DisableControls() {
    txtQuestion_->setEnabled(false);
    for (int k = 0; k < 8; ++k) {
        txtAnswer_[k]->setEnabled(false);
        optAnswer_[k]->setEnabled(false);
        chkAnswer_[k]->setEnabled(false);
    }
    cmbType_->setEnabled(false);
}

// Opens what any question has: its text, its type and the first answer. GetQuestion then sets the
// answer boxes and marks one by one from the record.
void frmRudizMain::EnableControls() {
    txtQuestion_->setEnabled(true);
    txtAnswer_[0]->setEnabled(true);
    cmbType_->setEnabled(true);
}

// typeIndex must be 0 or 1, since 1 - typeIndex picks the other panel. It changes only what is
// seen; the record's type is set by typeChosen.
void frmRudizMain::showTypePanel(int typeIndex) {
    picType_[typeIndex]->show();
    picType_[typeIndex]->raise();
    picType_[1 - typeIndex]->hide();
    lblCA_->setText(CorrectAnswerCaption(typeIndex));
}

void frmRudizMain::GetQuestion() {
    const QuestionRecord* record = doc_.Current();
    DisableControls();
    // At position 0 all the controls stay disabled, as DisableControls has just left them.
    if (!record)
        return;
    EnableControls();
    const QuestionControls c = DescribeQuestionControls(*record);
    // Besides silencing the handlers, this lets TypingLimit take an answer from a file that is
    // over 255 characters. A raised flag has to cover all the setText calls below.
    Filling_ = true;
    cmbType_->setCurrentIndex(c.TypeIndex);
    showTypePanel(c.TypeIndex);
    txtQuestion_->setPlainText(record->Question);
    for (int k = 0; k < 8; ++k) {
        txtAnswer_[k]->setText(record->Answers[k]);
        txtAnswer_[k]->setEnabled(c.AnswerEnabled[k]);
        optAnswer_[k]->setEnabled(c.MarkEnabled[k]);
        chkAnswer_[k]->setEnabled(c.MarkEnabled[k]);
    }
    // Lowered before showMarks, which raises and lowers the same flag itself. The flag does not
    // count, so a call inside this stretch would end the guard early for whatever followed.
    Filling_ = false;
    showMarks(*record);
    showPicture(DescribePicture(doc_, *record));
}

// The marks of both kinds exactly as the record's CA says.
void frmRudizMain::showMarks(const QuestionRecord& record) {
    const QuestionControls c = DescribeQuestionControls(record);
    Filling_ = true;
    // Cleared first, because checking another option is not enough: a record with SelectedOption 0
    // must show no mark at all.
    uncheckOptions();
    for (int k = 0; k < 8; ++k)
        chkAnswer_[k]->setChecked(c.Checked[k]);
    if (c.SelectedOption > 0)
        optAnswer_[c.SelectedOption - 1]->setChecked(true);
    Filling_ = false;
}

void frmRudizMain::showPicture(const PictureDisplay& shown) {
    lblPicture_->setText(shown.Picture);
    lblPicture_->setToolTip(shown.Picture);  // a long path does not fit the box
    // Decoded at the frame's size: a big photo never stays in memory whole.
    // A file that cannot be shown leaves the frame empty.
    const qreal ratio = Image1_->devicePixelRatioF();
    // The size is in device pixels: at a ratio of 2 the picture is decoded at twice the frame's
    // width and height and stays sharp.
    QImage image = LoadPicture(shown.File, Image1_->contentsRect().size() * ratio);
    image.setDevicePixelRatio(ratio);
    Image1_->setPixmap(QPixmap::fromImage(image));
    // A screen reader hears the file only when there is a picture to see.
    Image1_->setAccessibleDescription(image.isNull() ? QString() : shown.File);
    lblWidth_->setText(shown.Info.Width);
    lblHeight_->setText(shown.Info.Height);
    lblColors_->setText(shown.Info.Colors);
}

// ---- The author's edits -------------------------------------------------------------

void frmRudizMain::typeChosen(int index) {
    if (Filling_ || index < 0)
        return;
    showTypePanel(index);
    // setType may change the correct answers too, so the marks are drawn again from the record.
    // With answers 1 and 3 checked, a switch to "One answer" leaves none marked; without showMarks
    // the screen could differ from what is saved.
    doc_.setType(index);
    if (const QuestionRecord* record = doc_.Current())
        showMarks(*record);
}

void frmRudizMain::questionTextChanged() {
    if (!Filling_)
        doc_.setQuestionText(txtQuestion_->toPlainText());
}

void frmRudizMain::answerChanged(int k) {
    if (Filling_)
        return;
    const QString text = txtAnswer_[k]->text();
    doc_.setAnswer(k + 1, text);
    // A mark can be set once its answer has text, and the next box opens once this one is filled;
    // the eighth has no next. Only these controls are touched: refilling the panel through
    // GetQuestion would reset the cursor and the undo of the box being typed in.
    const bool filled = !text.isEmpty();
    if (k + 1 < 8)
        txtAnswer_[k + 1]->setEnabled(filled);
    optAnswer_[k]->setEnabled(filled);
    chkAnswer_[k]->setEnabled(filled);
}

void frmRudizMain::optionClicked(int k) {
    if (!Filling_)
        doc_.setCA(OneAnswerCA(k + 1));
}

void frmRudizMain::checkClicked() {
    if (Filling_)
        return;
    // The document holds the correct answers as one list, so a click on one box gathers all eight
    // again: boxes 1 and 3 give "1,3". A checked box counts even while it is disabled.
    std::array<bool, 8> checked{};
    for (int k = 0; k < 8; ++k)
        checked[k] = chkAnswer_[k]->isChecked();
    doc_.setCA(MoreAnswersCA(checked));
}

void frmRudizMain::scrolled(int value) {
    // Dragging, clicking and the arrow keys all end here. MoveTo makes the document announce the
    // new question, and showCurrent then sets the bar under syncingScroll_, which ends the circle.
    if (!syncingScroll_)
        doc_.MoveTo(value);
}

void frmRudizMain::addQuestion() {
    if (!doc_.Add()) {
        Prompts::message(this, Prompts::Icon::Exclamation, Title,
                         QStringLiteral("A test holds at most %1 questions.").arg(MaxQuestions));
        return;
    }
    // Typing goes where the author looks: the new question's text.
    selectTab(TabStrip1_, generalAndQuestions_, 1);
    selectTab(TabStrip2_, questionPanels_, 0);
    // Has to come last. Adding the question ran showCurrent, which may have sent the focus to
    // picFoo_, and a box on a hidden or disabled panel cannot take it, so both tabs are selected
    // first.
    txtQuestion_->setFocus(Qt::OtherFocusReason);
}

void frmRudizMain::deleteQuestion() {
    if (doc_.QuestionCount() == 0)
        return;
    Prompts::beep();
    if (Prompts::question(this, Title, QStringLiteral("Do You want to delete question?"), false) ==
        Prompts::Answer::Yes)
        doc_.Delete();
}

QString frmRudizMain::GetPFileName() {
    // Pictures have a folder memory of their own, so fetching one does not move the dialogs for
    // tests. Until the first picture is chosen, the tests' folder serves.
    const QString folder = lastPictureFolder_.isEmpty() ? dialogFolder() : lastPictureFolder_;
    const QString name = Prompts::openFileName(this, PictureFilter, folder);
    // A cancelled dialog returns an empty name and leaves the remembered folder alone.
    if (!name.isEmpty())
        lastPictureFolder_ = QFileInfo(name).absolutePath();
    return name;
}

void frmRudizMain::loadPicture() {
    const QString name = GetPFileName();
    if (name.isEmpty())
        return;
    // setPicture comes from the author's own edit, so the panel is filled directly below. It shows
    // the chosen path even when there is no question to take the picture.
    doc_.setPicture(name);
    showPicture(ChosenPicture(name));
}

void frmRudizMain::clearPicture() {
    doc_.setPicture(QString());
    showPicture(ChosenPicture(QString()));
}

// ---- Commands ------------------------------------------------------------------------

QString frmRudizMain::dialogFolder() const {
    return DialogFolder(doc_.FileName(), lastFolder_, programFolder);
}

void frmRudizMain::usedFolderOf(const QString& path) {
    // Called after an open or a save has succeeded, so a failed attempt does not change where the
    // next dialog starts.
    lastFolder_ = QFileInfo(path).absolutePath();
}

void frmRudizMain::NewTest() {
    // The new document redraws the question panel through its signals; the General boxes have to
    // be loaded by hand.
    doc_.NewTest(now().date());
    loadGeneralBoxes();
}

void frmRudizMain::OpenTest() {
    const QString name = Prompts::openFileName(this, TestFilter, dialogFolder());
    if (!name.isEmpty())
        OpenFile(name);
}

bool frmRudizMain::OpenFile(const QString& name) {
    QString error;
    TestReadNotes notes;
    // On failure the document is still the one from before, so the boxes on screen remain right
    // and nothing is reloaded.
    if (!doc_.Open(name, &error, &notes)) {
        Prompts::message(this, Prompts::Icon::Critical, Title, error);
        return false;
    }
    usedFolderOf(name);
    loadGeneralBoxes();
    if (notes.Cut) {
        QString why;
        // Called for its text alone: for a file that was cut on opening it says why saving over it
        // is refused, and the author learns this before doing any work.
        doc_.CanSaveTo(name, &why);
        Prompts::message(this, Prompts::Icon::Exclamation, Title, why);
    }
    if (!notes.Lost.isEmpty()) {
        // LostCount is the full number and may be larger than the list. With 20 losses, 12 are
        // listed and the last line is "and 8 more".
        const QStringList lines = ShortList(notes.Lost, notes.LostCount, 12);
        Prompts::message(this, Prompts::Icon::Exclamation, Title,
                         QStringLiteral("%1 holds what the editor does not keep as it is; saving over "
                                        "the file would change or lose it:\n\n")
                                 .arg(name) +
                             lines.join(QLatin1Char('\n')) +
                             QStringLiteral("\n\nTo keep the file as it is, save the test under another "
                                            "name with Save As."));
    }
    return true;
}

void frmRudizMain::OpenArguments(const QStringList& arguments) {
    // The test keeps a full name: its pictures and the dialogs go by its
    // folder, whatever the current folder is later.
    if (!arguments.isEmpty())
        OpenFile(QFileInfo(arguments.constFirst()).absoluteFilePath());
}

bool frmRudizMain::SaveTest(const QString& fTst) {
    // Whether the author went to a finding matters just to AskSaveChanges, so it is dropped here.
    bool wentToFinding = false;
    return saveAndCheck(fTst, &wentToFinding);
}

bool frmRudizMain::saveAndCheck(const QString& fTst, bool* wentToFinding) {
    *wentToFinding = false;
    QString target = fTst;
    if (target.isEmpty())
        target = Prompts::saveFileName(this, TestFilter, QStringLiteral("tst"), dialogFolder());
    // Still empty after the dialog means that it was cancelled. Returning false also stops a New,
    // Open or close that was waiting for this save.
    if (target.isEmpty())
        return false;
    QString why;
    // Asked before Save, so a refused target is never written. The author can then choose another
    // name with Save As.
    if (!doc_.CanSaveTo(target, &why)) {
        Prompts::message(this, Prompts::Icon::Exclamation, Title, why);
        return false;
    }
    QString error;
    QStringList pictureProblems;
    bool saved = false;
    {
        // The block ends the busy pointer before any of the messages below appears.
        const BusyPointer busy;
        saved = doc_.Save(target, now(), &error, &pictureProblems);
    }
    if (!saved) {
        Prompts::message(this, Prompts::Icon::Critical, Title,
                         QStringLiteral("The test was not saved.\n\n%1\n\nYour work is still here: "
                                        "save it in another folder with Save As.")
                             .arg(error));
        return false;
    }
    usedFolderOf(target);
    loadGeneralBoxes();  // the date is the day of saving
    // Not a failure: the test itself is on disk, so the save still returns true.
    if (!pictureProblems.isEmpty())
        Prompts::message(this, Prompts::Icon::Exclamation, Title,
                         QStringLiteral("The test was saved, but these pictures could not be "
                                        "copied into its picture folder:\n\n") +
                             pictureProblems.join(QLatin1Char('\n')));
    // Runs after the save is complete and cannot change its result; it reports back only whether
    // the author went to a question.
    reportFindings(target, wentToFinding);
    return true;
}

// The checker the tool runs before exam day, on the file just written.
// Errors only; the test is saved whatever they are.
void frmRudizMain::reportFindings(const QString& file, bool* wentToFinding) {
    CheckReport report;
    {
        const BusyPointer busy;  // a bank of thousands of questions takes a moment
        report = CheckTestFile(file);
    }
    // At most 8 lines are shown, while Errors counts them all and so decides between "an error"
    // and "errors" below.
    const SaveFindings found = SummarizeErrors(report, 8);
    if (found.Errors == 0)
        return;
    const QString text = QStringLiteral("The test was saved, but the station will find %1 in it:\n\n")
                             .arg(found.Errors == 1 ? QStringLiteral("an error") : QStringLiteral("errors")) +
                         found.Lines.join(QLatin1Char('\n'));
    const int firstQuestion = found.FirstQuestion;
    // No error names a question, so there is nowhere to go and a plain message is enough.
    if (firstQuestion == 0) {
        Prompts::message(this, Prompts::Icon::Exclamation, Title, text);
        return;
    }
    Prompts::beep();
    if (Prompts::question(this, Title, text + QStringLiteral("\n\nGo to question %1?").arg(firstQuestion),
                          false) == Prompts::Answer::Yes) {
        // The caller is told as well, so that a pending New, Open or close does not take away the
        // question the author has just asked to see.
        moveToQuestion(firstQuestion);
        *wentToFinding = true;
    }
}

void frmRudizMain::moveToQuestion(int position) {
    selectTab(TabStrip1_, generalAndQuestions_, 1);
    doc_.MoveTo(position);
}

// True means that the caller may discard the document: nothing was changed, the author said No, or
// the save went through. A cancelled question, a cancelled file dialog and a failed save all give
// false.
bool frmRudizMain::AskSaveChanges() {
    if (!doc_.Modified())
        return true;
    Prompts::beep();
    switch (Prompts::question(this, Title, QStringLiteral("Do You want to save changes?"), true)) {
    case Prompts::Answer::Yes: {
        bool wentToFinding = false;
        // Saved is not enough here. An author who chose to go to a faulty question wants to work
        // on it, so the waiting command is called off even though the file is written.
        return saveAndCheck(doc_.FileName(), &wentToFinding) && !wentToFinding;
    }
    case Prompts::Answer::No: return true;
    default: return false;
    }
}

void frmRudizMain::closeEvent(QCloseEvent* event) {
    // An ignored close event keeps the window open with the test as it is.
    if (AskSaveChanges())
        event->accept();
    else
        event->ignore();
}

}  // namespace calvex
