// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "station.h"

#include "controls.h"

#include <QDialog>
#include <array>
#include <memory>

class QCheckBox;
class QFrame;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;

namespace calvex {

struct StationState;
class StationShell;
class StationClock;
class DrawGenerator;

// The question window: draws the questions while it loads, shows them one at
// a time, judges each answer when the examinee leaves it, shows pictures,
// counts the time and ends the test.
class frmTest : public QDialog {
    Q_OBJECT
public:
    // clock and generator: the real ones when none are given (tests hand in
    // fakes). Builds the window, then loads it: set-up, draw, first question,
    // timer.
    frmTest(StationState& state, StationShell& shell, StationClock* clock = nullptr,
            DrawGenerator* generator = nullptr, QWidget* parent = nullptr);
    ~frmTest() override;

    void RandomizeQuestionsArray();
    void GetQuestion();
    void GetNextQuestion();
    void GetPrevQuestion();
    void VerifyAnswer();

    // One tick of Timer1.
    void Timer1Tick();

    qint16 questionType() const { return questionType_; }
    bool testEnded() const { return ended_; }

protected:
    void reject() override;  // no way out but the end of the test
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void buildHeading();
    void buildQuestionPanel();
    void buildAnswerRows();
    void buildButtons();
    void buildPictureView();
    void buildEndPanel();
    void connectControls();
    // What the window does as it opens: language texts, then the question
    // drawn (or the interrupted test's place) and the timer started.
    void load();
    void answerLabelClicked(int slot);
    void openPicture();
    void closePicture();
    void AdjustScrollBars();
    void showEndPanel();
    void hideEndPanel();
    void endTest();
    std::array<bool, 8> markedSlots() const;
    void markSlots(const std::array<bool, 8>& marked);
    // The journal: written when an answer is stored, the position or a mark
    // changes, and every JournalEverySeconds of time used.
    void storeAndMove(void (frmTest::*go)());
    void saveJournal();
    void marksChanged();
    static constexpr int JournalEverySeconds = 10;

    StationState& state_;
    StationShell& shell_;
    std::unique_ptr<StationClock> ownClock_;
    std::unique_ptr<DrawGenerator> ownGenerator_;
    StationClock* clock_ = nullptr;
    DrawGenerator* generator_ = nullptr;

    qint16 questionType_ = 0;
    qint32 elapsedAtLoad_ = 0;
    bool ended_ = false;
    bool journalOn_ = false;  // off while the window loads
    bool holdJournal_ = false;
    bool journalPending_ = false;
    qint32 journalSecond_ = 0;  // the time used at the last write
    int hMax_ = 0, vMax_ = 0;  // the ranges last set, in twips

    QWidget* PicQ_ = nullptr;
    QLabel* lblCurrQuestion_ = nullptr;
    WrapLabel* lblQuestion_ = nullptr;
    QLabel* lblTip_ = nullptr;
    ClickLabel* lblViewPicture_ = nullptr;
    ClickLabel* lblGoBack_ = nullptr;
    QWidget* picType_[2] = {};
    std::array<QRadioButton*, 8> optAnswer_{};
    std::array<QCheckBox*, 8> chkAnswer_{};
    std::array<ClickLabel*, 8> lblAnswer_{};
    QTimer* Timer1_ = nullptr;
    QWidget* picP_ = nullptr;
    QFrame* Picture2_ = nullptr;
    QLabel* Picture3_ = nullptr;
    QScrollBar* VScroll1_ = nullptr;
    QScrollBar* HScroll1_ = nullptr;
    QWidget* picEnd_ = nullptr;
    QPushButton* cmdYes_ = nullptr;
    QPushButton* cmdNo_ = nullptr;
    QPushButton* cmdPrev_ = nullptr;
    QPushButton* cmdNext_ = nullptr;
    QPushButton* cmdQuitTest_ = nullptr;
    // What the confirmation panel disabled, to give back on No.
    std::array<bool, 5> enabledBeforeEnd_{};
};

// Shows frmTest modally and returns the step that follows it.
Step RunTest(StationState& state, StationShell& shell);

}  // namespace calvex
