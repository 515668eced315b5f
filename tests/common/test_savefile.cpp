// SPDX-License-Identifier: GPL-3.0-or-later
#include "savefile.h"

#include "appendrow.h"
#include "diskrefusal.h"
#include "paths.h"
#include "testfolder.h"
#include "testformat.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <optional>

#include <sys/file.h>
#include <utime.h>

#include <fcntl.h>
#include <unistd.h>

using namespace calvex;

namespace {

const QByteArray kOld = "[General]\r\nTestName=old\r\n";

QStringList entries(const TestFolder& dir) {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(WriteFileAtomically, CreatesAndReplaces) {
    TestFolder dir;
    const QString path = dir.filePath("a.tst");
    QString error = "stale";
    ASSERT_TRUE(WriteFileAtomically(path, "first", &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(dir.read("a.tst"), "first");
    ASSERT_TRUE(WriteFileAtomically(path, "", &error));  // an empty file is a valid result
    EXPECT_EQ(dir.read("a.tst"), "");
    ASSERT_TRUE(WriteFileAtomically(path, kOld));
    EXPECT_EQ(dir.read("a.tst"), kOld);
    EXPECT_EQ(entries(dir), QStringList{"a.tst"});  // nothing left beside it
}

TEST(WriteFileAtomically, MissingFolderFails) {
    TestFolder dir;
    QString error;
    EXPECT_FALSE(WriteFileAtomically(dir.filePath("no/such/folder/a.tst"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(WriteFileAtomically(QString(), "x", &error));
}

TEST(WriteFileAtomically, ReadOnlyFolderKeepsTheOldFile) {
    TestFolder dir;
    const QString path = dir.write("a.tst", kOld);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const bool folderWritable = [&] {
        QFile probe(dir.filePath("probe"));
        const bool ok = probe.open(QIODevice::WriteOnly);
        if (ok)
            probe.remove();
        return ok;
    }();
    if (folderWritable) {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "folder permissions are not enforced for this user";
    }
    QString error;
    EXPECT_FALSE(WriteFileAtomically(path, "new content", &error));
    EXPECT_FALSE(error.isEmpty());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(dir.read("a.tst"), kOld);
    EXPECT_EQ(entries(dir), QStringList{"a.tst"});
}

// A write that stops half way (disk full, file size limit) must not touch the
// old file.
TEST(WriteFileAtomically, InterruptedWriteKeepsTheOldFile) {
    TestFolder dir;
    const QString path = dir.write("a.tst", kOld);
    const QByteArray big(64 * 1024, 'x');
    QString error;
    bool written = true;
    {
        FileSizeLimit limit(4096);
        written = WriteFileAtomically(path, big, &error);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(dir.read("a.tst"), kOld);
    EXPECT_EQ(entries(dir), QStringList{"a.tst"});
}

const WriteMode BothModes[] = {WriteMode::AtomicOnly, WriteMode::InPlaceFallback};

const char* modeName(WriteMode mode) {
    return mode == WriteMode::AtomicOnly ? "atomic only" : "in-place fallback";
}

// The limit stops the bytes in the kernel whether they are few (a buffered
// write would only meet it when the file is closed) or many; the folder
// takes new files, so the in-place fallback never starts.
TEST(WriteFileAtomically, FileSizeLimitFailsSmallAndLargeWrites) {
    const struct {
        const char* what;
        rlim_t limit;
        qsizetype size;
        bool oldFile;
    } cases[] = {
        {"small payload over an old file", 10, 100, true},
        {"small payload, new file", 10, 100, false},
        {"nothing may be written at all", 0, 1, true},
        {"large payload over an old file", 4096, 1024 * 1024, true},
        {"large payload, new file", 4096, 1024 * 1024, false},
    };
    for (const auto& c : cases) {
        for (const WriteMode mode : BothModes) {
            SCOPED_TRACE(std::string(c.what) + ", " + modeName(mode));
            TestFolder dir;
            const QString path = c.oldFile ? dir.write("a.tst", kOld) : dir.filePath("a.tst");
            QString error;
            bool written = true;
            {
                FileSizeLimit limit(c.limit);
                written = WriteFileAtomically(path, QByteArray(c.size, 'x'), &error, mode);
            }
            EXPECT_FALSE(written);
            EXPECT_TRUE(error.contains(path)) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("File too large"))) << error.toStdString();
            if (c.oldFile) {
                EXPECT_EQ(dir.read("a.tst"), kOld);
                EXPECT_EQ(entries(dir), QStringList{"a.tst"});
            } else {
                EXPECT_TRUE(entries(dir).isEmpty());
            }
        }
    }
}

// A disk that is full when the bytes arrive: the file is created, its bytes
// are not. Neither an empty file nor a temporary one may stay behind.
TEST(WriteFileAtomically, FullDiskFailsAndKeepsTheOldFile) {
    const struct {
        const char* what;
        qsizetype size;
        bool oldFile;
    } cases[] = {
        {"small payload over an old file", 100, true},
        {"small payload, new file", 100, false},
        {"large payload over an old file", 256 * 1024, true},
    };
    for (const auto& c : cases) {
        for (const WriteMode mode : BothModes) {
            SCOPED_TRACE(std::string(c.what) + ", " + modeName(mode));
            TinyFileSystem disk(64 * 1024);
            if (!disk.mounted())
                GTEST_SKIP() << disk.skipReason().toStdString();
            const QString path = c.oldFile ? disk.write("a.tst", kOld) : disk.filePath("a.tst");
            ASSERT_FALSE(path.isEmpty());
            ASSERT_TRUE(disk.fillSpace());
            QString error;
            EXPECT_FALSE(WriteFileAtomically(path, QByteArray(c.size, 'x'), &error, mode));
            EXPECT_TRUE(error.contains(path)) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("No space left on device"))) << error.toStdString();
            if (c.oldFile) {
                EXPECT_EQ(disk.read("a.tst"), kOld);
                EXPECT_EQ(disk.entries(), QStringList{"a.tst"});
            } else {
                EXPECT_TRUE(disk.entries().isEmpty());
            }
        }
    }
}

// A folder that takes no new file whoever asks, root included: a tmpfs
// whose every inode is in use. Permissions would not stop root, and
// chattr +i is not offered by every file system. The target itself can
// still be written, which the in-place fallback does.
TEST(WriteFileAtomically, FolderThatTakesNoNewFile) {
    enum class Disk { Roomy, Full };
    const struct {
        const char* what;
        WriteMode mode;
        QByteArray bytes;
        Disk disk;
        rlim_t limit;  // 0: none
        bool written;
    } cases[] = {
        {"atomic only refuses", WriteMode::AtomicOnly, "[General]\r\nTestName=new\r\n", Disk::Roomy, 0, false},
        {"in place, shorter", WriteMode::InPlaceFallback, "short", Disk::Roomy, 0, true},
        {"in place, longer", WriteMode::InPlaceFallback, QByteArray(20000, 'n'), Disk::Roomy, 0, true},
        {"in place, empty", WriteMode::InPlaceFallback, "", Disk::Roomy, 0, true},
        {"in place, no room for the longer content", WriteMode::InPlaceFallback,
         QByteArray(256 * 1024, 'n'), Disk::Full, 0, false},
        {"in place under a file size limit, small", WriteMode::InPlaceFallback, QByteArray(100, 'n'),
         Disk::Roomy, 10, false},
        {"in place under a file size limit, large", WriteMode::InPlaceFallback,
         QByteArray(1024 * 1024, 'n'), Disk::Roomy, 4096, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TinyFileSystem disk(2 * 1024 * 1024, 8);
        if (!disk.mounted())
            GTEST_SKIP() << disk.skipReason().toStdString();
        const QString path = disk.write("a.tst", kOld);
        ASSERT_FALSE(path.isEmpty());
        if (c.disk == Disk::Full) {
            ASSERT_TRUE(disk.fillSpace());
        }
        ASSERT_TRUE(disk.fillInodes());
        QString error = "stale";
        bool written = false;
        {
            std::optional<FileSizeLimit> limit;
            if (c.limit)
                limit.emplace(c.limit);
            written = WriteFileAtomically(path, c.bytes, &error, c.mode);
        }
        EXPECT_EQ(written, c.written) << error.toStdString();
        EXPECT_EQ(disk.read("a.tst"), c.written ? c.bytes : kOld);
        EXPECT_EQ(disk.entries(), QStringList{"a.tst"});
        // The copy kept while the old content was at stake is gone again.
        EXPECT_TRUE(QDir(BackupFolder()).entryList(QDir::Files).isEmpty());
        if (c.written) {
            EXPECT_TRUE(error.isEmpty());
        } else {
            EXPECT_TRUE(error.contains(path)) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("the disk of the folder ") + disk.path() +
                                       QStringLiteral(" is full")))
                << error.toStdString();
        }
    }

    // There is nothing to write in place when the file does not exist.
    TinyFileSystem disk(64 * 1024, 8);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    ASSERT_TRUE(disk.fillInodes());
    QString error;
    EXPECT_FALSE(WriteFileAtomically(disk.filePath("b.tst"), "new", &error, WriteMode::InPlaceFallback));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(disk.entries().isEmpty());

    // A new file that never replaces another (a result log) says why as a
    // save does.
    bool taken = true;
    EXPECT_FALSE(WriteNewFile(disk.filePath("c.log"), "new", &error, &taken));
    EXPECT_FALSE(taken);
    EXPECT_TRUE(
        error.contains(QStringLiteral("the disk of the folder ") + disk.path() + QStringLiteral(" is full")))
        << error.toStdString();
    EXPECT_TRUE(disk.entries().isEmpty());
}

// A folder that takes no new file on a file system that cannot set space
// aside before a write (ext2 here, as many network shares): a file-size
// limit is still found out before the first byte changes, but a full disk
// only half way through, and then the author must be told the file may be
// cut.
TEST(WriteFileAtomically, InPlaceWriteWithoutSpaceSetAside) {
    const struct {
        const char* what;
        bool full;
        rlim_t limit;  // 0: none
        const char* reason;
        bool oldKept;
    } cases[] = {
        {"a file-size limit between the old and the new size", false, rlim_t(kOld.size() + 10), "File too large",
         true},
        {"a full disk", true, 0, "No space left on device", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoopFileSystem disk(LoopFileSystem::Type::Ext2, 1024 * 1024, 16);
        if (!disk.mounted())
            GTEST_SKIP() << disk.skipReason().toStdString();
        const QString path = disk.write("a.tst", kOld);
        ASSERT_FALSE(path.isEmpty());
        if (c.full) {
            ASSERT_TRUE(disk.fillSpace());
        }
        ASSERT_TRUE(disk.fillInodes());
        QString error;
        bool written = true;
        {
            std::optional<FileSizeLimit> limit;
            if (c.limit)
                limit.emplace(c.limit);
            written = WriteFileAtomically(path, QByteArray(64 * 1024, 'n'), &error, WriteMode::InPlaceFallback);
        }
        EXPECT_FALSE(written);
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << error.toStdString();
        EXPECT_EQ(error.contains(QStringLiteral("the file may now be incomplete")), !c.oldKept)
            << error.toStdString();
        if (c.oldKept) {
            EXPECT_EQ(disk.read("a.tst"), kOld);
        }
        EXPECT_EQ(disk.entries(), QStringList{"a.tst"});
    }
}

// The replacement is a new file: it must still look like the old one to
// whoever shares it, and a link to a test stays a link.
TEST(WriteFileAtomically, ReplacementKeepsPermissionsAndLinks) {
    TestFolder dir;
    const QString path = dir.write("a.tst", kOld);
    const auto shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                        QFile::ReadUser | QFile::WriteUser;
    ASSERT_TRUE(QFile::setPermissions(path, shared));
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(QFile::permissions(path) & ~(QFile::ExeOwner | QFile::ExeUser), shared);

    const QString link = dir.filePath("link.tst");
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_TRUE(WriteFileAtomically(link, "through the link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(dir.read("a.tst"), "through the link");
}

// A folder, not a file, under the name: refused in either mode.
TEST(WriteFileAtomically, FolderUnderTheNameIsRefused) {
    TestFolder dir;
    QDir(dir.path()).mkpath("a.tst");
    for (const WriteMode mode : BothModes) {
        QString error;
        EXPECT_FALSE(WriteFileAtomically(dir.filePath("a.tst"), "x", &error, mode));
        EXPECT_TRUE(error.contains(QStringLiteral("folder"))) << error.toStdString();
        EXPECT_TRUE(QFileInfo(dir.filePath("a.tst")).isDir());
    }
    EXPECT_EQ(entries(dir), QStringList{});
}

TEST(WriteTestFile, FailedSaveKeepsTheOldTest) {
    TestFolder dir;
    const QString path = dir.write("t.tst", kOld);
    TestDocument doc;
    doc.TestName = "new";
    doc.Questions.resize(2000);
    for (auto& q : doc.Questions)
        q.Question = QString(200, 'q');
    const QString text = ComposeTestFile(doc, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), path);
    bool written = true;
    {
        FileSizeLimit limit(8192);
        written = WriteTestFile(path, text);
    }
    EXPECT_FALSE(written);
    TestDocument back;
    ASSERT_TRUE(ReadTestDocument(path, &back));
    EXPECT_EQ(back.TestName, "old");

    ASSERT_TRUE(WriteTestFile(path, text));
    ASSERT_TRUE(ReadTestDocument(path, &back));
    EXPECT_EQ(back.TestName, "new");
    EXPECT_EQ(back.Questions.size(), 2000);
}

// The editor's save: a test in a folder that takes no new file is still
// saved, in place; asked for atomic saves only, it is not.
TEST(WriteTestFile, FolderThatTakesNoNewFileIsWrittenInPlace) {
    TinyFileSystem disk(1024 * 1024, 8);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString path = disk.write("t.tst", kOld);
    ASSERT_TRUE(disk.fillInodes());
    TestDocument doc;
    doc.TestName = QString::fromUtf8("Nova verzija Š");
    doc.Questions.resize(3);
    const QString text = ComposeTestFile(doc, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), path);
    QString error;
    EXPECT_FALSE(WriteTestFile(path, text, &error, WriteMode::AtomicOnly));
    EXPECT_EQ(disk.read("t.tst"), kOld);
    ASSERT_TRUE(WriteTestFile(path, text, &error)) << error.toStdString();
    TestDocument back;
    ASSERT_TRUE(ReadTestDocument(path, &back));
    EXPECT_EQ(back.TestName, doc.TestName);
    EXPECT_EQ(back.Questions.size(), 3);
    EXPECT_EQ(disk.entries(), QStringList{"t.tst"});
}

TEST(CopyFileAtomically, CopiesPieceByPieceAndReplaces) {
    TestFolder dir;
    // Larger than one piece, and not a whole number of them.
    QByteArray picture(3 * 1024 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 7);
    const QString from = dir.write("in/map.jpg", picture);
    const QString to = dir.write("out/map.jpg", "old");
    QString error = "stale";
    ASSERT_TRUE(CopyFileAtomically(from, to, &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(dir.read("out/map.jpg"), picture);
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"map.jpg"});
}

TEST(CopyFileAtomically, FailuresKeepTheOldCopy) {
    TestFolder dir;
    const QString from = dir.write("map.jpg", QByteArray(64 * 1024, 'p'));
    const QString to = dir.write("out/map.jpg", "old");
    QString error;
    EXPECT_FALSE(CopyFileAtomically(dir.filePath("missing.jpg"), to, &error));
    EXPECT_TRUE(error.contains("missing.jpg")) << error.toStdString();
    EXPECT_FALSE(CopyFileAtomically(from, dir.filePath("no/such/map.jpg"), &error));
    EXPECT_TRUE(error.contains("no/such/map.jpg")) << error.toStdString();
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(CopyFileAtomically(from, to, &error));
    }
    EXPECT_TRUE(error.contains(to)) << error.toStdString();
    EXPECT_EQ(dir.read("out/map.jpg"), "old");
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"map.jpg"});
}

// ---- Appending under a lock ---------------------------------------------------

const QByteArray kHeader = "\xEF\xBB\xBF" "Date,Name\r\n";

TEST(AppendToFileLocked, HeaderOnlyIntoAnEmptyFileAndEarlierBytesStay) {
    TestFolder dir;
    const QString path = dir.filePath("results.csv");
    QString error = "stale";
    ASSERT_TRUE(AppendToFileLocked(path, kHeader, "1,Ana\r\n", &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    ASSERT_TRUE(AppendToFileLocked(path, kHeader, "2,\"B, C\"\r\n", &error));
    EXPECT_EQ(dir.read("results.csv"), kHeader + "1,Ana\r\n2,\"B, C\"\r\n");

    // A file that already holds anything gets no header; an empty one does.
    // A last row cut short (its writer was killed) is closed first, so the
    // new row stands whole on a line of its own.
    const QString other = dir.write("other.csv", "kept as it is");
    ASSERT_TRUE(AppendToFileLocked(other, kHeader, "3\r\n"));
    EXPECT_EQ(dir.read("other.csv"), "kept as it is\r\n3\r\n");
    const QString empty = dir.write("empty.csv", "");
    ASSERT_TRUE(AppendToFileLocked(empty, kHeader, "4\r\n"));
    EXPECT_EQ(dir.read("empty.csv"), kHeader + "4\r\n");
}

TEST(AppendToFileLocked, PlacesThatCannotTakeTheFileAreReported) {
    TestFolder dir;
    const QString blocker = dir.write("blocker", "x");
    const QStringList paths = {QString(), dir.filePath("no/such/folder/results.csv"), dir.path(),
                               blocker + "/results.csv"};
    for (const QString& path : paths) {
        QString error;
        EXPECT_FALSE(AppendToFileLocked(path, kHeader, "1\r\n", &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty()) << path.toStdString();
    }
    EXPECT_EQ(dir.read("blocker"), "x");
}

TEST(AppendToFileLocked, RowCutShortByTheSizeLimitIsTakenBack) {
    TestFolder dir;
    const QString path = dir.filePath("results.csv");
    ASSERT_TRUE(AppendToFileLocked(path, kHeader, "1,Ana\r\n"));
    const QByteArray before = dir.read("results.csv");
    QString error;
    bool appended = true;
    {
        FileSizeLimit limit(4096);
        appended = AppendToFileLocked(path, kHeader, QByteArray(64 * 1024, 'x') + "\r\n", &error);
    }
    EXPECT_FALSE(appended);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(dir.read("results.csv"), before);
    ASSERT_TRUE(AppendToFileLocked(path, kHeader, "2,Bora\r\n"));
    EXPECT_EQ(dir.read("results.csv"), before + "2,Bora\r\n");
}

TEST(AppendToFileLocked, FullFileSystemLeavesTheEarlierRows) {
    TinyFileSystem disk(64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString path = disk.filePath("results.csv");
    ASSERT_TRUE(AppendToFileLocked(path, kHeader, "1,Ana\r\n"));
    const QByteArray before = disk.read("results.csv");
    ASSERT_TRUE(disk.fillSpace());
    QString error;
    EXPECT_FALSE(AppendToFileLocked(path, kHeader, QByteArray(16 * 1024, 'x') + "\r\n", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(disk.read("results.csv"), before);
}

TEST(AppendToFileLocked, WaitsWhileAnotherWriterHoldsTheLock) {
    TestFolder dir;
    const QString path = dir.write("results.csv", AppendTestHeader);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &whole), 0);

    QProcess child;
    child.start(QStringLiteral(APPEND_CHILD), {path, "A", "1"});
    ASSERT_TRUE(child.waitForStarted());
    EXPECT_FALSE(child.waitForFinished(700));
    EXPECT_EQ(dir.read("results.csv"), AppendTestHeader);

    // A lock that is never let go is waited for only so long.
    QString error;
    EXPECT_FALSE(AppendToFileLocked(path, AppendTestHeader, AppendTestRow("B", 0), &error, 200));
    EXPECT_TRUE(error.contains("locked")) << error.toStdString();
    EXPECT_EQ(dir.read("results.csv"), AppendTestHeader);

    ::close(fd);  // lets the waiting writer go on
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    EXPECT_EQ(dir.read("results.csv"), AppendTestHeader + AppendTestRow("A", 0));
}

TEST(AppendToFileLocked, TwoProcessesLoseNoRowAndSplitNone) {
    TestFolder dir;
    const QString path = dir.filePath("results.csv");
    constexpr int Rows = 200;
    QProcess a, b;
    a.start(QStringLiteral(APPEND_CHILD), {path, "A", QString::number(Rows)});
    b.start(QStringLiteral(APPEND_CHILD), {path, "B", QString::number(Rows)});
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();

    const QByteArray bytes = dir.read("results.csv");
    ASSERT_TRUE(bytes.startsWith(AppendTestHeader));
    QByteArray rest = bytes.mid(AppendTestHeader.size());
    int next[2] = {0, 0};
    int rows = 0;
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf("\r\n");
        ASSERT_GE(end, 0) << "a row without its line end";
        const QByteArray line = rest.left(end + 2);
        rest = rest.mid(end + 2);
        const QList<QByteArray> fields = line.split(',');
        ASSERT_EQ(fields.size(), 3) << line.left(80).toStdString();
        ASSERT_TRUE(fields[0] == "A" || fields[0] == "B") << line.left(80).toStdString();
        int& expected = next[fields[0] == "A" ? 0 : 1];
        // Each writer's rows come whole and in its own order.
        ASSERT_EQ(line, AppendTestRow(fields[0], expected)) << line.left(80).toStdString();
        ++expected;
        ++rows;
    }
    EXPECT_EQ(next[0], Rows);
    EXPECT_EQ(next[1], Rows);
    EXPECT_EQ(rows, 2 * Rows);
}

// ---- Saves cut short -------------------------------------------------------------

// The save program, with the kernel stepping in at one system call.
struct ChildSave {
    int exitCode = -1;
    bool killed = false;
    QString output;
};

ChildSave saveInChild(const QString& mode, const QString& target, const QByteArray& content,
                      const TestFolder& scratch) {
    const QString contentFile = scratch.write("content.bin", content);
    QProcess child;
    child.start(QStringLiteral(SAVE_CHILD), {mode, target, contentFile});
    ChildSave result;
    if (!child.waitForFinished(60000))
        return result;
    result.killed = child.exitStatus() == QProcess::CrashExit;
    result.exitCode = child.exitCode();
    result.output = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
    return result;
}

QStringList backups() {
    return QDir(BackupFolder()).entryList(QDir::Files);
}

// A save killed after its temporary file was written but before the rename
// leaves that file beside the test; the next save of the same test removes
// such files once they are old, except one a running save still holds.
TEST(WriteFileAtomically, KilledSavesLeaveNoTemporaryFilesForLong) {
    TestFolder dir;
    const QString target = dir.write("t.tst", kOld);
    const QByteArray large(2 * 1024 * 1024, 'x');
    for (int k = 0; k < 3; ++k) {
        const ChildSave child = saveInChild("kill-at-fsync", target, large, dir);
        if (child.exitCode == 77)
            GTEST_SKIP() << "the kernel here cannot stop a program at a system call";
        ASSERT_TRUE(child.killed) << child.output.toStdString();
    }
    EXPECT_EQ(dir.read("t.tst"), kOld);
    QStringList temporaries = QDir(dir.path()).entryList({"t.tst.*.tmp"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(temporaries.size(), 3);

    // One of them is held, as by a save still running elsewhere, and one is
    // too new to tell; the others are a minute old.
    const QString held = dir.filePath(temporaries[0]);
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const qint64 minuteAgo = QDateTime::currentSecsSinceEpoch() - 60;
    for (const QString& name : {temporaries[0], temporaries[1]}) {
        const utimbuf times{minuteAgo, minuteAgo};
        ASSERT_EQ(::utime(QFile::encodeName(dir.filePath(name)).constData(), &times), 0);
    }
    // A file of another test's name is no business of this one's.
    const QString other = dir.write("t.tst2.0badf00d.tmp", "other");
    const utimbuf times{minuteAgo, minuteAgo};
    ASSERT_EQ(::utime(QFile::encodeName(other).constData(), &times), 0);

    QString error;
    ASSERT_TRUE(WriteFileAtomically(target, "new", &error)) << error.toStdString();
    EXPECT_EQ(dir.read("t.tst"), "new");
    EXPECT_EQ(QDir(dir.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden),
              QStringList({temporaries[0], temporaries[2], "t.tst2.0badf00d.tmp"}));
    ::close(fd);
}

// A result log is never replaced, but a writer killed before naming it
// leaves its temporary file too: the next one of that name clears it.
TEST(WriteNewFile, ClearsOldTemporariesOfItsName) {
    TestFolder dir;
    const QString leftover = dir.write("r.log.0badf00d.tmp", "half a log");
    const qint64 minuteAgo = QDateTime::currentSecsSinceEpoch() - 60;
    const utimbuf times{minuteAgo, minuteAgo};
    ASSERT_EQ(::utime(QFile::encodeName(leftover).constData(), &times), 0);
    QString error;
    ASSERT_TRUE(WriteNewFile(dir.filePath("r.log"), "log", &error)) << error.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"r.log"});
}

// Where the folder takes no new file the test is written in place. A program
// killed between the write and the cut leaves the new test followed by blank
// lines, never the old test's tail, and the old test kept as a copy; a cut
// that fails says where that copy is.
TEST(WriteFileAtomically, InPlaceWriteStoppedAtTheCut) {
    TestFolder scratch;
    QByteArray old = "[General]\r\nTestName=stari\r\nQuestionCount=40\r\n\r\n";
    for (int n = 1; n <= 40; ++n)
        old += "[Q" + QByteArray::number(n) + "]\r\nQuestion=staro pitanje\r\nA1=a\r\nType=0\r\nCA=1\r\n\r\n";
    const QByteArray shorter = "[General]\r\nTestName=novi\r\nQuestionCount=1\r\n\r\n"
                               "[Q1]\r\nQuestion=novo\r\nA1=a\r\nType=0\r\nCA=1\r\n\r\n\r\n";
    for (const char* mode : {"kill-at-ftruncate", "fail-ftruncate"}) {
        SCOPED_TRACE(mode);
        TinyFileSystem disk(1024 * 1024, 8);
        if (!disk.mounted())
            GTEST_SKIP() << disk.skipReason().toStdString();
        const QString target = disk.write("t.tst", old);
        ASSERT_TRUE(disk.fillInodes());
        for (const QString& name : backups())
            QFile::remove(QDir(BackupFolder()).filePath(name));

        const ChildSave child = saveInChild(mode, target, shorter, scratch);
        if (child.exitCode == 77)
            GTEST_SKIP() << "the kernel here cannot stop a program at a system call";
        EXPECT_EQ(child.killed, QString(mode) == "kill-at-ftruncate") << child.output.toStdString();

        // The new test, then nothing but line ends and blanks.
        const QByteArray now = disk.read("t.tst");
        ASSERT_TRUE(now.startsWith(shorter));
        EXPECT_EQ(now.size(), old.size());
        for (char c : now.mid(shorter.size()))
            ASSERT_TRUE(c == ' ' || c == '\r' || c == '\n') << int(c);
        TestDocument doc;
        ASSERT_TRUE(ReadTestDocument(target, &doc));
        EXPECT_EQ(doc.TestName, "novi");
        ASSERT_EQ(doc.Questions.size(), 1);
        EXPECT_EQ(doc.Questions[0].Question, "novo");

        // The old test, whole, where the user may write.
        const QStringList kept = backups();
        ASSERT_EQ(kept.size(), 1);
        QFile copy(QDir(BackupFolder()).filePath(kept[0]));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), old);
        if (!child.killed) {
            EXPECT_EQ(child.exitCode, 1);
            EXPECT_TRUE(child.output.contains(copy.fileName())) << child.output.toStdString();
        }
        copy.remove();
    }
}

}  // namespace
