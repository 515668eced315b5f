// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmtest.h"

#include "accessiblelink.h"
#include "elapsedclock.h"
#include "journal.h"
#include "keyboardlock.h"
#include "pictureload.h"
#include "prompts.h"
#include "session.h"
#include "shell.h"
#include "state.h"
#include "stationwindow.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace calvex {

// ---- frmTest ----------------------------------------------------------------

namespace {
// Runs the test itself, one question at a time, until the time is up or the examinee confirms the
// end. load draws the questions or resumes an interrupted test, GetQuestion fills the controls
// from state_, and VerifyAnswer must store the marks before the position moves. The question, the
// picture and the confirmation are panels of one window that are shown and hidden in turn.
// Progress goes to the journal through saveJournal, whose flags merge or hold back writes.
// Timer1Tick and endTest are the two ways out, and ended_ lets only one of them finish.
constexpr int AnswerTop = 2280;  // top of the answer area in the question panel
constexpr int AnswerLabelWidth = 9765;
const QColor DarkGrey(128, 128, 128);
const QColor LightGrey(224, 224, 224);

QFrame* filledBox(QWidget* parent, const char* name, QRect geometry, const QColor& fill,
                  bool border) {
    auto* box = new QFrame(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    // A plain child widget does not paint its background by itself, so without this the fill
    // colour would not show.
    box->setAutoFillBackground(true);
    QPalette p = box->palette();
    p.setColor(QPalette::Window, fill);
    p.setColor(QPalette::WindowText, Qt::black);
    box->setPalette(p);
    if (border) {
        box->setFrameShape(QFrame::Box);
        box->setLineWidth(1);
    }
    return box;
}

QFrame* line(QWidget* parent, const char* name, int y, const QColor& colour) {
    // Built in pixels because the line must be exactly one pixel high at any scale. The width is
    // the difference of the two converted ends, so rounding does not shift the right end.
    return filledBox(parent, name, QRect(Px(120), Px(y), Px(10320) - Px(120), 1), colour, false);
}

// The picture view's links, right-aligned in the station's underlined face.
ClickLabel* pictureLink(QWidget* parent, const QString& name, QRect geometry, const QString& text, int key) {
    ClickLabel* l = MakeLink(parent, name, geometry, text);
    l->setFont(StationFont(8.25, true, true));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetTag(l, key);
    return l;
}

QLabel* icon(QWidget* parent, const char* name, QPoint at, QStyle::StandardPixmap which) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    const QPixmap pm = parent->style()->standardIcon(which).pixmap(32, 32);
    l->setPixmap(pm);
    l->move(at);
    // A style may have no such icon; the label then keeps the 32 by 32 place. The
    // device-independent size keeps the label from growing on a scaled screen.
    l->resize(pm.isNull() ? QSize(32, 32) : pm.deviceIndependentSize().toSize());
    return l;
}


// Captions are sized for the narrow face the buttons were designed with; a
// wider one gets a smaller size rather than a cut-off caption.
void FitButtonCaptions(QWidget* window) {
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        QString caption = b->text();
        // The mark of the shortcut letter is not drawn, so it must not count towards the width.
        caption.remove(QLatin1Char('&'));
        QFont f = b->font();
        const int room = b->width() - 10;
        // The limit is tested before each step, so the last size can fall just below it: a caption
        // that never fits goes from 8.25 through 7.75, 7.25 and 6.75 to 6.25. A font sized in
        // pixels reports -1 and is left alone.
        while (QFontMetrics(f).horizontalAdvance(caption) > room && f.pointSizeF() > 6.5)
            f.setPointSizeF(f.pointSizeF() - 0.5);
        if (f != b->font())
            b->setFont(f);
    }
}
}  // namespace

frmTest::frmTest(StationState& state, StationShell& shell, StationClock* clock,
                 DrawGenerator* generator, QWidget* parent)
    : QDialog(parent), state_(state), shell_(shell) {
    // A clock or generator passed in stays the caller's and must outlive the window; the window
    // owns only those it makes here.
    if (!clock) {
        ownClock_ = std::make_unique<RealClock>();
        clock = ownClock_.get();
    }
    if (!generator) {
        ownGenerator_ = std::make_unique<DrawGenerator>();
        generator = ownGenerator_.get();
    }
    clock_ = clock;
    generator_ = generator;

    setObjectName(QStringLiteral("frmTest"));
    ConfigureStationDialog(this, 10455, 7545);
    buildControls();
    connectControls();
    // Comes last because it shows the first question, which needs all the controls, and starts the
    // timer.
    load();
}

frmTest::~frmTest() = default;

void frmTest::load() {
    StandardWindowSetup(this, state_.LanguageFile, true, true);
    // Follows the window setup, since the captions in the chosen language are the ones that have
    // to fit.
    FitButtonCaptions(this);
    // The buttons of the confirmation answer its question: a screen reader
    // reads it with them, as it reads a message box's text with its buttons.
    const QString quitQuestion = findChild<QLabel*>(QStringLiteral("lblQuit"))->text();
    cmdYes_->setAccessibleDescription(quitQuestion);
    cmdNo_->setAccessibleDescription(quitQuestion);
    // When resuming, GetQuestion shows the stored CurrentQuestion without moving on.
    if (state_.Journal.Resume) {
        // An interrupted test goes on where it was, with what was on screen.
        GetQuestion();
        // Adds the marks that were on screen but not yet stored as an answer. GetQuestion has just
        // cleared the controls, and journalOn_ is still false, so its save did not overwrite
        // Journal.Marked before it is read here.
        markSlots(state_.Journal.Marked);
        state_.Journal.Resume = false;
    } else {
        RandomizeQuestionsArray();
        BeginJournal(state_);
        // Questions are numbered from 1: GetNextQuestion raises this to 1 and shows the first.
        state_.CurrentQuestion = 0;
        GetNextQuestion();
    }

    // The timer runs from the load; the time used follows the monotonic clock.
    clock_->restart();
    // A resumed test has already used some time. This base goes to NextElapsedSeconds together
    // with the clock's time since the restart above.
    elapsedAtLoad_ = state_.ElapsedSeconds;
    Timer1_->start();
    // Until here the toggles and saves caused by filling the controls are ignored, so the first
    // write holds the complete starting state.
    journalOn_ = true;
    saveJournal();
}

// In the order Tab goes through them.
void frmTest::buildControls() {
    buildHeading();
    buildQuestionPanel();
    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    // A coarse timer may be off by 5 percent, 50 ms here. Late ticks lose no time in any case,
    // because the time used is taken from the clock and not from the number of ticks.
    Timer1_->setTimerType(Qt::PreciseTimer);
    Timer1_->setInterval(1000);
    buildButtons();
    buildPictureView();
    buildEndPanel();
}

void frmTest::buildHeading() {
    const QColor title = palette().color(QPalette::Active, QPalette::Highlight);
    filledBox(this, "Shape3", TwRect(120, 120, 10215, 315), title, false);
    lblCurrQuestion_ = MakeLabel(this, QStringLiteral("lblCurrQuestion"), TwRect(200, 150, 2535, 255),
                                 QStringLiteral("Pitanje 1"));
    lblCurrQuestion_->setFont(StationFont(9.75, true));
    SetTag(lblCurrQuestion_, 1040);
    QPalette hp = lblCurrQuestion_->palette();
    hp.setColor(QPalette::WindowText, palette().color(QPalette::Active, QPalette::HighlightedText));
    lblCurrQuestion_->setPalette(hp);
}

void frmTest::buildQuestionPanel() {
    PicQ_ = new QWidget(this);
    PicQ_->setObjectName(QStringLiteral("PicQ"));
    PicQ_->setGeometry(TwRect(0, 480, 10455, 6375));
    // Later siblings are drawn over earlier ones, so the box and the grey strip must be made
    // before the icon and the text that lie on them.
    filledBox(PicQ_, "Shape2", TwRect(120, 0, 10215, 1815), palette().color(QPalette::Window), true);
    filledBox(PicQ_, "Shape1", TwRect(135, 15, 615, 1800), DarkGrey, false);
    icon(PicQ_, "Picture1", QPoint(Px(210), Px(120)), QStyle::SP_MessageBoxQuestion);
    lblQuestion_ = new WrapLabel(PicQ_);
    lblQuestion_->setObjectName(QStringLiteral("lblQuestion"));
    lblQuestion_->setGeometry(TwRect(840, 120, 9375, 1575));
    lblQuestion_->setFont(StationFont(9.75, false));
    // Shows the text as written; with automatic detection, a question containing tags could be
    // drawn as rich text.
    lblQuestion_->setTextFormat(Qt::PlainText);
    lblQuestion_->setWordWrap(true);
    lblQuestion_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTip_ = MakeLabel(PicQ_, QStringLiteral("lblTip"), TwRect(120, 1920, 4695, 255));
    lblTip_->setFont(StationFont(8.25, true));
    SetTag(lblTip_, 1041);
    // A dark line with a light one 15 twips below it looks like an engraved rule.
    line(PicQ_, "Line1_3", 2160, DarkGrey);
    line(PicQ_, "Line1_2", 2175, LightGrey);
    buildAnswerRows();
    lblViewPicture_ = pictureLink(PicQ_, QStringLiteral("lblViewPicture"), TwRect(5640, 1920, 4695, 255),
                                  QStringLiteral("pic"), 1043);
    lblViewPicture_->hide();
}

// The options of both kinds of question, each on its own panel, and the
// answers' texts beside them.
void frmTest::buildAnswerRows() {
    // Both panels take the same place and GetQuestion shows one of them. The radio buttons have a
    // panel to themselves, and Qt makes those with the same parent exclude each other.
    for (int t = 0; t < 2; ++t) {
        picType_[t] = new QWidget(PicQ_);
        picType_[t]->setObjectName(QStringLiteral("picType_%1").arg(t));
        picType_[t]->setGeometry(TwRect(120, AnswerTop, 255, 3975));
    }
    for (int i = 0; i < 8; ++i) {
        optAnswer_[i] = new QRadioButton(picType_[0]);
        optAnswer_[i]->setObjectName(QStringLiteral("optAnswer_%1").arg(i));
        optAnswer_[i]->setGeometry(TwRect(0, 0, 240, 255));
    }
    for (int i = 0; i < 8; ++i) {
        chkAnswer_[i] = new QCheckBox(picType_[1]);
        chkAnswer_[i]->setObjectName(QStringLiteral("chkAnswer_%1").arg(i));
        chkAnswer_[i]->setGeometry(TwRect(0, 0, 240, 255));
    }
    for (int i = 0; i < 8; ++i) {
        lblAnswer_[i] = new ClickLabel(QStringLiteral("*"), PicQ_);
        lblAnswer_[i]->setObjectName(QStringLiteral("lblAnswer_%1").arg(i));
        lblAnswer_[i]->setFont(StationFont(9.75, false));
        lblAnswer_[i]->setTextFormat(Qt::PlainText);
        lblAnswer_[i]->setWordWrap(true);
        lblAnswer_[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The text starts at 480, to the right of the marks, whose panel ends at 120 + 255 = 375.
        lblAnswer_[i]->setGeometry(TwRect(480, AnswerTop, AnswerLabelWidth, 255));
    }
}

// The rule and the buttons below the panels.
void frmTest::buildButtons() {
    line(this, "Line1_4", 6960, DarkGrey);
    line(this, "Line1_5", 6975, LightGrey);
    cmdPrev_ = Tagged(MakeButton(this, QStringLiteral("cmdPrev"), TwRect(120, 7080, 1695, 375),
                                 QStringLiteral("< Prethodno pitanje")),
                      2006);
    cmdPrev_->setEnabled(false);
    cmdNext_ = Tagged(MakeButton(this, QStringLiteral("cmdNext"), TwRect(1920, 7080, 1695, 375),
                                 QStringLiteral("Sledeće pitanje >")),
                      2007);
    cmdQuitTest_ = Tagged(MakeButton(this, QStringLiteral("cmdQuitTest"), TwRect(8880, 7080, 1455, 375),
                                     QStringLiteral("Kraj testa")),
                          2008);
}

void frmTest::buildPictureView() {
    picP_ = new QWidget(this);
    picP_->setObjectName(QStringLiteral("picP"));
    picP_->setGeometry(TwRect(120, 480, 10215, 6375));
    Picture2_ = new QFrame(picP_);
    Picture2_->setObjectName(QStringLiteral("Picture2"));
    Picture2_->setGeometry(TwRect(0, 0, 9975, 5895));
    Picture2_->setFrameShape(QFrame::Box);
    Picture2_->setLineWidth(1);
    // Inside the border, so the picture never paints over it.
    auto* clip = new QWidget(Picture2_);
    clip->setGeometry(Picture2_->contentsRect());
    Picture3_ = new QLabel(clip);
    Picture3_->setObjectName(QStringLiteral("Picture3"));
    // Empty until GetQuestion loads a picture. AdjustScrollBars reads the picture's size from this
    // label.
    Picture3_->setGeometry(0, 0, 0, 0);
    Picture3_->setAutoFillBackground(true);
    VScroll1_ = new QScrollBar(Qt::Vertical, picP_);
    VScroll1_->setObjectName(QStringLiteral("VScroll1"));
    VScroll1_->setGeometry(TwRect(9960, 0, 255, 5895));
    HScroll1_ = new QScrollBar(Qt::Horizontal, picP_);
    HScroll1_->setObjectName(QStringLiteral("HScroll1"));
    HScroll1_->setGeometry(TwRect(0, 5880, 9975, 255));
    for (QScrollBar* bar : {VScroll1_, HScroll1_}) {
        // The bars count in twips, as do the steps below; AdjustScrollBars sets the real maximum
        // when the picture is opened.
        bar->setRange(0, 0);
        bar->setSingleStep(150);
        bar->setPageStep(750);
        bar->setTracking(false);  // the picture moves when the thumb is released
        bar->setEnabled(false);
        // Reached with Tab and moved with the arrow keys; a click leaves the focus where it was.
        bar->setFocusPolicy(Qt::TabFocus);
        InstallScrollBarArrows(bar);
    }
    VScroll1_->setAccessibleName(QStringLiteral("Pomeranje slike gore-dole"));
    HScroll1_->setAccessibleName(QStringLiteral("Pomeranje slike levo-desno"));
    lblGoBack_ = pictureLink(picP_, QStringLiteral("lblGoBack"), TwRect(0, 6150, 9975, 255),
                             QStringLiteral("back"), 1044);
    // Tab goes top to bottom: the picture's controls before the buttons
    // below it, as the question's controls are.
    setTabOrder(lblViewPicture_, VScroll1_);
    setTabOrder(VScroll1_, HScroll1_);
    setTabOrder(HScroll1_, lblGoBack_);
    picP_->hide();
    picP_->setEnabled(false);
}

// The confirmation panel, in front of everything when shown.
void frmTest::buildEndPanel() {
    picEnd_ = new QWidget(this);
    picEnd_->setObjectName(QStringLiteral("picEnd"));
    // Reaches down to 480 + 6975 = 7455, the lower edge of the buttons at 7080 + 375, so it covers
    // them as well and leaves only the heading in view.
    picEnd_->setGeometry(TwRect(120, 480, 10215, 6975));
    picEnd_->setAutoFillBackground(true);
    icon(picEnd_, "Picture4", QPoint(Px(4560), Px(2400)), QStyle::SP_MessageBoxQuestion);
    QLabel* lblQuit = MakeLabel(picEnd_, QStringLiteral("lblQuit"), TwRect(2160, 3120, 5415, 495));
    lblQuit->setFont(StationFont(8.25, false));
    lblQuit->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblQuit->setWordWrap(true);
    SetTag(lblQuit, 3004);
    cmdYes_ = Tagged(
        MakeButton(picEnd_, QStringLiteral("cmdYes"), TwRect(3720, 4080, 1095, 375), QStringLiteral("&Yes")),
        2000);
    cmdNo_ = Tagged(
        MakeButton(picEnd_, QStringLiteral("cmdNo"), TwRect(4920, 4080, 1095, 375), QStringLiteral("&No")),
        2001);
    picEnd_->hide();
    picEnd_->setEnabled(false);
}

void frmTest::connectControls() {
    for (int i = 0; i < 8; ++i) {
        // toggled also fires when the code itself sets a mark, so marksChanged has to cope with
        // the changes GetQuestion makes.
        connect(optAnswer_[i], &QAbstractButton::toggled, this, &frmTest::marksChanged);
        connect(chkAnswer_[i], &QAbstractButton::toggled, this, &frmTest::marksChanged);
        // i is captured by value because the handler runs long after the loop has ended.
        connect(lblAnswer_[i], &ClickLabel::clicked, this, [this, i] { answerLabelClicked(i); });
    }
    connect(lblViewPicture_, &ClickLabel::clicked, this, &frmTest::openPicture);
    connect(Timer1_, &QTimer::timeout, this, &frmTest::Timer1Tick);
    connect(cmdNext_, &QPushButton::clicked, this, [this] { storeAndMove(&frmTest::GetNextQuestion); });
    connect(cmdPrev_, &QPushButton::clicked, this, [this] { storeAndMove(&frmTest::GetPrevQuestion); });
    connect(cmdQuitTest_, &QPushButton::clicked, this, &frmTest::showEndPanel);
    // A value of v moves the picture up by v twips and keeps its horizontal place; the other bar
    // does the same sideways.
    connect(VScroll1_, &QScrollBar::valueChanged, this,
            [this](int v) { Picture3_->move(Picture3_->x(), Px(-v)); });
    connect(HScroll1_, &QScrollBar::valueChanged, this,
            [this](int v) { Picture3_->move(Px(-v), Picture3_->y()); });
    connect(lblGoBack_, &ClickLabel::clicked, this, &frmTest::closePicture);
    connect(cmdYes_, &QPushButton::clicked, this, &frmTest::endTest);
    connect(cmdNo_, &QPushButton::clicked, this, &frmTest::hideEndPanel);
}

void frmTest::RandomizeQuestionsArray() {
    // The qualified name picks the free function; without it the member of the same name would
    // hide it.
    calvex::RandomizeQuestionsArray(state_, *generator_, *clock_);
}

void frmTest::GetQuestion() {
    const QuestionDisplay d = DescribeQuestion(state_);
    lblCurrQuestion_->setText(d.Header);
    // No title bar: the header names the window to a screen reader.
    setAccessibleName(d.Header.trimmed());
    lblQuestion_->setText(d.Question);
    questionType_ = d.Type;

    int y = AnswerTop;
    for (int i = 0; i < 8; ++i) {
        QAbstractButton* own = questionType_ != 0 ? static_cast<QAbstractButton*>(chkAnswer_[i])
                                                  : static_cast<QAbstractButton*>(optAnswer_[i]);
        // The marks of both kinds are moved to the row, though only the current kind is shown.
        // Their y counts from the top of their panel, which lies at AnswerTop.
        optAnswer_[i]->move(0, Px(y - AnswerTop));
        chkAnswer_[i]->move(0, Px(y - AnswerTop));
        ClickLabel* l = lblAnswer_[i];
        const bool shown = !d.Answers[i].isEmpty();
        l->setText(shown ? d.Answers[i] : QString());
        // The marks have no caption of their own: their answer is their name.
        optAnswer_[i]->setAccessibleName(l->text());
        chkAnswer_[i]->setAccessibleName(l->text());
        l->setVisible(shown);
        own->setVisible(shown);
        // The height follows from how the text wraps. An empty slot still takes up a row, so an
        // unused slot between two answers would leave a gap.
        int h = l->heightForWidth(Px(AnswerLabelWidth));
        if (h <= 0)
            h = l->fontMetrics().height();
        l->setGeometry(Px(480), Px(y), Px(AnswerLabelWidth), h);
        // y is in twips and h in pixels, hence Tw. A first answer 480 twips high puts the second
        // at 2280 + 480 + 15 = 2775.
        y += Tw(h) + 15;
    }

    for (int i = 0; i < 8; ++i) {
        // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted
        // for the moment. Otherwise the mark of the previous question would stay.
        optAnswer_[i]->setAutoExclusive(false);
        optAnswer_[i]->setChecked(false);
        optAnswer_[i]->setAutoExclusive(true);
        chkAnswer_[i]->setChecked(false);
    }
    const bool more = questionType_ != 0;
    // Puts back the marks described for this question; it must come after the clearing above.
    for (int i = 0; i < 8; ++i) {
        if (!d.Marked[i])
            continue;
        if (more)
            chkAnswer_[i]->setChecked(true);
        else
            optAnswer_[i]->setChecked(true);
    }
    picType_[0]->setVisible(!more);
    picType_[1]->setVisible(more);

    lblTip_->setText(d.Tip);
    cmdPrev_->setEnabled(d.PrevEnabled);
    cmdNext_->setEnabled(d.NextEnabled);

    // A file that cannot be loaded as a picture counts as no picture: no link
    // to an empty viewer, and the viewer never keeps another question's picture.
    QPixmap picture;
    if (!d.PicturePath.isEmpty())
        picture = QPixmap::fromImage(LoadPicture(d.PicturePath));
    if (!picture.isNull()) {
        Picture3_->setPixmap(picture);
        // The label takes the picture's full size, and the scroll ranges are worked out from it.
        Picture3_->resize(picture.deviceIndependentSize().toSize());
        lblViewPicture_->show();
    } else {
        Picture3_->setPixmap(QPixmap());
        lblViewPicture_->hide();
    }
    // Has no effect while load or storeAndMove holds the journal back.
    saveJournal();
}

void frmTest::GetNextQuestion() {
    // There is no range check here: the enabled state of cmdNext_ and cmdPrev_, set for each
    // question shown, keeps the position within the test.
    ++state_.CurrentQuestion;
    GetQuestion();
}

void frmTest::GetPrevQuestion() {
    --state_.CurrentQuestion;
    GetQuestion();
}

std::array<bool, 8> frmTest::markedSlots() const {
    std::array<bool, 8> marked{};
    // Only the controls of the current kind count; those of the other kind were cleared by
    // GetQuestion.
    for (int i = 0; i < 8; ++i)
        marked[i] = questionType_ != 0 ? chkAnswer_[i]->isChecked() : optAnswer_[i]->isChecked();
    return marked;
}

void frmTest::VerifyAnswer() {
    calvex::VerifyAnswer(state_, questionType_, markedSlots());
    saveJournal();
}

void frmTest::markSlots(const std::array<bool, 8>& marked) {
    for (int i = 0; i < 8; ++i) {
        // A mark for a slot without an answer is dropped. isHidden is used because load runs
        // before the window is shown, when isVisible would be false for every label.
        if (!marked[i] || lblAnswer_[i]->isHidden())
            continue;
        if (questionType_ != 0)
            chkAnswer_[i]->setChecked(true);
        else
            optAnswer_[i]->setChecked(true);
    }
}

void frmTest::storeAndMove(void (frmTest::*go)()) {
    // One journal write for the answer stored and the new position.
    holdJournal_ = true;
    // Must run before the move: it stores the marks for CurrentQuestion, and the move changes that
    // number and clears the marks.
    VerifyAnswer();
    (this->*go)();
    holdJournal_ = false;
    saveJournal();
}

void frmTest::saveJournal() {
    if (!journalOn_ || holdJournal_)
        return;
    state_.Journal.Marked = markedSlots();
    // Every save restarts the interval that Timer1Tick measures, whatever caused the save.
    journalSecond_ = state_.ElapsedSeconds;
    SaveJournal(state_);
}

void frmTest::marksChanged() {
    // A change of option is two toggles: one write after both.
    if (!journalOn_ || journalPending_)
        return;
    journalPending_ = true;
    // Runs once the present event has been handled, when both toggles are done and markedSlots
    // sees the final choice. With this as context the call is dropped if the window is gone by
    // then.
    QTimer::singleShot(0, this, [this] {
        journalPending_ = false;
        saveJournal();
    });
}

void frmTest::answerLabelClicked(int slot) {
    // The visible panel tells the kind of question. A click on the text switches a check box on or
    // off, but it only ever selects a radio button, as a click on the button itself does.
    if (!picType_[1]->isHidden())
        chkAnswer_[slot]->toggle();
    else if (!optAnswer_[slot]->isChecked())
        optAnswer_[slot]->setChecked(true);
}

void frmTest::openPicture() {
    AdjustScrollBars();
    PicQ_->hide();
    picP_->show();
    picP_->setEnabled(true);
    PicQ_->setEnabled(false);
    picP_->raise();
    // Raising the picture would cover the confirmation if that were open, so it is brought to the
    // front again.
    if (!picEnd_->isHidden())
        picEnd_->raise();
    AdjustScrollBars();
    // The link that was clicked is now hidden with its panel, so the keyboard gets a new place to
    // start from.
    picP_->findChild<QWidget*>(QStringLiteral("lblGoBack"))->setFocus();
}

void frmTest::closePicture() {
    PicQ_->show();
    picP_->hide();
    picP_->setEnabled(false);
    PicQ_->setEnabled(true);
    PicQ_->raise();
    if (!picEnd_->isHidden())
        picEnd_->raise();
    // The keyboard returns to the link that opened the picture, if the question shows one.
    if (lblViewPicture_->isVisible())
        lblViewPicture_->setFocus();
}

void frmTest::AdjustScrollBars() {
    // Converted from pixels, since the ranges and the values of the bars are in twips.
    const QSize picture(Tw(Picture3_->width()), Tw(Picture3_->height()));
    const QSize viewport(Tw(Picture2_->width()), Tw(Picture2_->height()));
    ScrollRanges previous;
    previous.HorizontalMax = hMax_;
    previous.VerticalMax = vMax_;
    const ScrollRanges r = AdjustScrollRanges(picture, viewport, previous);
    hMax_ = r.HorizontalMax;
    vMax_ = r.VerticalMax;
    // Only the bar is limited to 0 or more; hMax_ and vMax_ keep the unlimited results, which are
    // passed in as the previous ranges next time.
    HScroll1_->setMaximum(std::max(0, hMax_));
    VScroll1_->setMaximum(std::max(0, vMax_));
    VScroll1_->setEnabled(r.VerticalEnabled);
    HScroll1_->setEnabled(r.HorizontalEnabled);
}

void frmTest::showEndPanel() {
    // What lies under the panel must not be reachable from the keyboard.
    QWidget* covered[5] = {PicQ_, picP_, cmdPrev_, cmdNext_, cmdQuitTest_};
    for (int i = 0; i < 5; ++i) {
        // Remembered because some are already disabled, such as the hidden picture panel or
        // cmdPrev_ on the first question. A second call while the panel is open would record
        // everything as disabled; disabling cmdQuitTest_ prevents that.
        enabledBeforeEnd_[i] = covered[i]->isEnabled();
        covered[i]->setEnabled(false);
    }
    picEnd_->show();
    picEnd_->raise();
    picEnd_->setEnabled(true);
    // The harmless answer gets the focus, so a stray press of the space bar does not end the test.
    cmdNo_->setFocus();
}

void frmTest::hideEndPanel() {
    picEnd_->hide();
    picEnd_->setEnabled(false);
    // The order must match the array in showEndPanel, since enabledBeforeEnd_ is read by position.
    QWidget* covered[5] = {PicQ_, picP_, cmdPrev_, cmdNext_, cmdQuitTest_};
    for (int i = 0; i < 5; ++i)
        covered[i]->setEnabled(enabledBeforeEnd_[i]);
    cmdQuitTest_->setFocus();
}

void frmTest::Timer1Tick() {
    if (ended_)
        return;
    state_.ElapsedSeconds =
        NextElapsedSeconds(state_.ElapsedSeconds, elapsedAtLoad_, clock_->elapsedMs());
    shell_.setStatusText(4, ElapsedPanelText(state_.languageString(3002), state_.ElapsedSeconds));
    // The limit itself is already too late: with 600 seconds the test goes on at 599 and ends at
    // 600.
    if (state_.ElapsedSeconds < state_.TimeLimitSeconds) {
        if (state_.ElapsedSeconds - journalSecond_ >= JournalEverySeconds)
            saveJournal();
        return;
    }
    Timer1_->stop();
    // Set before the message is shown, because the message handles events while it waits and
    // nothing else may finish the test meanwhile.
    ended_ = true;
    saveJournal();  // the time used is kept even while the message waits
    Prompts::beep();
    Prompts::exclamation(this, QStringLiteral("Calvex"), state_.languageString(3003));
    // The marks on screen when the time ran out still count for the current question.
    VerifyAnswer();
    accept();
}

void frmTest::endTest() {
    if (ended_)
        return;
    // Stores the marks of the question on screen, which have not gone through storeAndMove.
    VerifyAnswer();
    Timer1_->stop();
    ended_ = true;
    accept();
}

// QDialog would close on a close request through this call; left empty, it leaves accept as the
// way out of the window.
void frmTest::reject() {}

void frmTest::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Esc steps back out of the confirmation or the picture, never ends the test.
        if (!picEnd_->isHidden())
            hideEndPanel();
        else if (!picP_->isHidden())
            closePicture();
        return;
    }
    QDialog::keyPressEvent(event);
}

Step RunTest(StationState& state, StationShell& shell) {
    frmTest window(state, shell, nullptr, nullptr, shell.shellWidget());
    // From the first question on, the desktop's key combinations stay with
    // the station (X11); the keyboard goes back when the program ends.
    HoldKeyboard(shell.shellWidget());
    window.exec();
    // Reached only when the window has closed in the normal way. If the program is ended during
    // the test, the journal remains and the test can be resumed.
    EndJournal(state);
    return Step::Final;
}

}  // namespace calvex
