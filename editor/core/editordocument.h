#pragma once
#include "testformat.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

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

// The test being edited: the document, its file name, the question on screen
// and whether it has unsaved changes. It knows nothing of widgets; the main
// window binds its controls to it, and tests drive it directly.
//
// Positions count from 1; CurrentPosition is 0 exactly when there is no
// question. Edits through the setters mark the document modified, except that
// question, answer and type edits made while Navigating (showing another
// question) only store.
class EditorDocument : public QObject {
    Q_OBJECT
public:
    explicit EditorDocument(QObject* parent = nullptr);

    const TestDocument& test() const { return doc_; }
    const QString& FileName() const { return fileName_; }
    int QuestionCount() const { return static_cast<int>(doc_.Questions.size()); }
    int CurrentPosition() const { return position_; }
    bool Modified() const { return modified_; }
    // The record on screen, or nullptr at position 0.
    const QuestionRecord* current() const;
    // "Calvedit - Untitled" or "Calvedit - " and the file name.
    QString Caption() const;
    QString General(GeneralField field) const;

    // ---- document-level operations ----
    // An empty untitled test dated today; not modified.
    void NewTest(const QDate& today);
    // Shows the question at position (clamped to the questions there are).
    void MoveTo(int position);
    // Appends an empty one-answer question and shows it. False (nothing
    // changes) when the document already holds MaxQuestions.
    bool Add();
    // Deletes the question on screen: the ones after it move up one place;
    // the position stays, or goes back one when the last one went.
    void Delete();
    // Copies every field of the record at second into the record at first.
    void SwapQuestions(int first, int second);

    // ---- edits ----
    void setGeneral(GeneralField field, const QString& value);
    void setQuestionText(const QString& text);
    void setAnswer(int answer, const QString& text);  // answer 1..8
    void setType(int type);
    void setCA(const QString& ca);  // a click on a mark
    // A picture chosen from disk (a full path), or "" to remove it.
    void setPicture(const QString& path);

    // Edits of question, answers and type while this is alive only store.
    class NavigatingScope {
    public:
        explicit NavigatingScope(EditorDocument& doc) : doc_(doc), was_(doc.navigating_) {
            doc_.navigating_ = true;
        }
        ~NavigatingScope() { doc_.navigating_ = was_; }
        NavigatingScope(const NavigatingScope&) = delete;
        NavigatingScope& operator=(const NavigatingScope&) = delete;

    private:
        EditorDocument& doc_;
        bool was_;
    };
    bool Navigating() const { return navigating_; }

    // ---- files ----
    // Reads testFile into the document and shows question 1. On failure the
    // document is left as it was and error says why. cut is set when the file
    // held more questions than a document can.
    bool Open(const QString& testFile, QString* error = nullptr, bool* cut = nullptr);

    // Writes the test to target and copies its pictures into the picture
    // folder the written references name beside target. The references take
    // the picture folder of the name the test had before (target for an
    // untitled test). Only once the file is on disk does the document take the
    // new name and count as saved; on failure nothing changes and error says
    // why. Pictures that could not be copied are listed in pictureProblems;
    // the test is saved all the same. Afterwards a picture read from a file
    // holds the reference just written, as opening the file again would give.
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
    // The question on screen is another one, or the list changed around it.
    void currentChanged(int position);

private:
    QuestionRecord* currentRecord();
    void setModified(bool modified);
    void setFileName(const QString& fileName);
    void setPosition(int position);
    void editRecord();  // the Navigating rule
    static bool isReference(const QString& picture, const QString& prefix);
    void copyPictures(const QString& target, const QString& pictureSource,
                      QStringList* problems) const;

    TestDocument doc_;
    QString fileName_;
    int position_ = 0;
    bool modified_ = false;
    bool navigating_ = false;
    // Pictures chosen from disk in this session; any other Picture value is a
    // reference read from the file.
    QSet<QString> chosenPictures_;
    // Chosen pictures the last save wrote, with the reference written for
    // each. The records keep the full paths, so every save copies them anew.
    QHash<QString, QString> savedPictures_;
};

}  // namespace calvex
