// SPDX-License-Identifier: GPL-3.0-or-later
#include "itemanalysis.h"

#include "classresults.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace calvex {

namespace {

// Divides by the size, so the list must not be empty: the callers either return early on short
// lists or hold at least one finished test.
double meanOf(const QVector<double>& v) {
    double sum = 0;
    for (double x : v)
        sum += x;
    return sum / double(v.size());
}

// Divides by n - 1, so a single value has no spread to give and yields none instead of a division
// by zero. For 60 and 80 the mean is 70, the squares add up to 200, and the result is sqrt(200 /
// 1), about 14.1.
std::optional<double> sampleSd(const QVector<double>& v) {
    if (v.size() < 2)
        return std::nullopt;
    const double m = meanOf(v);
    double squares = 0;
    for (double x : v)
        squares += (x - m) * (x - m);
    return std::sqrt(squares / double(v.size() - 1));
}

// Pearson's r; none when either side does not vary.
std::optional<double> correlation(const QVector<double>& x, const QVector<double>& y) {
    if (x.size() < 2)
        return std::nullopt;
    const double mx = meanOf(x), my = meanOf(y);
    double sxy = 0, sxx = 0, syy = 0;
    // y is read at x's indices, so both lists must be equally long; count() keeps them so by
    // appending to both together.
    for (qsizetype i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    if (sxx <= 0 || syy <= 0)
        return std::nullopt;
    return sxy / std::sqrt(sxx * syy);
}

int rightCount(const ResultRecord& r) {
    int right = 0;
    for (const ResultItem& item : r.Items)
        right += item.Verdict > 0;
    return right;
}

// Needs at least one record, as front() and the median read the sorted scores; AnalyseTests makes
// a group only when it has a record to put in it.
void scoreFigures(TestAnalysis& t, const QVector<const ResultRecord*>& all) {
    QVector<double> scores;
    for (const ResultRecord* r : all) {
        ++t.Examinees;
        t.Passed += r->Passed;
        scores.append(ScorePercent(*r));
        t.Scores.append(r->CorrectP);
    }
    std::sort(scores.begin(), scores.end());
    t.Mean = meanOf(scores);
    const qsizetype mid = scores.size() / 2;
    // With 50, 60, 70, 90 mid is 2 and the median (60 + 70) / 2 = 65; with three scores mid is 1,
    // the middle one.
    t.Median = scores.size() % 2 ? scores.at(mid) : (scores.at(mid - 1) + scores.at(mid)) / 2;
    t.Min = scores.front();
    t.Max = scores.back();
    t.SD = sampleSd(scores);
}

// Alpha as KR-20: k / (k - 1) * (1 - sum of p q / variance of the totals),
// both variances over n.
void reliability(TestAnalysis& t, const QVector<const ResultRecord*>& rows) {
    t.WithQuestions = int(rows.size());
    QSet<int> all;
    QVector<int> first;
    t.SameQuestions = !rows.isEmpty();
    for (const ResultRecord* r : rows) {
        QVector<int> asked;
        for (const ResultItem& item : r->Items)
            asked.append(item.QuestionNo);
        std::sort(asked.begin(), asked.end());
        all.unite(QSet<int>(asked.begin(), asked.end()));
        if (r == rows.front())
            first = asked;
        // Sorted lists are compared, so the order in which questions were asked does not matter,
        // only which they were.
        t.SameQuestions = t.SameQuestions && asked == first;
    }
    t.DifferentQuestions = int(all.size());
    const qsizetype k = first.size(), n = rows.size();
    // The counts above stay filled in even when alpha cannot be had. k - 1 is a divisor below, and
    // sampleSd needs two scores before its result may be dereferenced.
    if (!t.SameQuestions || n < 2 || k < 2)
        return;
    QHash<int, qsizetype> column;
    for (qsizetype j = 0; j < k; ++j)
        column.insert(first.at(j), j);
    QVector<double> right(k, 0), totals, scores;
    for (const ResultRecord* r : rows) {
        for (const ResultItem& item : r->Items)
            right[column.value(item.QuestionNo)] += item.Verdict > 0;
        totals.append(rightCount(*r));
        scores.append(ScorePercent(*r));
    }
    // Three examinees with 2, 1 and 0 right of two questions, the first question right twice and
    // the second once: item variances 2/9 + 2/9 = 4/9, total variance 2/3, alpha 2 * (1 - 2/3) =
    // 0.67. With scores of 100, 50 and 0 the SD is 50 and the SEM about 28.9.
    double itemVariance = 0;
    for (double rightOf : std::as_const(right))
        itemVariance += rightOf / double(n) * (1 - rightOf / double(n));
    const double m = meanOf(totals);
    double totalVariance = 0;
    for (double x : std::as_const(totals))
        totalVariance += (x - m) * (x - m) / double(n);
    if (totalVariance <= 0)
        return;
    t.Alpha = double(k) / double(k - 1) * (1 - itemVariance / totalVariance);
    // The max keeps the root real should rounding lift alpha just over 1. A negative alpha is let
    // through and makes the SEM larger than the SD.
    t.SEM = *sampleSd(scores) * std::sqrt(std::max(0.0, 1 - *t.Alpha));
}

// What one question gathers over the examinees asked it.
struct Tally {
    ItemFigures figures;
    int drawn[2] = {0, 0};  // top, bottom third
    int right[2] = {0, 0};
    // Indexed by third (0 top, 1 bottom), then by answer number less one.
    int chosen[2][8] = {};
    double scoreSum[8] = {};
    QSet<QString> rightAnswers;
    QVector<double> score;  // 1 right, 0 otherwise
    QVector<double> rest;   // percent right on the other questions
};

// rightOfAll: how many questions the examinee got right in all.
void count(Tally& t, const ResultRecord& r, int rightOfAll, const ResultItem& item, int third) {
    ItemFigures& f = t.figures;
    f.QuestionNo = item.QuestionNo;
    ++f.Drawn;
    f.Answered += item.Verdict != 0;
    f.Right += item.Verdict > 0;
    if (item.Verdict > 0)
        t.rightAnswers.insert(item.Answer);
    const double score = ScorePercent(r);
    for (int a : TickedAnswers(item.Answer, &f.OutOfRange)) {
        ++f.Answers[a - 1].Chosen;
        t.scoreSum[a - 1] += score;
        if (third >= 0)
            ++t.chosen[third][a - 1];
    }
    // third is -1 for the middle group, which counts in the totals but in neither side of the
    // comparison.
    if (third >= 0) {
        ++t.drawn[third];
        t.right[third] += item.Verdict > 0;
    }
    const qsizetype asked = r.Items.size();
    if (asked >= 2) {
        const int x = item.Verdict > 0 ? 1 : 0;
        t.score.append(x);
        // The question itself is taken out, or it would correlate with itself. With 7 right of 10,
        // a right answer here leaves 6 / 9 = 66.7 percent, a wrong one 7 / 9 = 77.8. Someone asked
        // a single question has no rest and is left out of both lists.
        t.rest.append(100.0 * (rightOfAll - x) / double(asked - 1));
    }
}

// Which answers are correct: the test file's key, or else the one answer
// every right verdict was given for.
void answerKey(ItemFigures& f, const Tally& t, const FileQuestion* file) {
    if (file) {
        for (int a = 0; a < 8; ++a) {
            f.Answers[a].Offered = !file->Answers[a].isEmpty();
            f.Answers[a].Correct = file->Correct[a];
        }
        f.Text = *file;
        return;
    }
    if (t.rightAnswers.size() > 1)
        f.KeyChanged = true;
    // With no right verdict, or with several different answers judged right, Correct stays unset,
    // and flagsOf then passes over the answers.
    if (t.rightAnswers.size() != 1)
        return;
    int none = 0;
    const QVector<int> key = TickedAnswers(*t.rightAnswers.cbegin(), &none);
    for (int a = 0; a < 8; ++a)
        f.Answers[a].Correct = key.contains(a + 1);
}

// The bounds are strict: a facility of exactly 20 or 90 gets no flag. Without a discrimination
// neither CheckKey nor Weak is set.
unsigned flagsOf(const ItemFigures& f, const Tally& t, bool thirds) {
    unsigned flags = 0;
    if (f.Facility < 20)
        flags |= TooHard;
    if (f.Facility > 90)
        flags |= TooEasy;
    if (f.Discrimination && *f.Discrimination < 0)
        flags |= CheckKey;
    else if (f.Discrimination && *f.Discrimination < 0.2)
        flags |= Weak;
    for (int a = 0; a < 8; ++a) {
        const AnswerFigures& answer = f.Answers[a];
        // An answer not known to be wrong is treated as right here, so without a key no answer is
        // called unused or misleading.
        if (answer.Correct.value_or(true))
            continue;
        if (answer.Offered.value_or(false) && answer.Chosen == 0)
            flags |= UnusedAnswer;
        // Rates within each third, as chosen / drawn, compared crosswise.
        if (thirds && t.chosen[0][a] * t.drawn[1] > t.chosen[1][a] * t.drawn[0])
            flags |= Misleading;
    }
    return flags;
}

ItemFigures finish(const Tally& t, const FileQuestion* file, bool* few) {
    ItemFigures f = t.figures;
    // Drawn is at least 1, because a tally comes into being only when count() is about to add to
    // it.
    f.Facility = 100.0 * f.Right / f.Drawn;
    f.Discrimination = correlation(t.score, t.rest);
    const bool thirds = t.drawn[0] > 0 && t.drawn[1] > 0;
    if (thirds)
        f.UpperLower = double(t.right[0]) / t.drawn[0] - double(t.right[1]) / t.drawn[1];
    for (int a = 0; a < 8; ++a) {
        if (f.Answers[a].Chosen > 0)
            f.Answers[a].MeanScore = t.scoreSum[a] / f.Answers[a].Chosen;
    }
    // Must come before flagsOf, which reads the Correct and Offered set here.
    answerKey(f, t, file);
    *few = f.Drawn < FewestForFlags;
    if (!*few)
        f.Flags = flagsOf(f, t, thirds);
    return f;
}

void itemFigures(TestAnalysis& t, QVector<const ResultRecord*> ranked) {
    std::stable_sort(ranked.begin(), ranked.end(), [](const ResultRecord* a, const ResultRecord* b) {
        const double sa = ScorePercent(*a), sb = ScorePercent(*b);
        if (sa != sb)
            return sa > sb;
        return NewerFirst(*b, *a);  // the earlier test ranks higher
    });
    t.ThirdSize = int(ranked.size() / 3);
    QMap<int, Tally> byQuestion;
    for (qsizetype i = 0; i < ranked.size(); ++i) {
        // Ten rows give thirds of 3: ranks 0 to 2 are top, 7 to 9 bottom, 3 to 6 neither. With
        // fewer than three rows ThirdSize is 0 and everybody is in the middle, so UpperLower stays
        // none.
        const int third = i < t.ThirdSize ? 0 : i >= ranked.size() - t.ThirdSize ? 1 : -1;
        const ResultRecord& r = *ranked.at(i);
        const int right = rightCount(r);
        for (const ResultItem& item : r.Items)
            count(byQuestion[item.QuestionNo], r, right, item, third);
    }
    for (auto it = byQuestion.cbegin(); it != byQuestion.cend(); ++it) {
        const FileQuestion* file = nullptr;
        if (t.File) {
            const auto q = t.File->Questions.constFind(it.key());
            // A question the file does not vouch for gets no file entry, and its key is then
            // worked out from the verdicts.
            file = q != t.File->Questions.cend() ? &q.value() : nullptr;
        }
        bool few = false;
        t.Items.append(finish(it.value(), file, &few));
        if (few)
            t.FewAsked.append(it.key());
    }
}

}  // namespace

TestKey KeyOf(const ResultRecord& r) {
    return {r.TestName.trimmed(), r.TestCode.trimmed()};
}

double ScorePercent(const ResultRecord& r) {
    return r.QuestionNumber > 0 ? 100.0 * r.Correct / r.QuestionNumber : 0;
}

QVector<TestAnalysis> AnalyseTests(const QVector<ResultRecord>& tests, const TestFiles& files) {
    // Holds pointers into tests, which must stay unchanged until the analysis is done. The map's
    // key order also gives the order of the result.
    QMap<TestKey, QVector<const ResultRecord*>> byTest;
    for (const ResultRecord& r : tests)
        byTest[KeyOf(r)].append(&r);
    QVector<TestAnalysis> out;
    for (auto it = byTest.cbegin(); it != byTest.cend(); ++it) {
        TestAnalysis t;
        t.TestName = it.key().first;
        t.TestCode = it.key().second;
        if (const auto file = files.constFind(it.key()); file != files.cend())
            t.File = file.value();
        scoreFigures(t, it.value());
        QVector<const ResultRecord*> withItems;
        // Records without items count in the score figures above but cannot add to the question
        // figures.
        for (const ResultRecord* r : it.value()) {
            if (r->HasItems)
                withItems.append(r);
        }
        reliability(t, withItems);
        itemFigures(t, withItems);
        out.append(std::move(t));
    }
    return out;
}

// The pointers lead into test.Items, so they hold only while that analysis lives and its Items do
// not change.
QVector<const ItemFigures*> FlaggedItems(const TestAnalysis& test) {
    QVector<const ItemFigures*> flagged;
    for (const ItemFigures& item : test.Items) {
        if (item.Flags != 0)
            flagged.append(&item);
    }
    return flagged;
}

}  // namespace calvex
