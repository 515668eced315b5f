// SPDX-License-Identifier: GPL-3.0-or-later
#include "ini.h"

#include "diskrefusal.h"
#include "filestat.h"
#include "testcheck.h"
#include "testformat.h"
#include "testfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace calvex;
using namespace std::string_literals;

namespace {

QString u8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

struct ReadCase {
    const char* what;
    std::string file;  // UTF-8 here, written to disk in code page 1250
    const char* section;
    const char* key;
    const char* defaultValue;
    int capacity;
    std::string expected;
};

// A section long enough to be searched by hash (as the language file's is),
// with the given lines before and after its twenty keys.
std::string longSection(const std::string& before, const std::string& after) {
    std::string s = "[G]\r\n" + before;
    for (int i = 1; i <= 20; ++i)
        s += "K" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    return s + after;
}

// Every rule of the reader, one line each; the file text is written as it
// stands (no line-end conversion), so each case controls its own line ends.
const std::vector<ReadCase>& readCases() {
    static const std::vector<ReadCase> cases = {
        {"plain value", "[General]\r\nTestName=Quiz\r\n", "General", "TestName", "*", 255, "Quiz"},
        {"section and key case", "[General]\r\nTestName=Quiz\r\n", "gENERAL", "TESTNAME", "*", 255, "Quiz"},
        {"Serbian section name case", "[Čitanka]\r\nX=1\r\n", "čITANKA", "x", "*", 255, "1"},
        {"Serbian key name case", "[Language]\r\nŠifraĐaka=ok\r\n", "language", "šIFRAđAKA", "*", 255, "ok"},
        {"missing section", "[General]\r\nA=1\r\n", "Company", "A", "*", 255, "*"},
        {"missing key", "[General]\r\nA=1\r\n", "General", "B", "*", 255, "*"},
        {"empty value is not the default", "[General]\r\nA=\r\n", "General", "A", "*", 255, ""},
        {"blank value is empty", "[General]\r\nA= \t \r\n", "General", "A", "*", 255, ""},
        {"first section of a name wins", "[G]\r\nA=1\r\n[X]\r\n[g]\r\nA=2\r\nB=3\r\n", "G", "A", "*", 255, "1"},
        {"later section of the name is never read", "[G]\r\nA=1\r\n[g]\r\nB=3\r\n", "G", "B", "*", 255, "*"},
        {"first line of a key wins", "[G]\r\nA=1\r\na=2\r\n", "G", "A", "*", 255, "1"},
        {"first line of a key wins in a long section", longSection("", "Dup=first\r\nDUP=second\r\n"),
         "G", "dup", "*", 255, "first"},
        {"first line wins across the switch to a long section",
         longSection("Dup=first\r\n", "dup=second\r\n"), "G", " DUP\t", "*", 255, "first"},
        {"Serbian key in a long section", longSection("", "Šifra=ok\r\nšifra=no\r\n"), "G", "šIFRA",
         "*", 255, "ok"},
        {"missing key in a long section", longSection("", ""), "G", "K21", "*", 255, "*"},
        {"value after the first equals sign", "[G]\r\nA=b=c\r\n", "G", "A", "*", 255, "b=c"},
        {"spaces and tabs trimmed", "[G]\r\nA= \t x y \t \r\n", "G", "A", "*", 255, "x y"},
        {"blanks around the key name", "[G]\r\n \tTestName \t= Quiz\r\n", "G", "TestName", "*", 255, "Quiz"},
        {"double quotes removed", "[G]\r\nA=\"x y\"\r\n", "G", "A", "*", 255, "x y"},
        {"single quotes removed", "[G]\r\nA='x y'\r\n", "G", "A", "*", 255, "x y"},
        {"quotes removed after trimming, inner blanks kept", "[G]\r\nA=  \"  x  \"  \r\n", "G", "A", "*", 255, "  x  "},
        {"only one pair removed", "[G]\r\nA=\"\"x\"\"\r\n", "G", "A", "*", 255, "\"x\""},
        {"pair around the whole value only", "[G]\r\nA=\"a\" and \"b\"\r\n", "G", "A", "*", 255, "a\" and \"b"},
        {"mismatched quotes kept", "[G]\r\nA=\"x'\r\n", "G", "A", "*", 255, "\"x'"},
        {"lone quote kept", "[G]\r\nA=\"\r\n", "G", "A", "*", 255, "\""},
        {"quote at one end kept", "[G]\r\nA=\"x\r\n", "G", "A", "*", 255, "\"x"},
        {"empty quotes give empty", "[G]\r\nA=''\r\n", "G", "A", "*", 255, ""},
        {"cut after quote removal", "[G]\r\nA=\"abcdef\"\r\n", "G", "A", "*", 4, "abc"},
        {"capacity 1 gives empty", "[G]\r\nA=abc\r\n", "G", "A", "*", 1, ""},
        {"capacity 0 gives empty", "[G]\r\nA=abc\r\n", "G", "A", "*", 0, ""},
        {"negative capacity gives empty", "[G]\r\nA=abc\r\n", "G", "A", "*", -5, ""},
        {"default is cut too", "[G]\r\n", "G", "A", "default", 4, "def"},
        {"LF line ends", "[G]\nA=1\nB=2\n[H]\nA=3\n", "H", "A", "*", 255, "3"},
        {"lone CR line ends", "[G]\rA=1\rB=2\r[H]\rA=3\r", "G", "B", "*", 255, "2"},
        {"mixed line ends", "[G]\r\nA=1\n[H]\rB=2\r\n", "H", "B", "*", 255, "2"},
        {"no line end at the end", "[G]\r\nA=last", "G", "A", "*", 255, "last"},
        {"blanks around the section name", "  \t[ General\t]\r\nA=1\r\n", "General", "A", "*", 255, "1"},
        {"text after the bracket", "[General] ; data\r\nA=1\r\n", "General", "A", "*", 255, "1"},
        {"first closing bracket ends the name", "[a]b]\r\nA=1\r\n", "a", "A", "*", 255, "1"},
        {"bracket without close is an entry line", "[G]\r\nA=1\r\n[Broken\r\nB=2\r\n", "G", "B", "*", 255, "2"},
        {"no section named by an unclosed bracket", "[G]\r\n[Broken\r\nB=2\r\n", "Broken", "B", "*", 255, "*"},
        {"bracket inside a line is no header", "[G]\r\nA=x [H] y\r\nB=2\r\n", "G", "B", "*", 255, "2"},
        {"line without equals gives the default", "[G]\r\nA\r\n", "G", "A", "*", 255, "*"},
        {"line without equals hides a later line", "[G]\r\nA\r\nA=1\r\n", "G", "A", "*", 255, "*"},
        {"lines before the first section", "A=1\r\n[G]\r\nB=2\r\n", "G", "A", "*", 255, "*"},
        {"comment-like line is just a key", "[G]\r\n;A=1\r\n", "G", ";A", "*", 255, "1"},
        {"keys do not leak into the next section", "[G]\r\nA=1\r\n[H]\r\n", "H", "A", "*", 255, "*"},
        {"similar section names stay apart", "[Q1]\r\nA=1\r\n[Q10]\r\nA=10\r\n", "Q10", "A", "*", 255, "10"},
        {"empty file", "", "G", "A", "*", 255, "*"},
        {"empty section at the end", "[G]", "G", "A", "*", 255, "*"},
        {"Serbian value", "[G]\r\nA=Čačak, Šabac, Đakovo\r\n", "G", "A", "*", 255, "Čačak, Šabac, Đakovo"},
        {"NUL inside a value", "[G]\r\nA=a\0b\r\n"s, "G", "A", "*", 255, "a\0b"s},
        {"NUL in a section name", "[G\0x]\r\nA=1\r\n[G]\r\nA=2\r\n"s, "G", "A", "*", 255, "2"},
        {"NUL before the header", "\0\0[G]\r\nA=1\r\n"s, "G", "A", "*", 255, "*"},
        {"NUL line is a key line", "[G]\r\n\0\r\nA=1\r\n"s, "G", "A", "*", 255, "1"},
    };
    return cases;
}

class IniReadTest : public ::testing::Test {
protected:
    void SetUp() override { ClearIniCache(); }
    TestFolder folder;
};

TEST_F(IniReadTest, RulesTable) {
    int n = 0;
    for (const ReadCase& c : readCases()) {
        SCOPED_TRACE(c.what);
        const QString path =
            folder.write(QStringLiteral("case%1.ini").arg(n++), toCp1250(u8(c.file)));
        EXPECT_EQ(GetPrivateProfileString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                          QString::fromUtf8(c.defaultValue), c.capacity, path),
                  u8(c.expected));
    }
}

TEST_F(IniReadTest, MissingFileGivesDefault) {
    EXPECT_EQ(GetPrivateProfileString("General", "A", "*", 255, folder.filePath("none.ini")), "*");
    EXPECT_EQ(GetPrivateProfileString("General", "A", "*", 255, ""), "*");
    EXPECT_EQ(GetPrivateProfileString("General", "A", "*", 255, folder.path()), "*");  // a folder
}

#ifdef Q_OS_UNIX
TEST_F(IniReadTest, FifoUnderTheNameDoesNotHang) {
    const QString path = folder.filePath("lng.ini");
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(GetIniSetting("Language", "2002", path), "");
}
#endif

// A file beyond the size bound is not read at all, so no file can make the
// reader take memory in proportion to it; it reads as missing.
TEST_F(IniReadTest, FileBeyondTheSizeBoundReadsAsMissing) {
    const QByteArray head = "[G]\r\nA=x\r\n";
    const QString huge = folder.writeSparse("huge.ini", head, MaxIniFileBytes + 1);
    EXPECT_EQ(GetPrivateProfileString("G", "A", "*", 255, huge), "*");
    EXPECT_FALSE(IniSnapshot(huge).isRead());

    // The bound itself, on a small scale: the file read whole up to it.
    const QString small = folder.write("small.ini", head);
    QByteArray bytes;
    FileIdentity id;
    EXPECT_TRUE(ReadFileBytes(QFile::encodeName(small), &bytes, &id, head.size()));
    EXPECT_EQ(bytes, head);
    EXPECT_EQ(id.size, head.size());
    bytes.clear();
    EXPECT_FALSE(ReadFileBytes(QFile::encodeName(small), &bytes, &id, head.size() - 1));
    EXPECT_TRUE(bytes.isEmpty());
}

TEST_F(IniReadTest, CutCountsCharactersAtTheStationAndEditorCapacities) {
    const QString longText = QString::fromUtf8("Čć").repeated(1000);  // 2000 one-byte characters
    const QString path = folder.writeCp1250("long.tst", "[Q1]\nQuestion=" + longText + "\nA1=" +
                                                            longText.left(254) + "\n");
    EXPECT_EQ(GetPrivateProfileString("Q1", "Question", "", StationCapacity, path), longText.left(254));
    EXPECT_EQ(GetPrivateProfileString("Q1", "Question", "", EditorCapacity, path), longText.left(1024));
    EXPECT_EQ(GetPrivateProfileString("Q1", "A1", "", StationCapacity, path), longText.left(254));
    EXPECT_EQ(GetIniSetting("Q1", "Question", path).size(), 254);
}

TEST_F(IniReadTest, Utf8FileWithByteOrderMark) {
    const QString text = QString::fromUtf8("[Opšte]\r\nNaziv=Ćirilica: Тест 中文\r\n");
    const QString path = folder.write("utf8.ini", "\xEF\xBB\xBF" + text.toUtf8());
    EXPECT_EQ(GetPrivateProfileString(QString::fromUtf8("OPŠTE"), "naziv", "*", 255, path),
              QString::fromUtf8("Ćirilica: Тест 中文"));
    // The same bytes without the mark are code page 1250, one character per byte.
    const QString plain = folder.write("plain.ini", text.toUtf8());
    EXPECT_EQ(GetPrivateProfileString("Naziv", "x", "*", 255, plain), "*");
    EXPECT_EQ(GetPrivateProfileString(fromCp1250(QString::fromUtf8("Opšte").toUtf8()), "Naziv", "*", 255,
                                      plain),
              fromCp1250(QString::fromUtf8("Ćirilica: Тест 中文").toUtf8()));
}

TEST_F(IniReadTest, CutNeverSplitsACharacterBeyond16Bits) {
    // U+1F600 takes two UTF-16 units; a cut between them would leave half a
    // character that turns into "?" when the editor saves the text again.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString path = folder.write("smile.ini", "\xEF\xBB\xBF[G]\nA=ab" + smile.toUtf8() + "c\n");
    EXPECT_EQ(GetPrivateProfileString("G", "A", "*", 4, path), "ab");
    EXPECT_EQ(GetPrivateProfileString("G", "A", "*", 5, path), "ab" + smile);
    EXPECT_EQ(GetPrivateProfileString("G", "none", "x" + smile, 3, path), "x");
}

TEST_F(IniReadTest, BackslashesAndCaseOfThePath) {
    folder.writeCp1250("Tests/Quiz.TST", "[General]\nTestName=Quiz\n");
    QString stored = folder.path() + "\\tests\\quiz.tst";
    EXPECT_EQ(GetPrivateProfileString("General", "TestName", "*", 255, stored), "Quiz");
    EXPECT_EQ(GetIniSetting("General", "TestName", folder.path() + "/Tests\\Quiz.TST"), "Quiz");
}

TEST_F(IniReadTest, GetIniSettingCleansTheValue) {
    const QString path = folder.writeCp1250(
        "lng.ini", QString::fromUtf8("[Language]\n2002=\"  Zatvori  \"\n1008=' Ž '\n2000=\n"));
    EXPECT_EQ(GetIniSetting("language", "2002", path), "Zatvori");
    EXPECT_EQ(GetIniSetting("Language", "1008", path), QString::fromUtf8("Ž"));
    EXPECT_EQ(GetIniSetting("Language", "2000", path), "");
    EXPECT_EQ(GetIniSetting("Language", "9999", path), "");
    EXPECT_EQ(GetIniSetting("Language", "2002", folder.filePath("none.ini")), "");
}

TEST(RemoveNulls, Table) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"  ab  ", "ab"},
        {"\tab\t", "ab"},
        {"ab\0\0\0"s, "ab"},
        {"ab \0 "s, "ab"},
        {"ab\0 \0"s, "ab\0"s},  // one round only
        {"a\0b"s, "a\0b"s},
        {"\0\0"s, ""},
        {" \0 x"s, "\0 x"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        EXPECT_EQ(RemoveNulls(u8(c.in)), u8(c.out));
    }
}

// Every read must see the file as it is now, however quickly it changes:
// in the temporary folder, and once more on a file system that keeps whole
// seconds (as FAT sticks and many network shares do), where writes within
// one second keep size, times and inode alike and only the bytes differ.
enum class Disk { Temporary, WholeSeconds };

const char* diskName(Disk disk) {
    return disk == Disk::Temporary ? "Temporary" : "WholeSeconds";
}
void PrintTo(Disk disk, std::ostream* os) {
    *os << diskName(disk);
}

class IniFreshnessTest : public ::testing::TestWithParam<Disk> {
protected:
    void SetUp() override {
        if (disk_ && !disk_->mounted())
            GTEST_SKIP() << disk_->skipReason().toStdString();
        ClearIniCache();
    }
    QString read(const QString& path) { return GetPrivateProfileString("G", "A", "*", 255, path); }

    // On the whole-second disk, waits until a second has just begun: the
    // quick steps that follow share one second of its clock, so a file taken
    // as settled too soon keeps its times through a rewrite.
    void startOfASecond() const {
        if (disk_)
            QThread::msleep(ulong(1020 - QDateTime::currentMSecsSinceEpoch() % 1000));
    }

    std::unique_ptr<LoopFileSystem> disk_ =
        GetParam() == Disk::WholeSeconds ? std::make_unique<LoopFileSystem>(LoopFileSystem::Type::Ext4) : nullptr;
    TestFolder folder{disk_ && disk_->mounted() ? disk_->path() : QString()};
};

INSTANTIATE_TEST_SUITE_P(, IniFreshnessTest, ::testing::Values(Disk::Temporary, Disk::WholeSeconds),
                         [](const ::testing::TestParamInfo<Disk>& disk) { return diskName(disk.param); });

TEST_P(IniFreshnessTest, SameSizeRewriteIsSeenAtOnce) {
    const QString path = folder.write("t.ini", "[G]\r\nA=099\r\n");
    ASSERT_EQ(read(path), "099");
    // Many rewrites fall within one tick of the file system's clock, so size,
    // times and inode all stay the same.
    for (int i = 0; i < 300; ++i) {
        const QByteArray value = QByteArray::number(100 + i);
        folder.write("t.ini", "[G]\r\nA=" + value + "\r\n");
        ASSERT_EQ(read(path), QString::fromLatin1(value)) << i;
    }
}

// Copying tools and unpackers set the old time back after writing.
TEST_P(IniFreshnessTest, SameSizeRewriteWithTheOldTimeIsSeen) {
    startOfASecond();
    const QString path = folder.write("t.ini", "[G]\r\nA=one\r\n");
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(read(path), "one");
    folder.write("t.ini", "[G]\r\nA=two\r\n");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(read(path), "two");
}

TEST_P(IniFreshnessTest, ReplaceByRenameIsSeen) {
    const QString path = folder.write("t.ini", "[G]\r\nA=one\r\n");
    ASSERT_EQ(read(path), "one");
    const QString fresh = folder.write("new.ini", "[G]\r\nA=two\r\n");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(fresh, path));
    EXPECT_EQ(read(path), "two");
}

TEST_P(IniFreshnessTest, GrowthAndRemovalAreSeen) {
    const QString path = folder.write("t.ini", "[G]\r\nB=1\r\n");
    ASSERT_EQ(read(path), "*");
    folder.write("t.ini", "[G]\r\nB=1\r\nA=added\r\n");
    EXPECT_EQ(read(path), "added");
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(read(path), "*");
    folder.write("t.ini", "[G]\r\nA=back\r\n");
    EXPECT_EQ(read(path), "back");
}

TEST_P(IniFreshnessTest, UnchangedFileAfterItsWriteIsSettled) {
    // A time set back, as copying tools do: values stay right across many
    // reads and other files passing through the reader.
    const QString path = folder.write("t.ini", "[G]\r\nA=one\r\n");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    for (int i = 0; i < 100; ++i) {
        const QString other = folder.write(QStringLiteral("o%1.ini").arg(i), "[G]\r\nA=other\r\n");
        ASSERT_EQ(read(other), "other");
        ASSERT_EQ(read(path), "one");
    }
    folder.write("t.ini", "[G]\r\nA=two\r\n");
    EXPECT_EQ(read(path), "two");
}

// A file whose time lies ahead of our clock (a file server's clock, an
// archive, a stick written elsewhere) is not compared byte for byte on every
// read: it settles a moment after it was first seen. A rewrite is still seen.
TEST_P(IniFreshnessTest, FutureTimeSettlesAndRewritesAreStillSeen) {
    startOfASecond();
    const QString path = folder.write("t.ini", "[G]\r\nA=one\r\n");
    const QDateTime ahead = QDateTime::currentDateTime().addDays(1).addMSecs(123);
    const auto setTime = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadWrite) && f.setFileTime(ahead, QFileDevice::FileModificationTime);
    };
    ASSERT_TRUE(setTime());
    ASSERT_EQ(read(path), "one");
    bool settled = false;
    for (int i = 0; i < 60 && !settled; ++i) {
        QThread::msleep(60);
        ASSERT_EQ(read(path), "one");
        const quint64 reads = IniFileReadCount();
        ASSERT_EQ(read(path), "one");
        settled = IniFileReadCount() == reads;
    }
    ASSERT_TRUE(settled) << "the file is read again on every key";
    const quint64 reads = IniFileReadCount();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(read(path), "one");
    EXPECT_EQ(IniFileReadCount(), reads);

    // The same size and the same time ahead: the change time tells.
    folder.write("t.ini", "[G]\r\nA=two\r\n");
    ASSERT_TRUE(setTime());
    EXPECT_EQ(read(path), "two");
}

// One look at the file answers every key of a display, a catalogue line or
// an open, from one state of the file: a file written a moment ago (still
// checked byte for byte on every look) is read once by each.
TEST_P(IniFreshnessTest, OneLookAtTheFilePerReader) {
    QString text = "[General]\r\nTestName=T\r\nQuestionCount=200\r\nTestCode=K\r\n";
    for (int q = 1; q <= 200; ++q)
        text += QStringLiteral("[Q%1]\r\nQuestion=q%1\r\nA1=a\r\nA2=b\r\nType=0\r\nCA=1\r\n").arg(q);
    const QString path = folder.write("bank.tst", text.toLatin1());

    const struct {
        const char* reader;
        std::function<void()> read;
    } readers[] = {
        {"question display", [&] { EXPECT_EQ(ReadQuestionValues(path, 7).Question, "q7"); }},
        {"catalogue line", [&] { EXPECT_EQ(ReadCatalogueValues(path)->TestCode, "K"); }},
        {"general values", [&] { EXPECT_EQ(ReadGeneralValues(path).QuestionCount, 200); }},
        {"check after a save", [&] { EXPECT_EQ(CheckTestFile(path).errors(), 0); }},
        {"open", [&] {
             TestDocument doc;
             EXPECT_TRUE(ReadTestDocument(path, &doc));
             EXPECT_EQ(doc.Questions.size(), 200);
         }},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.reader);
        ClearIniCache();
        const quint64 before = IniFileReadCount();
        r.read();
        EXPECT_EQ(IniFileReadCount(), before + 1);
    }

    // The look keeps its state of the file while the file changes.
    const IniSnapshot look(path);
    folder.write("bank.tst", "[General]\r\nTestName=Nov\r\n");
    EXPECT_EQ(look.value("General", "TestName", "*", 255), "T");
    EXPECT_EQ(look.section("Q200").setting("question"), "q200");
    EXPECT_EQ(IniSnapshot(path).value("General", "TestName", "*", 255), "Nov");
    EXPECT_EQ(IniSnapshot(path).section("Q200").value("Question", "*", 255), "*");
}

TEST_P(IniFreshnessTest, ParallelReadersAgree) {
    std::vector<QString> paths;
    for (int i = 0; i < 40; ++i)
        paths.push_back(folder.write(QStringLiteral("p%1.ini").arg(i),
                                     QStringLiteral("[G]\r\nA=v%1\r\n").arg(i).toLatin1()));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                const int i = (round * 7 + t) % int(paths.size());
                if (read(paths[size_t(i)]) != QStringLiteral("v%1").arg(i))
                    ++wrong;
                if (t == 0 && round % 50 == 0)
                    ClearIniCache();
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
