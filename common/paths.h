// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

namespace calvex {

// Turns a stored path ("\" or "/" separators) into a native one.
QString NativePath(const QString& path);

// The path of an existing file or folder for a stored path: the exact name
// when it exists, otherwise a case-insensitive match of each missing part in
// its folder, as the original platform finds files. Returns the native form of
// the input unchanged when nothing matches.
QString ResolvePath(const QString& path);

// Joins a folder and a relative part with exactly one separator.
QString JoinPath(const QString& folder, const QString& relative);

// Where a copy of a file is kept before it is written in place: the user's
// data folder (calvex/backups in it); "" when there is none.
QString BackupFolder();

// The folders an installed package sets up (its program folder, the
// teachers' tests, the settings); "" where the build names none (other
// systems).
QString InstalledProgramFolder();
QString InstalledTestsFolder();
QString InstalledConfigFolder();

// The folders the package installs into.
struct InstalledLayout {
    QString ProgramFolder;  // the programs
    QString ConfigFolder;   // calvex.ini, lng.ini, logo.bmp
    QString TestsFolder;    // the teachers' tests
};
// As the build names them (all "" on systems without a package).
InstalledLayout PackageLayout();

// True when programFolder is the layout's program folder, by whatever path
// it is reached. Only then do the programs read their settings and tests
// from the layout's folders: a program folder copied anywhere else keeps
// everything beside the program, as it always has.
bool IsInstalledProgramFolder(const QString& programFolder, const InstalledLayout& layout);

// The folder of calvex.ini, lng.ini and logo.bmp: the layout's settings
// folder for its program folder, else the program folder itself.
QString SettingsFolder(const QString& programFolder, const InstalledLayout& layout = PackageLayout());

}  // namespace calvex
