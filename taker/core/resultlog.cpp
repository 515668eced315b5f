// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultlog.h"

#include "elapsedclock.h"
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

QString BuildLogText(const Examinee& examinee, const TestInfo& test, const Figures& f,
                     const QDate& date) {
    ResultRecord r;
    r.Date = date;
    r.Name = examinee.Name;
    r.Address = examinee.Address;
    r.Phone = examinee.Phone;
    r.Email = examinee.Email;
    r.UserCode = examinee.UserCode;
    r.TestName = test.TestName;
    r.TestCode = test.TestCode;
    SetResultFigures(&r, f);
    r.PassingScore = test.PassPercent;
    return ResultLogText(r);
}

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

}  // namespace

QString CreateLog(StationState& state, const QString& tmp, const QDate& date, const QTime& time,
                  const QStringList& fallbackFolders) {
    const QString stem = ResultFileStem(state.Examinee.Name, date, time);
    const QByteArray bytes = LogFileBytes(tmp);
    state.ResultLogPath.clear();
    const QStringList folders = logFolders(state, fallbackFolders);
    if (state.Journal.RecordAgain) {
        // The name the earlier run reported first, then any of the stem's
        // names holding these very bytes.
        const QString earlier = state.Journal.LogPath;
        QString found = earlier.isEmpty() ? QString()
                                          : FindResultLog(QFileInfo(earlier).absolutePath(), stem,
                                                          bytes, QFileInfo(earlier).fileName());
        for (qsizetype i = 0; found.isEmpty() && i < folders.size(); ++i)
            found = FindResultLog(folders[i], stem, bytes);
        if (!found.isEmpty()) {
            state.ResultLogPath = found;
            return found;
        }
    }
    for (const QString& folder : folders) {
        // A fallback is made only when the log comes to it: a station whose
        // program folder takes its logs leaves no folders behind.
        if (folder != state.ProgramFolder && !QDir().mkpath(folder))
            continue;
        const QString path = WriteResultLog(folder, stem, bytes);
        if (!path.isEmpty()) {
            state.ResultLogPath = path;
            return path;
        }
    }
    return QString();
}

QString CreateLog(StationState& state, const QString& tmp, const QDate& date, const QTime& time,
                  const QString& fallbackFolder) {
    return CreateLog(state, tmp, date, time, QStringList{fallbackFolder});
}

QString CreateLog(StationState& state, const QString& tmp, const StationClock& clock) {
    // The date and the time are read one after the other, as the name uses them.
    const QDate date = clock.currentDate();
    const QTime time = clock.currentTime();
    return CreateLog(state, tmp, date, time, LogFallbackFolders());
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
