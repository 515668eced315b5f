// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

// The operating system's side of the atomic writer (common/savefile): the
// only place that calls the system to create, write, sync and rename files.
// POSIX systems get the system calls; elsewhere the same steps are made
// through Qt. Reasons are short phrases for a message ("writing failed (No
// space left on device)"); the caller names the file.
namespace calvex::platform {

// Writes bytes to a new file beside target, makes sure they reached the
// disk, and renames it over target; then syncs the folder so the new name
// survives a power cut too. On any failure before the rename the temporary
// file is removed and target is untouched. folderRefused is set when the
// folder would not take the new file (it could not be created, or could not
// replace target), as opposed to a failure while writing it.
bool ReplaceAtomically(const QString& target, const QByteArray& bytes, QString* reason,
                       bool* folderRefused);

// The same with the content handed over a piece at a time, so a large file
// is never held whole: next gives the following piece (empty at the end), or
// false with a reason when the content cannot be had, which abandons the
// new file.
using NextPiece = std::function<bool(QByteArray* piece, QString* reason)>;
bool ReplaceAtomically(const QString& target, const NextPiece& next, QString* reason,
                       bool* folderRefused);

// Writes bytes to a new file beside target, synced, and gives it target's
// name only while no file has that name, so it never replaces one (two
// writers racing for a name cannot both get it). taken is set when the name
// was in use; the new file is then removed. mode is the new file's
// permissions before the umask.
bool CreateAtomically(const QString& target, const QByteArray& bytes, int mode, QString* reason,
                      bool* taken);

// Overwrites the existing regular file target with bytes, in place, and syncs
// it. Where the file system can say so, the space is reserved before the
// first byte changes, so a full disk leaves the old content whole.
// touched tells whether the old content may have changed when this fails.
bool OverwriteInPlace(const QString& target, const QByteArray& bytes, QString* reason,
                      bool* touched);

// Adds bytes at the end of target under an exclusive lock of the whole file,
// waiting at most lockWaitMs for another writer's lock. The file is created
// when missing, and header goes first while it is empty. The bytes go out in
// one write where the system takes them at once; a write cut short is cut
// off again under the lock, so the file keeps exactly its earlier bytes.
// A last row that a writer killed half way left without its line end is
// closed first, so the new row never runs into it. True once the bytes
// (and a new file's name) reached the disk.
bool AppendLocked(const QString& target, const QByteArray& header, const QByteArray& bytes,
                  int lockWaitMs, QString* reason);

// Pushes the bytes of an existing file that another writer made (a printer
// driver's PDF) to the disk. False when it cannot be opened or synced.
bool SyncExistingFile(const QString& path);

}  // namespace calvex::platform
