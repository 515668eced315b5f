// SPDX-License-Identifier: GPL-3.0-or-later
#include "paths.h"

#include <QDir>
#include <QStandardPaths>
#include <QFileInfo>
#include <QStringList>

namespace calvex {

namespace {

bool isSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// The name in folder that equals name without regard to case, or "".
QString findCaseInsensitive(const QString& folder, const QString& name) {
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return QString();
}

}  // namespace

QString NativePath(const QString& path) {
    // Most paths hold no "\\": they are shared, not copied.
    if (!path.contains(QLatin1Char('\\')))
        return QDir::toNativeSeparators(path);
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::toNativeSeparators(p);
}

QString ResolvePath(const QString& path) {
    const QString native = NativePath(path);
    if (native.isEmpty() || QFileInfo::exists(native))
        return native;

    QString work = native;
    work.replace(QLatin1Char('\\'), QLatin1Char('/'));  // Windows native form
    const QStringList parts = work.split(QLatin1Char('/'));

    // The root (empty first part of "/a", or a drive "C:") is taken as it is.
    QString current;
    int first = 0;
    if (work.startsWith(QLatin1Char('/'))) {
        current = QStringLiteral("/");
        first = 1;
    } else if (parts.size() > 1 && parts.at(0).size() == 2 && parts.at(0).at(1) == QLatin1Char(':')) {
        current = parts.at(0) + QLatin1Char('/');
        first = 1;
    }

    for (int i = first; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        if (part.isEmpty())
            continue;
        const QString exact = current.isEmpty() ? part
                              : current.endsWith(QLatin1Char('/')) ? current + part
                                                                   : current + QLatin1Char('/') + part;
        if (part == QLatin1String(".") || part == QLatin1String("..") || QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        const QString match = findCaseInsensitive(current, part);
        if (match.isEmpty())
            return native;
        current = current.isEmpty() ? match
                  : current.endsWith(QLatin1Char('/')) ? current + match
                                                       : current + QLatin1Char('/') + match;
    }
    return QDir::toNativeSeparators(current);
}

QString JoinPath(const QString& folder, const QString& relative) {
    qsizetype end = folder.size();
    while (end > 0 && isSeparator(folder.at(end - 1)))
        --end;
    qsizetype start = 0;
    while (start < relative.size() && isSeparator(relative.at(start)))
        ++start;
    const QString head = folder.left(end);
    const QString tail = relative.mid(start);
    if (folder.isEmpty())
        return NativePath(relative);
    if (tail.isEmpty())
        return NativePath(head.isEmpty() ? folder.left(1) : head);
    return NativePath(head + QLatin1Char('/') + tail);
}

QString InstalledProgramFolder() {
#ifdef CALVEX_PROGRAM_FOLDER
    return QStringLiteral(CALVEX_PROGRAM_FOLDER);
#else
    return QString();
#endif
}

QString InstalledTestsFolder() {
#ifdef CALVEX_SHARED_TESTS_FOLDER
    return QStringLiteral(CALVEX_SHARED_TESTS_FOLDER);
#else
    return QString();
#endif
}

QString InstalledConfigFolder() {
#ifdef CALVEX_CONFIG_FOLDER
    return QStringLiteral(CALVEX_CONFIG_FOLDER);
#else
    return QString();
#endif
}

InstalledLayout PackageLayout() {
    return {InstalledProgramFolder(), InstalledConfigFolder(), InstalledTestsFolder()};
}

bool IsInstalledProgramFolder(const QString& programFolder, const InstalledLayout& layout) {
    if (programFolder.isEmpty() || layout.ProgramFolder.isEmpty() || layout.ConfigFolder.isEmpty() ||
        layout.TestsFolder.isEmpty())
        return false;
    // Canonical paths: a link to the folder, or a path through one, is the
    // same folder; a folder that does not exist is none.
    const QString here = QFileInfo(programFolder).canonicalFilePath();
    return !here.isEmpty() && here == QFileInfo(layout.ProgramFolder).canonicalFilePath();
}

QString SettingsFolder(const QString& programFolder, const InstalledLayout& layout) {
    // The package's program folder is replaced on every upgrade and no
    // school may write it: its settings live where an upgrade keeps them.
    return IsInstalledProgramFolder(programFolder, layout) ? NativePath(layout.ConfigFolder)
                                                           : programFolder;
}

QString BackupFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("calvex/backups"));
}

}  // namespace calvex
