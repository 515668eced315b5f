// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "paths.h"

#include <QString>

namespace calvex {

// Where the editor's file dialogs start, so an author never starts in a
// folder the program's files sit in and nobody may write.

// The tests folder beside the program (programFolder/tests) when the author
// may write there; else the installed station's tests folder when the author
// may write there (a teacher); else the home folder.
QString DefaultTestsFolder(const QString& programFolder,
                           const QString& installedTests = InstalledTestsFolder());

// A dialog's start: the folder of the current test when it has one, else the
// last folder the author used, else DefaultTestsFolder. Only folders that
// exist count.
QString DialogFolder(const QString& testFile, const QString& lastUsed, const QString& programFolder,
                     const QString& installedTests = InstalledTestsFolder());

}  // namespace calvex
