// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of a finished test, which the results window, the log and the
// report all show.
#include "results.h"

#include <gtest/gtest.h>

using namespace calvex;

namespace {

TEST(Figures, PercentagesTable) {
    const struct {
        int n, correct, wrong;
        int correctP, wrongP, answeredP, notAnsweredP;
    } cases[] = {
        {50, 29, 0, 58, 42, 58, 42},     // 29 / 50 x 100 falls short in floating point
        {100, 57, 0, 57, 43, 57, 43},
        {100, 58, 0, 58, 42, 58, 42},
        {3, 1, 0, 33, 66, 33, 67},       // the two not answered: the complement, not 66
        {3, 1, 1, 33, 66, 66, 34},
        {10, 7, 2, 70, 30, 90, 10},
        {7, 7, 0, 100, 0, 100, 0},
        {7, 0, 0, 0, 100, 0, 100},
        {32767, 32766, 0, 99, 0, 99, 1},
        {0, 0, 0, 0, 0, 0, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.correct << " correct, " << c.wrong << " wrong of " << c.n);
        const Figures f = ComputeFigures(c.n, c.correct, c.wrong, 50);
        EXPECT_EQ(f.CorrectP, c.correctP);
        EXPECT_EQ(f.WrongP, c.wrongP);
        EXPECT_EQ(f.AnsweredP, c.answeredP);
        EXPECT_EQ(f.NotAnsweredP, c.notAnsweredP);
    }
}

// Every count of every test up to 1000 questions against the exact whole
// part, and the pass mark judged on it: exactly 58 % passes a mark of 58.
TEST(Figures, EveryCountUpTo1000QuestionsIsExact) {
    int wrongFigures = 0;
    for (int n = 1; n <= 1000; ++n) {
        for (int count = 0; count <= n; ++count) {
            const int exact = count * 100 / n;
            const Figures f = ComputeFigures(n, count, n - count, exact);
            if (f.CorrectP != exact || f.AnsweredP != 100 || f.WrongP != (n - count) * 100 / n ||
                !f.Passed || ComputeFigures(n, count, 0, exact + 1).Passed) {
                if (++wrongFigures <= 5)
                    ADD_FAILURE() << count << " of " << n << ": CorrectP " << f.CorrectP << ", exact "
                                  << exact;
            }
        }
    }
    EXPECT_EQ(wrongFigures, 0);
}

}  // namespace
