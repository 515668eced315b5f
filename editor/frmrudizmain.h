// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "editordocument.h"
#include "picturepanel.h"

#include <QDateTime>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabBar;

namespace calvex {

// The editor's main window. It binds its controls to an EditorDocument,
// which holds the test and its rules; what a person is asked or told goes
// through Prompts.
class frmRudizMain : public QWidget {
    Q_OBJECT
public:
    explicit frmRudizMain(QWidget* parent = nullptr);

    EditorDocument& document() { return doc_; }

    // What Help and About do; nothing until the program wires them.
    std::function<void()> onHelp;
    std::function<void()> onAbout;
    // The clock saving and New take the date and time from.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // The program folder, whose tests folder the file dialogs may start in.
    QString programFolder;

    // The commands, as the buttons run them.
    void NewTest();
    // The open dialog, then OpenFile; a cancelled dialog changes nothing.
    void OpenTest();
    // Opens a test file, or says why not and keeps the test there was. What
    // the file holds that the editor does not keep is told in one message.
    bool OpenFile(const QString& name);
    // calvedit FILE: the first argument, taken from the folder the program
    // was started in, opened as OpenFile does. Nothing without one.
    void OpenArguments(const QStringList& arguments);
    // Saves to fTst, or asks for a name when it is empty. True once the test
    // is on disk; false when the dialog was cancelled or the write failed
    // (which has been reported). A saved test is checked as the station will
    // read it, and its errors are listed.
    bool SaveTest(const QString& fTst);
    // The save-changes question before New, Open and Quit: true when the
    // command may go on, which after Yes needs a save that succeeded (and no
    // wish to go to an error the check found).
    bool AskSaveChanges();
    void GetQuestion();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildGeneralPanel(QWidget* panel);
    void buildQuestionsPanel(QWidget* panel);
    void buildQuestionSubPanel(QWidget* panel);
    void buildAnswersSubPanel(QWidget* panel);
    void buildPictureSubPanel(QWidget* panel);
    void buildButtons();
    void connectControls();
    void addShortcuts();
    // Ctrl+Z and Ctrl+Y in a text box: the box's own undo while it has one,
    // then the document's.
    bool eventFilter(QObject* watched, QEvent* event) override;

    void loadGeneralBoxes();
    void showCurrent();
    void showMarks(const QuestionRecord& record);
    // An undo or redo brings what it changed into view.
    void showChange(EditPlace place);
    // Saves, then lists what the station will find wrong; wentToFinding is set
    // when the author chose to go to the first of it.
    bool saveAndCheck(const QString& fTst, bool* wentToFinding);
    void reportFindings(const QString& file, bool* wentToFinding);
    void moveToQuestion(int position);
    QString dialogFolder() const;
    void usedFolderOf(const QString& path);
    void ClearBoxes();
    void DisableControls();
    void EnableControls();
    void showTypePanel(int typeIndex);
    void selectTab(QTabBar* strip, const QList<QWidget*>& panels, int index);
    // Ctrl+Tab and Ctrl+Page Down bring the next tab of a strip to the front,
    // Ctrl+Shift+Tab and Ctrl+Page Up the one before, as in any tabbed window.
    void addTabSwitchKeys();
    void switchTab(int step);
    void uncheckOptions();
    // Puts a picture, its reference and its information on the sub-panel.
    void showPicture(const PictureDisplay& shown);
    // The picture dialog: the chosen full path, or "" when cancelled.
    QString GetPFileName();

    void typeChosen(int index);
    void questionTextChanged();
    void answerChanged(int k);
    void optionClicked(int k);
    void checkClicked();
    void scrolled(int value);
    void addQuestion();
    void deleteQuestion();
    void loadPicture();
    void clearPicture();

    EditorDocument doc_;
    // The folder the author last chose a test or a picture in.
    QString lastFolder_;
    QString lastPictureFolder_;
    // The program fills the question controls: their events do nothing.
    bool Filling_ = false;
    // The program fills the general boxes: they do not change the document.
    bool ClearingGeneral_ = false;
    bool syncingScroll_ = false;

    QTabBar* TabStrip1_ = nullptr;
    QList<QWidget*> generalAndQuestions_;  // Picture1_0, Picture1_1
    QTabBar* TabStrip2_ = nullptr;
    QList<QWidget*> questionPanels_;  // picQ_0 .. picQ_2
    std::array<QLineEdit*, 6> generalBoxes_{};

    QLabel* lblQuestion_ = nullptr;
    QScrollBar* HScroll1_ = nullptr;
    QLabel* lblOf_ = nullptr;
    QPushButton* cmdInsert_ = nullptr;
    QPushButton* cmdDelete_ = nullptr;
    QComboBox* cmbType_ = nullptr;
    QPlainTextEdit* txtQuestion_ = nullptr;
    std::array<QLineEdit*, 8> txtAnswer_{};
    std::array<QRadioButton*, 8> optAnswer_{};
    std::array<QCheckBox*, 8> chkAnswer_{};
    std::array<QWidget*, 2> picType_{};
    QLabel* lblCA_ = nullptr;
    QWidget* picFoo_ = nullptr;

    QLabel* lblPicture_ = nullptr;
    QPushButton* cmdLoadPicture_ = nullptr;
    QPushButton* cmdClearPicture_ = nullptr;
    QLabel* Image1_ = nullptr;
    QLabel* lblWidth_ = nullptr;
    QLabel* lblHeight_ = nullptr;
    QLabel* lblColors_ = nullptr;
};

}  // namespace calvex
