// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "classresults.h"
#include "itemanalysis.h"
#include "reportwords.h"

#include <QString>

namespace calvex {

// The class results as `calvextool results` shows them: the finished tests,
// newest first; per test the spread of the scores and the reliability; with
// items, per test the flagged questions first, then every question with its
// figures and answer choices. Figures have two decimals, percents one; a
// figure that cannot be computed shows as "–" (empty in CSV).
struct ClassReport {
    const ClassResults* Results = nullptr;
    QVector<TestAnalysis> Tests;  // AnalyseTests of the results
    bool Items = false;           // the question figures too
};

// Text for a terminal, in English.
QString ClassReportText(const ClassReport& report);

// CSV for a spreadsheet, in English: the tables one under the other, an
// empty line between them, each with a fixed header: the finished tests;
// Test,Examinees,Passed,Mean,Median,SD,Min,Max,Alpha,SEM; with items
// Test,Question,Drawn,Answered,Right,Facility,Discrimination,UpperLower,
// Flags,A1..A8 (A1..A8: how many chose each answer; empty where the test
// file offers none).
QString ClassReportCsv(const ClassReport& report);

// A page that stands alone (no outside files, no scripts; figures drawn as
// inline SVG) in the words given.
QString ClassReportHtml(const ClassReport& report, const ReportWords& words);

// Ten bands of ten points, the last one holding 90 to 100.
QVector<int> ScoreHistogram(const QVector<int>& scores);

// Text for a terminal: every control character but the line end shown as
// "?", so a name or a question from a file cannot steer the terminal.
QString TerminalText(const QString& text);

// The flags of a question in words, joined by ", ".
QString FlagWords(unsigned flags, const ReportWords& words);

}  // namespace calvex
