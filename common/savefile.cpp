#include "savefile.h"

#include "platformwrite.h"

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
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

}  // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error,
                         WriteMode mode) {
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("Cannot save %1: %2").arg(path, reason);
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no file name"));
    const QString target = fileBehind(path);

    QString reason;
    bool folderRefused = false;
    if (!platform::ReplaceAtomically(target, bytes, &reason, &folderRefused)) {
        if (mode != WriteMode::InPlaceFallback || !folderRefused || !QFileInfo(target).isFile())
            return fail(reason);
        QString inPlace;
        bool touched = false;
        if (!platform::OverwriteInPlace(target, bytes, &inPlace, &touched) ||
            !readsBack(target, bytes, &inPlace)) {
            QString text = reason + QStringLiteral(", and writing it in place failed: ") + inPlace;
            if (touched)
                text += QStringLiteral("; the file may now be incomplete");
            return fail(text);
        }
    }
    if (error)
        error->clear();
    return true;
}

bool CopyFileAtomically(const QString& from, const QString& to, QString* error) {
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

}  // namespace calvex

// ---- Appending under a lock ------------------------------------------------------

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace calvex {

namespace {

// The few file operations a locked append needs. The lock is advisory and
// covers the whole file; it is held from before the size is read until the
// file is closed, and the system drops it if the program dies. A writer holds
// it for one write and one sync, so a lock held for long means a stuck
// program elsewhere: the wait for it is bounded, and the station goes on.
class AppendTarget {
public:
    AppendTarget() = default;
    AppendTarget(const AppendTarget&) = delete;
    AppendTarget& operator=(const AppendTarget&) = delete;
    ~AppendTarget() { close(); }

    bool open(const QString& path);
    // Waits at most waitMs for a lock another writer holds.
    bool lockExclusive(int waitMs);
    bool size(qint64* bytes);
    // Every byte, in one call where the system takes them all at once.
    bool writeAll(const QByteArray& bytes);
    bool truncate(qint64 bytes);
    bool sync();
    // A new file's name is on disk only once its folder is synced as well.
    bool syncFolder(const QString& path);
    bool close();

    bool created() const { return created_; }
    const QString& reason() const { return reason_; }

private:
    bool fail();
#ifdef Q_OS_WIN
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
    bool created_ = false;
    QString reason_;
};

#ifdef Q_OS_WIN

bool AppendTarget::fail() {
    reason_ = qt_error_string(int(GetLastError()));
    return false;
}

bool AppendTarget::open(const QString& path) {
    const std::wstring name = QFileInfo(path).absoluteFilePath().replace(u'/', u'\\').toStdWString();
    handle_ = CreateFileW(name.c_str(), FILE_APPEND_DATA | FILE_WRITE_DATA | FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
        handle_ = CreateFileW(name.c_str(), FILE_APPEND_DATA | FILE_WRITE_DATA | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        created_ = handle_ != INVALID_HANDLE_VALUE && GetLastError() != ERROR_ALREADY_EXISTS;
    }
    return handle_ != INVALID_HANDLE_VALUE || fail();
}

bool AppendTarget::lockExclusive(int waitMs) {
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        OVERLAPPED whole{};
        if (LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                       MAXDWORD, &whole))
            return true;
        if (GetLastError() != ERROR_LOCK_VIOLATION)
            return fail();
        if (deadline.hasExpired()) {
            reason_ = QStringLiteral("another program keeps the file locked");
            return false;
        }
        QThread::msleep(10);
    }
}

bool AppendTarget::size(qint64* bytes) {
    LARGE_INTEGER s;
    if (!GetFileSizeEx(handle_, &s))
        return fail();
    *bytes = s.QuadPart;
    return true;
}

bool AppendTarget::writeAll(const QByteArray& bytes) {
    LARGE_INTEGER end;
    if (!GetFileSizeEx(handle_, &end) || !SetFilePointerEx(handle_, end, nullptr, FILE_BEGIN))
        return fail();
    qint64 done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        const DWORD chunk = DWORD(std::min<qint64>(bytes.size() - done, 1 << 30));
        if (!WriteFile(handle_, bytes.constData() + done, chunk, &written, nullptr))
            return fail();
        if (written == 0) {
            reason_ = QStringLiteral("nothing was written");
            return false;
        }
        done += written;
    }
    return true;
}

bool AppendTarget::truncate(qint64 bytes) {
    LARGE_INTEGER at;
    at.QuadPart = bytes;
    return (SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) && SetEndOfFile(handle_)) || fail();
}

bool AppendTarget::sync() {
    return FlushFileBuffers(handle_) || fail();
}

bool AppendTarget::syncFolder(const QString&) {
    return true;  // the file's metadata went out with FlushFileBuffers
}

bool AppendTarget::close() {
    if (handle_ == INVALID_HANDLE_VALUE)
        return true;
    const bool ok = CloseHandle(handle_);  // drops the lock
    handle_ = INVALID_HANDLE_VALUE;
    return ok || fail();
}

#else

bool AppendTarget::fail() {
    reason_ = qt_error_string(errno);
    return false;
}

bool AppendTarget::open(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    fd_ = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd_ < 0 && errno == ENOENT) {
        fd_ = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_CREAT | O_EXCL, 0666);
        created_ = fd_ >= 0;
        if (fd_ < 0 && errno == EEXIST)  // another station made it first
            fd_ = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    return fd_ >= 0 || fail();
}

bool AppendTarget::lockExclusive(int waitMs) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0;  // to the end, however far it grows
    // A lock of the open file rather than of the process where the system
    // has one: two appends from one program exclude each other too, and
    // closing some other descriptor of the file does not drop it.
#ifdef F_OFD_SETLK
    int command = F_OFD_SETLK;
#else
    int command = F_SETLK;
#endif
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (::fcntl(fd_, command, &whole) == 0)
            return true;
        const int why = errno;
        if (why == EINTR)
            continue;
        if (why == EINVAL && command != F_SETLK) {
            command = F_SETLK;
            continue;
        }
        if (why != EAGAIN && why != EACCES)
            return fail();
        if (deadline.hasExpired()) {
            reason_ = QStringLiteral("another program keeps the file locked");
            return false;
        }
        QThread::msleep(10);
    }
}

bool AppendTarget::size(qint64* bytes) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return fail();
    *bytes = st.st_size;
    return true;
}

bool AppendTarget::writeAll(const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail();
        if (n == 0) {
            reason_ = QStringLiteral("nothing was written");
            return false;
        }
        done += n;
    }
    return true;
}

bool AppendTarget::truncate(qint64 bytes) {
    while (::ftruncate(fd_, off_t(bytes)) != 0) {
        if (errno != EINTR)
            return fail();
    }
    return true;
}

bool AppendTarget::sync() {
    return ::fsync(fd_) == 0 || fail();
}

bool AppendTarget::syncFolder(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return fail();
    const bool ok = ::fsync(dir) == 0 || errno == EINVAL;  // some file systems cannot sync a folder
    if (!ok)
        fail();
    ::close(dir);
    return ok;
}

bool AppendTarget::close() {
    if (fd_ < 0)
        return true;
    const int result = ::close(fd_);  // drops the lock
    fd_ = -1;
    return result == 0 || fail();
}

#endif

}  // namespace

bool AppendToFileLocked(const QString& path, const QByteArray& header, const QByteArray& row,
                        QString* error, int lockWaitMs) {
    const auto failed = [&](const char* what, const QString& reason) {
        if (error)
            *error = QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, reason);
        return false;
    };
    if (path.isEmpty())
        return failed("Cannot open", QStringLiteral("no file name"));

    AppendTarget file;
    if (!file.open(path))
        return failed("Cannot open", file.reason());
    if (!file.lockExclusive(lockWaitMs))
        return failed("Cannot lock", file.reason());
    qint64 before = 0;
    if (!file.size(&before))
        return failed("Cannot read the size of", file.reason());

    const QByteArray bytes = before == 0 ? header + row : row;
    if (!file.writeAll(bytes)) {
        const QString reason = file.reason();
        // Whatever part went out is taken back while the lock still holds.
        file.truncate(before);
        file.sync();
        return failed("Cannot write", reason);
    }
    if (!file.sync()) {
        const QString reason = file.reason();
        file.truncate(before);
        return failed("Cannot save", reason);
    }
    if (file.created() && !file.syncFolder(path))
        return failed("Cannot save", file.reason());
    if (!file.close())
        return failed("Cannot save", file.reason());
    if (error)
        error->clear();
    return true;
}

}  // namespace calvex
