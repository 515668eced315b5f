// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "resultwriter.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace calvex {

struct Examinee;
struct Figures;
struct StationState;
struct TestInfo;
class StationClock;

// The result log text: two sections, CR LF between lines, no line end after
// the last line (the write adds it). The same text ResultLogText gives for
// the test's record.
QString BuildLogText(const Examinee& examinee, const TestInfo& test, const Figures& figures,
                     const QDate& date);

// Writes the log atomically to the program folder, named from the examinee's
// name, the date and the time, under the first name not taken (" (2)" ...
// before ".log"): it never replaces a file. When the program folder cannot
// take it (no such folder, no right to write, a full disk: any write that
// does not reach the disk), the log goes to the first of fallbackFolders
// (created only when the log comes to it) that takes it, so the result is
// not lost.
// When the journal says an earlier run began to record this test
// (state.Journal.RecordAgain), a log of exactly these bytes that it left is
// taken instead of writing a second one. Returns the path written, "" when
// none worked, and records it in state.ResultLogPath.
QString CreateLog(StationState& state, const QString& tmp, const QDate& date, const QTime& time,
                  const QStringList& fallbackFolders);
QString CreateLog(StationState& state, const QString& tmp, const QDate& date, const QTime& time,
                  const QString& fallbackFolder);

// As above with the date and then the time read from the clock, and
// LogFallbackFolders() as the fallbacks.
QString CreateLog(StationState& state, const QString& tmp, const StationClock& clock);

// Where logs go when the program folder cannot take them, in order: the
// shared log folder an installed station's package sets up, when it exists
// and this user may write there; then the user's data folder of the station
// (not created), so a shared folder that refuses the bytes loses nothing.
QStringList LogFallbackFolders();
// The first of them.
QString LogFallbackFolder();

// The choice above for a given shared and user folder.
QString ChooseLogFallback(const QString& sharedFolder, const QString& userFolder);

// The shared log folder an installed station's package sets up; "" where the
// build names none.
QString SharedLogFolder();

// Whether a log at path lies where the station's logs belong: the program
// folder or the shared log folder the package sets up (not a fallback).
bool IsNormalLogPlace(const QString& path, const QString& programFolder,
                      const QString& sharedFolder = SharedLogFolder());

// The privileged result writer installed beside the station (calvex-record
// in programFolder), or "" when there is none.
QString FindRecorder(const QString& programFolder);

// Hands the state's finished test to the privileged writer program: it
// writes the log and appends the row in the shared log folder. logWritten is
// called as soon as it reports the log written (the journal records it
// before the row is added). Sets state.ResultLogPath and the table fields
// from its reply. False when it wrote no log (it could not be started, or
// refused): the station then writes the log itself.
bool RecordThroughWriter(StationState& state, const QString& program, const ResultRecord& record,
                         const std::function<void()>& logWritten, int timeoutMs = 30000);

}  // namespace calvex
