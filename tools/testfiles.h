// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "itemanalysis.h"

#include <QString>
#include <QStringList>

namespace calvex {

// The file named name beside the results among paths: in the first path that
// is a folder holding it, or beside the first named file that has it; else
// in installedFolder when it is there. "" when none is found.
QString FileBesideResults(const QStringList& paths, const QString& name, const QString& installedFolder);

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
