// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QString>

namespace calvex {

enum class WriteMode {
    // Written beside the target and renamed into place; where no new file can
    // be made beside it, nothing is written.
    AtomicOnly,
    // As above; where the folder refuses a new file but the target itself
    // can be written, it is written in place and read back to confirm. The
    // old file is first copied into BackupFolder (and the copy removed once
    // the write is confirmed); without that copy nothing is written. For
    // text files where blank lines mean nothing (the INI files): a write
    // stopped half way leaves the new text followed by blank lines, never
    // the old file's tail.
    InPlaceFallback,
};

// Replaces path with bytes atomically: written to a new file beside it,
// synced, and renamed over it, so a failed or interrupted write leaves the
// old file intact. True only when every byte reached the disk (write, sync
// and close all checked, then the folder synced where the system can).
// Otherwise false with a readable reason in error that names the file; the
// old file is then untouched, except where the in-place fallback had
// already begun to change it (error says so, and names the copy of the old
// file). A symbolic link is kept and the file it names is replaced.
// Temporary files that earlier writes of path left behind when they were
// killed are removed once nothing holds them.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                         WriteMode mode = WriteMode::AtomicOnly);

// Writes bytes as a new file at path, whole and synced, and never in place
// of another: false with taken set when a file or folder of that name is
// there already (also when another writer took the name a moment earlier).
// mode: the new file's permissions before the umask (POSIX).
bool WriteNewFile(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                  bool* taken = nullptr, int mode = 0666);

// Copies the file from over the path to the same atomic way, synced, read a
// piece at a time so the file's size never decides the memory taken. False
// with a reason that names the file when to was not replaced; to is then
// untouched.
bool CopyFileAtomically(const QString& from, const QString& to, QString* error = nullptr);

}  // namespace calvex

namespace calvex {

// Adds row at the end of path under an exclusive lock, for files that several
// programs (stations sharing one folder) append to. The file is created when
// missing; header goes in first while the file is empty, so it stands once at
// the top whoever comes first. The row is handed to the system in one write,
// so a reader that stops at the last line end never sees half of it; a row
// that cannot be written whole is cut off again, so earlier rows stay as they
// were. Returns true once the bytes are on disk; false with the reason in
// error otherwise, also when another program held the lock for longer than
// lockWaitMs.
bool AppendToFileLocked(const QString& path, const QByteArray& header, const QByteArray& row,
                        QString* error = nullptr, int lockWaitMs = 10000);

}  // namespace calvex
