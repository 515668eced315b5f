#pragma once
#include "resulttable.h"

#include <QStringList>
#include <QVector>

#include <optional>

namespace calvex {

// A result log's figures as a record. fileName (without its folder) gives the
// time of day, which the log itself does not hold: "<name> mmddyy hhmmss.log".
// False when the bytes are not the log of a finished test.
bool ReadResultLog(const QByteArray& bytes, const QString& fileName, ResultRecord* record);

// Every finished test found among some files and folders.
struct ClassResults {
    QVector<ResultRecord> Tests;  // newest first
    int FromLogsOnly = 0;         // tests known from their log alone: no questions, no time used
    QStringList Problems;         // one line each: paths that could not be read
    QStringList Notes;            // one line each: rows left out of a table that was read
};

// Reads the result logs (*.log) and results tables (*.csv) among paths,
// searching folders recursively; in a folder, files that are neither are
// passed over. A log and a row of the same finished test (the row names its
// log), and copies of either, count once; the row is kept, as it holds more.
ClassResults CollectResults(const QStringList& paths);

// Scores are CorrectP, the percentage the station judges a pass by, so tests
// of one name with different numbers of questions compare.
struct TestTotals {
    QString TestName;
    QString TestCode;
    int Count = 0;
    int Passed = 0;
    double Mean = 0;
    double Median = 0;
    QVector<int> Scores;
};

// One entry per test (name and code), ordered by name and code.
QVector<TestTotals> ComputeTotals(const QVector<ResultRecord>& tests);

// How one question of a test fared. The examinees of a test are ranked by
// score; the top and bottom thirds are N / 3 examinees each (rounded down),
// ties at the cut going to the earlier test. A third's right rate counts
// only the examinees of that third who were asked the question.
struct ItemFigures {
    int QuestionNo = 0;
    int Drawn = 0;
    int Answered = 0;
    int Right = 0;
    std::optional<double> Discrimination;  // none when a third is empty or never drew it
};

struct TestItems {
    QString TestName;
    QString TestCode;
    int Examinees = 0;      // finished tests with their questions
    int WithoutItems = 0;   // finished tests known from a log alone
    int ThirdSize = 0;
    QVector<ItemFigures> Items;  // by question number
};

QVector<TestItems> ComputeItems(const QVector<ResultRecord>& tests);

// "Name (CODE)", or the name alone without a code.
QString TestLabel(const QString& testName, const QString& testCode);

}  // namespace calvex
