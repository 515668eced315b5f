// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "resulttable.h"

#include <QMap>
#include <QPair>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>

namespace calvex {

// The classical test figures of a class: per test the spread of the scores
// and the reliability, per question how it fared, its answer choices and the
// flags a teacher acts on. Plain computation over finished tests; reading
// files and showing the figures are elsewhere.

// A test as the rows and logs name it: name and code, without outer blanks.
using TestKey = QPair<QString, QString>;
TestKey KeyOf(const ResultRecord& record);

// One question of a test file, known only when it agrees with every answer
// the examinees were judged by (see testfiles.h).
struct FileQuestion {
    QString Text;
    std::array<QString, 8> Answers;  // "" where no answer is offered
    std::array<bool, 8> Correct{};
};

// Something about a test file that its figures do not show by themselves;
// Args fill the note's words in order (see reportwords.h).
struct FileNote {
    enum Kind {
        NoFile,          // folder
        SeveralFiles,    // how many, the file taken
        NoSuchQuestion,  // questions, file, how many questions it has
        Disagrees,       // questions, file
        SavedLater,      // file, date saved, date of the first test
    };
    Kind What = NoFile;
    QStringList Args;
};

// The test file a test's questions were found in.
struct TestFileMatch {
    QString Path;  // "" when none was found
    int QuestionCount = 0;
    QMap<int, FileQuestion> Questions;  // the questions that agree with the answers recorded
    QVector<FileNote> Notes;            // what does not agree, and so is not shown
};
using TestFiles = QMap<TestKey, TestFileMatch>;

enum ItemFlag : unsigned {
    TooHard = 1,       // facility under 20 %
    TooEasy = 2,       // facility over 90 %
    Weak = 4,          // discrimination from 0 to under 0.2
    CheckKey = 8,      // discrimination below 0
    UnusedAnswer = 16, // an offered wrong answer nobody chose
    Misleading = 32,   // a wrong answer the top third chose more often than the bottom third
};
inline constexpr unsigned AllItemFlags[] = {TooHard, TooEasy, Weak, CheckKey, UnusedAnswer, Misleading};

// Fewer examinees asked a question than this: its figures are shown, its
// flags are not.
inline constexpr int FewestForFlags = 5;

struct AnswerFigures {
    int Chosen = 0;                   // examinees who ticked it
    std::optional<double> MeanScore;  // their mean score, percent; none when nobody
    std::optional<bool> Correct;      // none when neither the file nor a right verdict tells
    std::optional<bool> Offered;      // known from the test file only
};

struct ItemFigures {
    int QuestionNo = 0;
    int Drawn = 0;
    int Answered = 0;
    int Right = 0;
    double Facility = 0;  // percent right of those asked
    // The corrected item-total correlation: Pearson's r between the
    // question's score (1 right, 0 otherwise) and the percent right on the
    // other questions each examinee was asked, over those asked it. None
    // when either side does not vary (everybody right, say).
    std::optional<double> Discrimination;
    // The right rate in the top third by score minus that of the bottom third,
    // each counting only those asked; none when a third never drew it.
    std::optional<double> UpperLower;
    std::array<AnswerFigures, 8> Answers;
    int OutOfRange = 0;        // ticks naming no answer from 1 to 8: not counted
    bool KeyChanged = false;   // judged right for different answers, and no file tells which
    unsigned Flags = 0;
    std::optional<FileQuestion> Text;  // from the test file, when it agrees
};

struct TestAnalysis {
    QString TestName;
    QString TestCode;

    // Every finished test of it. Scores are the percent right of the
    // questions asked, unrounded; SD divides by n - 1.
    int Examinees = 0;
    int Passed = 0;
    double Mean = 0;
    double Median = 0;
    double Min = 0;
    double Max = 0;
    std::optional<double> SD;  // none below two examinees
    QVector<int> Scores;       // CorrectP, whole percents as the station judged them

    // The finished tests that hold their questions (results table rows).
    int WithQuestions = 0;
    bool SameQuestions = false;  // every one of them was asked the same questions
    int DifferentQuestions = 0;  // how many different questions were asked
    // Cronbach's alpha over the questions (KR-20 for right/wrong scores) and
    // the standard error of measurement SD * sqrt(1 - alpha), in percent
    // points with the SD of those same examinees; only for one fixed set of
    // questions, and none when the total does not vary.
    std::optional<double> Alpha;
    std::optional<double> SEM;

    int ThirdSize = 0;  // the top and bottom thirds: WithQuestions / 3, rounded down
    QVector<ItemFigures> Items;  // by question number
    QVector<int> FewAsked;       // questions asked of fewer than FewestForFlags: not flagged
    std::optional<TestFileMatch> File;
};

// One entry per test, ordered by name and code. files: the test files found
// for the tests, by key.
QVector<TestAnalysis> AnalyseTests(const QVector<ResultRecord>& tests, const TestFiles& files = {});

// The questions flagged, in question order.
QVector<const ItemFigures*> FlaggedItems(const TestAnalysis& test);

// A finished test's score: percent right of the questions asked.
double ScorePercent(const ResultRecord& record);

}  // namespace calvex
