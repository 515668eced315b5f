// SPDX-License-Identifier: GPL-3.0-or-later
#include "results.h"

namespace calvex {

TestResults CountVerdicts(const QVector<AnswerRecord>& questions) {
    TestResults r;
    for (const AnswerRecord& a : questions) {
        if (a.Verdict == 1)
            ++r.Correct;
        else if (a.Verdict == -1)
            ++r.AnsweredWrong;
    }
    return r;
}

Figures ComputeFigures(const StationState& state) {
    const TestInfo* t = state.selectedTest();
    const int n = t ? t->AskedCount : 0;
    const int pass = t ? t->PassPercent : 0;
    return ComputeFigures(n, state.Results.Correct, state.Results.AnsweredWrong, pass);
}

}  // namespace calvex
