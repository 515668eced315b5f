// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "resultfigures.h"
#include "resulttable.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <functional>

namespace calvex {

// How a finished test is recorded: its result log and its row in the results
// table, both made from one ResultRecord, so they always agree. The station
// writes them itself, or hands the record to the privileged writer
// (calvex-record), which uses the same rules.

// The results table's file name; it lies beside the result logs.
inline constexpr char ResultTableFile[] = "results.csv";

// "Name mmddyy hhmmss" with every character that may not stand in a file name
// (on any platform the station runs on) replaced by "_", so the result files
// always land in the folder meant for them.
QString ResultFileStem(const QString& examineeName, const QDate& date, const QTime& time);

// The log names of a stem in the order they are taken: "stem.log" first,
// then "stem (2).log", "stem (3).log" ... up to MaxLogNameNumber.
inline constexpr int MaxLogNameNumber = 999;
QString ResultLogName(const QString& stem, int number);

// The figures of a finished test into its record, as the log states them.
void SetResultFigures(ResultRecord* record, const Figures& figures);

// The result log text: two sections, CR LF between lines, no line end after
// the last line (the write adds it). The log's Date is the record's. A line
// break in a text becomes a blank, as in the table, so no value can add a
// line of its own.
QString ResultLogText(const ResultRecord& record);

// The file's bytes: the text and CR LF in code page 1250; a text that code
// page cannot carry goes out as UTF-8 with a BOM rather than with "?".
QByteArray LogFileBytes(const QString& text);

// What makes a record no finished test the station could have written: ""
// when none. The figures must follow from the counts, the questions (when
// given) must be as many as asked, distinct, and their verdicts must add up
// to the counts.
QString ResultRecordProblem(const ResultRecord& record);

// Writes bytes as a new log in folder under the first free name of stem
// (ResultLogName); never replaces a file, also when other writers take
// names of the same stem at the same moment. Returns the path, or "" with
// the reason in error. mode: the log's permissions before the umask.
QString WriteResultLog(const QString& folder, const QString& stem, const QByteArray& bytes,
                       QString* error = nullptr, int mode = 0666);

// The log an earlier attempt wrote: the first name of stem in folder (in
// order, up to the first name not taken) whose file holds exactly bytes;
// preferredName, when given, is tried first. "" when none.
QString FindResultLog(const QString& folder, const QString& stem, const QByteArray& bytes,
                      const QString& preferredName = QString());

// Whether the results table at path has a row naming logFile (the log's file
// name). Reads a line at a time, so the table's size takes no memory.
bool TableHasRowFor(const QString& tablePath, const QString& logFile);

// The outcome of recording a finished test in one folder.
struct RecordOutcome {
    QString LogPath;      // the log written or found; "" when none
    bool LogFound = false;  // it was there from an earlier attempt
    QString LogError;     // why no log, when none
    QString TablePath;    // the table the row is in; "" when it is not
    bool RowFound = false;  // the row was there from an earlier attempt
    QString TableError;   // why not
};

// Records record in folder: the log (under its first free name), then its
// row in the results table beside it. With resume (a restart after an
// attempt that may have got part of the way) a log of exactly these bytes
// already there is taken instead of writing a second (preferredName first),
// and a row already naming it is not added again. logWritten is called as
// soon as the log is on the disk (or found), before the row is added. When no log can
// be written here, no row is added either: the caller tries another folder
// or adds the row alone (AddResultRowIn). logMode: the log's permissions.
RecordOutcome RecordResultIn(const QString& folder, const ResultRecord& record, bool resume,
                             const QString& preferredName = QString(),
                             const std::function<void(const QString& logPath, bool found)>& logWritten = {},
                             int logMode = 0666);

// The row of record (naming outcome->LogPath's file, if any) appended to the
// results table in folder; with resume, not when a row naming that log is
// there. Sets the table fields of outcome; true when the row is there.
bool AddResultRowIn(const QString& folder, const ResultRecord& record, bool resume,
                    RecordOutcome* outcome);

}  // namespace calvex
