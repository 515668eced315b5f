// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finished tests as a station records them, for the class results tests:
// the row it appends and the log (made by the station's own routines).
#include "resultlog.h"
#include "resultrow.h"
#include "results.h"
#include "resulttable.h"
#include "state.h"

#include <QString>
#include <QVector>

namespace resultfixtures {

using calvex::ResultItem;
using calvex::ResultRecord;

// Builds finished tests in memory and turns them into the two forms the station leaves behind.
// taken() derives counts, figures and log name from its arguments, so a record agrees with its own
// items; logOf() and tableOf() then encode such records as a log file and as a result table with
// its header.
inline QString u(const char* s) {
    return QString::fromUtf8(s);
}

constexpr int R = 1, W = -1, N = 0;

inline ResultRecord taken(const QString& name, QDate date, QTime time, const QString& test, const QString& code,
                          int pass, const QVector<ResultItem>& items) {
    int correct = 0, wrong = 0;
    for (const ResultItem& i : items) {
        // Each comparison adds 1 or 0: verdicts R, W, N, R give 2 correct and 1 wrong. An N counts
        // in neither but still counts in items.size().
        correct += i.Verdict > 0;
        wrong += i.Verdict < 0;
    }
    const calvex::Figures f = calvex::ComputeFigures(int(items.size()), correct, wrong, pass);
    ResultRecord r;
    r.Date = date;
    r.Time = time;
    r.LogFile = calvex::ResultFileStem(name, date, time) + ".log";
    r.Name = name;
    r.UserCode = "U-" + name.left(1);
    r.Female = false;
    r.TestName = test;
    r.TestCode = code;
    calvex::SetResultFigures(&r, f);
    r.MinutesAllowed = "15";
    // Varies with the length of the test: 4 items give 300 + 244 = 544 seconds.
    r.SecondsUsed = 300 + 61 * int(items.size());
    r.HasItems = true;
    r.Items = items;
    return r;
}

inline QByteArray logOf(const ResultRecord& r) {
    return calvex::LogFileBytes(calvex::ResultLogText(r));
}

inline QByteArray tableOf(const QVector<ResultRecord>& rows) {
    QByteArray bytes = calvex::ResultTableHeader();
    for (const ResultRecord& r : rows)
        bytes += calvex::FormatResultRow(r);
    return bytes;
}

}  // namespace resultfixtures
