// SPDX-License-Identifier: GPL-3.0-or-later
// The class statistics of calvextool results against figures worked out by
// hand and by independent formulas, on a small fixed-form class whose test
// file is known, with a miskeyed question and a question everybody got right.
#include "classresults.h"
#include "ini.h"
#include "itemanalysis.h"
#include "reportwords.h"
#include "resultfixtures.h"
#include "resultreport.h"
#include "testfiles.h"
#include "testfolder.h"
#include "testformat.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cmath>

using namespace calvex;
using namespace resultfixtures;

namespace {

// Fizika (FIZ), pass mark 50; every examinee was asked all five questions,
// each in an order of their own. Answers given, verdicts and right counts:
//            Q1   Q2      Q3   Q4   Q5    right  score
//   Ana      2+   1,3+    1-   1+   2+    4      80
//   Bora     2+   1,3+    1-   1+   2+    4      80
//   Ceca     1-   1,2,3-  2-   1+   1-    1      20
//   Dejan    3-   1-      4+   1+   1-    2      40
//   Ema      2+   3,5-    1-   1+   2+    3      60
//   Filip    .    1,3+    3-   1+   2+    3      60
// Q3's key names answer 4; the right answer is 1, which the best chose.
// Q4 everybody got right. Q2 takes several answers (1 and 3).
constexpr int Physics[6][5] = {
    {1, 1, 0, 1, 1}, {1, 1, 0, 1, 1}, {0, 0, 0, 1, 0}, {0, 0, 1, 1, 0}, {1, 0, 0, 1, 1}, {0, 1, 0, 1, 1},
};

TestDocument physicsTest(const QString& q3Key = "4") {
    TestDocument doc;
    doc.TestName = "Fizika";
    doc.TestCode = "FIZ";
    doc.PassPercent = "50";
    doc.SuggestedTime = "10";
    const auto q = [](qint16 type, const char* text, QStringList answers, const QString& ca) {
        QuestionRecord r;
        r.Type = type;
        r.Question = u(text);
        for (int i = 0; i < answers.size(); ++i)
            r.Answers[i] = answers[i];
        r.CA = ca;
        return r;
    };
    doc.Questions = {
        q(0, "Jedinica za silu je:", {u("džul"), "njutn", "vat", "paskal"}, "2"),
        q(1, "Skalarne veličine su:", {"masa", "brzina", "temperatura", "sila", "ubrzanje"}, "1,3"),
        q(0, "Brzina svetlosti u vakuumu je oko:", {"300 000 km/s", "300 km/s", "30 000 km/s", "3 000 km/s"}, q3Key),
        q(0, "Voda ključa pri normalnom pritisku na:", {u("100 °C"), u("90 °C"), u("120 °C")}, "1"),
        q(0, "Zvuk se prostire kroz vakuum.", {u("tačno"), u("netačno")}, "2"),
    };
    return doc;
}

QVector<ResultRecord> physicsClass() {
    const QDate day(2024, 6, 3);
    const auto fiz = [&](const char* name, int minute, QVector<ResultItem> items) {
        return taken(u(name), day, QTime(9, minute, 0), "Fizika", "FIZ", 50, items);
    };
    return {
        fiz("Ana", 0, {{1, "2", R}, {2, "1,3", R}, {3, "1", W}, {4, "1", R}, {5, "2", R}}),
        fiz("Bora", 1, {{5, "2", R}, {4, "1", R}, {3, "1", W}, {2, "1,3", R}, {1, "2", R}}),
        fiz("Ceca", 2, {{2, "1,2,3", W}, {1, "1", W}, {4, "1", R}, {3, "2", W}, {5, "1", W}}),
        fiz("Dejan", 3, {{3, "4", R}, {5, "1", W}, {1, "3", W}, {2, "1", W}, {4, "1", R}}),
        fiz("Ema", 4, {{4, "1", R}, {3, "1", W}, {2, "3,5", W}, {1, "2", R}, {5, "2", R}}),
        fiz("Filip", 5, {{1, "", N}, {2, "1,3", R}, {3, "3", W}, {5, "2", R}, {4, "1", R}}),
    };
}

// A lab folder: the station's table and logs, and its tests folder.
struct PhysicsLab {
    TestFolder dir;
    QVector<ResultRecord> rows = physicsClass();
    explicit PhysicsLab(const TestDocument& test = physicsTest()) {
        for (const ResultRecord& r : rows)
            dir.write("lab/" + r.LogFile, logOf(r));
        dir.write("lab/results.csv", tableOf(rows));
        writeTest("lab/tests/fizika.tst", test);
    }
    void writeTest(const QString& path, const TestDocument& test, QDate saved = QDate(2024, 5, 20)) const {
        dir.write(path, EncodeTestFile(test, QDateTime(saved, QTime(10, 0)), QFileInfo(path).fileName()));
    }
    QString path(const QString& relative = "lab") const { return dir.filePath(relative); }
    TestAnalysis analyse() const {
        const ClassResults results = CollectResults({path()});
        EXPECT_TRUE(results.Notes.isEmpty()) << results.Notes.join('\n').toStdString();
        const QVector<TestAnalysis> tests = AnalyseTests(results.Tests, FindTestFiles(path("lab/tests"), results.Tests));
        EXPECT_EQ(tests.size(), 1);
        return tests.value(0);
    }
};

// ---- independent formulas -------------------------------------------------------

// Cronbach's alpha from sample variances (n - 1) of each question's scores
// and of the totals.
double cronbach(const int x[6][5]) {
    const auto variance = [](const double* v, int n) {
        double s = 0, ss = 0;
        for (int i = 0; i < n; ++i) {
            s += v[i];
            ss += v[i] * v[i];
        }
        return (ss - s * s / n) / (n - 1);
    };
    double items = 0, totals[6] = {};
    for (int j = 0; j < 5; ++j) {
        double column[6];
        for (int e = 0; e < 6; ++e) {
            column[e] = x[e][j];
            totals[e] += x[e][j];
        }
        items += variance(column, 6);
    }
    return 5.0 / 4 * (1 - items / variance(totals, 6));
}

// Pearson's r by the one-pass textbook formula.
double pearson(const double* x, const double* y, int n) {
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        syy += y[i] * y[i];
        sxy += x[i] * y[i];
    }
    return (n * sxy - sx * sy) / std::sqrt((n * sxx - sx * sx) * (n * syy - sy * sy));
}

double itemRest(const int x[6][5], int question) {
    double score[6], rest[6];
    for (int e = 0; e < 6; ++e) {
        int total = 0;
        for (int j = 0; j < 5; ++j)
            total += x[e][j];
        score[e] = x[e][question];
        rest[e] = 100.0 * (total - x[e][question]) / 4;
    }
    return pearson(score, rest, 6);
}

TEST(ItemAnalysis, FixedFormFiguresMatchHandAndIndependentFormulas) {
    const PhysicsLab lab;
    const TestAnalysis t = lab.analyse();
    // Scores 80 80 20 40 60 60: mean 170/3, median 60; in steps of 20 the
    // totals 4 4 1 2 3 3 deviate by 7 7 -11 -5 1 1 sixths, squares 246/36,
    // so the sample variance is 400 * 246/36 / 5 = 1640/3.
    EXPECT_EQ(t.Examinees, 6);
    EXPECT_EQ(t.Passed, 4);
    EXPECT_NEAR(t.Mean, 170.0 / 3, 1e-12);
    EXPECT_DOUBLE_EQ(t.Median, 60);
    EXPECT_DOUBLE_EQ(t.Min, 20);
    EXPECT_DOUBLE_EQ(t.Max, 80);
    ASSERT_TRUE(t.SD);
    EXPECT_NEAR(*t.SD, std::sqrt(1640.0 / 3), 1e-12);

    // KR-20 by hand: p = 1/2, 1/2, 1/6, 1, 2/3, so the sum of p q is
    // 9/36 + 9/36 + 5/36 + 0 + 8/36 = 31/36; the totals' variance is 41/36:
    // alpha = 5/4 (1 - 31/41) = 25/82. SEM^2 = 1640/3 * 57/82 = 380.
    EXPECT_TRUE(t.SameQuestions);
    ASSERT_TRUE(t.Alpha && t.SEM);
    EXPECT_NEAR(*t.Alpha, 25.0 / 82, 1e-12);
    EXPECT_NEAR(*t.Alpha, cronbach(Physics), 1e-12);
    EXPECT_NEAR(*t.SEM, std::sqrt(380.0), 1e-12);

    // Item-rest correlations, in closed form (r squared 1/5, 1/5, 5/14, -, 8/17)
    // and by the textbook formula.
    const std::optional<double> expected[] = {std::sqrt(1.0 / 5), std::sqrt(1.0 / 5), -std::sqrt(5.0 / 14),
                                              std::nullopt, std::sqrt(8.0 / 17)};
    // Upper-lower: top Ana, Bora; bottom Dejan (40), Ceca (20).
    const double upperLower[] = {1, 1, -0.5, 0, 1};
    const int right[] = {3, 3, 1, 6, 4};
    const int answered[] = {5, 6, 6, 6, 6};
    ASSERT_EQ(t.Items.size(), 5);
    for (int q = 0; q < 5; ++q) {
        SCOPED_TRACE(q + 1);
        const ItemFigures& f = t.Items[q];
        EXPECT_EQ(f.QuestionNo, q + 1);
        EXPECT_EQ(f.Drawn, 6);
        EXPECT_EQ(f.Answered, answered[q]);
        EXPECT_EQ(f.Right, right[q]);
        EXPECT_NEAR(f.Facility, 100.0 * right[q] / 6, 1e-12);
        ASSERT_EQ(f.Discrimination.has_value(), expected[q].has_value());
        if (expected[q]) {
            EXPECT_NEAR(*f.Discrimination, *expected[q], 1e-12);
            EXPECT_NEAR(*f.Discrimination, itemRest(Physics, q), 1e-12);
        }
        ASSERT_TRUE(f.UpperLower);
        EXPECT_DOUBLE_EQ(*f.UpperLower, upperLower[q]);
    }
    EXPECT_EQ(t.ThirdSize, 2);
    EXPECT_TRUE(t.FewAsked.isEmpty());
}

TEST(ItemAnalysis, AnswerChoicesMarksAndFlags) {
    const PhysicsLab lab;
    const TestAnalysis t = lab.analyse();
    ASSERT_EQ(t.Items.size(), 5);
    // Per question: who chose each answer (several answers each count), the
    // mean score of those, the correct ones; "-" where nobody chose it.
    struct Choice {
        int chosen;
        double mean;  // < 0: nobody
        bool correct;
    };
    const double none = -1;
    const std::vector<std::vector<Choice>> choices = {
        {{1, 20, false}, {3, 220.0 / 3, true}, {1, 40, false}, {0, none, false}},
        {{5, 56, true}, {1, 20, false}, {5, 60, true}, {0, none, false}, {1, 60, false}},
        {{3, 220.0 / 3, false}, {1, 20, false}, {1, 60, false}, {1, 40, true}},
        {{6, 340.0 / 6, true}, {0, none, false}, {0, none, false}},
        {{2, 30, false}, {4, 70, true}},
    };
    for (int q = 0; q < 5; ++q) {
        SCOPED_TRACE(q + 1);
        const ItemFigures& f = t.Items[q];
        for (int a = 0; a < 8; ++a) {
            SCOPED_TRACE(a + 1);
            const AnswerFigures& got = f.Answers[a];
            const bool offered = a < int(choices[q].size());
            ASSERT_EQ(got.Offered, std::optional<bool>(offered));
            if (!offered) {
                EXPECT_EQ(got.Chosen, 0);
                continue;
            }
            const Choice& want = choices[q][a];
            EXPECT_EQ(got.Chosen, want.chosen);
            EXPECT_EQ(got.Correct, std::optional<bool>(want.correct));
            ASSERT_EQ(got.MeanScore.has_value(), want.mean >= 0);
            if (want.mean >= 0) {
                EXPECT_NEAR(*got.MeanScore, want.mean, 1e-12);
            }
        }
        EXPECT_EQ(f.OutOfRange, 0);
        EXPECT_FALSE(f.KeyChanged);
    }
    // Q1 and Q2 leave a wrong answer unused; Q3 is hard, negative, and its
    // answer 1 drew the whole top third and none of the bottom; Q4 is easy
    // and two of its answers drew nobody.
    const unsigned flags[] = {UnusedAnswer, UnusedAnswer, TooHard | CheckKey | Misleading, TooEasy | UnusedAnswer, 0};
    for (int q = 0; q < 5; ++q)
        EXPECT_EQ(t.Items[q].Flags, flags[q]) << "Q" << q + 1;
    EXPECT_EQ(FlaggedItems(t).size(), 4);
    EXPECT_EQ(FlagWords(t.Items[2].Flags, ReportWords()), "too hard, check the key, misleading");

    // Texts from the file, answers included.
    ASSERT_TRUE(t.Items[0].Text);
    EXPECT_EQ(t.Items[0].Text->Text, "Jedinica za silu je:");
    EXPECT_EQ(t.Items[0].Text->Answers[0], u("džul"));
    ASSERT_TRUE(t.File);
    EXPECT_EQ(t.File->Path, lab.path("lab/tests/fizika.tst"));
    EXPECT_TRUE(t.File->Notes.isEmpty());
}

TEST(ItemAnalysis, WithoutTheTestFileTheKeyComesFromTheVerdicts) {
    PhysicsLab lab;
    const ClassResults results = CollectResults({lab.path()});
    const TestAnalysis t = AnalyseTests(results.Tests).value(0);
    ASSERT_EQ(t.Items.size(), 5);
    EXPECT_FALSE(t.File);
    // Q2 was right for 1,3: those are correct, the others wrong, none offered
    // as far as anyone knows, so no answer is called unused.
    for (int a = 0; a < 8; ++a) {
        EXPECT_EQ(t.Items[1].Answers[a].Correct, std::optional<bool>(a == 0 || a == 2));
        EXPECT_FALSE(t.Items[1].Answers[a].Offered);
    }
    EXPECT_EQ(t.Items[0].Flags, 0u);
    EXPECT_EQ(t.Items[2].Flags, TooHard | CheckKey | Misleading);
    EXPECT_EQ(t.Items[3].Flags, TooEasy);
    EXPECT_FALSE(t.Items[0].Text);

    // A question judged right for two different answers: the key changed
    // between sittings, and no answer is called correct or wrong.
    QVector<ResultRecord> changed = results.Tests;
    for (ResultRecord& r : changed) {
        for (ResultItem& i : r.Items) {
            if (r.Name == "Ana" && i.QuestionNo == 5)
                i.Answer = "1";  // right for 1 here, for 2 elsewhere
        }
    }
    const ItemFigures q5 = AnalyseTests(changed).value(0).Items.value(4);
    EXPECT_TRUE(q5.KeyChanged);
    for (const AnswerFigures& a : q5.Answers)
        EXPECT_FALSE(a.Correct.has_value());
}

TEST(ItemAnalysis, AnswerNumbersBeyondTheOfferedOnes) {
    PhysicsLab lab;
    // Ema's Q1 answer names answer 5 of a question that offers four, and
    // Filip's names 9; both wrong, as a damaged or hand-made row could say.
    QVector<ResultRecord> rows = lab.rows;
    for (ResultRecord& r : rows) {
        for (ResultItem& i : r.Items) {
            if (i.QuestionNo != 1)
                continue;
            if (r.Name == "Ema")
                i = {1, "5", W};
            if (r.Name == "Filip")
                i = {1, "9", W};
        }
        int right = 0, answered = 0;
        for (const ResultItem& i : r.Items) {
            right += i.Verdict > 0;
            answered += i.Verdict != 0;
        }
        SetResultFigures(&r, ComputeFigures(5, right, answered - right, 50));
    }
    const TestAnalysis t = AnalyseTests(rows, FindTestFiles(lab.path("lab/tests"), rows)).value(0);
    const ItemFigures& q1 = t.Items[0];
    EXPECT_EQ(q1.Answers[4].Chosen, 1);  // counted where it names an answer slot
    EXPECT_EQ(q1.OutOfRange, 1);         // 9 names none
    EXPECT_EQ(q1.Drawn, 6);
    // The file offers no answer 5: it is not what Ema saw, so Q1 shows no
    // text and its answers are judged from the verdicts alone.
    EXPECT_FALSE(q1.Text);
    EXPECT_FALSE(q1.Answers[0].Offered.has_value());
    ASSERT_TRUE(t.File);
    ASSERT_EQ(t.File->Notes.size(), 1);
    EXPECT_EQ(t.File->Notes[0].What, FileNote::Disagrees);
    EXPECT_EQ(t.File->Notes[0].Args, (QStringList{"Q1", lab.path("lab/tests/fizika.tst")}));
    EXPECT_TRUE(t.Items[1].Text);  // the other questions still agree
}

TEST(ItemAnalysis, TestFilesAreCheckedNotGuessed) {
    const struct {
        const char* what;
        std::function<void(PhysicsLab&)> change;
        QVector<FileNote::Kind> notes;
        QVector<int> shown;  // questions with their text
    } cases[] = {
        {"the key of Q3 mended after the test",
         [](PhysicsLab& l) { l.writeTest("lab/tests/fizika.tst", physicsTest("1")); },
         {FileNote::Disagrees}, {1, 2, 4, 5}},
        {"a file of four questions",
         [](PhysicsLab& l) {
             TestDocument d = physicsTest();
             d.Questions.removeLast();
             l.writeTest("lab/tests/fizika.tst", d);
         },
         {FileNote::NoSuchQuestion}, {1, 2, 3, 4}},
        {"saved after the first test",
         [](PhysicsLab& l) { l.writeTest("lab/tests/fizika.tst", physicsTest(), QDate(2024, 6, 4)); },
         {FileNote::SavedLater}, {1, 2, 3, 4, 5}},
        {"an old copy beside the right one",
         [](PhysicsLab& l) { l.writeTest("lab/tests/a-old/fizika.tst", physicsTest("1")); },
         {FileNote::SeveralFiles}, {1, 2, 3, 4, 5}},
        {"another test's name",
         [](PhysicsLab& l) {
             TestDocument d = physicsTest();
             d.TestCode = "FIZ-2";
             l.writeTest("lab/tests/fizika.tst", d);
         },
         {FileNote::NoFile}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsLab lab;
        c.change(lab);
        const QVector<ResultRecord> rows = CollectResults({lab.path()}).Tests;
        const TestAnalysis t = AnalyseTests(rows, FindTestFiles(lab.path("lab/tests"), rows)).value(0);
        ASSERT_TRUE(t.File);
        QVector<FileNote::Kind> kinds;
        for (const FileNote& n : t.File->Notes)
            kinds.append(n.What);
        EXPECT_EQ(kinds, c.notes);
        QVector<int> shown;
        for (const ItemFigures& i : t.Items) {
            if (i.Text)
                shown.append(i.QuestionNo);
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(ItemAnalysis, FewerThanFiveAskedAreShownNotFlagged) {
    PhysicsLab lab;
    const QVector<ResultRecord> four = lab.rows.mid(2);  // Ceca to Filip
    const TestAnalysis t = AnalyseTests(four).value(0);
    EXPECT_EQ(t.FewAsked, (QVector<int>{1, 2, 3, 4, 5}));
    for (const ItemFigures& i : t.Items)
        EXPECT_EQ(i.Flags, 0u) << i.QuestionNo;
    EXPECT_DOUBLE_EQ(t.Items[3].Facility, 100);  // still shown
}

// ---- what a teacher sees ---------------------------------------------------------------

TEST(ItemAnalysis, TextCsvAndPageShowTheFigures) {
    const PhysicsLab lab;
    const ToolRun text = tool({"results", lab.path(), "--items"});
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    // The test file in the lab folder is no result file: one line says so.
    EXPECT_EQ(text.err, "calvextool: 1 other file(s) passed over (neither a result log .log nor a results table .csv)\n");
    // Figures two decimals, percents one, undefined as a dash.
    EXPECT_TRUE(text.out.contains(u("Fizika (FIZ)          6       4    56.7      60.0  23.4      20.0       80.0   0.30  19.5\n")))
        << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(u("Reliability (Cronbach's alpha, KR-20): 0.30; standard error of measurement: 19.5 points.")));
    EXPECT_TRUE(text.out.contains(u("Flagged questions:\n"
                                    "  Q1  unused answer  Jedinica za silu je:\n"
                                    "  Q2  unused answer  Skalarne veličine su:\n"
                                    "  Q3  too hard, check the key, misleading  Brzina svetlosti u vakuumu je oko:\n"
                                    "  Q4  too easy, unused answer  Voda ključa pri normalnom pritisku na:\n")))
        << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(u("Q3            6         6      1        16.7           -0.60        -0.50  too hard, check the key, misleading\n")))
        << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(u("Q4            6         6      6       100.0               –         0.00  too easy, unused answer\n")))
        << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(u("Q3  Brzina svetlosti u vakuumu je oko:\n"
                                    "  Answer  Chose  Mean score %\n"
                                    "  1           3          73.3  300 000 km/s\n"
                                    "  2           1          20.0  300 km/s\n"
                                    "  3           1          60.0  30 000 km/s\n"
                                    "  4 *         1          40.0  3 000 km/s\n")))
        << text.out.toStdString();

    const ToolRun csv = tool({"results", lab.path(), "--items", "--csv"});
    ASSERT_EQ(csv.status, 0);
    const QStringList tables = csv.out.split("\r\n\r\n");
    ASSERT_EQ(tables.size(), 3);
    EXPECT_EQ(tables[1], "Test,Examinees,Passed,Mean,Median,SD,Min,Max,Alpha,SEM\r\n"
                         "Fizika (FIZ),6,4,56.7,60.0,23.4,20.0,80.0,0.30,19.5");
    const QStringList items = tables[2].split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[0], "Test,Question,Drawn,Answered,Right,Facility,Discrimination,UpperLower,Flags,"
                        "A1,A2,A3,A4,A5,A6,A7,A8");
    EXPECT_EQ(items[2], "Fizika (FIZ),2,6,6,3,50.0,0.45,1.00,unused answer,5,1,5,0,1,,,");
    EXPECT_EQ(items[3], "Fizika (FIZ),3,6,6,1,16.7,-0.60,-0.50,\"too hard, check the key, misleading\",3,1,1,1,,,,");
    EXPECT_EQ(items[4], "Fizika (FIZ),4,6,6,6,100.0,,0.00,\"too easy, unused answer\",6,0,0,,,,,");

    const QString page = lab.dir.filePath("fizika.html");
    const ToolRun html = tool({"results", lab.path(), "--items", "--html", page});
    ASSERT_EQ(html.status, 0) << html.err.toStdString();
    const QString body = QString::fromUtf8(lab.dir.read("fizika.html"));
    EXPECT_TRUE(body.contains("<html lang=\"en\">"));
    EXPECT_TRUE(body.contains(u("<h4>Q4: Voda ključa pri normalnom pritisku na:</h4>")));
    EXPECT_TRUE(body.contains(u("<td class=\"n\">–</td>")));  // Q4's correlation
    EXPECT_EQ(body.count("<tr class=\"correct\">"), 6);      // Q2 has two
    EXPECT_TRUE(body.contains(u("<li>Q3 <span class=\"flags\">too hard, check the key, misleading</span> "
                                "Brzina svetlosti u vakuumu je oko:</li>")));
}

TEST(ItemAnalysis, PageInTheStationsLanguage) {
    PhysicsLab lab;
    lab.dir.writeCp1250("lab/lng.ini", u("[Language]\n5000=sr\n5001=Rezultati razreda\n5043=proveriti ključ\n"));
    const QString page = lab.dir.filePath("fizika.html");
    ASSERT_EQ(tool({"results", lab.path(), "--items", "--html", page}).status, 0);
    const QString body = QString::fromUtf8(lab.dir.read("fizika.html"));
    EXPECT_TRUE(body.contains("<html lang=\"sr\">"));
    EXPECT_TRUE(body.contains("<h1>Rezultati razreda</h1>"));
    EXPECT_TRUE(body.contains(u("too hard, proveriti ključ, misleading")));  // English where the file has none
    // The terminal stays English.
    EXPECT_TRUE(tool({"results", lab.path(), "--items"}).out.contains("check the key"));
}

TEST(ItemAnalysis, ShippedLanguageFileHasEveryWord) {
    const QString lng = QStringLiteral(CALVEX_SOURCE_DIR "/content/lng.ini");
    const ReportWords sr = ReportWords::FromLanguageFile(lng);
    const ReportWords en;
    for (const WordEntry& e : ReportWordTable()) {
        SCOPED_TRACE(e.key);
        EXPECT_FALSE(GetIniSetting("Language", QString::number(e.key), lng, EditorCapacity).isEmpty());
        // The same places to fill.
        for (int n = 1; n <= 3; ++n) {
            const QString mark = QStringLiteral("%%1").arg(n);
            EXPECT_EQ(sr(e.word).contains(mark), en(e.word).contains(mark)) << mark.toStdString();
        }
    }
    EXPECT_EQ(sr(Word::LanguageTag), "sr");
}

TEST(ItemAnalysis, TheStationsTestsAndLanguageFile) {
    PhysicsLab lab;
    lab.dir.writeCp1250("lab/lng.ini", "[Language]\n5001=Rezultati razreda\n");
    // A program folder: logs, table, tests and lng.ini together; a named
    // table finds them beside it.
    for (const QString& path : {lab.path(), lab.path("lab/results.csv")}) {
        const StationFiles station = StationFilesFor({path});
        EXPECT_EQ(station.TestsFolder, lab.path("lab/tests"));
        EXPECT_EQ(station.LanguageFile, lab.path("lab/lng.ini"));
    }
    // The installed layout: logs/ beside tests/.
    TestFolder shared;
    shared.write("logs/results.csv", tableOf(lab.rows));
    for (const ResultRecord& r : lab.rows)
        shared.write("logs/" + r.LogFile, logOf(r));
    QDir().mkpath(shared.filePath("tests"));
    QFile::copy(lab.path("lab/tests/fizika.tst"), shared.filePath("tests/fizika.tst"));
    EXPECT_EQ(StationFilesFor({shared.filePath("logs")}).TestsFolder, shared.filePath("tests"));
    EXPECT_TRUE(StationFilesFor({shared.filePath("logs")}).LanguageFile.isEmpty());
    const ToolRun r = tool({"results", shared.filePath("logs"), "--items"});
    EXPECT_TRUE(r.out.contains("Test file: " + shared.filePath("tests/fizika.tst"))) << r.out.toStdString();
    // --tests names another folder.
    const ToolRun named = tool({"results", shared.filePath("logs"), "--items", "--tests", lab.path("lab/tests")});
    EXPECT_TRUE(named.out.contains("Test file: " + lab.path("lab/tests/fizika.tst"))) << named.out.toStdString();
}

TEST(ItemAnalysis, WordsFillInOneGo) {
    const ReportWords w;
    EXPECT_EQ(w.fill(Word::NoteSeveralFiles, {"%2", "a.tst"}), "%2 test files carry this name and code; the texts are from a.tst.");
    EXPECT_EQ(TextStart(QString(90, 'x'), 10), QString(9, 'x') + QChar(0x2026));
    EXPECT_EQ(TextStart(" a\t b ", 10), "a b");
}

}  // namespace
