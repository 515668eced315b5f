// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "testformat.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUndoStack>

#include <array>

namespace calvex {

// The six boxes of the General panel, in their order on screen.
enum class GeneralField { TestName, SuggestedTime, PassPercent, TestCode, Author, Date };

// What the question controls show for one record: which type and marks panel,
// which marks are set, which answer boxes and marks take input. The window
// only puts this on screen.
struct QuestionControls {
    int TypeIndex = 0;                 // 0 "One answer"; any other type shows 1
    QString CorrectAnswerCaption;      // lblCA
    int SelectedOption = 0;            // option button of this answer (1..8), 0 none
    std::array<bool, 8> Checked{};     // check boxes of answers 1..8
    std::array<bool, 8> AnswerEnabled{};
    std::array<bool, 8> MarkEnabled{};
};

QuestionControls DescribeQuestionControls(const QuestionRecord& record);

// "Correct answer" for type 0, "Correct answers" for type 1.
QString CorrectAnswerCaption(int typeIndex);

// CA for a click on the option button of answer k: k in decimal.
QString OneAnswerCA(int answer);
// CA for check boxes 1..8: the checked numbers ascending, joined by ",".
QString MoreAnswersCA(const std::array<bool, 8>& checked);

// The CA a question holds after its type is switched to newType, so that the
// marks shown after the switch are the CA saved. To several answers the one
// marked answer stays marked; to one answer a mark stays only when exactly
// one answer was marked, otherwise none is. Between two types of the same
// kind (any type but 0 shows check boxes) CA stays as it is.
QString CAAfterTypeSwitch(const QuestionRecord& record, int newType);

// Which part of the document an edit touched, so a window can bring it into
// view when the edit is undone or redone.
enum class EditPlace { General, QuestionText, QuestionType, Answers, Marks, Picture, QuestionList };

// The test being edited: the document, its file name, the question on screen
// and whether it has unsaved changes. It knows nothing of widgets; the main
// window binds its controls to it, and tests drive it directly.
//
// Every edit is a command on the document's undo stack, and Modified means
// "not at the stack's clean point" (set by Open, NewTest and Save), so the flag
// can never disagree with the edits. An edit that changes nothing is no edit.
// Consecutive typing in one box of one question is one step.
//
// Positions count from 1; CurrentPosition is 0 exactly when there is no
// question. Moving between questions is no edit.
class EditorDocument : public QObject {
    Q_OBJECT
public:
    explicit EditorDocument(QObject* parent = nullptr);
    ~EditorDocument() override;

    const TestDocument& Test() const { return doc_; }
    const QString& FileName() const { return fileName_; }
    int QuestionCount() const { return static_cast<int>(doc_.Questions.size()); }
    int CurrentPosition() const { return position_; }
    bool Modified() const { return !undo_.isClean(); }
    QUndoStack& undoStack() { return undo_; }
    // The record on screen, or nullptr at position 0.
    const QuestionRecord* Current() const;
    // "Calvedit - Untitled" or "Calvedit - " and the file name.
    QString Caption() const;
    QString General(GeneralField field) const;

    // ---- document-level operations ----
    // An empty untitled test dated today; not modified, nothing to undo.
    void NewTest(const QDate& today);
    // Shows the question at position (clamped to the questions there are).
    void MoveTo(int position);
    // Appends an empty one-answer question and shows it. False (nothing
    // changes) when the document already holds MaxQuestions.
    bool Add();
    // Deletes the question on screen: the ones after it move up one place;
    // the position stays, or goes back one when the last one went.
    void Delete();

    // ---- edits of the question on screen (nothing without one) ----
    void setGeneral(GeneralField field, const QString& value);
    void setQuestionText(const QString& text);
    void setAnswer(int answer, const QString& text);  // answer 1..8
    // Also sets CA by CAAfterTypeSwitch.
    void setType(int type);
    void setCA(const QString& ca);  // a click on a mark
    // A picture chosen from disk (a full path), or "" to remove it.
    void setPicture(const QString& path);

    // ---- files ----
    // Reads testFile into the document and shows question 1, as a fresh
    // document with nothing to undo. On failure the document is left as it
    // was and error says why. notes says what the document does not hold as
    // the file has it (see TestReadNotes).
    bool Open(const QString& testFile, QString* error = nullptr, TestReadNotes* notes = nullptr);

    // Whether a save may write target. Not over the file a test was opened
    // from when the file holds more questions than the document: that save
    // would drop the rest. why says so.
    bool CanSaveTo(const QString& target, QString* why = nullptr) const;

    // Writes the test to target and copies its pictures into the picture
    // folder the written references name beside target. The references take
    // the picture folder of the name the test had before (target for an
    // untitled test). A picture is never written over a different file of
    // its name there: it goes under a name still free ("map_2.jpg"), and the
    // reference names that; a file with the same bytes is used as it is.
    // Only once the file is on disk does the document take the new name and
    // count as saved; on failure nothing changes and error says why. Pictures
    // that could not be copied are listed in pictureProblems; the test is
    // saved all the same. Afterwards a picture read from a file holds the
    // reference just written, as opening the file again would give, and the
    // Date is the day of the save, as written. Saved into another folder, the
    // records the undo stack holds keep their pictures too: an undo brings
    // back the picture the record had, never a file of that name in the new
    // folder.
    bool Save(const QString& target, const QDateTime& now, QString* error = nullptr,
              QStringList* pictureProblems = nullptr);

    // The file on disk a question's picture comes from: a stored reference
    // resolved against the test's folder; a picture chosen in this session
    // as it stands until the test is saved, then the copy the saved file
    // names, which is what the station shows.
    QString PictureFile(const QuestionRecord& record) const;
    // The reference shown for a question: its Picture as held, except that a
    // chosen picture the test has been saved with shows the reference the
    // file holds for it, as opening the file again would.
    QString PictureShown(const QuestionRecord& record) const;

signals:
    void modifiedChanged(bool modified);
    void fileNameChanged(const QString& fileName);
    // The question on screen is another one, or the list or the record
    // changed around it (not by the author's own typing into it).
    void currentChanged(int position);
    // An undo or a redo changed this part of the document.
    void changeShown(EditPlace place);

private:
    friend class ChangeGeneral;
    friend class ChangeQuestion;
    friend class AddQuestion;
    friend class DeleteQuestion;

    void setFileName(const QString& fileName);
    void setPosition(int position);
    // Pushes an edit of the record on screen, when it changes anything.
    void editCurrent(const QuestionRecord& after, EditPlace place, int answer = 0);
    void push(QUndoCommand* command);
    // What the commands do and undo. Each shows its question, and tells the
    // window what changed unless the author's own edit is being pushed.
    void putGeneral(GeneralField field, const QString& value);
    void putQuestion(int position, const QuestionRecord& record, EditPlace place);
    void insertQuestion(int position, const QuestionRecord& record);
    void removeQuestion(int position, int positionAfter);
    int typingRun() const { return run_; }

    static bool isReference(const QString& picture, const QString& prefix);
    struct PicturePlan;
    PicturePlan planPictures(const QString& target, const QString& pictureSource) const;
    QStringList copyPictures(const PicturePlan& plan) const;
    void rebaseHeldPictures(const QString& oldFile, const QHash<QString, QString>& written);

    TestDocument doc_;
    QString fileName_;
    int position_ = 0;
    QUndoStack undo_;
    bool pushing_ = false;
    // Moving to another question starts a new typing run: typing there is a
    // step of its own.
    int run_ = 0;
    // Opened from a file with more questions than a document holds.
    QString cutFile_;
    int cutFileQuestions_ = 0;
    // Pictures chosen from disk in this session, and the files beside an
    // earlier name that references held by the undo stack stand for; any
    // other Picture value is a reference read from the file.
    QSet<QString> chosenPictures_;
    // Chosen pictures the last save wrote, with the reference written for
    // each. The records keep the full paths, so every save copies them anew.
    QHash<QString, QString> savedPictures_;
};

}  // namespace calvex
