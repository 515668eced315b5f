// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "resulttable.h"

#include <QStringList>
#include <QVector>

namespace calvex {

// A result log's figures as a record. fileName (without its folder) gives the
// time of day, which the log itself does not hold: "<name> mmddyy hhmmss.log",
// or "<name> mmddyy hhmmss (2).log" when a station found the first name taken.
// False when the bytes are not the log of a finished test; whyNot then says
// why in a few words ("cut short: no Result", "Result=2 is neither 0 nor 1").
bool ReadResultLog(const QByteArray& bytes, const QString& fileName, ResultRecord* record,
                   QString* whyNot = nullptr);

// Why a finished test's figures cannot be the station's (a count or a
// percent out of range, a percent that does not follow from the counts), or
// "" when they hold together. checkResult: whether Result must follow from
// CorrectP and PassingScore (only when the pass mark is known).
QString ResultFiguresFault(const ResultRecord& record, bool checkResult);

// Every finished test found among some files and folders.
struct ClassResults {
    QVector<ResultRecord> Tests;  // newest first
    int FromLogsOnly = 0;         // tests known from their log alone: no questions, no time used
    QStringList Problems;         // one line each: paths that could not be read, or named and not ours
    QStringList Notes;            // one line each: files and rows not counted, rows and logs that disagree
    QStringList InProgress;       // one line each: rows a station is still writing (no fault)
    int PassedOver = 0;           // files in folders that are neither .log nor .csv
};

// Reads the result logs (*.log) and results tables (*.csv) among paths,
// searching folders recursively (a file reached twice is read once).
//
// A row and a log are the same finished test when the log lies beside the
// row's table under the name the row gives and says the same (name, user
// code, test, date, counts); a log moved elsewhere still meets its row when
// nothing else has taken it and it says the same. So logs of one name in two
// folders are two tests, and the " (2)" logs of examinees with one name who
// finished in the same second each meet their own row. A row that is a copy
// of one already counted (a copied table) counts once. A row whose log is
// not there, and a log that disagrees with its row, are noted; the row is
// counted, as it holds more.
ClassResults CollectResults(const QStringList& paths);

// The order of the class table: date and time, newest first; then name.
bool NewerFirst(const ResultRecord& a, const ResultRecord& b);

// "Name (CODE)", or the name alone without a code.
QString TestLabel(const QString& testName, const QString& testCode);

// "Ana, 2024-05-10 10:00:05": a finished test as a note names it.
QString TestTaken(const ResultRecord& record);

}  // namespace calvex
