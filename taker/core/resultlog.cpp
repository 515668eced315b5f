#include "resultlog.h"

#include "codepage.h"
#include "elapsedclock.h"
#include "paths.h"
#include "results.h"
#include "savefile.h"
#include "state.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace calvex {

QString ResultFileStem(const QString& examineeName, const QDate& date, const QTime& time) {
    QString name = examineeName;
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        if (u < 32 || u == '\\' || u == '/' || u == ':' || u == '*' || u == '?' || u == '"' ||
            u == '<' || u == '>' || u == '|' || u == 127)
            c = QLatin1Char('_');
    }
    // A file name holds at most 255 bytes, and the atomic write adds a
    // suffix to it for its temporary file: a long name is cut so the result
    // file can still be written.
    constexpr int MaxNameBytes = 200;
    int bytes = 0, keep = 0;
    while (keep < name.size()) {
        const bool pair = name.at(keep).isHighSurrogate() && keep + 1 < name.size() &&
                          name.at(keep + 1).isLowSurrogate();
        const int width = pair ? 2 : 1;
        const int size = name.mid(keep, width).toUtf8().size();
        if (bytes + size > MaxNameBytes)
            break;
        bytes += size;
        keep += width;
    }
    name.truncate(keep);
    return name + QLatin1Char(' ') + date.toString(QStringLiteral("MMddyy")) + QLatin1Char(' ') +
           time.toString(QStringLiteral("HHmmss"));
}

namespace {
// A fixed-width text: cut or padded with blanks to exactly width characters.
QString fixedWidth(const QString& text, int width) {
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}
QString percent(int v) { return QString::number(v) + QLatin1Char('%'); }
}  // namespace

QString BuildLogText(const Examinee& examinee, const TestInfo& test, const Figures& f,
                     const QDate& date) {
    const QStringList lines{
        QStringLiteral("[Personal]"),
        QStringLiteral("Name=") + examinee.Name,
        QStringLiteral("Adress=") + examinee.Address,
        QStringLiteral("Phone=") + examinee.Phone,
        QStringLiteral("E-mail=") + examinee.Email,
        QStringLiteral("UserCode=") + examinee.UserCode,
        QString(),
        QStringLiteral("[Test]"),
        QStringLiteral("Date=") + date.toString(QStringLiteral("MM-dd-yyyy")),
        QStringLiteral("TestName=") + fixedWidth(test.TestName, 255),
        QStringLiteral("TestCode=") + fixedWidth(test.TestCode, 10),
        QStringLiteral("PassingScore=") + percent(test.PassPercent),
        QStringLiteral("QuestionNumber=") + QString::number(f.QuestionNumber),
        QStringLiteral("Answered=") + QString::number(f.Answered),
        QStringLiteral("AnsweredP=") + percent(f.AnsweredP),
        QStringLiteral("NotAnswered=") + QString::number(f.NotAnswered),
        QStringLiteral("NotAnsweredP=") + percent(f.NotAnsweredP),
        QStringLiteral("Wrong=") + QString::number(f.Wrong),
        QStringLiteral("WrongP=") + percent(f.WrongP),
        QStringLiteral("Correct=") + QString::number(f.Correct),
        QStringLiteral("CorrectP=") + percent(f.CorrectP),
        QStringLiteral("Result=") + QString::number(f.Passed ? 1 : 0),
    };
    return lines.join(QStringLiteral("\r\n"));
}

QByteArray LogFileBytes(const QString& text) {
    return EncodeForFile(text + QStringLiteral("\r\n"));
}

QString CreateLog(StationState& state, const QString& tmp, const QDate& date, const QTime& time,
                  const QStringList& fallbackFolders) {
    const QString fileName = ResultFileStem(state.examinee.Name, date, time) + QStringLiteral(".log");
    const QByteArray bytes = LogFileBytes(tmp);
    state.ResultLogPath.clear();

    const QString inProgramFolder = JoinPath(state.ProgramFolder, fileName);
    if (!state.ProgramFolder.isEmpty() && WriteFileAtomically(inProgramFolder, bytes)) {
        state.ResultLogPath = inProgramFolder;
        return inProgramFolder;
    }
    for (const QString& folder : fallbackFolders) {
        if (folder.isEmpty() || !QDir().mkpath(folder))
            continue;
        const QString elsewhere = JoinPath(NativePath(folder), fileName);
        if (WriteFileAtomically(elsewhere, bytes)) {
            state.ResultLogPath = elsewhere;
            return elsewhere;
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

QStringList LogFallbackFolders() {
#ifdef CALVEX_SHARED_LOG_FOLDER
    const QString shared = QStringLiteral(CALVEX_SHARED_LOG_FOLDER);
#else
    const QString shared;
#endif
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

}  // namespace calvex
