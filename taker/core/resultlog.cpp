// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultlog.h"

#include "elapsedclock.h"
#include "journal.h"
#include "paths.h"
#include "recorder.h"
#include "resultrow.h"
#include "results.h"
#include "savefile.h"
#include "state.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace calvex {

namespace {

bool sameFolder(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() &&
           QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
               QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// The program folder, then each fallback.
QStringList logFolders(const StationState& state, const QStringList& fallbackFolders) {
    QStringList folders;
    if (!state.ProgramFolder.isEmpty())
        folders.append(state.ProgramFolder);
    for (const QString& folder : fallbackFolders) {
        if (!folder.isEmpty())
            folders.append(NativePath(folder));
    }
    return folders;
}

// A fallback is made only when the result comes to it: a station whose
// program folder takes its logs leaves no folders behind.
bool reached(const StationState& state, const QString& folder) {
    return folder == state.ProgramFolder || QDir().mkpath(folder);
}

// The folder an earlier run left this record's log in, and the name it
// reported when the log is there: the place it reported first, then each of
// folders. "" when there is none.
QString earlierLogFolder(const StationState& state, const ResultRecord& record, const QStringList& folders,
                         QString* reportedName) {
    const QString stem = ResultFileStem(record.Name, record.Date, record.Time);
    const QByteArray bytes = LogFileBytes(ResultLogText(record));
    const QString earlier = state.Journal.LogPath;
    if (!earlier.isEmpty()) {
        const QFileInfo info(earlier);
        if (!FindResultLog(info.absolutePath(), stem, bytes, info.fileName()).isEmpty()) {
            *reportedName = info.fileName();
            return info.absolutePath();
        }
    }
    for (const QString& folder : folders) {
        if (!FindResultLog(folder, stem, bytes).isEmpty())
            return folder;
    }
    return QString();
}

}  // namespace

void RecordResultHere(StationState& state, const ResultRecord& record, const QStringList& fallbackFolders,
                      const std::function<void()>& logWritten) {
    state.ResultLogPath.clear();
    state.ResultTablePath.clear();
    state.ResultTableError.clear();
    const bool resume = state.Journal.RecordAgain;
    QStringList folders = logFolders(state, fallbackFolders);
    QString reportedName;
    if (resume) {
        // The log may be in a folder that refused it then and takes it now:
        // that folder goes first, so no second log is written.
        const QString earlier = earlierLogFolder(state, record, folders, &reportedName);
        if (!earlier.isEmpty())
            folders.prepend(earlier);
    }
    const auto told = [&](const QString& logPath, bool) {
        state.ResultLogPath = logPath;
        if (logWritten)
            logWritten();
    };
    RecordOutcome out;
    for (qsizetype i = 0; i < folders.size() && state.ResultLogPath.isEmpty(); ++i) {
        if (reached(state, folders[i]))
            out = RecordResultIn(folders[i], record, resume, i == 0 ? reportedName : QString(), told);
    }
    if (state.ResultLogPath.isEmpty()) {
        // No log anywhere: the row alone keeps the result.
        bool tried = false;
        for (const QString& folder : std::as_const(folders)) {
            if (!reached(state, folder))
                continue;
            tried = true;
            if (AddResultRowIn(folder, record, resume, &out))
                break;
        }
        if (!tried)
            out.TableError = QStringLiteral("no folder to write %1 to").arg(QLatin1String(ResultTableFile));
    }
    state.ResultTablePath = out.TablePath;
    state.ResultTableError = out.TableError;
}

void RecordFinishedTest(StationState& state, const StationClock& clock, const QStringList& fallbackFolders) {
    JournalRun& j = state.Journal;
    if (!j.RecordAgain) {
        // The date and the time are read one after the other, as the name
        // uses them.
        j.LogDate = clock.currentDate();
        j.LogTime = clock.currentTime();
    }
    SaveJournal(state);
    const auto logWritten = [&state] {
        state.Journal.LogPath = state.ResultLogPath;
        SaveJournal(state);
    };
    state.ResultLogPath.clear();
    const ResultRecord record = MakeResultRecord(state, j.LogDate, j.LogTime);
    if (!state.RecorderProgram.isEmpty() &&
        RecordThroughWriter(state, state.RecorderProgram, record, logWritten))
        return;
    RecordResultHere(state, record, fallbackFolders, logWritten);
}

QString SharedLogFolder() {
#ifdef CALVEX_SHARED_LOG_FOLDER
    return QStringLiteral(CALVEX_SHARED_LOG_FOLDER);
#else
    return QString();
#endif
}

QStringList LogFallbackFolders() {
    const QString shared = SharedLogFolder();
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString first = ChooseLogFallback(shared, user);
    return first == user ? QStringList{user} : QStringList{first, user};
}

QString LogFallbackFolder() { return LogFallbackFolders().constFirst(); }

QString ChooseLogFallback(const QString& sharedFolder, const QString& userFolder) {
    // An installed program folder is read-only for examinees; the package's
    // folder keeps every station's logs in one place the teachers can read.
    // Examinees may write there but not list it, so only writing is asked.
    // It is never created here: without the package there is none.
    const QFileInfo shared(sharedFolder);
    if (!sharedFolder.isEmpty() && shared.isDir() && shared.isWritable() && shared.isExecutable())
        return sharedFolder;
    return userFolder;
}

bool IsNormalLogPlace(const QString& path, const QString& programFolder, const QString& sharedFolder) {
    const QString folder = QFileInfo(path).absolutePath();
    return sameFolder(folder, programFolder) || sameFolder(folder, sharedFolder);
}

QString FindRecorder(const QString& programFolder) {
#ifdef Q_OS_UNIX
    if (programFolder.isEmpty())
        return QString();
    const QString path = JoinPath(programFolder, QStringLiteral("calvex-record"));
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable() ? path : QString();
#else
    Q_UNUSED(programFolder);
    return QString();
#endif
}

bool RecordThroughWriter(StationState& state, const QString& program, const ResultRecord& record,
                         const std::function<void()>& logWritten, int timeoutMs) {
    state.ResultLogPath.clear();
    state.ResultTablePath.clear();
    state.ResultTableError.clear();
    QProcess writer;
    writer.setProcessChannelMode(QProcess::SeparateChannels);
    writer.start(program, {});
    if (!writer.waitForStarted(timeoutMs))
        return false;
    const bool again = state.Journal.RecordAgain;
    writer.write(RecorderRequest(record, again, again ? QFileInfo(state.Journal.LogPath).fileName()
                                                      : QString()));
    writer.closeWriteChannel();
    const QDeadlineTimer deadline(timeoutMs);
    QString rowError;
    const auto take = [&](const QByteArray& raw) {
        const QByteArray line = raw.trimmed();
        const QByteArray word = line.left(line.indexOf(' '));
        const QString rest = QString::fromUtf8(line.mid(word.size() + 1));
        if ((word == "log" || word == "log-found") && state.ResultLogPath.isEmpty()) {
            state.ResultLogPath = NativePath(rest);
            if (logWritten)
                logWritten();
        } else if (word == "row" || word == "row-found") {
            state.ResultTablePath = NativePath(rest);
        } else if (word == "error" && rest.startsWith(QLatin1String("row "))) {
            rowError = rest.mid(4);
        }
    };
    // Line by line as they come: the log is reported before the row is added.
    while (!deadline.hasExpired()) {
        while (writer.canReadLine())
            take(writer.readLine(64 * 1024));
        if (writer.state() == QProcess::NotRunning)
            break;
        writer.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
    }
    if (writer.state() != QProcess::NotRunning) {
        writer.kill();
        writer.waitForFinished(5000);
    }
    while (writer.canReadLine())
        take(writer.readLine(64 * 1024));
    if (state.ResultLogPath.isEmpty())
        return false;
    if (state.ResultTablePath.isEmpty())
        state.ResultTableError = rowError.isEmpty()
                                     ? QStringLiteral("the result writer did not add the row")
                                     : rowError;
    return true;
}

}  // namespace calvex
