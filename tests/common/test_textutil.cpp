// SPDX-License-Identifier: GPL-3.0-or-later
#include "textutil.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <limits>

using namespace calvex;

namespace {

// Table and spot checks for helpers that split paths, pick a delimited field, read a number from
// the start of a text, round halves to even and narrow to 16 or 32 bits. The tables hold plain C
// strings; each loop converts a row to QString and streams the input, so a failure names its row.
// The number helpers form a chain: LeadingNumber may return infinity, and ToInt16 or ToInt32 must
// then give no value. The locale test changes process-wide state and has to put it back.
struct PathCase {
    const char* path;
    const char* fileName;
    const char* folder;
    // The path up to its last dot, folder included; empty when there is no dot, so "name" gives ""
    // and not "name".
    const char* cut;
};

// Both slash kinds separate, even mixed in one path, and the last of either ends the folder.
const PathCase kPaths[] = {
    {R"(C:\tests\a.tst)", "a.tst", R"(C:\tests\)", R"(C:\tests\a)"},
    {"a.tst", "a.tst", "", "a"},
    {R"(C:\tests\)", "", R"(C:\tests\)", ""},
    {"/home/u/tests/a.tst", "a.tst", "/home/u/tests/", "/home/u/tests/a"},
    {R"(C:\x/y\quiz.final.tst)", "quiz.final.tst", R"(C:\x/y\)", R"(C:\x/y\quiz.final)"},
    {R"(C:\my.dir\name)", "name", R"(C:\my.dir\)", R"(C:\my)"},  // a folder's dot counts
    {"name", "name", "", ""},
    {"", "", "", ""},
    {"\\", "", "\\", ""},
};

TEST(PathRoutines, SplitAndCut) {
    for (const PathCase& c : kPaths) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(ExtractFileName(path), QString::fromUtf8(c.fileName)) << c.path;
        EXPECT_EQ(ExtractFilePath(path), QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(CutExtension(path), QString::fromUtf8(c.cut)) << c.path;
        // The folder keeps its trailing separator, so the two parts join back into the exact path.
        EXPECT_EQ(ExtractFilePath(path) + ExtractFileName(path), path) << c.path;
    }
}

struct ParseCase {
    const char* text;
    // Counts from 1; zero and negative numbers give an empty result.
    int field;
    const char* delim;
    const char* expected;
};

// An empty field and a field past the end both give "", so a caller cannot tell them apart: field
// 2 of "a,,b" looks like field 3 of "1,3".
const ParseCase kParse[] = {
    {"1,3", 1, ",", "1"},
    {"1,3", 2, ",", "3"},
    {"1,3", 3, ",", ""},
    {"", 1, ",", ""},
    {"a,,b", 2, ",", ""},
    {"a,,b", 3, ",", "b"},
    {"any text", 0, ",", ""},
    {"any text", -5, ",", ""},
    {"a::b", 2, "::", "b"},
    {"a::b", 3, "::", ""},
    {"a::b", 1, "::", "a"},
    {"x;y", 2, "", ""},  // empty delimiter means ","
    {"x,y", 2, "", "y"},
    {"1,2,3,4,5,6,7,8,9", 9, ",", "9"},
    {"a,b", 32767, ",", ""},
    {"a,b,", 3, ",", ""},
    {"aaa", 2, "aa", ""},  // the second search starts after the first match
};

TEST(Parse, Fields) {
    for (const ParseCase& c : kParse) {
        EXPECT_EQ(parse(QString::fromUtf8(c.text), c.field, QString::fromUtf8(c.delim)),
                  QString::fromUtf8(c.expected))
            << '"' << c.text << "\" field " << c.field << " delim \"" << c.delim << '"';
    }
}

struct NumberCase {
    const char* text;
    double expected;
};

// Blanks, tabs and newlines are skipped even between digits, so " 1 2" is 12. An exponent without
// digits is dropped ("1e+" is 1), and a sign before "&H" gives 0.
const NumberCase kNumbers[] = {
    {"12abc", 12},
    {" 1 2", 12},
    {"\t1\n2", 12},
    {"&H1F", 31},
    {"&h1f", 31},
    {"&O17", 15},
    {"&HZ", 0},
    {"&", 0},
    {"&X12", 0},
    {"1e2", 100},
    {"1E+2", 100},
    {"1D2", 100},
    {"25e-1", 2.5},
    {"1e", 1},
    {"1e+", 1},
    {"1ex", 1},
    {"12,5", 12},
    {"12.5", 12.5},
    {".5", 0.5},
    {"1.2.3", 1.2},
    {"-3", -3},
    {"+3", 3},
    {"- 3", -3},
    {"--3", 0},
    {"-", 0},
    {"+", 0},
    {"-.5", -0.5},
    {"1.e2", 100},
    {"&H", 0},
    {"& h 1f", 31},
    {"&HFFFF", 65535},  // unsigned, not -1
    {"-&H10", 0},
    {".", 0},
    {"*", 0},
    {"", 0},
    {"abc12", 0},
    {"\r12", 0},  // a carriage return is not skipped
    {"1\r2", 1},
    {"0001", 1},
    {"1e-999", 0},
};

TEST(LeadingNumber, Table) {
    for (const NumberCase& c : kNumbers)
        EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromUtf8(c.text)), c.expected) << '"' << c.text << '"';
}

TEST(LeadingNumber, HugeInputsStayFinite) {
    // Never a crash or a hang; out-of-range magnitudes give infinity.
    EXPECT_TRUE(std::isinf(LeadingNumber(QString(400, QLatin1Char('9')))));
    EXPECT_TRUE(std::isinf(LeadingNumber(QStringLiteral("1e999"))));
    EXPECT_TRUE(std::isinf(LeadingNumber(QStringLiteral("-1e999"))));
    // isinf accepts either sign, so the sign needs its own check.
    EXPECT_LT(LeadingNumber(QStringLiteral("-1e999")), 0);
    // This exponent does not fit a 64-bit integer; if it wrapped, the result could come out small
    // or zero instead of infinite.
    EXPECT_TRUE(std::isinf(LeadingNumber(QStringLiteral("1e99999999999999999999999"))));
    EXPECT_EQ(LeadingNumber(QStringLiteral("1e-99999999999999999999999")), 0);
    EXPECT_TRUE(std::isinf(LeadingNumber(QStringLiteral("&H") + QString(400, QLatin1Char('F')))));
    // Many leading zeros before a small number still read exactly.
    EXPECT_EQ(LeadingNumber(QString(5000, QLatin1Char('0')) + QStringLiteral("7")), 7);
    // The 1 stands at decimal place 401, so the value is 10^(410-401) = 1e9. Converting the digits
    // before applying the exponent would underflow to 0.
    EXPECT_EQ(LeadingNumber(QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1e410")),
              1e9);
    // 300 digits fit a double.
    EXPECT_NEAR(LeadingNumber(QStringLiteral("1") + QString(300, QLatin1Char('0'))), 1e300, 1e286);
    // Casting an infinite double to an integer is undefined in C++, so the range must be checked
    // before the cast.
    EXPECT_FALSE(ToInt16(LeadingNumber(QStringLiteral("1e999"))).has_value());
    EXPECT_FALSE(ToInt32(LeadingNumber(QString(400, QLatin1Char('9')))).has_value());
}

TEST(LeadingNumber, DecimalPointIgnoresLocale) {
    // A locale with a decimal comma must not change what "." means.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale returns null and leaves the locale as it was, so the skip has nothing to
    // restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "sr_RS.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_DOUBLE_EQ(LeadingNumber(QStringLiteral("1.5")), 1.5);
    EXPECT_DOUBLE_EQ(LeadingNumber(QStringLiteral("1,5")), 1);
    // Reached even after a failed check, because EXPECT macros do not leave the test; an ASSERT
    // above would leak the locale into later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Rounding, HalvesGoToEven) {
    // 1e20 is beyond a 64-bit integer, so rounding cannot pass through one. For -0.4, a result of
    // -0.0 also passes, since it compares equal to 0.
    const struct {
        double in, out;
    } cases[] = {{2.5, 2},   {3.5, 4},   {12.5, 12}, {13.5, 14}, {-2.5, -2}, {-3.5, -4},
                 {0.5, 0},   {1.5, 2},   {2.4999, 2}, {2.5001, 3}, {-0.4, 0},  {7, 7},
                 {1e20, 1e20}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""))));
}

// The limit applies to the rounded value: 32767.4 exceeds the maximum but is accepted as 32767.
TEST(Conversion, SixteenBitRangeAndOverflow) {
    EXPECT_EQ(ToInt16(12.5), qint16(12));
    EXPECT_EQ(ToInt16(13.5), qint16(14));
    EXPECT_EQ(ToInt16(32767), qint16(32767));
    EXPECT_EQ(ToInt16(32767.5), std::nullopt);  // rounds to 32768
    EXPECT_EQ(ToInt16(32767.4), qint16(32767));
    EXPECT_EQ(ToInt16(-32768.5), qint16(-32768));  // halves to even stays in range
    EXPECT_EQ(ToInt16(-32769), std::nullopt);
    EXPECT_EQ(ToInt16(40000), std::nullopt);
    EXPECT_EQ(ToInt16(std::numeric_limits<double>::infinity()), std::nullopt);
    // NaN fails every ordered comparison, so a test for "below minimum or above maximum" alone
    // would let it through.
    EXPECT_EQ(ToInt16(std::nan("")), std::nullopt);
}

TEST(Conversion, ThirtyTwoBitRangeAndOverflow) {
    EXPECT_EQ(ToInt32(2147483647.0), qint32(2147483647));
    // Halfway between an odd and an even number, it rounds up to 2147483648, one past the maximum.
    EXPECT_EQ(ToInt32(2147483647.5), std::nullopt);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int before the minus is
    // applied.
    EXPECT_EQ(ToInt32(-2147483648.0), qint32(-2147483647 - 1));
    EXPECT_EQ(ToInt32(-2147483649.0), std::nullopt);
    EXPECT_EQ(ToInt32(-2147483648.5), qint32(-2147483647 - 1));  // even neighbour in range
    EXPECT_EQ(ToInt32(-2147483649.5), std::nullopt);
    EXPECT_EQ(ToInt32(90.5), qint32(90));
    EXPECT_EQ(ToInt32(-std::numeric_limits<double>::infinity()), std::nullopt);
}

}  // namespace
