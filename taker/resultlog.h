#pragma once
#include <QDateTime>
#include <QString>

namespace calvex {

struct StationState;

// "Name mmddyy hhmmss" with every character that may not stand in a file name
// (on any platform the station runs on) replaced by "_", so the result files
// always land in the folder meant for them.
QString ResultFileStem(const QString& examineeName, const QDate& date, const QTime& time);

}  // namespace calvex
