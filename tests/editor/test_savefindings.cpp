// SPDX-License-Identifier: GPL-3.0-or-later
// The lists the editor shows after an open or a save, without the window.
#include "savefindings.h"

#include <gtest/gtest.h>

using namespace calvex;

namespace {

CheckFinding finding(bool error, const char* section, const char* message) {
    return {error, QString::fromUtf8(section), QString::fromUtf8(message)};
}

}  // namespace

TEST(SaveFindings, ErrorsOnlyNumberedAndCutWithACount) {
    CheckReport report;
    report.findings = {finding(false, "Q1", "a warning stays quiet"), finding(true, "General", "no name"),
                       finding(true, "Q4", "no correct answer"), finding(true, "Q2", "empty question"),
                       finding(true, "", "whole file")};
    const SaveFindings found = SummarizeErrors(report, 2);
    EXPECT_EQ(found.Errors, 4);
    // The first error that names a question, not the first question's warning.
    EXPECT_EQ(found.FirstQuestion, 4);
    EXPECT_EQ(found.Lines, (QStringList{QStringLiteral("General: no name"),
                                        QStringLiteral("Question 4: no correct answer"),
                                        QStringLiteral("and 2 more")}));
}

TEST(SaveFindings, NoErrorsNoLinesAndShortListCountsWhatWasLeftOut) {
    CheckReport report;
    report.findings = {finding(false, "Q1", "only a warning")};
    const SaveFindings found = SummarizeErrors(report, 8);
    EXPECT_EQ(found.Errors, 0);
    EXPECT_EQ(found.FirstQuestion, 0);
    EXPECT_TRUE(found.Lines.isEmpty());

    const QStringList items{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    EXPECT_EQ(ShortList(items, 3, 12), items);
    // A total beyond the items given (a list kept short when it was made).
    EXPECT_EQ(ShortList(items, 40, 2), (QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                                    QStringLiteral("and 38 more")}));
}
