// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "resultwriter.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace calvex {

struct StationState;
class StationClock;

// Records the state's finished test: the moment the log is named from is
// read from the clock (or kept from the journal when an earlier run began to
// record this test, so what it wrote is found and not written twice) and
// saved in the journal before anything is written. The privileged writer
// (state.RecorderProgram) records it when there is one and it writes the
// log; else the station does (RecordResultHere). The journal hears of the
// log before the row is added, so a stop in between never writes the log a
// second time.
void RecordFinishedTest(StationState& state, const StationClock& clock, const QStringList& fallbackFolders);

// The station records record itself: its log, under the first name not taken
// (never replacing a file), in the program folder, or, when that cannot take
// it (no such folder, no right to write, a full disk: any write that does not
// reach the disk), in the first of fallbackFolders (made only when the log
// comes to it) that takes it, so the result is not lost. The row goes into
// the results table beside the log; when no folder took the log, into the
// first of the same folders that takes it. When the journal says an earlier
// run began to record this test (state.Journal.RecordAgain), a log of exactly
// these bytes that it left, in any of the folders, is taken instead of
// writing a second, and a row naming it is not added again. logWritten is
// called once the log is on the disk, before the row is added. Sets
// state.ResultLogPath ("" when no log) and the table fields.
void RecordResultHere(StationState& state, const ResultRecord& record, const QStringList& fallbackFolders,
                      const std::function<void()>& logWritten = {});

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
