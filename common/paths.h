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

// The folders an installed package sets up (the teachers' tests, the
// settings); "" where the build names none (other systems).
QString InstalledTestsFolder();
QString InstalledConfigFolder();

}  // namespace calvex
