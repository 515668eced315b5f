// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "resultwriter.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace calvex {

struct ResultRecord;
struct StationState;

// The results table row of the state's finished test: the examinee, the test
// and its figures as the log has them, the time allowed and used, and every
// drawn question with its answer and verdict. date and time are those the
// log's name was made from; the log's file name comes from
// state.ResultLogPath.
ResultRecord MakeResultRecord(const StationState& state, const QDate& date, const QTime& time);

}  // namespace calvex
