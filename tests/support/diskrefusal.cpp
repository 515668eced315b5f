#include "diskrefusal.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#endif

namespace {
const QString FillerPrefix = QStringLiteral("filler-");
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
}

TinyFileSystem::TinyFileSystem(qint64 bytes, int inodes) {
#ifdef __linux__
    if (geteuid() != 0) {
        skipReason_ = QStringLiteral("mounting a small file system needs root");
        return;
    }
    QByteArray options = "mode=0755,size=" + QByteArray::number(bytes);
    if (inodes > 0)
        options += ",nr_inodes=" + QByteArray::number(inodes);
    if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        skipReason_ = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    mounted_ = true;
#else
    Q_UNUSED(bytes);
    Q_UNUSED(inodes);
    skipReason_ = QStringLiteral("small file systems are mounted on Linux only");
#endif
}

TinyFileSystem::~TinyFileSystem() {
#ifdef __linux__
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
#endif
}

QString TinyFileSystem::write(const QString& name, const QByteArray& bytes) const {
    const QString path = filePath(name);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return QString();
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return ok ? path : QString();
}

QByteArray TinyFileSystem::read(const QString& name) const {
    QFile f(filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList TinyFileSystem::entries() const {
    QStringList names;
    for (const QString& name :
         QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!name.startsWith(FillerPrefix))
            names << name;
    return names;
}

bool TinyFileSystem::fillSpace() const {
    const int fd = ::open(QFile::encodeName(filePath(FillerPrefix + QStringLiteral("space"))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == ENOSPC;
    const QByteArray block(4096, 'f');
    int err = 0;
    for (qint64 total = 0; total < (qint64(1) << 30);) {
        const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
        if (n < 0) {
            err = errno;
            break;
        }
        total += n;
    }
    ::close(fd);
    return err == ENOSPC;
}

bool TinyFileSystem::fillInodes() const {
    for (int i = 0; i < 100000; ++i) {
        const int fd = ::open(QFile::encodeName(filePath(FillerPrefix + QString::number(i))).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return errno == ENOSPC;
        ::close(fd);
    }
    return false;
}

LockedFile::LockedFile(const QString& path) : path_(path) {
    QFile::setPermissions(path_, QFile::ReadOwner);
    if (writable())
        immutable_ = setImmutable(true);
}

LockedFile::~LockedFile() {
    if (immutable_)
        setImmutable(false);
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
}

bool LockedFile::writable() const {
    QFile probe(path_);
    return probe.open(QIODevice::WriteOnly | QIODevice::Append);
}

bool LockedFile::setImmutable(bool on) const {
#ifdef __linux__
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
#else
    Q_UNUSED(on);
    return false;
#endif
}
