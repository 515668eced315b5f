#include "savefile.h"

#include "testfolder.h"
#include "testformat.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/resource.h>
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
// old file. The size limit holds for every user, root included.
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

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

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

}  // namespace
