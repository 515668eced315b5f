// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace calvex {

// `calvextool results`, its options read.
struct ResultsRequest {
    QStringList Paths;
    bool Csv = false;
    bool Items = false;
    QString Html;   // the page to write, or ""
    bool Force = false;  // the page may replace a file that is there
    QString Tests;  // --tests FOLDER, or "" for the folder beside the results
};

// Reads the results, prints every file and row not counted (one line each,
// on err) and the class results. Exit status: 0 every file counted; 1 some
// file or row was not counted, or a row and its log disagree (the report is
// still made); 2 bad input, a path that cannot be read, or no finished test.
int RunResults(const ResultsRequest& request, QTextStream& out, QTextStream& err);

}  // namespace calvex
