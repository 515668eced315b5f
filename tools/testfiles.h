// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "itemanalysis.h"

#include <QString>
#include <QStringList>

namespace calvex {

// The test files and the language file of the station whose results lie
// among paths (folders, or the folders of named files), the first found:
// the tests folder beside the results or beside their folder (a program
// folder holds its logs and tests; an installed station keeps logs/ and
// tests/ side by side) and the lng.ini beside the results, or, for the
// installed station's log folder, its settings folder's. "" where none.
struct StationFiles {
    QString TestsFolder;
    QString LanguageFile;
};
StationFiles StationFilesFor(const QStringList& paths);

// The test files the finished tests were taken from, found in folder (and
// its subfolders) by the test's name and code as the station lists them.
// A test's questions are taken from its file only where the file agrees with
// the questions field of every row: each question number is in the file, and
// each answer recorded names offered answers and is judged by the file's key
// as it was judged then. Where several files carry the name and code, the one
// that agrees best is taken. What does not agree is noted, not guessed at; a
// file saved after the first of its tests is noted too, as its texts may have
// changed. Tests without rows holding their questions are left out.
TestFiles FindTestFiles(const QString& folder, const QVector<ResultRecord>& tests);

// The start of a text, at most length characters, "…" where it was cut.
QString TextStart(const QString& text, int length);

}  // namespace calvex
