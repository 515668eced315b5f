#pragma once
// Places where the kernel really refuses bytes, for the failure paths of
// writes: a small file system filled to the last block, and a file-size limit.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#ifdef __linux__
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

// A small tmpfs mounted for the test and filled up, so every further byte
// is refused with "no space left". Mounting needs root; ok() is false (and
// why() says so) where it is not permitted.
class FullFileSystem {
public:
    FullFileSystem() {
#ifdef __linux__
        if (!dir_.isValid()) {
            why_ = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray where = QFile::encodeName(dir_.path());
        if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k,mode=0777") != 0) {
            why_ = QStringLiteral("mounting a small file system is not permitted here");
            return;
        }
        mounted_ = true;
        const QByteArray filler = where + "/filler";
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            why_ = QStringLiteral("the small file system cannot be filled");
            return;
        }
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), block.size()) > 0) {
        }
        // The last partial block.
        while (::write(fd, block.constData(), 1) > 0) {
        }
        ::close(fd);
        full_ = true;
#else
        why_ = QStringLiteral("a small file system is only mounted on Linux");
#endif
    }
    ~FullFileSystem() {
#ifdef __linux__
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
#endif
    }
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    bool ok() const { return full_; }
    QString why() const { return why_; }
    QString path() const { return dir_.path(); }
    // The files on it besides the filler.
    QStringList entries() const {
        QStringList names = QDir(path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        names.removeAll(QStringLiteral("filler"));
        return names;
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    bool full_ = false;
    QString why_;
};

// A file this process cannot write while the lock lives: read-only, and
// immutable as well for a user whom permissions do not stop (root). ok() is
// false when neither holds here.
class LockedFile {
public:
    explicit LockedFile(const QString& path) : path_(path) {
        QFile::setPermissions(path_, QFile::ReadOwner);
        if (!writable())
            return;
#ifdef __linux__
        immutable_ = setImmutable(true);
#endif
    }
    ~LockedFile() {
#ifdef __linux__
        if (immutable_)
            setImmutable(false);
#endif
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool ok() const { return !writable(); }

private:
    bool writable() const {
        QFile probe(path_);
        return probe.open(QIODevice::WriteOnly | QIODevice::Append);
    }
#ifdef __linux__
    bool setImmutable(bool on) const {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY);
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
    }
    bool immutable_ = false;
#endif
    QString path_;
};

#ifdef __linux__
// While it lives, no file of this process may grow beyond the given size:
// the write past it fails with "file too large" for every user, root
// included (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};
#endif
