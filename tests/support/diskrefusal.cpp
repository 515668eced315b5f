// SPDX-License-Identifier: GPL-3.0-or-later
#include "diskrefusal.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#endif

namespace {

const QString FillerPrefix = QStringLiteral("filler-");

QString systemError(const char* what) {
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

#ifdef __linux__
// A free loop device bound to the image, as an open descriptor (-1 with the
// reason in why). It lets go of the image by itself once it is unmounted and
// closed.
int attachLoopDevice(int imageFd, QByteArray* device, QString* why) {
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0) {
        *why = systemError("no loop devices here");
        return -1;
    }
    int fd = -1;
    // Tests running beside this one may take the device just offered.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        const int n = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (n < 0) {
            *why = systemError("no free loop device");
            break;
        }
        *device = "/dev/loop" + QByteArray::number(n);
        fd = ::open(device->constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            *why = systemError("cannot open a loop device");
            break;
        }
        loop_config config{};
        config.fd = quint32(imageFd);
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        if (::ioctl(fd, LOOP_CONFIGURE, &config) == 0)
            break;
        const int err = errno;
        *why = systemError("cannot set up a loop device");
        ::close(fd);
        fd = -1;
        if (err != EBUSY)
            break;
    }
    ::close(control);
    return fd;
}
#endif

}  // namespace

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

MountedFolder::~MountedFolder() {
#ifdef __linux__
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
#endif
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
        skipReason_ = systemError("cannot mount a tmpfs");
        return;
    }
    mounted_ = true;
#else
    Q_UNUSED(bytes);
    Q_UNUSED(inodes);
    skipReason_ = QStringLiteral("small file systems are mounted on Linux only");
#endif
}

LoopFileSystem::LoopFileSystem(Type type, qint64 bytes, int inodes) {
#ifdef __linux__
    if (geteuid() != 0) {
        skipReason_ = QStringLiteral("mounting a file system image needs root");
        return;
    }
    const QString mke2fs = QStandardPaths::findExecutable(QStringLiteral("mke2fs"), {QStringLiteral("/usr/sbin"),
                                                                                    QStringLiteral("/sbin")});
    if (mke2fs.isEmpty()) {
        skipReason_ = QStringLiteral("mke2fs (e2fsprogs) is not installed");
        return;
    }
    const char* const name = type == Type::Ext4 ? "ext4" : "ext2";
    // The image lives only as long as its loop device holds it.
    QTemporaryDir imageDir;
    const QString image = imageDir.filePath(QStringLiteral("fs.img"));
    const int imageFd = ::open(QFile::encodeName(image).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (imageFd < 0 || ::ftruncate(imageFd, off_t(bytes)) != 0) {
        skipReason_ = systemError("cannot make the image file");
        if (imageFd >= 0)
            ::close(imageFd);
        return;
    }
    QStringList args = {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-t"), QString::fromLatin1(name),
                        QStringLiteral("-I"), QStringLiteral("128"), QStringLiteral("-m"), QStringLiteral("0")};
    if (inodes > 0)
        args << QStringLiteral("-N") << QString::number(inodes);
    QProcess make;
    make.start(mke2fs, args << image);
    if (!make.waitForFinished(60000) || make.exitStatus() != QProcess::NormalExit || make.exitCode() != 0) {
        skipReason_ = QStringLiteral("mke2fs failed: ") + QString::fromLocal8Bit(make.readAllStandardError());
        ::close(imageFd);
        return;
    }
    QByteArray device;
    const int loopFd = attachLoopDevice(imageFd, &device, &skipReason_);
    ::close(imageFd);
    if (loopFd < 0)
        return;
    const bool mountedHere = ::mount(device.constData(), QFile::encodeName(dir_.path()).constData(), name,
                                     MS_NOSUID | MS_NODEV, nullptr) == 0;
    if (!mountedHere)
        skipReason_ = systemError("cannot mount the image");
    ::close(loopFd);
    if (!mountedHere)
        return;
    mounted_ = true;
    QDir(dir_.path()).rmdir(QStringLiteral("lost+found"));  // a test sees only its own files
#else
    Q_UNUSED(type);
    Q_UNUSED(bytes);
    Q_UNUSED(inodes);
    skipReason_ = QStringLiteral("file system images are mounted on Linux only");
#endif
}

QString MountedFolder::write(const QString& name, const QByteArray& bytes) const {
    const QString path = filePath(name);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return QString();
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return ok ? path : QString();
}

QByteArray MountedFolder::read(const QString& name) const {
    QFile f(filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList MountedFolder::entries() const {
    QStringList names;
    for (const QString& name :
         QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!name.startsWith(FillerPrefix))
            names << name;
    return names;
}

bool MountedFolder::fillSpace() const {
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

bool MountedFolder::fillInodes() const {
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
