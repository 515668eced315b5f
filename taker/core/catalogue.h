// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "state.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace calvex {

// Orders texts as the sorted lists of the station show them: alphabetically
// without regard to case; texts that differ only in case keep a fixed order.
bool LessNoCase(const QString& a, const QString& b);

// The tests folder as it is on disk: testsFolder, its last part found
// whatever its letter case; "" when there is no such folder.
QString FindTestsFolder(const QString& testsFolder);

// Full native paths of the test files of a folder, as a file list shows
// them: ordinary files matching "*.tst" without regard to case, no hidden
// files, no folders, sorted by name without regard to case.
QStringList ListTestFiles(const QString& folder);

// True when the tests folder holds at least one test file.
bool HasTestFiles(const QString& testsFolder);

// Builds the test catalogue: one entry per listed file that names a test,
// in list order (entry k at index k - 1). Files without "TestName" are left out.
QVector<TestInfo> ScanCatalogue(const QString& testsFolder);

// The text a catalogue entry shows in the test list: "name (code)".
QString CatalogueItemText(const TestInfo& entry);

}  // namespace calvex
