// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the editor tells an author after opening or saving: short lists of
// what it found, without the window.
#include "testcheck.h"

#include <QStringList>

namespace calvex {

// The first `shown` of `items`, then "and N more" when `total` is larger.
QStringList ShortList(const QStringList& items, qsizetype total, qsizetype shown);

// The errors of a check after a save (warnings stay quiet): one line each
// ("Question 3: ..."), the first `shown` of them, and the first question
// an error names (0 when none names one).
struct SaveFindings {
    QStringList Lines;
    int Errors = 0;
    int FirstQuestion = 0;
};
SaveFindings SummarizeErrors(const CheckReport& report, int shown);

}  // namespace calvex
