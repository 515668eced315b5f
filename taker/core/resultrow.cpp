// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultrow.h"

#include "paths.h"
#include "results.h"
#include "resulttable.h"
#include "savefile.h"
#include "startrule.h"
#include "state.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace calvex {

ResultRecord MakeResultRecord(const StationState& state, const QDate& date, const QTime& time) {
    ResultRecord r;
    r.Date = date;
    r.Time = time;
    if (!state.ResultLogPath.isEmpty())
        r.LogFile = QFileInfo(state.ResultLogPath).fileName();
    r.Name = state.Examinee.Name;
    r.Address = state.Examinee.Address;
    r.Phone = state.Examinee.Phone;
    r.Email = state.Examinee.Email;
    r.UserCode = state.Examinee.UserCode;
    r.Female = state.Examinee.Female;
    if (const TestInfo* test = state.selectedTest()) {
        r.TestName = test->TestName;
        r.TestCode = test->TestCode;
    }
    SetResultFigures(&r, ComputeFigures(state));
    r.MinutesAllowed = MinutesText(state.TimeLimitSeconds, QLocale::c());
    r.SecondsUsed = state.ElapsedSeconds;
    r.HasItems = true;
    r.Items.reserve(state.QuestionsArray.size());
    for (const AnswerRecord& a : state.QuestionsArray)
        r.Items.append({a.QuestionNo, a.Answer, a.Verdict});
    return r;
}

QString AppendResultRow(StationState& state, const QByteArray& row,
                        const QStringList& fallbackFolders) {
    state.ResultTablePath.clear();
    state.ResultTableError.clear();
    QStringList folders;
    if (!state.ResultLogPath.isEmpty()) {
        folders.append(QFileInfo(state.ResultLogPath).absolutePath());
    } else {
        if (!state.ProgramFolder.isEmpty())
            folders.append(state.ProgramFolder);
        for (const QString& folder : fallbackFolders)
            if (!folder.isEmpty() && QDir().mkpath(folder))
                folders.append(NativePath(folder));
    }
    if (folders.isEmpty())
        state.ResultTableError = QStringLiteral("no folder to write %1 to").arg(QLatin1String(ResultTableFile));
    for (const QString& folder : folders) {
        const QString path = JoinPath(folder, QLatin1String(ResultTableFile));
        // An earlier run may have added it before it was stopped.
        if (state.Journal.RecordAgain && !state.ResultLogPath.isEmpty() &&
            TableHasRowFor(path, QFileInfo(state.ResultLogPath).fileName())) {
            state.ResultTablePath = path;
            return path;
        }
        if (AppendToFileLocked(path, ResultTableHeader(), row, &state.ResultTableError)) {
            state.ResultTablePath = path;
            return path;
        }
    }
    return QString();
}

}  // namespace calvex
