// SPDX-License-Identifier: GPL-3.0-or-later
// The draw, the display model, judging, the elapsed time and the scroll ranges.
#include "fakeclock.h"
#include "session.h"
#include "sessionfixture.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace calvex;
using sessiontest::Session;
using Qs = QVector<sessiontest::Section>;

namespace {

// The size is asserted first so that records[0] is not read from an empty list. ASSERT_EQ leaves
// just this helper, so a calling test goes on after the failure. A fresh draw also has to carry no
// answer and the verdict 0, because a leftover value would look like a question already judged.
void ExpectValidDraw(const QVector<AnswerRecord>& records, int n, int total) {
    ASSERT_EQ(records.size(), n);
    EXPECT_EQ(records[0].QuestionNo, 1);
    QSet<int> seen;
    for (const AnswerRecord& r : records) {
        EXPECT_GE(r.QuestionNo, 1);
        EXPECT_LE(r.QuestionNo, total);
        EXPECT_TRUE(r.Answer.isEmpty());
        EXPECT_EQ(r.Verdict, 0);
        // A set drops duplicates, so its size equals n below just when the numbers all differ.
        seen.insert(r.QuestionNo);
    }
    EXPECT_EQ(seen.size(), n) << "question numbers repeat";
}

TEST(Draw, PositionsHoldQuestionOneFirstThenDistinctQuestions) {
    // The fake clock never moves: re-seeding with the same time must still
    // yield fresh numbers, or a full draw would never end.
    FakeClock clock;
    // The pairs cover the edges: a single question, a draw of every question (the last free
    // numbers are the hardest to hit) and 32767, the largest qint16.
    const struct {
        int n, total;
    } cases[] = {{1, 1}, {1, 10}, {2, 2}, {5, 10}, {10, 10}, {500, 500}, {32767, 32767}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("n=%1 N=%2").arg(c.n).arg(c.total).toStdString());
        DrawGenerator gen(12345);
        // Starts at -1, which is no possible count, so the check for 0 below also proves that the
        // draw wrote its result here.
        int forced = -1;
        ExpectValidDraw(DrawQuestions(c.n, c.total, gen, clock, &forced), c.n, c.total);
        // A generator that repeats itself is caught here at once, not by a
        // draw that never ends.
        EXPECT_EQ(forced, 0);
    }
}

// Generators that a fault could leave behind: one that restarts its sequence
// on every re-seed (always the same number), one that leaves [0, 1). The
// draw still ends, with distinct questions, and says it had to force them.
class StuckGenerator : public DrawGenerator {
public:
    explicit StuckGenerator(double value) : value_(value) {}
    // Ignoring the time keeps next() constant, so re-seeding cannot help the draw out of a
    // repeated number.
    void reseed(float) override {}
    double next() override { return value_; }

private:
    double value_;
};

TEST(Draw, BoundedWhenTheGeneratorIsStuck) {
    FakeClock clock;
    // The first three values lie inside [0, 1) and repeat one valid number. The values 1.0, -2.0
    // and 7.0 lie outside it, and must not lead to a question number outside 1..total.
    const struct {
        double value;
        int n, total;
    } cases[] = {{0.0, 10, 10}, {0.5, 300, 300}, {0.999, 3, 1000}, {1.0, 4, 4}, {-2.0, 4, 4}, {7.0, 5, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << ", n=" << c.n << " N=" << c.total);
        StuckGenerator gen(c.value);
        int forced = -1;
        ExpectValidDraw(DrawQuestions(c.n, c.total, gen, clock, &forced), c.n, c.total);
        // Question one is fixed at the first position, which leaves n - 1 to draw. A constant
        // number can fill one of them, so at least n - 2 are forced: 8 for {0.0, 10, 10}, 1 for
        // {0.999, 3, 1000}.
        EXPECT_GE(forced, c.n - 2);  // every position but (at most) the one the number names
        EXPECT_GT(forced, 0);
    }
}

TEST(Draw, CountsOutsideTheTestAreBroughtIntoIt) {
    FakeClock clock;
    DrawGenerator gen(7);
    // A count above the total comes down to it (12 of 5 gives 5), a count of 0 goes up to 1, and a
    // total of 0 is taken as one question. The pointer for forced positions is optional and left
    // out here.
    ExpectValidDraw(DrawQuestions(12, 5, gen, clock), 5, 5);
    ExpectValidDraw(DrawQuestions(0, 5, gen, clock), 1, 5);
    ExpectValidDraw(DrawQuestions(3, 0, gen, clock), 1, 1);
}

TEST(Draw, OrdersDifferAcrossRuns) {
    // Needs the real clock and generators built without a fixed number; with the same number and a
    // clock that stands still, both orders could be equal. Question one leads both lists, but the
    // other 39 have 39! orders, so a match by chance can be ruled out.
    RealClock clock;
    DrawGenerator first, second;
    const auto a = DrawQuestions(40, 40, first, clock);
    const auto b = DrawQuestions(40, 40, second, clock);
    QVector<int> orderA, orderB;
    for (int i = 0; i < 40; ++i) {
        orderA << a[i].QuestionNo;
        orderB << b[i].QuestionNo;
    }
    EXPECT_NE(orderA, orderB);
}

TEST(Draw, EveryOtherQuestionIsEquallyLikelyAtPositionTwo) {
    FakeClock clock;
    DrawGenerator gen(99);
    // Indexed by question number, so slot 0 stays unused.
    int counts[6] = {};
    const int runs = 20000;
    for (int r = 0; r < runs; ++r)
        ++counts[DrawQuestions(2, 5, gen, clock)[1].QuestionNo];
    // Question one already holds the first position and cannot come up again.
    EXPECT_EQ(counts[1], 0);
    // Each of the four other questions should come up 20000 / 4 = 5000 times, give or take 500.
    // The standard deviation is about 61, so a fair draw stays well within the margin.
    for (int k = 2; k <= 5; ++k)
        EXPECT_NEAR(counts[k], runs / 4, runs / 40) << "question " << k;
}

TEST(Draw, ReseedingWithTheSameTimeDoesNotRestartTheSequence) {
    DrawGenerator gen(1);
    // Both calls pass exactly the same time. If the new state depended on the time alone, a and b
    // would be equal.
    gen.reseed(100.5f);
    const double a = gen.next();
    gen.reseed(100.5f);
    const double b = gen.next();
    EXPECT_NE(a, b);
    for (int i = 0; i < 1000; ++i) {
        gen.reseed(100.5f);
        const double r = gen.next();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

TEST(Draw, StateDrawUsesTheSelectedTest) {
    // The 2 is the number of questions asked, out of the three in the file, so the draw must take
    // both counts from the selected test in the state.
    Session s(Qs{{"Question=a"}, {"Question=b"}, {"Question=c"}}, 2);
    FakeClock clock;
    DrawGenerator gen(5);
    RandomizeQuestionsArray(s.state, gen, clock);
    ExpectValidDraw(s.state.QuestionsArray, 2, 3);
}

// ---- Display ----------------------------------------------------------------

TEST(Display, MissingAnswerKeepsItsSlotAndTheOthersTheirNumbers) {
    // "A3" is left out: index 2 must stay empty and "5" must stay at index 3. Closing the gap
    // would shift the numbers that "CA" and the stored answers refer to.
    Session s(Qs{{"Question=Koliko je 2+2?", "A1=3", "A2=4", "A4=5", "Type=0", "CA=2"}});
    s.setOrder({1});
    s.state.CurrentQuestion = 1;
    const QuestionDisplay d = DescribeQuestion(s.state);
    EXPECT_EQ(d.Header, QStringLiteral("Pitanje 1"));
    EXPECT_EQ(d.Question, QStringLiteral("Koliko je 2+2?"));
    EXPECT_EQ(d.Type, 0);
    const std::array<QString, 8> expected{"3", "4", "", "5", "", "", "", ""};
    EXPECT_EQ(d.Answers, expected);
    EXPECT_EQ(d.TipKey, 1041);
    EXPECT_EQ(d.Tip, QStringLiteral("Jedan odgovor"));
    EXPECT_TRUE(d.PicturePath.isEmpty());
}

TEST(Display, QuestionWithoutAnswersOrSection) {
    Session s(Qs{{"Question=Samo tekst", "Type=1"}});
    s.test().QuestionCount = 3;  // more than the file holds
    // Position 2 holds question 3, which has no section in the file.
    s.setOrder({1, 3});
    s.state.CurrentQuestion = 2;
    const QuestionDisplay d = DescribeQuestion(s.state);
    // The header counts positions, not question numbers: question 3 is shown as 2. A missing
    // section gives empty texts and type 0.
    EXPECT_EQ(d.Header, QStringLiteral("Pitanje 2"));
    EXPECT_TRUE(d.Question.isEmpty());
    EXPECT_EQ(d.Type, 0);
    for (const QString& a : d.Answers)
        EXPECT_TRUE(a.isEmpty());
    s.state.CurrentQuestion = 1;
    const QuestionDisplay first = DescribeQuestion(s.state);
    EXPECT_EQ(first.Type, 1);
    for (const QString& a : first.Answers)
        EXPECT_TRUE(a.isEmpty());
}

TEST(Display, TipKeyFollowsTheTypeAndHeaderNeedsNoLanguageFile) {
    // The last argument leaves out the language texts. The header then keeps its blank and the
    // position, and the tip is empty while its key is still set. The key is 1041 plus the type:
    // 1041, 1042 and 1043 for types 0, 1 and 2.
    Session s(Qs{{"Question=a", "A1=x", "Type=2"}, {"Question=b", "A1=x", "Type=1"}}, 0, false);
    s.setOrder({1, 2});
    s.state.CurrentQuestion = 1;
    QuestionDisplay d = DescribeQuestion(s.state);
    EXPECT_EQ(d.TipKey, 1043);
    EXPECT_EQ(d.Header, QStringLiteral(" 1"));
    EXPECT_TRUE(d.Tip.isEmpty());
    s.state.CurrentQuestion = 2;
    d = DescribeQuestion(s.state);
    EXPECT_EQ(d.TipKey, 1042);
}

TEST(Display, PrevAndNextEnabling) {
    Session s(Qs{{"Question=a"}, {"Question=b"}, {"Question=c"}});
    s.setOrder({1, 2, 3});
    const struct {
        int pos;
        bool prev, next;
    } cases[] = {{1, false, true}, {2, true, true}, {3, true, false}};
    for (const auto& c : cases) {
        s.state.CurrentQuestion = static_cast<qint16>(c.pos);
        const QuestionDisplay d = DescribeQuestion(s.state);
        EXPECT_EQ(d.PrevEnabled, c.prev) << c.pos;
        EXPECT_EQ(d.NextEnabled, c.next) << c.pos;
    }
    // With a single question the first and the last position are the same, so both directions are
    // off.
    s.setOrder({1});
    s.state.CurrentQuestion = 1;
    const QuestionDisplay single = DescribeQuestion(s.state);
    EXPECT_FALSE(single.PrevEnabled);
    EXPECT_FALSE(single.NextEnabled);
}

TEST(Display, PictureLinkOnlyWhenTheFileExists) {
    // The first character of the value is dropped whatever it is, and the rest is looked up under
    // tests/ without regard to case: "xprobni_files\slika.BMP" still finds Slika.bmp. A missing
    // file and an empty value both give an empty path.
    Session s(Qs{{"Question=a", "Picture=\\probni_files\\Slika.bmp"},
               {"Question=b", "Picture=\\probni_files\\nema.bmp"},
               {"Question=c", "Picture=xprobni_files\\slika.BMP"},
               {"Question=d", "Picture="}});
    const QString picture = sessiontest::WritePicture(s.folder, "tests/probni_files/Slika.bmp", 4, 4);
    s.setOrder({1, 2, 3, 4});
    const QString expected[] = {picture, QString(), picture, QString()};
    for (int pos = 1; pos <= 4; ++pos) {
        s.state.CurrentQuestion = static_cast<qint16>(pos);
        EXPECT_EQ(DescribeQuestion(s.state).PicturePath, expected[pos - 1]) << pos;
    }
}

TEST(Display, StoredAnswerIsRestored) {
    Session s(Qs{{"Question=a", "A1=x", "Type=1"}, {"Question=b", "A1=x", "Type=0"}});
    s.setOrder({1, 2});
    // A stored number k marks index k - 1, so "2,4" sets indexes 1 and 3. Numbers outside 1..8 are
    // skipped without losing the others: "1,9,8" marks the first and the last.
    const struct {
        int pos;
        const char* stored;
        std::array<bool, 8> marked;
    } cases[] = {
        {1, "2,4", {false, true, false, true}},
        {1, "1,9,8", {true, false, false, false, false, false, false, true}},
        {1, "", {}},
        {2, "3", {false, false, true}},
        {2, "9", {}},
        {2, "", {}},
    };
    for (const auto& c : cases) {
        s.state.CurrentQuestion = static_cast<qint16>(c.pos);
        s.state.QuestionsArray[c.pos - 1].Answer = QLatin1String(c.stored);
        EXPECT_EQ(DescribeQuestion(s.state).Marked, c.marked) << c.pos << " " << c.stored;
    }
}

// ---- Judging ----------------------------------------------------------------

std::array<bool, 8> Marks(std::initializer_list<int> numbers) {
    std::array<bool, 8> m{};
    // Takes answer numbers from 1 to 8. The index is not checked, so 0 or 9 would write outside
    // the array.
    for (int s : numbers)
        m[s - 1] = true;
    return m;
}

TEST(Judging, MoreAnswersAllOrNothing) {
    // Verdicts are 1 for right, -1 for wrong and 0 for not answered. The marks must match the set
    // in "CA" exactly: for "2,4", marking 2 alone or 2, 4 and 5 is wrong. The order and repeats in
    // "CA" do not count, and the answer is written in ascending order.
    const struct {
        const char* ca;
        std::array<bool, 8> marked;
        const char* answer;
        int verdict;
    } cases[] = {
        {"2,4", Marks({2, 4}), "2,4", 1},
        {"2,4", Marks({2}), "2", -1},
        {"2,4", Marks({2, 4, 5}), "2,4,5", -1},
        {"2,4", Marks({}), "", 0},
        {"4,2", Marks({2, 4}), "2,4", 1},
        {"1,3,4", Marks({4, 1, 3}), "1,3,4", 1},
        {"*", Marks({1}), "1", -1},             // "CA" missing
        {"", Marks({1}), "1", -1},              // "CA" empty
        {"0,9,12", Marks({1}), "1", -1},        // nothing in 1..8
        {"2,x,4", Marks({2, 4}), "2,4", 1},     // odd fields are ignored
        {"1,2,3,4,5,6,7,8,1", Marks({1, 2, 3, 4, 5, 6, 7, 8}), "1,2,3,4,5,6,7,8", 1},
    };
    for (const auto& c : cases) {
        const Judgement j = JudgeAnswer(1, c.marked, QLatin1String(c.ca));
        EXPECT_EQ(j.Answer, QLatin1String(c.answer)) << c.ca;
        EXPECT_EQ(j.Verdict, c.verdict) << c.ca << " " << c.answer;
    }
}

TEST(Judging, OneAnswerCountsTheFirstNumberOfCA) {
    // With one answer allowed, "3,5" accepts 3 and rejects 5. The field must be a whole number
    // from 1 to 8: blanks around it are ignored, but "2.5" does not count as 2. Without a usable
    // number any selection is wrong, while no selection still gives 0.
    const struct {
        const char* ca;
        int selected;  // 0 none
        int verdict;
    } cases[] = {
        {"3,5", 3, 1}, {"3,5", 5, -1}, {"3,5", 0, 0}, {"3", 3, 1},   {"*", 1, -1},
        {"", 1, -1},   {"9", 1, -1},   {"0", 1, -1},  {"2.5", 2, -1}, {" 7 ", 7, 1},
    };
    for (const auto& c : cases) {
        // A selection of 0 needs its own branch, because Marks({0}) would write to index -1.
        const Judgement j = JudgeAnswer(0, c.selected ? Marks({c.selected}) : Marks({}),
                                        QLatin1String(c.ca));
        EXPECT_EQ(j.Verdict, c.verdict) << c.ca << " selected " << c.selected;
        EXPECT_EQ(j.Answer, c.selected ? QString::number(c.selected) : QString());
    }
}

TEST(Judging, VerifyStoresIntoTheCurrentRecordReadingCAFromTheFile) {
    Session s(Qs{{"Question=a", "A1=x", "A2=y", "Type=1", "CA=1,2"}, {"Question=b", "A1=x"}});
    s.test().QuestionCount = 3;
    // Position 2 holds question 1. The key "1,2" must therefore be read from question 1, while the
    // result goes into the record at index 1, the position less one.
    s.setOrder({2, 1, 3});
    s.state.CurrentQuestion = 2;
    VerifyAnswer(s.state, 1, Marks({1, 2}));
    EXPECT_EQ(s.state.QuestionsArray[1].Answer, QStringLiteral("1,2"));
    EXPECT_EQ(s.state.QuestionsArray[1].Verdict, 1);
    s.state.CurrentQuestion = 1;  // no "CA"
    VerifyAnswer(s.state, 0, Marks({1}));
    EXPECT_EQ(s.state.QuestionsArray[0].Verdict, -1);
    s.state.CurrentQuestion = 3;  // no section at all
    VerifyAnswer(s.state, 0, Marks({2}));
    EXPECT_EQ(s.state.QuestionsArray[2].Answer, QStringLiteral("2"));
    EXPECT_EQ(s.state.QuestionsArray[2].Verdict, -1);
    // Judging a position again without a mark must clear its earlier answer and take the verdict
    // from -1 back to 0.
    s.state.CurrentQuestion = 1;
    VerifyAnswer(s.state, 0, Marks({}));
    EXPECT_EQ(s.state.QuestionsArray[0].Verdict, 0);
    EXPECT_TRUE(s.state.QuestionsArray[0].Answer.isEmpty());
}

// ---- Time -------------------------------------------------------------------

TEST(ElapsedTime, PanelText) {
    // Minutes are not carried into hours: 6061 seconds are 101 minutes and 1 second, so the text
    // grows to "101:01".
    const struct {
        int seconds;
        const char* text;
    } cases[] = {{0, "00:00"},   {1, "00:01"},   {59, "00:59"},    {60, "01:00"},
                 {61, "01:01"},  {3599, "59:59"}, {6000, "100:00"}, {6061, "101:01"}};
    for (const auto& c : cases)
        EXPECT_EQ(ElapsedText(c.seconds), QLatin1String(c.text)) << c.seconds;
    // One blank before the caption, one after it and two at the end. An empty caption leaves its
    // blanks, hence the two in front of 00:05.
    EXPECT_EQ(ElapsedPanelText(QStringLiteral("Vreme:"), 75), QStringLiteral(" Vreme: 01:15  "));
    EXPECT_EQ(ElapsedPanelText(QString(), 5), QStringLiteral("  00:05  "));
}

TEST(ElapsedTime, FollowsTheMonotonicClockButCountsUpEveryTick) {
    // The results fit the larger of elapsed + 1 and atLoad plus the whole seconds in ms. For {1,
    // 0, 11500} that is max(2, 11) = 11, for {5, 0, 3000} it is max(6, 3) = 6.
    const struct {
        int elapsed, atLoad;
        qint64 ms;
        int next;
    } cases[] = {
        {0, 0, 999, 1},       // an early first tick still shows 00:01
        {0, 0, 1000, 1},      {0, 0, 1001, 1},
        {1, 0, 2000, 2},      // one second per tick
        {1, 0, 11500, 11},    // a stalled loop catches up with real time
        {5, 0, 3000, 6},      // never goes back
        {10, 10, 1000, 11},   // counted from the load
        {0, 0, -5, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextElapsedSeconds(c.elapsed, c.atLoad, c.ms), c.next)
            << c.elapsed << " " << c.ms;
}

// ---- Scroll ranges ----------------------------------------------------------

TEST(ScrollRanges, FromPictureAndViewport) {
    const QSize viewport(9975, 5895);
    // A picture smaller than the viewport leaves nothing to scroll. The last argument is the
    // previous range, empty on this first call.
    ScrollRanges r = AdjustScrollRanges(QSize(1500, 900), viewport, {});
    EXPECT_FALSE(r.HorizontalEnabled);
    EXPECT_FALSE(r.VerticalEnabled);

    // The range is what the picture exceeds the viewport by: 3000 across and 1000 down.
    r = AdjustScrollRanges(QSize(9975 + 3000, 5895 + 1000), viewport, {});
    EXPECT_EQ(r.HorizontalMax, 3000);
    EXPECT_EQ(r.VerticalMax, 1000);
    EXPECT_TRUE(r.HorizontalEnabled);
    EXPECT_TRUE(r.VerticalEnabled);

    // Beyond the 16-bit range the setting fails and the previous range stays.
    r = AdjustScrollRanges(QSize(9975 + 40000, 5895 + 10), viewport, r);
    // The excess of 40000 does not fit, so the 3000 from r stays. The vertical range is still set
    // to its new 10, so the two directions are handled apart from each other.
    EXPECT_EQ(r.HorizontalMax, 3000);
    EXPECT_EQ(r.VerticalMax, 10);
    EXPECT_TRUE(r.HorizontalEnabled);

    // An exact fit has no excess and turns both bars off, even though the previous range had them
    // on.
    r = AdjustScrollRanges(QSize(9975, 5895), viewport, r);
    EXPECT_FALSE(r.HorizontalEnabled);
    EXPECT_FALSE(r.VerticalEnabled);
}

}  // namespace
