// SPDX-License-Identifier: GPL-3.0-or-later
#include "platformwrite.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>  // renameat2
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#endif
#endif

namespace calvex::platform {

namespace {

QString because(const char* what, const QString& why) {
    return QString::fromLatin1(what) + QStringLiteral(" (") + why + QLatin1Char(')');
}

}  // namespace

#ifdef Q_OS_UNIX

namespace {

QString because(const char* what, int err) {
    return because(what, qt_error_string(err));
}

// The first step that failed and the system's error for it.
struct Failure {
    const char* what = nullptr;
    int err = 0;
    void set(const char* step, int error = errno) {
        what = step;
        err = error;
    }
    explicit operator bool() const { return what != nullptr; }
};

// Every byte or a failure: write() may take part of a buffer, and a signal
// may interrupt it before anything was written.
bool writeAll(int fd, const QByteArray& bytes, qint64 offset, int* err) {
    const char* data = bytes.constData();
    qint64 done = 0;
    const qint64 size = bytes.size();
    while (done < size) {
        const size_t chunk = size_t(std::min<qint64>(size - done, qint64(1) << 30));
        const ssize_t n = offset < 0 ? ::write(fd, data + done, chunk)
                                     : ::pwrite(fd, data + done, chunk, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *err = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

// The rename is only as durable as the folder entry that names the file. A
// file system that cannot sync a folder (or a folder we may not open) says
// nothing about the bytes, which were synced already.
bool syncFolder(const QString& folder, int* err) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (fd < 0)
        return true;
    bool ok = ::fsync(fd) == 0;
    if (!ok)
        *err = errno;
    ::close(fd);
    if (!ok && (*err == EINVAL || *err == ENOTSUP || *err == EOPNOTSUPP || *err == EROFS || *err == EBADF))
        ok = true;
    return ok;
}

QByteArray temporaryName(const QString& target) {
    const QString suffix = QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                          QLatin1Char('0'));
    return QFile::encodeName(target + suffix);
}

// Why a folder would not take a new file, in words an author can act on.
QString folderRefusal(const QString& target, int err) {
    const QString folder = QDir::toNativeSeparators(QFileInfo(target).absolutePath());
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return QFileInfo::exists(folder) ? QStringLiteral("%1 is a file, not a folder").arg(folder)
                                         : QStringLiteral("the folder %1 does not exist").arg(folder);
    case EACCES:
    case EPERM: return QStringLiteral("you may not write in the folder %1").arg(folder);
    case EROFS: return QStringLiteral("the folder %1 is on a disk that cannot be written").arg(folder);
    case ENOSPC: return QStringLiteral("the disk of the folder %1 is full").arg(folder);
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("your disk quota is used up");
#endif
    default: return because("the folder takes no new file", err);
    }
}

// A save killed before its rename leaves its temporary file beside the
// target. Each one a writer still has open is locked by it; one that is
// unlocked and has not changed for a while belongs to no running program.
constexpr qint64 StaleAfterNs = 10ll * 1000 * 1000 * 1000;

bool isTemporaryOf(const QString& name, const QString& targetName) {
    // targetName "." eight hex digits ".tmp"
    if (name.size() != targetName.size() + 13 || !name.startsWith(targetName) ||
        name.at(targetName.size()) != QLatin1Char('.') || !name.endsWith(QLatin1String(".tmp")))
        return false;
    for (qsizetype i = targetName.size() + 1; i < targetName.size() + 9; ++i)
        if (!isxdigit(name.at(i).unicode() < 128 ? name.at(i).toLatin1() : 'x'))
            return false;
    return true;
}

void removeStaleTemporaries(const QString& target) {
    const QFileInfo info(target);
    const QString targetName = info.fileName();
    const QDir folder(info.absolutePath());
    const qint64 now = qint64(::time(nullptr)) * 1000000000;
    for (const QString& name : folder.entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!isTemporaryOf(name, targetName))
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        const int fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        const bool old = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                         qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec + StaleAfterNs < now;
        if (old && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

// A new temporary file beside target, open for writing; -1 (errno set) when
// the folder takes none. It is locked while its writer runs, so a later
// writer does not take it for one a killed program left behind.
int openTemporary(const QString& target, mode_t mode, QByteArray* temporary) {
    removeStaleTemporaries(target);
    // A unique name: two writers beside one another never share one.
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        *temporary = temporaryName(target);
        fd = ::open(temporary->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd >= 0)
        ::flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

// The written bytes to the disk, and the file closed; the first failure in
// failed. close() reports what a network file system kept back until now;
// it is never retried, the descriptor is gone either way.
void syncAndClose(int fd, Failure* failed) {
    if (!*failed && ::fsync(fd) != 0)
        failed->set("the data did not reach the disk");
    if (::close(fd) != 0 && !*failed)
        failed->set("closing failed");
}

}  // namespace

bool ReplaceAtomically(const QString& target, const NextPiece& next, QString* reason,
                       bool* folderRefused) {
    *folderRefused = false;
    const QByteArray encodedTarget = QFile::encodeName(target);
    struct stat old;
    const bool hadOld = ::stat(encodedTarget.constData(), &old) == 0;
    if (hadOld && S_ISDIR(old.st_mode)) {
        *reason = QStringLiteral("a folder has that name");
        return false;
    }

    QByteArray temporary;
    const int fd = openTemporary(target, hadOld ? 0600 : 0666, &temporary);
    if (fd < 0) {
        *reason = folderRefusal(target, errno);
        *folderRefused = true;
        return false;
    }
    // The replacement keeps the permissions of the file it replaces.
    if (hadOld)
        ::fchmod(fd, old.st_mode & 07777);

    Failure failed;
    QString sourceFailed;
    for (QByteArray piece;;) {
        if (!next(&piece, &sourceFailed)) {
            ::close(fd);
            ::unlink(temporary.constData());
            *reason = sourceFailed;
            return false;
        }
        if (piece.isEmpty())
            break;
        if (!writeAll(fd, piece, -1, &failed.err)) {
            failed.what = "writing failed";
            break;
        }
    }
    syncAndClose(fd, &failed);
    if (failed) {
        ::unlink(temporary.constData());
        *reason = because(failed.what, failed.err);
        return false;
    }
    if (::rename(temporary.constData(), encodedTarget.constData()) != 0) {
        const int err = errno;
        ::unlink(temporary.constData());
        *reason = err == EACCES || err == EPERM ? folderRefusal(target, err)
                                                : because("the old file could not be replaced", err);
        *folderRefused = true;
        return false;
    }
    int err = 0;
    if (!syncFolder(QFileInfo(target).absolutePath(), &err)) {
        *reason = because("the folder did not reach the disk", err);
        return false;
    }
    return true;
}

bool CreateAtomically(const QString& target, const QByteArray& bytes, int mode, QString* reason,
                      bool* taken) {
    *taken = false;
    const QByteArray encodedTarget = QFile::encodeName(target);
    QByteArray temporary;
    const int fd = openTemporary(target, mode_t(mode), &temporary);
    if (fd < 0) {
        *reason = folderRefusal(target, errno);
        return false;
    }
    Failure failed;
    if (!writeAll(fd, bytes, -1, &failed.err))
        failed.what = "writing failed";
    syncAndClose(fd, &failed);
    if (!failed) {
#ifdef RENAME_NOREPLACE
        int moved = ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, encodedTarget.constData(),
                                RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP))
#else
        int moved = -1;
#endif
        {
            // A file system without the flag: a second name that, like the
            // rename, fails when the name is in use.
            moved = ::link(temporary.constData(), encodedTarget.constData());
        }
        if (moved != 0) {
            *taken = errno == EEXIST;
            failed.set(*taken ? "a file of that name is there already" : "the file could not be named");
        }
    }
    ::unlink(temporary.constData());  // a name that is left over, or the second one
    int err = 0;
    if (!failed && !syncFolder(QFileInfo(target).absolutePath(), &err))
        failed.set("the folder did not reach the disk", err);
    if (failed) {
        *reason = because(failed.what, failed.err);
        return false;
    }
    return true;
}

namespace {

// From offset from to offset to: a line end, then blanks. A piece at a time,
// so the old file's size never decides the memory taken.
bool writeFiller(int fd, qint64 from, qint64 to, int* err) {
    QByteArray piece(qsizetype(std::min<qint64>(to - from, 64 * 1024)), ' ');
    for (qint64 at = from; at < to;) {
        QByteArray chunk = piece.left(qsizetype(std::min<qint64>(to - at, piece.size())));
        if (at == from)
            chunk.replace(0, std::min<qsizetype>(2, chunk.size()), QByteArray("\r\n").left(chunk.size()));
        if (!writeAll(fd, chunk, at, err))
            return false;
        at += chunk.size();
    }
    return true;
}

}  // namespace

bool OverwriteInPlace(const QString& target, const QByteArray& bytes, QString* reason,
                      bool* touched) {
    *touched = false;
    const qint64 size = bytes.size();
    const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *reason = because("the file cannot be opened for writing", errno);
        return false;
    }
    Failure failed;
    struct stat st;
    rlimit limit;
    if (::fstat(fd, &st) != 0) {
        failed.set("the file cannot be examined");
    } else if (!S_ISREG(st.st_mode)) {
        failed.set("it is not a regular file", EINVAL);
    } else if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
               rlim_t(size) > limit.rlim_cur) {
        // The limit would stop the write half way through the old content.
        failed.set("writing failed", EFBIG);
    }
#ifdef Q_OS_LINUX
    // Blocks for the whole new content before the old content is changed:
    // without them the write could stop half way on a full disk.
    if (!failed && size > qint64(st.st_size) &&
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS && errno != EINTR)
        failed.set("writing failed");
#endif
    if (!failed) {
        *touched = true;
        // Shorter content is followed by blank lines up to the old length,
        // and on the disk, before the old length is cut: a program stopped
        // between the write and the cut leaves the new text and blank lines,
        // never the new text spliced onto the old one's tail.
        const qint64 oldSize = qint64(st.st_size);
        if (!writeAll(fd, bytes, 0, &failed.err))
            failed.what = "writing failed";
        else if (size < oldSize && !writeFiller(fd, size, oldSize, &failed.err))
            failed.what = "writing failed";
        else if (size < oldSize && ::fsync(fd) != 0)
            failed.set("the data did not reach the disk");
        else if (::ftruncate(fd, off_t(size)) != 0)
            failed.set("the old content could not be cut off");
        else if (::fsync(fd) != 0)
            failed.set("the data did not reach the disk");
    }
    if (::close(fd) != 0 && !failed)
        failed.set("closing failed");
    if (failed) {
        *reason = because(failed.what, failed.err);
        return false;
    }
    return true;
}

namespace {

// An advisory lock of the whole file, held until the descriptor is closed;
// the system drops it when the program dies. A lock of the open file rather
// than of the process where the system has one: two appends from one program
// exclude each other too, and closing another descriptor of the file does
// not drop it. A writer holds it for one write and one sync, so a lock held
// for long means a stuck program elsewhere: the wait is bounded.
bool lockWholeFile(int fd, int waitMs, int* err) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0;  // to the end, however far it grows
#ifdef F_OFD_SETLK
    int command = F_OFD_SETLK;
#else
    int command = F_SETLK;
#endif
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (::fcntl(fd, command, &whole) == 0)
            return true;
        *err = errno;
        if (*err == EINTR)
            continue;
        if (*err == EINVAL && command != F_SETLK) {
            command = F_SETLK;
            continue;
        }
        if ((*err != EAGAIN && *err != EACCES) || deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
}

}  // namespace

bool AppendLocked(const QString& target, const QByteArray& header, const QByteArray& bytes,
                  int lockWaitMs, QString* reason) {
    const QByteArray name = QFile::encodeName(target);
    bool created = false;
    // Read as well where allowed, to see how the last row ends; a table
    // its writers may add to but not read is appended to blind.
    const auto openExisting = [&name] {
        const int rw = ::open(name.constData(), O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK);
        if (rw >= 0 || errno != EACCES)
            return rw;
        return ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
    };
    int fd = openExisting();
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CLOEXEC | O_CREAT | O_EXCL, 0666);
        created = fd >= 0;
        if (fd < 0 && errno == EEXIST)  // another station made it first
            fd = openExisting();
    }
    if (fd < 0) {
        *reason = because("the file cannot be opened for writing", errno);
        return false;
    }
    Failure failed;
    struct stat st;
    if (!lockWholeFile(fd, lockWaitMs, &failed.err)) {
        failed.what = failed.err == EAGAIN || failed.err == EACCES ? "another program keeps the file locked"
                                                                  : "the file cannot be locked";
    } else if (::fstat(fd, &st) != 0) {
        failed.set("the file cannot be examined");
    } else if (!S_ISREG(st.st_mode)) {
        failed.set("it is not a regular file", EINVAL);
    } else {
        const qint64 before = st.st_size;
        char last = '\n';
        if (before > 0 && ::pread(fd, &last, 1, off_t(before - 1)) != 1)
            last = '\n';  // a file that cannot be read here is taken as whole
        const QByteArray closing = last == '\n' ? QByteArray() : QByteArray("\r\n");
        if (!writeAll(fd, before == 0 ? header + bytes : closing + bytes, -1, &failed.err))
            failed.what = "writing failed";
        else if (::fsync(fd) != 0)
            failed.set("the data did not reach the disk");
        // Whatever part went out is taken back while the lock still holds.
        if (failed && ::ftruncate(fd, off_t(before)) == 0)
            ::fsync(fd);
    }
    if (::close(fd) != 0 && !failed)  // drops the lock
        failed.set("closing failed");
    int err = 0;
    if (!failed && created && !syncFolder(QFileInfo(target).absolutePath(), &err))
        failed.set("the folder did not reach the disk", err);
    if (failed) {
        *reason = because(failed.what, failed.err);
        return false;
    }
    return true;
}

bool SyncExistingFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

#else

namespace {

// Unbuffered devices hand every write to the system at once, so a refusal
// shows at the write and not in a flush nobody checks.
bool syncDevice(QFileDevice& file) {
#ifdef Q_OS_WIN
    return file.handle() < 0 || ::_commit(file.handle()) == 0;
#else
    return file.flush();
#endif
}

}  // namespace

bool SyncExistingFile(const QString& path) {
    // Windows flushes only through a handle that may write.
    QFile file(path);
    return file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) && syncDevice(file);
}

bool ReplaceAtomically(const QString& target, const NextPiece& next, QString* reason,
                       bool* folderRefused) {
    *folderRefused = false;
    if (QFileInfo(target).isDir()) {
        *reason = QStringLiteral("a folder has that name");
        return false;
    }
    QSaveFile file(target);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *reason = because("the folder takes no new file", file.errorString());
        *folderRefused = true;
        return false;
    }
    const char* failed = nullptr;
    QString sourceFailed;
    for (QByteArray piece;;) {
        if (!next(&piece, &sourceFailed)) {
            *reason = sourceFailed;
            file.cancelWriting();
            file.commit();
            return false;
        }
        if (piece.isEmpty())
            break;
        if (file.write(piece) != piece.size()) {
            failed = "writing failed";
            break;
        }
    }
    if (!failed && !syncDevice(file))
        failed = "the data did not reach the disk";
    if (failed) {
        *reason = because(failed, file.errorString());
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit()) {
        *reason = because("the old file could not be replaced", file.errorString());
        *folderRefused = file.error() == QFileDevice::RenameError;
        return false;
    }
    return true;
}

bool CreateAtomically(const QString& target, const QByteArray& bytes, int mode, QString* reason,
                      bool* taken) {
    Q_UNUSED(mode);
    *taken = false;
    QString temporary;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = target + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8,
                                                            16, QLatin1Char('0'));
        if (!QFileInfo::exists(temporary))
            break;
    }
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        *reason = because("the folder takes no new file", file.errorString());
        return false;
    }
    const bool written = file.write(bytes) == bytes.size() && syncDevice(file);
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        *reason = because("writing failed", file.errorString());
        QFile::remove(temporary);
        return false;
    }
    // A rename here never replaces an existing file.
    if (!QFile::rename(temporary, target)) {
        *taken = QFileInfo::exists(target);
        *reason = QString::fromLatin1(*taken ? "a file of that name is there already"
                                             : "the file could not be named");
        QFile::remove(temporary);
        return false;
    }
    return true;
}

bool OverwriteInPlace(const QString& target, const QByteArray& bytes, QString* reason,
                      bool* touched) {
    *touched = false;
    QFile file(target);
    if (!QFileInfo(target).isFile() ||
        !file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered)) {
        *reason = because("the file cannot be opened for writing", file.errorString());
        return false;
    }
    *touched = true;
    const char* failed = nullptr;
    // As above: blank lines up to the old length first, then the cut.
    const qint64 oldSize = file.size();
    QByteArray filler;
    if (bytes.size() < oldSize) {
        filler = QByteArray(qsizetype(std::min<qint64>(oldSize - bytes.size(), 64 * 1024)), ' ');
        filler.replace(0, std::min<qsizetype>(2, filler.size()), QByteArray("\r\n").left(filler.size()));
    }
    bool written = file.seek(0) && file.write(bytes) == bytes.size();
    for (qint64 at = bytes.size(); written && at < oldSize; at += filler.size()) {
        const QByteArray piece = filler.left(qsizetype(std::min<qint64>(oldSize - at, filler.size())));
        written = file.write(piece) == piece.size();
    }
    if (!written || !syncDevice(file))
        failed = "writing failed";
    else if (!file.resize(bytes.size()))
        failed = "the old content could not be cut off";
    else if (!syncDevice(file))
        failed = "the data did not reach the disk";
    if (failed) {
        *reason = because(failed, file.errorString());
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        *reason = because("closing failed", file.errorString());
        return false;
    }
    return true;
}

bool AppendLocked(const QString& target, const QByteArray& header, const QByteArray& bytes,
                  int lockWaitMs, QString* reason) {
    QFile file(target);
    if (QFileInfo(target).isDir() || !file.open(QIODevice::Append | QIODevice::Unbuffered)) {
        *reason = because("the file cannot be opened for writing", file.errorString());
        return false;
    }
#ifdef Q_OS_WIN
    // Held until the handle closes; a writer holds it for one write and one
    // sync, so the wait for it is bounded.
    const HANDLE handle = HANDLE(::_get_osfhandle(file.handle()));
    const QDeadlineTimer deadline(lockWaitMs);
    for (;;) {
        OVERLAPPED whole{};
        if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                         &whole))
            break;
        if (::GetLastError() != ERROR_LOCK_VIOLATION || deadline.hasExpired()) {
            *reason = QStringLiteral("another program keeps the file locked");
            return false;
        }
        QThread::msleep(10);
    }
#else
    Q_UNUSED(lockWaitMs);  // no lock here: one writer at a time is assumed
#endif
    const qint64 before = file.size();
    const char* failed = nullptr;
    if (file.write(before == 0 ? header + bytes : bytes) != (before == 0 ? header.size() : 0) + bytes.size())
        failed = "writing failed";
    else if (!syncDevice(file))
        failed = "the data did not reach the disk";
    if (failed) {
        *reason = because(failed, file.errorString());
        if (file.resize(before))
            syncDevice(file);
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        *reason = because("closing failed", file.errorString());
        return false;
    }
    return true;
}

#endif

bool ReplaceAtomically(const QString& target, const QByteArray& bytes, QString* reason,
                       bool* folderRefused) {
    bool given = false;
    return ReplaceAtomically(
        target,
        [&](QByteArray* piece, QString*) {
            *piece = given ? QByteArray() : bytes;
            given = true;
            return true;
        },
        reason, folderRefused);
}

}  // namespace calvex::platform
