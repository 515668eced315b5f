// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultrow.h"

#include "results.h"
#include "startrule.h"
#include "state.h"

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

}  // namespace calvex
