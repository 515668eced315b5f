// SPDX-License-Identifier: GPL-3.0-or-later
#include "savefile.h"

#include "paths.h"
#include "platformwrite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace calvex {

namespace {

// What the disk now holds is what was meant: the in-place write has no old
// file to fall back on, so it is read back before it counts.
bool readsBack(const QString& path, const QByteArray& bytes, QString* reason) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("it could not be read back (") + file.errorString() + QLatin1Char(')');
        return false;
    }
    // One byte more than expected shows a file that is too long.
    const QByteArray back = file.read(bytes.size() + 1);
    // A read that an error cuts short returns fewer bytes and fails this comparison too, so the
    // file's error state needs no check of its own.
    if (back != bytes) {
        *reason = QStringLiteral("what was read back differs from what was written");
        return false;
    }
    return true;
}

// The file a link names, so that saving through a link keeps the link.
QString fileBehind(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty when the link's target does not exist. The bare target is
    // returned then, so saving through such a link creates the file it names and does not replace
    // the link.
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// A copy of path in BackupFolder, under its name and the time: the old
// content an in-place write is about to change.
bool keepBackup(const QString& path, QString* backup, QString* why) {
    const QString folder = BackupFolder();
    // mkpath also succeeds when the folder is there already, so only a folder that cannot be made
    // ends here.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        *why = QStringLiteral("there is no folder for it");
        return false;
    }
    *backup = QDir(folder).filePath(QFileInfo(path).fileName() + QLatin1Char('.') +
                                    QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")) +
                                    QStringLiteral(".bak"));
    // The copy takes the atomic way itself, so a backup under its final name is whole, and a
    // failure here stops the caller before the target is touched.
    return CopyFileAtomically(path, *backup, why);
}

}  // namespace

// The atomic replacement is tried first. The second way, allowed only by InPlaceFallback, runs in
// a fixed order: copy the old file, overwrite, read back, remove the copy. Moving the overwrite
// before the copy would leave nothing to recover from.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error,
                         WriteMode mode) {
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("Cannot save %1: %2").arg(path, reason);
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no file name"));
    // Both ways of writing use the resolved target, while the messages keep naming the path the
    // caller gave.
    const QString target = fileBehind(path);

    QString reason;
    bool folderRefused = false;
    if (!platform::ReplaceAtomically(target, bytes, &reason, &folderRefused)) {
        // All three must hold for the fallback: the caller allows it, the folder was what refused,
        // and a regular file is there to overwrite. Any other failure is reported as it came.
        if (mode != WriteMode::InPlaceFallback || !folderRefused || !QFileInfo(target).isFile())
            return fail(reason);
        // Written in place, the old content is gone once the first byte
        // changes: a copy of it is kept first, where the user may write.
        QString backup;
        QString noBackup;
        if (!keepBackup(target, &backup, &noBackup))
            return fail(reason + QStringLiteral(", and no copy of the old file could be kept to write it "
                                                "in place: ") +
                        noBackup);
        QString inPlace;
        bool touched = false;
        // The read-back runs only after an overwrite that reported success, so inPlace holds the
        // reason of whichever step failed.
        if (!platform::OverwriteInPlace(target, bytes, &inPlace, &touched) ||
            !readsBack(target, bytes, &inPlace)) {
            QString text = reason + QStringLiteral(", and writing it in place failed: ") + inPlace;
            // Once the target was touched, the backup is the whole old content and has to stay.
            // Untouched, the target still holds that content and the copy is removed.
            if (touched)
                text += QStringLiteral("; the file may now be incomplete, and the old file is kept as ") +
                        QDir::toNativeSeparators(backup);
            else
                QFile::remove(backup);
            return fail(text);
        }
        QFile::remove(backup);
    }
    if (error)
        error->clear();
    return true;
}

bool WriteNewFile(const QString& path, const QByteArray& bytes, QString* error, bool* taken,
                  int mode) {
    bool inUse = false;
    QString reason;
    // The link test is separate because exists() follows links and is false for a link whose
    // target is gone. This look only spares a useless attempt; a name taken just afterwards is
    // reported by CreateAtomically through the same inUse.
    const bool written = !path.isEmpty() && !(inUse = QFileInfo::exists(path) || QFileInfo(path).isSymLink()) &&
                         platform::CreateAtomically(path, bytes, mode, &reason, &inUse);
    if (taken)
        *taken = inUse;
    // An empty reason with inUse set means the name was found taken before CreateAtomically ran,
    // so the text is supplied here.
    if (error)
        *error = written ? QString()
                 : QStringLiteral("Cannot save %1: %2")
                       .arg(path, path.isEmpty() ? QStringLiteral("no file name")
                                  : inUse && reason.isEmpty()
                                      ? QStringLiteral("a file of that name is there already")
                                      : reason);
    return written;
}

bool CopyFileAtomically(const QString& from, const QString& to, QString* error) {
    // One MiB at a time: a file of 2.5 MiB arrives as pieces of 1, 1 and 0.5 MiB, then an empty
    // one.
    constexpr qint64 Piece = qint64(1) << 20;
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("Cannot save %1: %2").arg(to, reason);
        return false;
    };
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1 cannot be read (%2)").arg(from, source.errorString()));
    QString reason;
    bool folderRefused = false;
    const bool copied = platform::ReplaceAtomically(
        fileBehind(to),
        [&](QByteArray* piece, QString* why) {
            *piece = source.read(Piece);
            // The end of the file and a read error both give an empty piece. Only the error state
            // tells them apart; without this test a copy cut short would pass as whole.
            if (piece->isEmpty() && source.error() != QFileDevice::NoError) {
                *why = QStringLiteral("%1 cannot be read (%2)").arg(from, source.errorString());
                return false;
            }
            return true;
        },
        &reason, &folderRefused);
    if (!copied)
        return fail(reason);
    if (error)
        error->clear();
    return true;
}

// ---- Appending under a lock ------------------------------------------------------

bool AppendToFileLocked(const QString& path, const QByteArray& header, const QByteArray& row,
                        QString* error, int lockWaitMs) {
    QString reason;
    // An empty path skips the append and falls through to the failure message that a refused
    // append uses.
    if (path.isEmpty())
        reason = QStringLiteral("no file name");
    else if (platform::AppendLocked(path, header, row, lockWaitMs, &reason)) {
        if (error)
            error->clear();
        return true;
    }
    if (error)
        *error = QStringLiteral("Cannot add to %1: %2").arg(path, reason);
    return false;
}

}  // namespace calvex
