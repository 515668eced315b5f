// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QString>

namespace calvex {

// What tells one state of a file from another without reading it.
struct FileIdentity {
    bool exists = false;  // and is a regular file
    qint64 size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    quint64 inode = 0;
    quint64 device = 0;

    bool operator==(const FileIdentity&) const = default;
};

// Paths in the file system's own encoding (QFile::encodeName), so a reader
// that checks the same file again and again encodes its name once.
FileIdentity StatFile(const QByteArray& encodedPath);

// The whole file and the identity of what was opened (taken before reading);
// false when it is no regular file, cannot be read, or holds more than
// maxBytes (also when it grows past them while it is read): memory is never
// taken in proportion to a file beyond that bound.
bool ReadFileBytes(const QByteArray& encodedPath, QByteArray* out, FileIdentity* id,
                   qint64 maxBytes);

// Whether path is a regular file (not a link to one) of the user this
// program runs as: on a shared machine only such a file may be taken as our
// own, replaced or removed. True where files have no owners (Windows).
bool IsOwnFile(const QString& path);

// Whether path is a folder of this user that no one else may write (no
// group or other write bit): a file there is nobody else's doing.
bool IsPrivateFolder(const QString& path);

// Whether two regular files hold the same bytes (also when they are one
// file). Read a piece at a time; false when either cannot be read.
bool SameFileBytes(const QString& a, const QString& b);

// The wall clock in the same units and epoch as FileIdentity::mtimeNs.
qint64 WallClockNs();

}  // namespace calvex
