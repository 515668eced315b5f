// SPDX-License-Identifier: GPL-3.0-or-later
#include "outputpath.h"

#include "filestat.h"
#include "paths.h"

#include <QFile>
#include <QFileInfo>

namespace calvex {

namespace {

// Only the input goes through ResolvePath; the output is compared as the caller gave it. An input
// that does not exist matches nothing.
bool sameFile(const QFileInfo& output, const QString& input) {
    const QFileInfo in(ResolvePath(input));
    if (!in.exists())
        return false;
    const QString canonical = in.canonicalFilePath();
    if (!canonical.isEmpty() && canonical == output.canonicalFilePath())
        return true;
    // Hard links share no path; the file system knows them by their inode.
    const FileIdentity a = StatFile(QFile::encodeName(in.filePath()));
    const FileIdentity b = StatFile(QFile::encodeName(output.filePath()));
    // Inode numbers repeat across devices, so the device must match too. An inode of 0 counts as
    // no identity.
    return a.exists && b.exists && a.inode != 0 && a.device == b.device && a.inode == b.inode;
}

}  // namespace

QString OutputRefusal(const QString& output, const QStringList& inputs, bool force) {
    const QFileInfo out(output);
    // exists() follows a link and is false for one that points nowhere, so isSymLink() is asked as
    // well.
    const bool present = out.exists() || out.isSymLink();
    if (!present)
        return QString();
    // This loop stands before the force test, so force cannot override it.
    for (const QString& input : inputs) {
        if (sameFile(out, input))
            return QStringLiteral("%1: is the input %2; it is never written over").arg(output, input);
    }
    if (!force)
        return QStringLiteral("%1: the file exists; --force replaces it").arg(output);
    return QString();
}

}  // namespace calvex
