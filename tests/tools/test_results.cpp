// SPDX-License-Identifier: GPL-3.0-or-later
// calvextool results: the class table, the totals and the item figures of a
// small lab folder whose figures are worked out by hand below.
#include "classresults.h"
#include "itemanalysis.h"
#include "resultfixtures.h"
#include "resultreport.h"
#include "testfolder.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>

using namespace calvex;
using namespace resultfixtures;

namespace {

// Istorija, pass mark 50, four questions asked of six from the file:
//   Ana    Q1+ Q2+ Q3+ Q5+   4/4 100%
//   Bora   Q1+ Q4- Q2+ Q5+   3/4  75%
//   Ceca   Q1+ Q4- Q5+ Q6.   2/4  50%
//   Dejan  Q1- Q3+ Q2+ Q5-   2/4  50%
//   Ema    Q1- Q2- Q4+ Q3.   1/4  25%
//   Filip  Q1- Q5- Q4. Q2+   1/4  25%
// and Goran, 3 of 4, known from his log alone. Hemija: Hana 4/5, Ivan 2/5.
struct Lab {
    TestFolder dir;
    QVector<ResultRecord> all;

    Lab() {
        const QDate may10(2024, 5, 10);
        const auto ist = [&](const char* name, int minute, QVector<ResultItem> items) {
            return taken(name, may10, QTime(10, minute, 5), "Istorija", "IST-1", 50, items);
        };
        const ResultRecord ana = ist("Ana", 0, {{1, "2", R}, {2, "1", R}, {3, "1,3", R}, {5, "4", R}});
        const ResultRecord bora = ist("Bora", 1, {{1, "2", R}, {4, "3", W}, {2, "1", R}, {5, "4", R}});
        const ResultRecord ceca = ist("Ceca", 2, {{1, "2", R}, {4, "2", W}, {5, "4", R}, {6, "", N}});
        const ResultRecord dejan = ist("Dejan", 3, {{1, "3", W}, {3, "1,3", R}, {2, "1", R}, {5, "1", W}});
        const ResultRecord ema = ist("Ema", 4, {{1, "1", W}, {2, "2", W}, {4, "1", R}, {3, "", N}});
        const ResultRecord filip = ist("Filip", 5, {{1, "4", W}, {5, "2", W}, {4, "", N}, {2, "1", R}});
        ResultRecord goran = taken("Goran", QDate(2024, 5, 9), QTime(12, 0, 0), "Istorija", "IST-1", 50,
                                   {{1, "2", R}, {2, "1", R}, {3, "2", W}, {5, "4", R}});
        const QDate may11(2024, 5, 11);
        const ResultRecord hana = taken("Hana", may11, QTime(9, 30, 0), "Hemija", "HEM", 60,
                                        {{1, "1", R}, {2, "1", R}, {3, "1", R}, {4, "1", R}, {5, "2", W}});
        const ResultRecord ivan = taken("Ivan", may11, QTime(9, 10, 0), "Hemija", "HEM", 60,
                                        {{1, "1", R}, {3, "2", W}, {2, "1", R}, {5, "", N}, {4, "", N}});

        // Station A keeps its logs and table in the lab folder, station B in
        // a folder of its own; someone copied A's table into a backup.
        for (const ResultRecord* r : {&ana, &bora, &ceca, static_cast<const ResultRecord*>(&goran)})
            dir.write("lab/" + r->LogFile, logOf(*r));
        dir.write("lab/results.csv", tableOf({ana, bora, ceca}));
        dir.write("lab/backup/results.csv", tableOf({ana, bora, ceca}));
        for (const ResultRecord* r : {&dejan, &ema, &filip, &hana, &ivan})
            dir.write("lab/pc2/" + r->LogFile, logOf(*r));
        dir.write("lab/pc2/results.csv", tableOf({dejan, ema, filip, hana, ivan}));

        goran.HasItems = false;  // what a log can tell
        goran.Items.clear();
        all = {hana, ivan, filip, ema, dejan, ceca, bora, ana, goran};
    }
    QString path() const { return dir.filePath("lab"); }
};

TEST(Results, EachFinishedTestOnceNewestFirst) {
    Lab lab;
    const ClassResults results = CollectResults({lab.path()});
    EXPECT_TRUE(results.Problems.isEmpty()) << results.Problems.join('\n').toStdString();
    EXPECT_EQ(results.FromLogsOnly, 1);
    ASSERT_EQ(results.Tests.size(), lab.all.size());
    for (qsizetype i = 0; i < lab.all.size(); ++i) {
        const ResultRecord& got = results.Tests.at(i);
        const ResultRecord& want = lab.all.at(i);
        SCOPED_TRACE(want.Name.toStdString());
        if (want.HasItems) {
            EXPECT_EQ(got, want);
        } else {
            // From the log: the figures, the name, the time from the log's name.
            EXPECT_EQ(got.Name, want.Name);
            EXPECT_EQ(got.UserCode, want.UserCode);
            EXPECT_EQ(got.TestName, want.TestName);
            EXPECT_EQ(got.TestCode, want.TestCode);
            EXPECT_EQ(got.Date, want.Date);
            EXPECT_EQ(got.Time, want.Time);
            EXPECT_EQ(got.LogFile, want.LogFile);
            EXPECT_EQ(got.CorrectP, 75);
            EXPECT_EQ(got.Correct, 3);
            EXPECT_EQ(got.QuestionNumber, 4);
            EXPECT_EQ(got.PassingScore, 50);
            EXPECT_TRUE(got.Passed);
            EXPECT_FALSE(got.HasItems);
            EXPECT_EQ(got.SecondsUsed, -1);
        }
    }

    // Logs alone, named one by one, give the same tests and figures.
    const ClassResults logsOnly =
        CollectResults({lab.dir.filePath("lab/" + lab.all.at(7).LogFile), lab.dir.filePath("lab/pc2")});
    EXPECT_EQ(logsOnly.Tests.size(), 6);  // Ana, and station B's five rows

    // A log without its Date line is dated from its name.
    const ResultRecord& goran = lab.all.at(8);
    QByteArray undated = logOf(goran);
    ASSERT_TRUE(undated.contains("Date=05-09-2024\r\n"));
    undated.replace("Date=05-09-2024\r\n", "");
    const ClassResults fromName = CollectResults({lab.dir.write("undated/" + goran.LogFile, undated)});
    EXPECT_TRUE(fromName.Problems.isEmpty()) << fromName.Problems.join('\n').toStdString();
    ASSERT_EQ(fromName.Tests.size(), 1);
    EXPECT_EQ(fromName.Tests[0].Date, goran.Date);
    EXPECT_EQ(fromName.Tests[0].Time, goran.Time);
}

TEST(Results, TotalsAndItemFiguresWorkedByHand) {
    Lab lab;
    const ClassResults results = CollectResults({lab.path()});
    const QVector<TestAnalysis> tests = AnalyseTests(results.Tests);
    ASSERT_EQ(tests.size(), 2);
    // Hemija: 80 and 40 against a pass mark of 60, both asked Q1 to Q5:
    //   Hana  + + + + -   (4)      p: 1, 1, 1/2, 1/2, 0 -> sum of p q 1/2
    //   Ivan  + + - . .   (2)      totals 4 and 2: variance 1
    // alpha = 5/4 (1 - 1/2) = 5/8; SD sqrt(20^2 + 20^2) = sqrt(800);
    // SEM = sqrt(800 * 3/8) = sqrt(300).
    const TestAnalysis& hem = tests[0];
    EXPECT_EQ(hem.TestName, "Hemija");
    EXPECT_EQ(hem.Examinees, 2);
    EXPECT_EQ(hem.Passed, 1);
    EXPECT_DOUBLE_EQ(hem.Mean, 60.0);
    EXPECT_DOUBLE_EQ(hem.Median, 60.0);
    EXPECT_DOUBLE_EQ(hem.Min, 40.0);
    EXPECT_DOUBLE_EQ(hem.Max, 80.0);
    EXPECT_TRUE(hem.SameQuestions);
    ASSERT_TRUE(hem.SD && hem.Alpha && hem.SEM);
    EXPECT_NEAR(*hem.SD, std::sqrt(800.0), 1e-12);
    EXPECT_NEAR(*hem.Alpha, 5.0 / 8, 1e-12);
    EXPECT_NEAR(*hem.SEM, std::sqrt(300.0), 1e-12);
    // Two examinees make no thirds.
    EXPECT_EQ(hem.ThirdSize, 0);
    for (const ItemFigures& f : hem.Items)
        EXPECT_FALSE(f.UpperLower.has_value());
    // An even group's median lies between its two middle scores.
    const ResultRecord half = taken("A", QDate(2024, 5, 8), QTime(8, 0, 0), "T", "", 50, {{1, "1", R}, {2, "1", W}});
    const ResultRecord most = taken("B", QDate(2024, 5, 8), QTime(8, 1, 0), "T", "", 50,
                                    {{1, "1", R}, {2, "1", R}, {3, "1", R}, {4, "1", W}});
    EXPECT_DOUBLE_EQ(AnalyseTests({half, most}).at(0).Median, 62.5);
}

TEST(Results, BankFiguresWorkedByHand) {
    Lab lab;
    const QVector<TestAnalysis> tests = AnalyseTests(CollectResults({lab.path()}).Tests);
    ASSERT_EQ(tests.size(), 2);
    // Istorija: 100 75 50 50 25 25 and Goran's 75; 50 passes. In quarters
    // 4 3 2 2 1 1 3: mean 16/7, squares about it 44 - 256/7 = 52/7, so the
    // variance is 625 * 52/7 / 6 = 16250/21.
    const TestAnalysis& ist = tests[1];
    EXPECT_EQ(ist.TestName, "Istorija");
    EXPECT_EQ(ist.Examinees, 7);
    EXPECT_EQ(ist.Passed, 5);
    EXPECT_DOUBLE_EQ(ist.Mean, 400.0 / 7);
    EXPECT_DOUBLE_EQ(ist.Median, 50.0);
    EXPECT_DOUBLE_EQ(ist.Min, 25.0);
    EXPECT_DOUBLE_EQ(ist.Max, 100.0);
    ASSERT_TRUE(ist.SD);
    EXPECT_NEAR(*ist.SD, std::sqrt(16250.0 / 21), 1e-12);
    // Drawn from a bank: no reliability.
    EXPECT_EQ(ist.WithQuestions, 6);
    EXPECT_FALSE(ist.SameQuestions);
    EXPECT_EQ(ist.DifferentQuestions, 6);
    EXPECT_FALSE(ist.Alpha.has_value());
    EXPECT_FALSE(ist.SEM.has_value());
    EXPECT_EQ(ist.ThirdSize, 2);  // top: Ana, Bora; bottom: Ema, Filip
    const struct {
        int question, drawn, answered, right;
        std::optional<double> upperLower;
    } expected[] = {
        {1, 6, 6, 3, 1.0},    // top 2 of 2, bottom 0 of 2
        {2, 5, 5, 4, 0.5},    // top 2 of 2, bottom 1 of 2 (Filip)
        {3, 3, 2, 2, 1.0},    // top 1 of 1 (Ana), bottom 0 of 1 (Ema, unanswered)
        {4, 4, 3, 1, -0.5},   // top 0 of 1 (Bora), bottom 1 of 2 (Ema right, Filip unanswered)
        {5, 5, 5, 3, 1.0},    // top 2 of 2, bottom 0 of 1 (Filip)
        {6, 1, 0, 0, std::nullopt},  // only Ceca, in the middle third
    };
    ASSERT_EQ(ist.Items.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].question);
        const ItemFigures& f = ist.Items[i];
        EXPECT_EQ(f.QuestionNo, expected[i].question);
        EXPECT_EQ(f.Drawn, expected[i].drawn);
        EXPECT_EQ(f.Answered, expected[i].answered);
        EXPECT_EQ(f.Right, expected[i].right);
        EXPECT_DOUBLE_EQ(f.Facility, 100.0 * expected[i].right / expected[i].drawn);
        ASSERT_EQ(f.UpperLower.has_value(), expected[i].upperLower.has_value());
        if (expected[i].upperLower) {
            EXPECT_DOUBLE_EQ(*f.UpperLower, *expected[i].upperLower);
        }
    }
    // Item-rest correlations worked out in fractions (each examinee's rest
    // is the percent right of their three other questions): r squared 1/5,
    // 1/26, 1/4, 3/5 (negative), 3/28; Q6 was asked of one examinee only.
    const std::optional<double> r[] = {std::sqrt(1.0 / 5), std::sqrt(1.0 / 26), 0.5, -std::sqrt(3.0 / 5),
                                       std::sqrt(3.0 / 28), std::nullopt};
    for (size_t i = 0; i < std::size(r); ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_EQ(ist.Items[i].Discrimination.has_value(), r[i].has_value());
        if (r[i]) {
            EXPECT_NEAR(*ist.Items[i].Discrimination, *r[i], 1e-12);
        }
    }
    // Q3, Q4 and Q6 were asked of fewer than five: no flags for them; Q2's
    // 1/sqrt(26) is under 0.2.
    EXPECT_EQ(ist.FewAsked, (QVector<int>{3, 4, 6}));
    EXPECT_EQ(FlaggedItems(ist).size(), 1);
    EXPECT_EQ(ist.Items[1].Flags, Weak);
}

// The lab's class results with --items, as a terminal shows them.
const char* const LabReport = R"(Finished tests: 9 (1 known from their result log only)

Date        Time      Name   User code  Test              Correct  Score  Result  Minutes
2024-05-11  09:30:00  Hana   U-H        Hemija (HEM)          4/5    80%  passed       10
2024-05-11  09:10:00  Ivan   U-I        Hemija (HEM)          2/5    40%  failed       10
2024-05-10  10:05:05  Filip  U-F        Istorija (IST-1)      1/4    25%  failed        9
2024-05-10  10:04:05  Ema    U-E        Istorija (IST-1)      1/4    25%  failed        9
2024-05-10  10:03:05  Dejan  U-D        Istorija (IST-1)      2/4    50%  passed        9
2024-05-10  10:02:05  Ceca   U-C        Istorija (IST-1)      2/4    50%  passed        9
2024-05-10  10:01:05  Bora   U-B        Istorija (IST-1)      3/4    75%  passed        9
2024-05-10  10:00:05  Ana    U-A        Istorija (IST-1)      4/4   100%  passed        9
2024-05-09  12:00:00  Goran  U-G        Istorija (IST-1)      3/4    75%  passed

Test              Examinees  Passed  Mean %  Median %    SD  Lowest %  Highest %  Alpha   SEM
Hemija (HEM)              2       1    60.0      60.0  28.3      40.0       80.0   0.63  17.3
Istorija (IST-1)          7       5    57.1      50.0  27.8      25.0      100.0      –     –
Istorija (IST-1): Questions drawn from a bank (6 different questions asked); reliability not computed.

Facility: percent right of those asked. Discrimination: the correlation of a question with the rest of the test (corrected item-total). Upper-lower: the right rate of the top third by score minus that of the bottom third.

Hemija (HEM)
2 finished test(s) with their questions. Too few examinees for thirds.
Reliability (Cronbach's alpha, KR-20): 0.63; standard error of measurement: 17.3 points.
Fewer than 5 examinees were asked Q1, Q2, Q3, Q4, Q5: figures shown, no flags.
No question is flagged.

Question  Drawn  Answered  Right  Facility %  Discrimination  Upper-lower  Flags
Q1            2         2      2       100.0               –            –
Q2            2         2      2       100.0               –            –
Q3            2         2      1        50.0           +1.00            –
Q4            2         1      1        50.0           +1.00            –
Q5            2         1      0         0.0               –            –

Q1
  Answer  Chose  Mean score %
  1 *         2          60.0

Q2
  Answer  Chose  Mean score %
  1 *         2          60.0

Q3
  Answer  Chose  Mean score %
  1 *         1          80.0
  2           1          40.0

Q4
  Answer  Chose  Mean score %
  1 *         1          80.0

Q5
  Answer  Chose  Mean score %
  2           1          80.0

Istorija (IST-1)
6 finished test(s) with their questions. 1 more known from a result log only, not counted in the question figures. Top and bottom third: 2 examinees each.
Questions drawn from a bank (6 different questions asked); reliability not computed.
Fewer than 5 examinees were asked Q3, Q4, Q6: figures shown, no flags.
Flagged questions:
  Q2  weak

Question  Drawn  Answered  Right  Facility %  Discrimination  Upper-lower  Flags
Q1            6         6      3        50.0           +0.45        +1.00
Q2            5         5      4        80.0           +0.20        +0.50  weak
Q3            3         2      2        66.7           +0.50        +1.00
Q4            4         3      1        25.0           -0.77        -0.50
Q5            5         5      3        60.0           +0.33        +1.00
Q6            1         0      0         0.0               –            –

Q1
  Answer  Chose  Mean score %
  1           1          25.0
  2 *         3          75.0
  3           1          50.0
  4           1          25.0

Q2
  Answer  Chose  Mean score %
  1 *         4          62.5
  2           1          25.0

Q3
  Answer  Chose  Mean score %
  1 *         2          75.0
  3 *         2          75.0

Q4
  Answer  Chose  Mean score %
  1 *         1          25.0
  2           1          50.0
  3           1          75.0

Q5
  Answer  Chose  Mean score %
  1           1          50.0
  2           1          25.0
  4 *         3          75.0

Q6
)";

TEST(Results, ClassTableAsPrinted) {
    Lab lab;
    const ToolRun r = tool({"results", lab.path(), "--items"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_EQ(r.out, u(LabReport));
    // Q2's correlation is 1/sqrt(26) = 0.196: shown rounded, flagged as it is.

    // Without --items the item tables stay out.
    const ToolRun plain = tool({"results", lab.path()});
    EXPECT_EQ(plain.status, 0);
    EXPECT_TRUE(r.out.startsWith(plain.out));
    EXPECT_FALSE(plain.out.contains("Discrimination"));
}

TEST(Results, CsvHoldsTheSameTables) {
    Lab lab;
    const ToolRun r = tool({"results", lab.path(), "--items", "--csv"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList tables = r.out.split("\r\n\r\n");
    ASSERT_EQ(tables.size(), 3);
    const QStringList tests = tables[0].split("\r\n");
    ASSERT_EQ(tests.size(), 10);
    EXPECT_EQ(tests[0], "Date,Time,Name,UserCode,TestName,TestCode,QuestionNumber,Correct,CorrectP,"
                        "PassingScore,Result,MinutesUsed,LogFile");
    EXPECT_EQ(tests[1], "2024-05-11,09:30:00,Hana,U-H,Hemija,HEM,5,4,80,60,1,10,Hana 051124 093000.log");
    EXPECT_EQ(tests[9], "2024-05-09,12:00:00,Goran,U-G,Istorija,IST-1,4,3,75,50,1,,Goran 050924 120000.log");
    EXPECT_EQ(tables[1], "Test,Examinees,Passed,Mean,Median,SD,Min,Max,Alpha,SEM\r\n"
                         "Hemija (HEM),2,1,60.0,60.0,28.3,40.0,80.0,0.63,17.3\r\n"
                         "Istorija (IST-1),7,5,57.1,50.0,27.8,25.0,100.0,,");
    const QStringList items = tables[2].split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items[0], "Test,Question,Drawn,Answered,Right,Facility,Discrimination,UpperLower,Flags,"
                        "A1,A2,A3,A4,A5,A6,A7,A8");
    // Without the test file every answer slot has its count.
    EXPECT_EQ(items[1], "Hemija (HEM),1,2,2,2,100.0,,,,2,0,0,0,0,0,0,0");
    // Negative figures are numbers, not protected texts.
    EXPECT_EQ(items[9], "Istorija (IST-1),4,4,3,1,25.0,-0.77,-0.50,,1,1,1,0,0,0,0,0");
    EXPECT_EQ(items[7], "Istorija (IST-1),2,5,5,4,80.0,0.20,0.50,weak,4,1,0,0,0,0,0,0");

    // A name a spreadsheet would run as a formula stays text.
    TestFolder one;
    const ResultRecord formulaName = taken("=1+2", QDate(2024, 5, 8), QTime(8, 0, 0), "Istorija", "IST-1", 50,
                                           {{1, "1", R}});
    one.write("class/results.csv", tableOf({formulaName}));
    one.write("class/" + formulaName.LogFile, logOf(formulaName));
    const ToolRun formula = tool({"results", one.filePath("class"), "--csv"});
    ASSERT_EQ(formula.status, 0) << formula.err.toStdString();
    EXPECT_TRUE(formula.out.contains(",'=1+2,")) << formula.out.toStdString();
}

TEST(Results, HtmlPageStandsAloneAndEscapesWhatItShows) {
    Lab lab;
    ResultRecord odd = taken("<b>Zoran & Co</b>", QDate(2024, 5, 8), QTime(8, 0, 0), "Istorija \"<i>\"",
                             "IST-1", 50, {{1, "1", R}});
    odd.LogFile = "zoran.log";  // stands in for a name the station would make safe
    lab.dir.write("lab/zoran.log", logOf(odd));
    const QString page = lab.dir.filePath("out/class.html");
    QDir().mkpath(lab.dir.filePath("out"));
    const ToolRun r = tool({"results", lab.path(), "--items", "--html", page});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, page + ": 10 finished test(s)\n");

    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(html.startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(html.endsWith("</html>\n"));
    for (const char* outside : {"<script", "src=", "href", "url(", "@import", "http", "<link", "<iframe", "<object"})
        EXPECT_FALSE(html.contains(outside, Qt::CaseInsensitive)) << outside;
    EXPECT_EQ(html.count("<svg class=\"histogram\""), 3);  // one per test
    EXPECT_EQ(html.count("<div class=\"question\""), 11);    // one per question asked, with its answers
    EXPECT_EQ(html.count("<table class=\"answers\">"), 11);
    EXPECT_TRUE(html.contains("&lt;b&gt;Zoran &amp; Co&lt;/b&gt;"));
    EXPECT_TRUE(html.contains("Istorija &quot;&lt;i&gt;&quot; (IST-1)"));
    EXPECT_FALSE(html.contains("<b>Zoran"));
    EXPECT_FALSE(html.contains("<i>"));
    EXPECT_TRUE(html.contains(u("<td>Ana</td>")));
    EXPECT_TRUE(html.contains("<td class=\"n\">-0.50</td>"));

    // Nothing written where the page cannot go.
    const ToolRun bad = tool({"results", lab.path(), "--html", lab.dir.filePath("no/such/dir/p.html")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.count('\n'), 1) << bad.err.toStdString();
    EXPECT_TRUE(bad.out.isEmpty());
}

TEST(Results, TerminalShowsNoControlCharacters) {
    TestFolder dir;
    const ResultRecord odd = taken("Ana\x1b]0;x\x07\x1b[2J", QDate(2024, 5, 8), QTime(8, 0, 0), "Istorija", "IST-1",
                                   50, {{1, "1", R}});
    dir.write("class/results.csv", tableOf({odd}));
    const ToolRun r = tool({"results", dir.filePath("class")});
    EXPECT_FALSE(r.out.contains(QChar(0x1b)) || r.err.contains(QChar(0x1b)) || r.out.contains(QChar(7)));
    EXPECT_TRUE(r.out.contains("Ana?]0;x??[2J")) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("the row of Ana?]0;x??[2J, 2024-05-08 08:00:00")) << r.err.toStdString();
}

TEST(Results, ScoreBands) {
    EXPECT_EQ(ScoreHistogram({0, 9, 10, 19, 55, 89, 90, 99, 100}),
              (QVector<int>{2, 2, 0, 0, 0, 1, 0, 0, 1, 3}));
}

TEST(Results, ItemsFromLogsAloneSaySoAndTheTableStillShows) {
    Lab lab;
    const ToolRun r = tool({"results", lab.dir.filePath("lab/" + lab.all.at(7).LogFile),
                            lab.dir.filePath("lab/" + lab.all.at(8).LogFile), "--items"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "calvextool: --items needs results tables (results.csv): only result logs were found\n");
    EXPECT_TRUE(r.out.startsWith("Finished tests: 2 (2 known from their result log only)\n"));
    EXPECT_TRUE(r.out.endsWith("Item figures need results tables (results.csv): only result logs were found.\n"))
        << r.out.toStdString();
}

TEST(Results, RowStillBeingWrittenIsLeftOutWithANote) {
    Lab lab;
    const QString table = lab.dir.filePath("lab/pc2/results.csv");
    QFile f(table);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(FormatResultRow(lab.all.at(0)).left(30));  // a row without its line end yet
    f.close();
    const ToolRun r = tool({"results", lab.path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "calvextool: " + table + ": line 7: a row still being written is left out\n");
    EXPECT_TRUE(r.out.startsWith("Finished tests: 9 "));
}

TEST(Results, BadInput) {
    Lab lab;
    TestFolder empty;
    const QString notOurs = lab.dir.write("notes.txt", "not ours");
    const QString missing = lab.dir.filePath("none");
    const struct {
        QStringList args;
        const char* err;  // part of the message
        bool output;      // the class table is still printed
    } cases[] = {
        {{"results"}, "at least one PATH", false},
        {{"results", lab.path(), "--csv", "--html", "x.html"}, "cannot be used together", false},
        {{"results", lab.path(), "--html"}, "--html needs a value", false},
        {{"results", lab.path(), "--sort"}, "unknown option --sort", false},
        {{"results", missing}, "no such file or folder", false},
        {{"results", notOurs}, "not a result log or results table", false},
        {{"results", empty.path()}, "no finished tests found", false},
        {{"results", lab.path(), missing}, "no such file or folder", true},
        {{"results", lab.path(), "--tests", missing}, "no such folder", false},
        {{"results", lab.path(), "--tests"}, "--tests needs a value", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun r = tool(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.startsWith("calvextool: "));
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        EXPECT_EQ(!r.out.isEmpty(), c.output);
    }
}

}  // namespace

