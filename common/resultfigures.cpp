// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultfigures.h"

#include <QtGlobal>

namespace calvex {

namespace {
// The whole part of count / n x 100, exactly: in whole numbers, because the
// quotient in floating point falls just short of exact percentages (29 of
// 50 would give 57, and 58 of 100 would fail a pass mark of 58).
int percentOf(int count, int n) {
    if (n <= 0)
        return 0;
    return static_cast<int>(qint64(count) * 100 / n);
}
}  // namespace

Figures ComputeFigures(int n, int correct, int answeredWrong, int passPercent) {
    Figures f;
    f.QuestionNumber = n;
    f.Correct = correct;
    f.AnsweredWrong = answeredWrong;
    f.Answered = correct + answeredWrong;
    f.NotAnswered = n - correct - answeredWrong;
    f.Wrong = n - correct;
    f.CorrectP = percentOf(correct, n);
    f.WrongP = percentOf(n - correct, n);
    f.AnsweredP = percentOf(correct + answeredWrong, n);
    f.NotAnsweredP = 100 - f.AnsweredP;
    f.PassingScore = passPercent;
    f.Passed = f.CorrectP >= passPercent;
    return f;
}

}  // namespace calvex
