#include "paths.h"

#include "testfolder.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace calvex;

namespace {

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

TEST_F(ResolvePathTest, MissingNamesGiveTheInput) {
    for (const char* asked : {"tests/none.tst", "none/quiz.tst", "tests/quiz.tst/x", "tests\\quiz"}) {
        const QString input = folder.path() + "\\" + asked;
        EXPECT_EQ(ResolvePath(input), NativePath(input)) << asked;
    }
    EXPECT_EQ(ResolvePath(""), "");
}

}  // namespace
