// SPDX-License-Identifier: GPL-3.0-or-later
#include "recordingsurface.h"
#include "report.h"
#include "reportstate.h"

#include <ostream>
#include <gtest/gtest.h>

using namespace calvex;

namespace {

const QDate kDate(2024, 3, 7);
constexpr double kW = 10000;  // printable width and height used throughout
constexpr double kH = 15000;

// One expected text call. x and y are in page units, the same as kW and kH, and x is the left edge
// even for centred or right-aligned text.
struct Row {
    QString text;
    double x, y, size;
    bool bold;
};

// Uses the printout layout unless a test passes a sheet mapping. The calls come back in drawing
// order, which the index-based checks below depend on.
RecordingSurface Draw(const ReportData& data, const ReportMapping& mapping = PrintoutMapping(kW, kH)) {
    RecordingSurface s;
    DrawResultsPage(s, data, mapping);
    return s;
}

void ExpectRows(const RecordingSurface& s, const QList<Row>& rows) {
    const auto texts = s.texts();
    // A count mismatch ends this helper before the loop can index past the shorter list. The
    // calling test carries on.
    ASSERT_EQ(texts.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        // Adds the row number and text to a failure message, as the checks are shared by all rows.
        SCOPED_TRACE(QStringLiteral("row %1: %2").arg(i).arg(rows[i].text).toStdString());
        EXPECT_EQ(texts[i].text, rows[i].text);
        EXPECT_DOUBLE_EQ(texts[i].x, rows[i].x);
        EXPECT_DOUBLE_EQ(texts[i].y, rows[i].y);
        EXPECT_DOUBLE_EQ(texts[i].size, rows[i].size);
        EXPECT_EQ(texts[i].bold, rows[i].bold);
        EXPECT_EQ(texts[i].face, QStringLiteral("Arial"));
        EXPECT_FALSE(texts[i].italic);
    }
}

// For example, POLOŽIO at size 28 is 7 * 28 * 10 = 1960 wide, so on a page of 10000 it starts at
// 4020.
double Centred(const QString& text, double size, double w = kW) { return (w - text.size() * size * 10) / 2; }
// Gives the left edge of text that must end at edge: "10" at size 10 is 200 wide, so against 8200
// it starts at 8000.
double RightTo(double edge, const QString& text, double size) { return edge - text.size() * size * 10; }

class ReportTest : public ::testing::Test {
protected:
    TestFolder folder;
    StationState state = ReportState(folder);
    // Gathers afresh on each call, so the result reflects the state as it is at that moment.
    ReportData data() const { return GatherReportData(state, kDate); }
};

TEST_F(ReportTest, EveryRowInOrderWithItsFontAndPlace) {
    const auto s = Draw(data());
    const QString name = QStringLiteral("Žarko Petrović");
    const QString code = QStringLiteral("Šifra korisnika: A-17");
    const QString address = QStringLiteral("Kneza Miloša 12, Beograd");
    const QString contact = QStringLiteral("011 123 456, zarko@example.rs");
    const QString company = QStringLiteral("Obrazovni centar Đerdap, Kladovo");
    // The values end as far from the right edge of the page as the labels start from the left, at
    // 10000 - 1800 = 8200.
    const double valueEdge = kW - 1800;
    // The order is that of drawing, not of height on the page: the header at 1080 comes after the
    // three test rows. Rows at size 10 are 230 apart, as in 2880, 3110 and 3340. The company name
    // starts one of its own lines below the bottom margin, at 15000 - 1080 + 276 = 14196.
    ExpectRows(s, {
        {QStringLiteral("Ispit: Osnove računara"), 1080, 2880, 10, true},
        {QStringLiteral("Šifra ispita: OR-1"), 1080, 3110, 10, false},
        {QStringLiteral("Datum: 07.03.2024"), 1080, 3340, 10, false},
        {QStringLiteral("Calvex"), 1080, 1080, 20, true},
        {name, Centred(name, 12), 5760, 12, true},
        {code, Centred(code, 10), 5990, 10, false},
        {address, Centred(address, 10), 5990 + 1.2 * 230, 10, false},
        {contact, Centred(contact, 10), 5990 + 1.2 * 230 + 230, 10, false},
        {QStringLiteral("POLOŽIO"), Centred(QStringLiteral("POLOŽIO"), 28), 7200, 28, true},
        {QStringLiteral("Ukupno pitanja:"), 1800, 8640, 10, false},
        {QStringLiteral("10"), RightTo(valueEdge, QStringLiteral("10"), 10), 8640, 10, false},
        {QStringLiteral("Odgovoreno:"), 1800, 8870, 10, false},
        {QStringLiteral("9"), RightTo(valueEdge, QStringLiteral("9"), 10), 8870, 10, false},
        {QStringLiteral("Neodgovoreno:"), 1800, 9100, 10, false},
        {QStringLiteral("1"), RightTo(valueEdge, QStringLiteral("1"), 10), 9100, 10, false},
        {QStringLiteral("Potrebno:"), 1800, 9330, 10, true},
        {QStringLiteral("70%"), RightTo(valueEdge, QStringLiteral("70%"), 10), 9330, 10, true},
        {QStringLiteral("Tačno:"), 1800, 9560, 10, true},
        {QStringLiteral("8 (80%)"), RightTo(valueEdge, QStringLiteral("8 (80%)"), 10), 9560, 10, true},
        {QStringLiteral("Netačno:"), 1800, 9790, 10, true},
        {QStringLiteral("2 (20%)"), RightTo(valueEdge, QStringLiteral("2 (20%)"), 10), 9790, 10, true},
        {QStringLiteral("Ispitivač"), 1080, 11520, 10, false},
        {QStringLiteral("Ispitanik"), RightTo(kW - 1080, QStringLiteral("Ispitanik"), 10), 11520, 10, false},
        {company, Centred(company, 12), kH - 1080 + 12 * 23, 12, false},
    });

    const auto lines = s.lines();
    ASSERT_EQ(lines.size(), 3);
    // The header rule spans both margins, from 1080 to 8920. The other two are 2880 long and lie
    // 720 below the Ispitivač and Ispitanik labels, one against each margin.
    const double expected[3][4] = {{1080, 1800, kW - 1080, 1800},
                                   {1080, 12240, 3960, 12240},
                                   {kW - 1080 - 2880, 12240, kW - 1080, 12240}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(lines[i].x, expected[i][0]);
        EXPECT_DOUBLE_EQ(lines[i].y, expected[i][1]);
        EXPECT_DOUBLE_EQ(lines[i].x2, expected[i][2]);
        EXPECT_DOUBLE_EQ(lines[i].y2, expected[i][3]);
        EXPECT_EQ(lines[i].lineWidth, 2);
    }
}

// The optional examinee rows close up: each stands one line below the last
// one drawn, the address 1.2 lines.
struct ExamineeCase {
    const char* name;
    // An empty string means that the row, or that half of the contact row, is left out.
    QString userCode, address, phone, email;
    QList<QPair<QString, double>> rows;  // rows 7 to 9 as drawn, with their y
};

// Case names keep the test list readable (no byte dumps).
void PrintTo(const ExamineeCase& c, std::ostream* os) { *os << c.name; }

class ExamineeRows : public ::testing::TestWithParam<ExamineeCase> {};

TEST_P(ExamineeRows, OptionalRowsCloseUp) {
    const ExamineeCase& c = GetParam();
    TestFolder folder;
    StationState state = ReportState(folder);
    // These replace the values from ReportState before gathering, so each case controls exactly
    // which optional rows exist.
    state.Examinee.UserCode = c.userCode;
    state.Examinee.Address = c.address;
    state.Examinee.Phone = c.phone;
    state.Examinee.Email = c.email;
    const auto s = Draw(GatherReportData(state, kDate));

    const auto texts = s.texts();
    // The index counts from zero: three test rows and the header take 0 to 3.
    const int nameAt = 4;  // rows 1 to 4 come first
    ASSERT_EQ(texts[nameAt].text, state.Examinee.Name);
    // Makes sure the verdict can be indexed. With two optional rows it sits at 4 + 1 + 2 = 7, so
    // at least 8 texts are needed.
    ASSERT_GE(texts.size(), nameAt + 1 + c.rows.size() + 1);
    for (int i = 0; i < c.rows.size(); ++i) {
        const auto& t = texts[nameAt + 1 + i];
        EXPECT_EQ(t.text, c.rows[i].first);
        EXPECT_DOUBLE_EQ(t.y, c.rows[i].second) << t.text.toStdString();
        EXPECT_DOUBLE_EQ(t.x, Centred(t.text, 10));
    }
    // The verdict keeps its place whatever came before it.
    EXPECT_EQ(texts[nameAt + 1 + c.rows.size()].text, QStringLiteral("POLOŽIO"));
    EXPECT_DOUBLE_EQ(texts[nameAt + 1 + c.rows.size()].y, 7200);
}

// The gap belongs to the row being drawn, not to the one above it. An address right after the name
// lands at 5760 + 276 = 6036, while a contact row there lands at 5760 + 230 = 5990. Phone and
// email share a row, and the comma appears when both are present.
INSTANTIATE_TEST_SUITE_P(
    Report, ExamineeRows,
    ::testing::Values(
        ExamineeCase{"nothing_but_the_name", "", "", "", "", {}},
        ExamineeCase{"address_without_user_code", "", "Ulica 1", "", "",
                     {{QStringLiteral("Ulica 1"), 5760 + 1.2 * 230}}},
        ExamineeCase{"phone_only", "", "", "011 222", "", {{QStringLiteral("011 222"), 5990}}},
        ExamineeCase{"email_only", "", "", "", "a@b.rs", {{QStringLiteral("a@b.rs"), 5990}}},
        ExamineeCase{"phone_and_email", "", "", "011 222", "a@b.rs",
                     {{QStringLiteral("011 222, a@b.rs"), 5990}}},
        ExamineeCase{"code_and_contact", "K9", "", "", "a@b.rs",
                     {{QStringLiteral("Šifra korisnika: K9"), 5990}, {QStringLiteral("a@b.rs"), 6220}}}),
    [](const auto& test) { return std::string(test.param.name); });

// Figures and the verdict text, computed as the results window computes them.
struct FiguresCase {
    const char* name;
    // wrong counts answers given and wrong, so unanswered questions are asked - correct - wrong.
    // The printed incorrect figure is asked - correct and includes the unanswered ones.
    int asked, correct, wrong, pass;
    bool female;
    QString verdict;
    QStringList values;  // questions, answered, unanswered, needed, correct, incorrect
};

void PrintTo(const FiguresCase& c, std::ostream* os) { *os << c.name; }

class FiguresRows : public ::testing::TestWithParam<FiguresCase> {};

TEST_P(FiguresRows, ValuesAndVerdict) {
    const FiguresCase& c = GetParam();
    TestFolder folder;
    StationState state = ReportState(folder);
    // The report takes its question count and pass mark from the selected test, which is entry 0
    // in this state.
    state.TestCatalogue[0].AskedCount = static_cast<qint16>(c.asked);
    state.TestCatalogue[0].PassPercent = static_cast<qint16>(c.pass);
    state.Results.Correct = static_cast<qint16>(c.correct);
    state.Results.AnsweredWrong = static_cast<qint16>(c.wrong);
    state.Examinee.Female = c.female;
    const auto s = Draw(GatherReportData(state, kDate));

    const auto* verdict = s.find(c.verdict);
    ASSERT_NE(verdict, nullptr) << c.verdict.toStdString();
    EXPECT_DOUBLE_EQ(verdict->y, 7200);
    // Must stay in the same order as FiguresCase::values, since both are read with one index.
    const QStringList labels = {QStringLiteral("Ukupno pitanja:"), QStringLiteral("Odgovoreno:"),
                                QStringLiteral("Neodgovoreno:"), QStringLiteral("Potrebno:"),
                                QStringLiteral("Tačno:"), QStringLiteral("Netačno:")};
    const auto texts = s.texts();
    for (int i = 0; i < labels.size(); ++i) {
        const auto* label = s.find(labels[i]);
        ASSERT_NE(label, nullptr);
        // find returns a pointer into s.calls, so subtracting the address of the first call gives
        // the label's index.
        const int at = static_cast<int>(label - &s.calls[0]);
        // The value is the next text drawn, on the label's line.
        const RecordingSurface::Call* value = nullptr;
        // Skips calls that are not text and stops at the first one that is.
        for (int k = at + 1; k < s.calls.size() && !value; ++k)
            if (s.calls[k].op == QLatin1String("text"))
                value = &s.calls[k];
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->text, c.values[i]) << labels[i].toStdString();
        EXPECT_DOUBLE_EQ(value->y, label->y);
    }
}

// Percentages are cut off, not rounded: 7 of 9 is 77.8 and prints as 77%, and 2 of 3 prints as
// 66%, so a pair may add up to 99. The 77 and 78 cases sit on either side of the pass mark. The 29
// of 50 case matters because 29 / 50 * 100 in double arithmetic falls just below 58, and cutting
// that off would give 57% and a failed exam.
INSTANTIATE_TEST_SUITE_P(
    Report, FiguresRows,
    ::testing::Values(
        FiguresCase{"seven_of_nine_at_77_passes", 9, 7, 0, 77, false, QStringLiteral("POLOŽIO"),
                    {"9", "7", "2", "77%", "7 (77%)", "2 (22%)"}},
        FiguresCase{"seven_of_nine_at_78_fails", 9, 7, 0, 78, false, QStringLiteral("NIJE POLOŽIO"),
                    {"9", "7", "2", "78%", "7 (77%)", "2 (22%)"}},
        FiguresCase{"none_correct_two_wrong_of_ten", 10, 0, 2, 50, false,
                    QStringLiteral("NIJE POLOŽIO"), {"10", "2", "8", "50%", "0 (0%)", "10 (100%)"}},
        FiguresCase{"female_passed", 10, 10, 0, 100, true, QStringLiteral("POLOŽILA"),
                    {"10", "10", "0", "100%", "10 (100%)", "0 (0%)"}},
        FiguresCase{"female_failed", 3, 1, 1, 34, true, QStringLiteral("NIJE POLOŽILA"),
                    {"3", "2", "1", "34%", "1 (33%)", "2 (66%)"}},
        FiguresCase{"male_failed", 3, 1, 2, 50, false, QStringLiteral("NIJE POLOŽIO"),
                    {"3", "3", "0", "50%", "1 (33%)", "2 (66%)"}},
        FiguresCase{"exactly_58_percent_at_58_passes", 50, 29, 0, 58, false, QStringLiteral("POLOŽIO"),
                    {"50", "29", "21", "58%", "29 (58%)", "21 (42%)"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ReportVerdict, KeyBySexAndOutcome) {
    // The second argument chooses between 401x and 402x, and the first sets the last digit: 0 for
    // true, 1 for false.
    EXPECT_EQ(VerdictKey(true, false), 4010);
    EXPECT_EQ(VerdictKey(false, false), 4011);
    EXPECT_EQ(VerdictKey(true, true), 4020);
    EXPECT_EQ(VerdictKey(false, true), 4021);
}

TEST(ReportWithoutFiles, NoLanguageFileLeavesOnlyBlanksAndValues) {
    TestFolder folder;
    const StationState state = ReportState(folder, /*languageFile=*/false);
    const auto s = Draw(GatherReportData(state, kDate));
    const auto texts = s.texts();
    // Missing strings do not remove rows: 3 test rows, the header, 4 examinee rows, the verdict,
    // 12 table cells, 2 labels and the company still make 24.
    ASSERT_EQ(texts.size(), 24);
    EXPECT_EQ(texts[0].text, QStringLiteral("Ispit: Osnove računara"));  // fixed on the printout
    // The blank that joins label and value is added by the code, so it stays when the label is
    // empty.
    EXPECT_EQ(texts[1].text, QStringLiteral(" OR-1"));
    EXPECT_EQ(texts[2].text, QStringLiteral(" 07.03.2024"));
    EXPECT_EQ(texts[5].text, QStringLiteral(" A-17"));
    EXPECT_EQ(texts[8].text, QString());  // verdict
    EXPECT_DOUBLE_EQ(texts[8].y, 7200);
    const QStringList values = {"10", "9", "1", "70%", "8 (80%)", "2 (20%)"};
    // Labels and values alternate from index 9, so the fourth pair (i = 3) is at 15 and 16, on the
    // line at 8640 + 690 = 9330.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(texts[9 + 2 * i].text, QString());
        EXPECT_EQ(texts[10 + 2 * i].text, values[i]);
        // An empty label still measures a line: the table keeps its spacing.
        EXPECT_DOUBLE_EQ(texts[10 + 2 * i].y, 8640 + 230 * i);
    }
    EXPECT_EQ(texts[21].text, QString());
    EXPECT_EQ(texts[22].text, QString());
}

TEST(ReportWithoutFiles, NoCompanySettingLeavesTheFootEmpty) {
    TestFolder folder;
    const StationState state = ReportState(folder, true, /*company=*/false);
    const auto s = Draw(GatherReportData(state, kDate));
    const auto texts = s.texts();
    ASSERT_FALSE(texts.isEmpty());
    // The company text is still drawn, as an empty string in its usual place and size, so it
    // remains the last call.
    EXPECT_EQ(texts.last().text, QString());
    EXPECT_DOUBLE_EQ(texts.last().y, kH - 1080 + 12 * 23);
    EXPECT_DOUBLE_EQ(texts.last().size, 12);
}

TEST(ReportWithoutQuestions, StopsBeforeTheVerdict) {
    TestFolder folder;
    StationState state = ReportState(folder);
    state.SelectedTest = 0;  // no test: nothing to take a percentage of
    const auto s = Draw(GatherReportData(state, kDate));
    const auto texts = s.texts();
    // Drawing ends after the contact row, so the verdict, the table, the lower labels with their
    // rules and the company are all absent.
    ASSERT_EQ(texts.size(), 8);  // test rows, header, examinee rows
    EXPECT_EQ(texts[0].text, QStringLiteral("Ispit: "));
    EXPECT_EQ(texts.last().text, QStringLiteral("011 123 456, zarko@example.rs"));
    // The header rule is drawn before the stop.
    EXPECT_EQ(s.lines().size(), 1);
}

// The sheet: every measure divided by the zoom divisor, key 1021 before the
// test name, month first in the date, the address one line down.
struct SheetCase {
    // Measures are divided by this, so 2 gives half size and 0.5 gives double size.
    double zoom;
    int ruleWidth;
};

void PrintTo(const SheetCase& c, std::ostream* os) { *os << "zoom " << c.zoom; }

class SheetRows : public ::testing::TestWithParam<SheetCase> {};

TEST_P(SheetRows, ScaledRowsAndTheirDifferences) {
    const double z = GetParam().zoom;
    TestFolder folder;
    StationState state = ReportState(folder);
    // Without a user code the address directly follows the name, which is where its spacing
    // differs from the printout. It also leaves 23 texts instead of 24.
    state.Examinee.UserCode.clear();
    // The drawing area is 30 twips smaller each way than the 11906 x 16838 paper, and is scaled
    // like the rest.
    const double w = 11876 / z, h = 16808 / z;
    const auto s = Draw(GatherReportData(state, kDate),
                        SheetMapping(z, w, h, state.languageString(1021)));
    const auto texts = s.texts();
    ASSERT_EQ(texts.size(), 23);
    EXPECT_EQ(texts[0].text, QStringLiteral("Test: Osnove računara"));
    EXPECT_DOUBLE_EQ(texts[0].x, 1080 / z);
    EXPECT_DOUBLE_EQ(texts[0].y, 2880 / z);
    EXPECT_DOUBLE_EQ(texts[0].size, 10 / z);
    // The seventh of March tells the two orders apart: the printout shows the same date as
    // 07.03.2024.
    EXPECT_EQ(texts[2].text, QStringLiteral("Datum: 03-07-2024"));
    EXPECT_DOUBLE_EQ(texts[3].size, 20 / z);
    EXPECT_DOUBLE_EQ(texts[4].y, 5760 / z);
    // Address one measured line below the name, not 1.2.
    EXPECT_EQ(texts[5].text, state.Examinee.Address);
    // At divisor 0.5 the font size is 20 and a line is 460 high, so the address lands at 11520 +
    // 460 = 11980.
    EXPECT_DOUBLE_EQ(texts[5].y, 5760 / z + 10 / z * 23);
    EXPECT_DOUBLE_EQ(texts[5].x, Centred(texts[5].text, 10 / z, w));
    EXPECT_DOUBLE_EQ(texts[7].size, 28 / z);
    EXPECT_DOUBLE_EQ(texts[8].x, 1800 / z);
    EXPECT_DOUBLE_EQ(texts[8].y, 8640 / z);
    EXPECT_DOUBLE_EQ(texts.last().y, h - 1080 / z + 12 / z * 23);
    const auto lines = s.lines();
    ASSERT_EQ(lines.size(), 3);
    for (const auto& l : lines)
        EXPECT_EQ(l.lineWidth, GetParam().ruleWidth);
    EXPECT_DOUBLE_EQ(lines[0].y, 1800 / z);
    // At divisor 2 the width is 5938, so the right-hand rule starts at 5938 - 540 - 1440 = 3958.
    EXPECT_DOUBLE_EQ(lines[2].x, w - 1080 / z - 2880 / z);
}

// The widths match 2 / zoom rounded to a whole number: at 0.75 that is 2.67, giving 3.
INSTANTIATE_TEST_SUITE_P(Report, SheetRows,
                         ::testing::Values(SheetCase{2, 1}, SheetCase{1, 2}, SheetCase{0.75, 3},
                                           SheetCase{0.5, 4}));

}  // namespace
