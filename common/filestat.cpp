// SPDX-License-Identifier: GPL-3.0-or-later
#include "filestat.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace calvex {

#ifdef Q_OS_UNIX

namespace {

FileIdentity identityOf(const struct stat& st) {
    FileIdentity id;
    if (!S_ISREG(st.st_mode))
        return id;
    id.exists = true;
    id.size = qint64(st.st_size);
#if defined(Q_OS_DARWIN)
    id.mtimeNs = qint64(st.st_mtimespec.tv_sec) * 1000000000 + st.st_mtimespec.tv_nsec;
    id.ctimeNs = qint64(st.st_ctimespec.tv_sec) * 1000000000 + st.st_ctimespec.tv_nsec;
#else
    id.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
#endif
    id.inode = quint64(st.st_ino);
    id.device = quint64(st.st_dev);
    return id;
}

}  // namespace

FileIdentity StatFile(const QByteArray& encodedPath) {
    struct stat st;
    if (::stat(encodedPath.constData(), &st) != 0)
        return FileIdentity();
    return identityOf(st);
}

// Plain system calls: QFile's engine costs more than the read itself for the
// small files of a catalogue scan.
bool ReadFileBytes(const QByteArray& encodedPath, QByteArray* out, FileIdentity* id,
                   qint64 maxBytes) {
    // Non-blocking, so a FIFO or device under an INI name cannot hang the reader.
    const int fd = ::open(encodedPath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && qint64(st.st_size) <= maxBytes;
    if (ok)
        *id = identityOf(st);
    QByteArray bytes;
    if (ok) {
        // The size is a hint: the file may grow or shrink while it is read,
        // but never past the bound (one byte more shows that it did).
        const qsizetype limit = qsizetype(maxBytes) + 1;
        qsizetype capacity = qsizetype(st.st_size) + 1;
        bytes.resize(capacity);
        qsizetype used = 0;
        for (;;) {
            if (used == capacity) {
                if (capacity == limit) {
                    ok = false;
                    break;
                }
                capacity = std::min(limit, capacity * 2);
                bytes.resize(capacity);
            }
            const ssize_t n = ::read(fd, bytes.data() + used, size_t(capacity - used));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                ok = false;
            if (n <= 0)
                break;
            used += n;
        }
        ok = ok && used <= maxBytes;
        bytes.resize(used);
    }
    ::close(fd);
    if (ok)
        *out = std::move(bytes);
    return ok;
}

#else

FileIdentity StatFile(const QByteArray& encodedPath) {
    FileIdentity id;
    const QFileInfo info(QFile::decodeName(encodedPath));
    if (!info.isFile())
        return id;
    id.exists = true;
    id.size = info.size();
    id.mtimeNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    id.ctimeNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
    return id;
}

bool ReadFileBytes(const QByteArray& encodedPath, QByteArray* out, FileIdentity* id,
                   qint64 maxBytes) {
    *id = StatFile(encodedPath);
    if (!id->exists || id->size > maxBytes)
        return false;
    QFile f(QFile::decodeName(encodedPath));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.read(maxBytes + 1);
    if (f.error() != QFileDevice::NoError || bytes.size() > maxBytes)
        return false;
    *out = std::move(bytes);
    return true;
}

#endif

bool IsOwnFile(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == ::geteuid();
#else
    return QFileInfo(path).isFile();
#endif
}

bool IsPrivateFolder(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
           S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
#else
    return QFileInfo(path).isDir();
#endif
}

qint64 WallClockNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

bool SameFileBytes(const QString& a, const QString& b) {
    const QFileInfo first(a), second(b);
    if (!first.isFile() || !second.isFile() || first.size() != second.size())
        return false;
    QFile one(a), two(b);
    if (!one.open(QIODevice::ReadOnly) || !two.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 Piece = 64 * 1024;
    for (;;) {
        const QByteArray x = one.read(Piece);
        const QByteArray y = two.read(Piece);
        if (x != y)
            return false;
        if (x.isEmpty())
            return one.error() == QFileDevice::NoError && two.error() == QFileDevice::NoError;
    }
}

}  // namespace calvex
