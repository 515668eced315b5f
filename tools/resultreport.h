#pragma once
#include "classresults.h"

#include <QString>

namespace calvex {

// The class table as `calvextool results` shows it: the finished tests,
// newest first, the totals per test and, with items, the item table of each
// test. Text for a terminal, CSV for a spreadsheet (the three tables one
// under the other, an empty line between them), or a self-contained page
// (no outside files, no scripts) with a histogram of the scores per test and
// the item figures drawn as inline SVG.
QString ClassReportText(const ClassResults& results, bool items);
QString ClassReportCsv(const ClassResults& results, bool items);
QString ClassReportHtml(const ClassResults& results, bool items);

// Ten bands of ten points, the last one holding 90 to 100.
QVector<int> ScoreHistogram(const QVector<int>& scores);

}  // namespace calvex
