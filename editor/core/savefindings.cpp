// SPDX-License-Identifier: GPL-3.0-or-later
#include "savefindings.h"

namespace calvex {

// Boils a check report down to a few lines for the author. SummarizeErrors skips warnings, counts
// the errors and builds no more lines than it may show; ShortList then closes the list from the
// full count. With 11 errors and 8 shown, the ninth line is "and 3 more".
QStringList ShortList(const QStringList& items, qsizetype total, qsizetype shown) {
    QStringList lines = items.mid(0, shown);
    if (total > lines.size())
        lines << QStringLiteral("and %1 more").arg(total - lines.size());
    return lines;
}

SaveFindings SummarizeErrors(const CheckReport& report, int shown) {
    SaveFindings summary;
    QStringList lines;
    for (const CheckFinding& f : report.findings) {
        if (!f.error)
            continue;
        ++summary.Errors;
        // "Q12" gives 12; a section without a number behind the Q gives 0, which names no
        // question.
        const int question = f.section.startsWith(QLatin1Char('Q')) ? f.section.mid(1).toInt() : 0;
        if (summary.FirstQuestion == 0)
            summary.FirstQuestion = question;
        if (lines.size() < shown)
            lines << (question > 0 ? QStringLiteral("Question %1: ").arg(question)
                                   : f.section.isEmpty() ? QString() : f.section + QStringLiteral(": ")) +
                         f.message;
    }
    summary.Lines = ShortList(lines, summary.Errors, shown);
    return summary;
}

}  // namespace calvex
