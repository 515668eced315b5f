// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace calvex {

// The figures of a finished test, derived from the two stored counts. The
// results window, the log, the report and the privileged result writer all
// take them from here.
struct Figures {
    int QuestionNumber = 0;
    int Correct = 0;
    int AnsweredWrong = 0;
    int Answered = 0;
    int NotAnswered = 0;
    int Wrong = 0;  // every question not answered correctly
    int CorrectP = 0;
    int WrongP = 0;
    int AnsweredP = 0;
    int NotAnsweredP = 0;
    int PassingScore = 0;
    bool Passed = false;
};

// Percentages are the whole part of count / n x 100, computed exactly;
// NotAnsweredP is 100 - AnsweredP, so those two always add up to 100.
// n is at least 1 whenever a test ran; n <= 0 gives zero percentages.
Figures ComputeFigures(int n, int correct, int answeredWrong, int passPercent);

}  // namespace calvex
