// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>
#include <QVector>

#include <optional>

namespace calvex {

// The results table (results.csv) a station appends one row to for every
// finished test, beside its result logs: UTF-8 with a byte-order mark so a
// spreadsheet shows Serbian letters, a header line, comma-separated fields,
// one row per line ended by CR LF.

// One asked question: its number in the test file, the answer given and the
// verdict, as the session stored them.
struct ResultItem {
    int QuestionNo = 0;
    QString Answer;   // "" | "3" | "1,3,4"
    int Verdict = 0;  // 1 right, -1 wrong, 0 not answered
    bool operator==(const ResultItem&) const = default;
};

// The answer numbers an Answer field ticks, in order; a field that names no
// answer from 1 to 8 is left out and counted in outOfRange.
QVector<int> TickedAnswers(const QString& answer, int* outOfRange);

// One finished test. A result log holds only part of it; what it lacks keeps
// the "unknown" value given here.
struct ResultRecord {
    QDate Date;
    QTime Time;       // invalid when unknown
    QString LogFile;  // the result log's file name; "" when none was written
    QString Name;
    QString Address;
    QString Phone;
    QString Email;
    QString UserCode;
    std::optional<bool> Female;
    QString TestName;  // without the log's padding
    QString TestCode;
    int PassingScore = 0;
    int QuestionNumber = 0;
    int Answered = 0;
    int AnsweredP = 0;
    int NotAnswered = 0;
    int NotAnsweredP = 0;
    int Wrong = 0;
    int WrongP = 0;
    int Correct = 0;
    int CorrectP = 0;
    bool Passed = false;
    QString MinutesAllowed;  // as the status bar shows it, "." for decimals; "" unknown
    int SecondsUsed = -1;    // -1 unknown
    bool HasItems = false;
    QVector<ResultItem> Items;  // the drawn questions in the order asked
    bool operator==(const ResultRecord&) const = default;
};

// The column names, in the order rows hold them.
const QStringList& ResultTableColumns();

// What a new table starts with: the byte-order mark and the header line.
QByteArray ResultTableHeader();

// One row with its CR LF. A field that a spreadsheet would take for a
// formula (one starting with "=", "+", "-", "@", a tab or a CR) gets a
// leading "'", as does one that starts with "'" itself; the reader drops it.
QByteArray FormatResultRow(const ResultRecord& record);

// One field as the table writes it: on one line, quoted when it holds a
// comma or a quote, and kept from being read as a formula.
QString CsvField(const QString& value);

// The questions field: "7:1,3:+ 2:4:- 9::0" (number, answer, verdict).
QString FormatResultItems(const QVector<ResultItem>& items);
bool ParseResultItems(const QString& text, QVector<ResultItem>* items);

// A row a table reader left out: the line it starts on (the header is line
// 1) and why. Unfinished: the last row, without its line end, as a station
// leaves it while it writes; no fault of the table.
struct SkippedRow {
    int Line = 0;
    QString Why;
    bool Unfinished = false;
};

// Reads a table's rows in file order. False with the reason when the bytes
// are no results table (the header lacks a column every row needs). Columns
// are found by name, so a table with more or fewer optional columns reads.
// A row that does not read, and a last row without its line end (one still
// being written), are left out: counted in skipped and, when asked, listed
// in skippedRows.
bool ParseResultTable(const QByteArray& bytes, QVector<ResultRecord>* rows, QString* error = nullptr,
                      int* skipped = nullptr, QVector<SkippedRow>* skippedRows = nullptr);

}  // namespace calvex
