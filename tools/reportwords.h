// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <QStringList>

#include <array>

namespace calvex {

// Every word of the class results page, in one table: a language key of
// lng.ini (section "Language", keys 5000 to 5099) and the English text. The
// page takes a station's language from its lng.ini, key by key, and English
// where the file has no text; the terminal and CSV output stay English. "%1",
// "%2" ... are filled in order.
enum class Word {
    LanguageTag,
    PageTitle,
    FinishedTests,
    FromLogsOnly,
    TestsHeading,
    Test,
    Examinees,
    Passed,
    MeanPercent,
    MedianPercent,
    Sd,
    LowestPercent,
    HighestPercent,
    Alpha,
    Sem,
    HistogramNote,
    Scores,
    Reliability,
    BankOf,
    BankDifferent,
    NotComputed,
    NoQuestions,
    WithQuestions,
    WithoutQuestions,
    Thirds,
    NoThirds,
    FlaggedHeading,
    NoneFlagged,
    FewAsked,
    QuestionsHeading,
    TooHard,
    TooEasy,
    Weak,
    CheckKey,
    UnusedAnswer,
    Misleading,
    Question,
    Drawn,
    Answered,
    Right,
    FacilityPercent,
    Discrimination,
    UpperLower,
    Flags,
    Answer,
    Chose,
    MeanScorePercent,
    Correct,
    KeyChanged,
    OutOfRange,
    TestFile,
    NoteNoFile,
    NoteSeveralFiles,
    NoteNoSuchQuestion,
    NoteDisagrees,
    NoteSavedLater,
    FinishedHeading,
    Date,
    Time,
    Name,
    UserCode,
    CorrectCount,
    Score,
    Result,
    Minutes,
    PassedWord,
    FailedWord,
    NeedsTables,
    Legend,
    Count
};

struct WordEntry {
    Word word;
    int key;
    const char* english;
};

// The table, in the order of Word.
const std::array<WordEntry, int(Word::Count)>& ReportWordTable();

class ReportWords {
public:
    // English.
    ReportWords();
    // The texts of lngFile where it has them ("" or a missing file: English).
    static ReportWords FromLanguageFile(const QString& lngFile);

    const QString& operator()(Word word) const { return texts_[size_t(word)]; }
    // The word with its "%1", "%2" ... filled in order.
    QString fill(Word word, const QStringList& args) const;

private:
    std::array<QString, size_t(Word::Count)> texts_;
};

}  // namespace calvex
