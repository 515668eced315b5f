#include "savefile.h"

#include "diskrefusal.h"
#include "testfolder.h"
#include "testformat.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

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
        if (c.written) {
            EXPECT_TRUE(error.isEmpty());
        } else {
            EXPECT_TRUE(error.contains(path)) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("takes no new file"))) << error.toStdString();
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

}  // namespace
