#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace calvex {

struct Examinee;
struct Figures;
struct StationState;
struct TestInfo;
class StationClock;

// "Name mmddyy hhmmss" with every character that may not stand in a file name
// (on any platform the station runs on) replaced by "_", so the result files
// always land in the folder meant for them.
QString ResultFileStem(const QString& examineeName, const QDate& date, const QTime& time);

// The result log text: two sections, CR LF between lines, no line end after
// the last line (the write adds it).
QString BuildLogText(const Examinee& examinee, const TestInfo& test, const Figures& figures,
                     const QDate& date);

// The file's bytes: the text and CR LF in code page 1250; a text that code
// page cannot carry goes out as UTF-8 with a BOM rather than with "?".
QByteArray LogFileBytes(const QString& text);

// Writes the log atomically to the program folder, named from the examinee's
// name, the date and the time. When the program folder cannot take it (no
// such folder, no right to write, a full disk: any write that does not reach
// the disk), the log goes to the first of fallbackFolders (each created when
// missing) that takes it, so the result is not lost. Returns the path
// written, "" when none worked, and records it in state.ResultLogPath.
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

}  // namespace calvex
