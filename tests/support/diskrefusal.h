// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>

// Ways to make the kernel really refuse a write, for the failure paths of
// every writer.

// A file-size limit for the whole process while it lives, with SIGXFSZ
// ignored so a write past the limit fails with EFBIG instead of ending the
// test run. The limit holds for every user, root included.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

// A fresh folder with a file system of its own mounted over it for one
// test, unmounted again at the end. Mounting needs root; without it (or
// without what the kind of file system needs) mounted() is false and the
// test skips with skipReason().
class MountedFolder {
public:
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;

    bool mounted() const { return mounted_; }
    QString skipReason() const { return skipReason_; }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

    // Writes a file with plain system calls; the path, or "" when refused.
    QString write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;
    // Every file in it, hidden ones too, without the fillers.
    QStringList entries() const;

    // Takes every free block with one file; true when the disk is then full.
    bool fillSpace() const;
    // Takes every free inode with empty files; true when no file can be made.
    bool fillInodes() const;

protected:
    MountedFolder() = default;
    ~MountedFolder();

    QTemporaryDir dir_;
    bool mounted_ = false;
    QString skipReason_;
};

// A tmpfs of a few pages (and, when asked, a few inodes): a disk that really
// runs full, or a folder that really takes no new file whoever asks.
class TinyFileSystem : public MountedFolder {
public:
    // bytes: the size (whole pages); inodes: how many files and folders it
    // can hold, the root folder included (0: the kernel's default).
    explicit TinyFileSystem(qint64 bytes, int inodes = 0);
};

// A small ext4 or ext2 file system in an image file, loop-mounted. Made with
// 128-byte inodes, it keeps file times in whole seconds, as FAT sticks (two
// seconds) and many network shares do: writes within one second keep the
// same times. As ext2 it cannot set space aside before a write, so a full
// disk stops a write half way. Needs mke2fs (e2fsprogs) and a free loop
// device as well.
class LoopFileSystem : public MountedFolder {
public:
    enum class Type { Ext4, Ext2 };
    // bytes: the size of the image; inodes: how many files and folders it
    // can hold (0: mke2fs's default).
    explicit LoopFileSystem(Type type, qint64 bytes = 8 * 1024 * 1024, int inodes = 0);
};

// A file this process cannot write while the lock lives: read-only, and
// immutable as well for a user whom permissions do not stop (root). locked()
// is false when neither holds here.
class LockedFile {
public:
    explicit LockedFile(const QString& path);
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool locked() const { return !writable(); }

private:
    bool writable() const;
    bool setImmutable(bool on) const;

    QString path_;
    bool immutable_ = false;
};
