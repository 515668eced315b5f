// SPDX-License-Identifier: GPL-3.0-or-later
#include "paths.h"

#include "testfolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace calvex;

namespace {

// Checks how path text is cleaned, joined and matched against the disk, and which folder supplies
// the settings. The first two tests work on strings alone; their expected values use forward
// slashes and pass through QDir::toNativeSeparators. The lookup tests build a small mixed-case
// tree afresh for each test and ask for it under other spellings. The last test lays out an
// installation with a link and a copy beside it.
TEST(Paths, NativePath) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"a\\b/c.tst", "a/b/c.tst"},
        {"\\quiz_files\\p.bmp", "/quiz_files/p.bmp"},
        {"tests\\", "tests/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NativePath(c.in), QDir::toNativeSeparators(c.out)) << c.in;
}

// Separators at the joint collapse to one, whichever side brings them: "a//" with "//b" gives
// "a/b". An empty side adds none, so a relative path stays relative, yet a folder of just "/" must
// survive as the root.
TEST(Paths, JoinPathUsesOneSeparator) {
    const struct {
        const char* folder;
        const char* relative;
        const char* out;
    } cases[] = {
        {"a", "b", "a/b"},
        {"a/", "b", "a/b"},
        {"a\\", "\\b\\c", "a/b/c"},
        {"a//", "//b", "a/b"},
        {"/", "tests", "/tests"},
        {"", "b", "b"},
        {"a", "", "a"},
        {"/", "", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinPath(c.folder, c.relative), QDir::toNativeSeparators(c.out))
            << c.folder << " + " << c.relative;
}

class ResolvePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("Tests/QUIZ.TST", "x");
        folder.write("Tests/quiz_files/Pic.BMP", "x");
    }
    QString native(const QString& relative) const { return NativePath(folder.path() + "/" + relative); }
    TestFolder folder;
};

// Each part is matched by itself, folders as well as the file, and the answer takes the disk's
// spelling. "." and ".." stay in the text, while a trailing separator is dropped.
TEST_F(ResolvePathTest, FindsNamesWrittenInAnotherCase) {
    const struct {
        const char* asked;
        const char* found;
    } cases[] = {
        {"tests/quiz.tst", "Tests/QUIZ.TST"},
        {"TESTS\\Quiz.Tst", "Tests/QUIZ.TST"},
        {"Tests/QUIZ.TST", "Tests/QUIZ.TST"},
        {"tests\\QUIZ_FILES\\pic.bmp", "Tests/quiz_files/Pic.BMP"},
        {"tests/./quiz_files/../quiz.tst", "Tests/./quiz_files/../QUIZ.TST"},
        {"tests", "Tests"},
        {"tests/", "Tests"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolvePath(folder.path() + "\\" + c.asked), native(c.found)) << c.asked;
}

// One part that is not found undoes the whole correction: "tests/quiz.tst/x" must not come back
// half corrected as "Tests/QUIZ.TST/x", but as asked, with only its separators changed.
TEST_F(ResolvePathTest, MissingNamesGiveTheInput) {
    for (const char* asked : {"tests/none.tst", "none/quiz.tst", "tests/quiz.tst/x", "tests\\quiz"}) {
        const QString input = folder.path() + "\\" + asked;
        EXPECT_EQ(ResolvePath(input), NativePath(input)) << asked;
    }
    EXPECT_EQ(ResolvePath(""), "");
}

// Only the package's own program folder, however it is reached, reads its
// settings from the settings folder; a copy anywhere else is a program folder
// like any other.
TEST(Paths, OnlyThePackagesProgramFolderIsInstalled) {
    TestFolder root;
    const InstalledLayout layout{root.filePath(QStringLiteral("opt/calvex")), root.filePath(QStringLiteral("etc")),
                                 root.filePath(QStringLiteral("tests"))};
    for (const QString& folder : {layout.ProgramFolder, layout.ConfigFolder, layout.TestsFolder})
        ASSERT_TRUE(QDir().mkpath(folder));
    const QString link = root.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(layout.ProgramFolder, link));
    const QString copy = root.filePath(QStringLiteral("copy"));
    ASSERT_TRUE(QDir().mkpath(copy));
    InstalledLayout noTests = layout;
    noTests.TestsFolder.clear();
    // This folder is never created, and its case asks for the very path the layout names. Equal
    // text is therefore not enough; the folder has to exist.
    InstalledLayout gone = layout;
    gone.ProgramFolder = root.filePath(QStringLiteral("gone"));

    const struct {
        const char* what;
        QString folder;
        InstalledLayout layout;
        bool installed;
    } cases[] = {
        {"the program folder", layout.ProgramFolder, layout, true},
        {"with a trailing separator", layout.ProgramFolder + QLatin1Char('/'), layout, true},
        {"through a link", link, layout, true},
        {"a copied program folder", copy, layout, false},
        {"no program folder", QString(), layout, false},
        {"a layout without a tests folder", layout.ProgramFolder, noTests, false},
        {"a program folder that is gone", gone.ProgramFolder, gone, false},
        {"a test's folder under the build's layout", copy, PackageLayout(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsInstalledProgramFolder(c.folder, c.layout), c.installed) << c.what;
        // The answer above decides this one: ConfigFolder when installed, otherwise the folder
        // exactly as given, even when it is empty.
        EXPECT_EQ(SettingsFolder(c.folder, c.layout), c.installed ? c.layout.ConfigFolder : c.folder) << c.what;
    }
}

}  // namespace
