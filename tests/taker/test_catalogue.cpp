// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue scan: which files are listed, in which order, with what values.
#include "catalogue.h"
#include "stationkit.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace calvex;

namespace {

// Reduces a catalogue to its displayed texts, so that one comparison checks content, order and
// number of entries together.
QStringList names(const QVector<TestInfo>& catalogue) {
    QStringList out;
    for (const TestInfo& t : catalogue)
        out << CatalogueItemText(t);
    return out;
}

// Three spellings of the extension are listed. Other endings, names starting with a dot, files in
// subfolders and a directory that is itself called folder.tst stay out.
TEST(Catalogue, ListsTstFilesOfAnyCaseSortedWithoutCase) {
    StationKit kit;
    kit.test("tests/beta.tst", "Beta", "5");
    kit.test("tests/Alpha.TST", "Alpha", "5");
    kit.test("tests/gamma.Tst", "Gamma", "5");
    kit.test("tests/delta.tst.bak", "Delta", "5");
    kit.test("tests/epsilon.txt", "Epsilon", "5");
    kit.test("tests/.hidden.tst", "Hidden", "5");
    kit.test("tests/sub/inner.tst", "Inner", "5");
    kit.test("tests/.secret/inner.tst", "Secret", "5");
    QDir(kit.folder.path()).mkpath("tests/folder.tst");
    const QVector<TestInfo> catalogue = ScanCatalogue(kit.state.TestsFolder);
    EXPECT_EQ(names(catalogue), (QStringList{"Alpha (T-1)", "Beta (T-1)", "Gamma (T-1)"}));
    EXPECT_TRUE(HasTestFiles(kit.state.TestsFolder));
}

// Files are taken in the order a person reads their names, whatever the
// case: an order by character codes would put "B.tst" before "a.tst".
TEST(Catalogue, FileOrderIgnoresCase) {
    // The test names are chosen so that sorting by them would give Drugi, Prvi, Treći; only the
    // file order a, B, c gives the result expected below.
    StationKit kit;
    kit.test("tests/B.tst", "Drugi", "5");
    kit.test("tests/c.tst", "Treći", "5");
    kit.test("tests/a.tst", "Prvi", "5");
    EXPECT_EQ(names(ScanCatalogue(kit.state.TestsFolder)),
              (QStringList{"Prvi (T-1)", "Drugi (T-1)", QString::fromUtf8("Treći (T-1)")}));
}

// The kit sets TestsFolder while the folder does not exist yet, and test() does not refresh it.
// The scan therefore has to cope with the letter case the folder was later made in.
TEST(Catalogue, TestsFolderFoundWhateverItsCase) {
    for (const char* folderName : {"tests", "Tests", "TESTS"}) {
        StationKit kit;
        kit.test(QStringLiteral("%1/a.tst").arg(folderName), "A", "5");
        const QVector<TestInfo> catalogue = ScanCatalogue(kit.state.TestsFolder);
        // Guards catalogue[0] below; a failure ends the whole test, not just this round of the
        // loop.
        ASSERT_EQ(catalogue.size(), 1) << folderName;
        EXPECT_TRUE(QFile::exists(catalogue[0].FilePath)) << folderName;
        EXPECT_TRUE(HasTestFiles(kit.state.TestsFolder)) << folderName;
    }
}

// First there is no tests folder at all, then one that holds just a text file and a directory with
// a .tst name.
TEST(Catalogue, NoFolderOrNoTestFilesMeansNoTests) {
    StationKit kit;
    EXPECT_FALSE(HasTestFiles(kit.state.TestsFolder));
    EXPECT_TRUE(ScanCatalogue(kit.state.TestsFolder).isEmpty());
    kit.folder.write("tests/notes.txt", "x");
    QDir(kit.folder.path()).mkpath("tests/only.tst");
    EXPECT_FALSE(HasTestFiles(kit.state.TestsFolder));
}

// Each file tries another form of the values: plain, fractional, missing code, numbers with odd
// text, and empty.
TEST(Catalogue, ValuesOfEachEntry) {
    StationKit kit;
    kit.test("tests/a.tst", "Matematika", "20", "45", "MATH-01");
    kit.test("tests/b.tst", "Dugačka šifra", "12.5", "13.5", "ABCDEFGHIJKL");
    kit.test("tests/c.tst", "Bez šifre", "7", "10", QString());
    kit.test("tests/d.tst", "Brojevi", "12abc", "&H1E", "X");
    kit.test("tests/e.tst", "Prazno", "", "", "");
    const QVector<TestInfo> c = ScanCatalogue(kit.state.TestsFolder);
    ASSERT_EQ(c.size(), 5);
    EXPECT_EQ(CatalogueItemText(c[0]), "Matematika (MATH-01)");
    EXPECT_EQ(c[0].QuestionCount, 20);
    EXPECT_EQ(c[0].SuggestedTime, 45);
    EXPECT_EQ(c[0].PassPercent, 50);
    // The twelve letters of the code are cut to the first ten.
    EXPECT_EQ(CatalogueItemText(c[1]), QString::fromUtf8("Dugačka šifra (ABCDEFGHIJ)"));
    EXPECT_EQ(c[1].QuestionCount, 12);  // halves go to the even neighbour
    EXPECT_EQ(c[1].SuggestedTime, 14);
    // A missing TestCode line shows as "*", while the empty one in e.tst shows as "()".
    EXPECT_EQ(CatalogueItemText(c[2]), QString::fromUtf8("Bez šifre (*)"));
    // Reading stops at the first character that is no digit, so "12abc" gives 12.
    EXPECT_EQ(c[3].QuestionCount, 12);
    // "&H1E" is read as hexadecimal: 1 x 16 + 14 = 30.
    EXPECT_EQ(c[3].SuggestedTime, 30);
    EXPECT_EQ(CatalogueItemText(c[4]), "Prazno ()");
    EXPECT_EQ(c[4].QuestionCount, 0);
    EXPECT_EQ(c[4].SuggestedTime, 0);
    EXPECT_EQ(QDir::cleanPath(c[2].FilePath), QDir::cleanPath(kit.folder.filePath("tests/c.tst")));
}

TEST(Catalogue, FilesWithoutATestNameAreSkippedAndNumberingCloses) {
    StationKit kit;
    kit.test("tests/a.tst", "Prvi", "5");
    kit.test("tests/b.tst", QString(), "5");  // no TestName line
    kit.test("tests/c.tst", "*", "5");        // exactly "*"
    kit.test("tests/c1.tst", "\"*\"", "5");   // the reader takes the quotes off
    kit.test("tests/c2.tst", "  *  ", "5");   // and the blanks
    kit.test("tests/c3.tst", "**", "5");      // only a lone "*" means no test
    // The length is passed because the data begins with a zero byte, which would otherwise end it
    // at once.
    kit.folder.write("tests/d.tst", QByteArray("\x00\xff garbage \r\n[General\r\n", 22));
    kit.folder.write("tests/e.tst", "");
    kit.test("tests/f.tst", "", "5");  // empty name is still a test
    kit.test("tests/g.tst", "Drugi", "5");
    const QVector<TestInfo> c = ScanCatalogue(kit.state.TestsFolder);
    // Four of the ten files remain, with no gaps where the others were skipped; " (T-1)" is f.tst
    // with its empty name.
    EXPECT_EQ(names(c), (QStringList{"Prvi (T-1)", "** (T-1)", " (T-1)", "Drugi (T-1)"}));
}

// A file beyond the readers' size bound (damaged, or not a test at all) is
// skipped without reading it, and the scan goes on.
TEST(Catalogue, HugeFileIsSkipped) {
    StationKit kit;
    kit.test("tests/a.tst", "Prvi", "5");
    // One byte over 256 MiB. The head is a valid general section with a name, so nothing but the
    // size can keep this file out.
    kit.folder.writeSparse("tests/b.tst", "[General]\r\nTestName=Ogroman\r\nQuestionCount=5\r\n",
                           256ll * 1024 * 1024 + 1);
    kit.test("tests/c.tst", "Drugi", "5");
    EXPECT_EQ(names(ScanCatalogue(kit.state.TestsFolder)), (QStringList{"Prvi (T-1)", "Drugi (T-1)"}));
}

// The fields hold -32768 to 32767. 40000 cut down to 16 bits would come out as -25536, but such
// values have to read as 0, and the good count of 3 beside a bad time has to survive.
TEST(Catalogue, ValuesBeyondSixteenBitsReadAsZeroAndTheScanGoesOn) {
    StationKit kit;
    kit.test("tests/a.tst", "Veliki", "40000", "-99999", "X");
    kit.test("tests/b.tst", "Sledeći", "3", "1e30", "Y");
    const QVector<TestInfo> c = ScanCatalogue(kit.state.TestsFolder);
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0].QuestionCount, 0);
    EXPECT_EQ(c[0].SuggestedTime, 0);
    EXPECT_EQ(c[1].QuestionCount, 3);
    EXPECT_EQ(c[1].SuggestedTime, 0);
}

// The displayed text has only name and code, so these two look alike although their counts and
// times differ; FilePath tells them apart.
TEST(Catalogue, TwoEqualNamesAreTwoEntries) {
    StationKit kit;
    kit.test("tests/a.tst", "Isti", "5", "10", "K");
    kit.test("tests/b.tst", "Isti", "9", "20", "K");
    const QVector<TestInfo> c = ScanCatalogue(kit.state.TestsFolder);
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(CatalogueItemText(c[0]), CatalogueItemText(c[1]));
    EXPECT_NE(c[0].FilePath, c[1].FilePath);
}

// By character code "č" and "Ć" would come after "d"; here they must sort before "dan". Their
// place relative to "Cvet" is left open.
TEST(Catalogue, SortsLikeAListBoxWithoutRegardToCase) {
    QStringList items{"beta", "Alfa", "čas", "Cvet", "ALFA", "dan", "Ćup"};
    std::sort(items.begin(), items.end(), LessNoCase);
    ASSERT_EQ(items.size(), 7);
    EXPECT_EQ(items.indexOf("beta"), 2);
    EXPECT_LT(items.indexOf("Cvet"), items.indexOf("dan"));
    EXPECT_LT(items.indexOf(QString::fromUtf8("čas")), items.indexOf("dan"));
    EXPECT_LT(items.indexOf(QString::fromUtf8("Ćup")), items.indexOf("dan"));
    // The two are equal without case and std::sort keeps no order among equals, so either may come
    // first.
    EXPECT_TRUE(items.indexOf("Alfa") < 2 && items.indexOf("ALFA") < 2);
}

}  // namespace
