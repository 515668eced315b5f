// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogfolders.h"

#include "textutil.h"

#include <QDir>
#include <QFileInfo>

namespace calvex {

QString DefaultTestsFolder(const QString& programFolder, const QString& installedTests) {
    const QFileInfo beside(QDir(programFolder).filePath(QStringLiteral("tests")));
    // An empty programFolder is ruled out because QDir takes an empty path as the current
    // directory, so "tests" would be looked up wherever the program was started.
    if (!programFolder.isEmpty() && beside.isDir() && beside.isWritable())
        return QDir::cleanPath(beside.absoluteFilePath());
    const QFileInfo installed(installedTests);
    if (!installedTests.isEmpty() && installed.isDir() && installed.isWritable())
        return installedTests;
    return QDir::homePath();
}

QString DialogFolder(const QString& testFile, const QString& lastUsed, const QString& programFolder,
                     const QString& installedTests) {
    if (!testFile.isEmpty()) {
        // A test whose folder is gone falls through to the last used folder.
        const QFileInfo folder(NativePath(ExtractFilePath(testFile)));
        if (folder.isDir())
            return QDir::cleanPath(folder.absoluteFilePath());
    }
    // Existence is enough here, as for the test's own folder; write access is asked only of the
    // default folders.
    if (!lastUsed.isEmpty() && QFileInfo(lastUsed).isDir())
        return lastUsed;
    return DefaultTestsFolder(programFolder, installedTests);
}

}  // namespace calvex
