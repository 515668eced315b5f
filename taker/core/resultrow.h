// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "resultwriter.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace calvex {

struct Figures;
struct ResultRecord;
struct StationState;

// The results table row of the state's finished test: the examinee, the test
// and its figures as the log has them, the time allowed and used, and every
// drawn question with its answer and verdict. date and time are those the
// log's name was made from; the log's file name comes from
// state.ResultLogPath.
ResultRecord MakeResultRecord(const StationState& state, const QDate& date, const QTime& time);

// Appends row to the results table in the folder the log went to. When no log
// was written, the program folder and then fallbackFolders are tried, as the
// log tried them. Records the table's path, or "" and the reason, in state.
// When the journal says an earlier run began to record this test, a row
// naming the log already there is not added again. Returns the path or "".
QString AppendResultRow(StationState& state, const QByteArray& row,
                        const QStringList& fallbackFolders);

}  // namespace calvex
