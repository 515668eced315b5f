// SPDX-License-Identifier: GPL-3.0-or-later
#include "session.h"

#include "elapsedclock.h"
#include "ini.h"
#include "testformat.h"
#include "textutil.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cstring>
#include <vector>

namespace calvex {

namespace {
// SplitMix64's output function: a bijection, so mixing never loses state.
quint64 mix64(quint64 z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
constexpr quint64 Golden = 0x9E3779B97F4A7C15ULL;

int markedNumber(const QString& field) {
    const double v = RoundHalfEven(LeadingNumber(field));
    return (v >= 1 && v <= 8) ? static_cast<int>(v) : 0;
}
}  // namespace

// ---- The draw --------------------------------------------------------------

DrawGenerator::DrawGenerator() : s_(QRandomGenerator::system()->generate64()) {}

void DrawGenerator::reseed(float timeOfDay) {
    quint32 bits = 0;
    static_assert(sizeof bits == sizeof timeOfDay);
    std::memcpy(&bits, &timeOfDay, sizeof bits);
    s_ = mix64(s_ ^ (quint64(bits) * Golden + Golden));
}

double DrawGenerator::next() {
    s_ += Golden;
    return static_cast<double>(mix64(s_) >> 11) * 0x1.0p-53;
}

QVector<AnswerRecord> DrawQuestions(int n, int questionCount, DrawGenerator& gen,
                                    const StationClock& clock, int* forced) {
    const int total = std::max(questionCount, 1);
    const int count = std::clamp(n, 1, total);
    const qint64 maxDraws = 64 * qint64(total) + 1024;
    QVector<AnswerRecord> records(count);
    std::vector<bool> taken(static_cast<size_t>(total) + 1, false);
    records[0].QuestionNo = 1;
    taken[1] = true;
    if (forced)
        *forced = 0;
    for (int i = 1; i < count; ++i) {
        int k = 1;
        qint64 draws = 0;
        while (taken[static_cast<size_t>(k)] && draws++ < maxDraws) {
            gen.reseed(clock.secondsSinceMidnight());
            // Clamped: a generator that returns 1 or more must not leave the test.
            k = std::clamp(static_cast<int>(gen.next() * total) + 1, 1, total);
        }
        if (taken[static_cast<size_t>(k)]) {
            while (taken[static_cast<size_t>(k)])
                k = k % total + 1;
            if (forced)
                ++*forced;
        }
        taken[static_cast<size_t>(k)] = true;
        records[i].QuestionNo = static_cast<qint16>(k);
    }
    return records;
}

void RandomizeQuestionsArray(StationState& state, DrawGenerator& gen, const StationClock& clock) {
    const TestInfo* test = state.selectedTest();
    const int n = test ? test->AskedCount : 1;
    const int total = test ? test->QuestionCount : 1;
    state.QuestionsArray = DrawQuestions(n, total, gen, clock);
}

// ---- Display ---------------------------------------------------------------

QuestionDisplay DescribeQuestion(const StationState& state) {
    QuestionDisplay d;
    const int pos = state.CurrentQuestion;
    const int n = state.QuestionsArray.size();
    // One look at each file for the whole display.
    const IniSnapshot::Section language =
        IniSnapshot(state.LanguageFile).section(QStringLiteral("Language"));
    d.Header = language.setting(QStringLiteral("1040")) + QLatin1Char(' ') + QString::number(pos);
    d.PrevEnabled = pos != 1;
    d.NextEnabled = pos != n;

    const TestInfo* test = state.selectedTest();
    const AnswerRecord* record = (pos >= 1 && pos <= n) ? &state.QuestionsArray[pos - 1] : nullptr;
    if (test && record) {
        const QuestionValues v = ReadQuestionValues(test->FilePath, record->QuestionNo);
        d.Question = v.Question;
        d.Type = v.Type;
        d.Answers = v.Answers;
        d.PicturePath = FindPictureFile(test->FilePath, v.Picture);
        const QString& stored = record->Answer;
        if (d.Type != 0) {
            // The first eight comma fields, as parse() takes them one by one.
            int field = 0;
            for (const QStringView f : QStringView(stored).tokenize(u',')) {
                if (++field > 8)
                    break;
                if (f.isEmpty())
                    continue;
                if (const int a = markedNumber(f.toString()))
                    d.Marked[a - 1] = true;
            }
        } else if (!stored.isEmpty()) {
            if (const int a = markedNumber(stored))
                d.Marked[a - 1] = true;
        }
    }
    d.TipKey = 1041 + d.Type;
    d.Tip = language.setting(QString::number(d.TipKey));
    return d;
}

// ---- Judging ---------------------------------------------------------------

void VerifyAnswer(StationState& state, qint16 type, const std::array<bool, 8>& marked) {
    const int pos = state.CurrentQuestion;
    if (pos < 1 || pos > state.QuestionsArray.size())
        return;
    AnswerRecord& record = state.QuestionsArray[pos - 1];
    const TestInfo* test = state.selectedTest();
    // A missing file or section reads "CA" as missing: never correct.
    const QString ca = test ? ReadQuestionValues(test->FilePath, record.QuestionNo).CA
                            : QStringLiteral("*");
    const Judgement j = JudgeAnswer(type, marked, ca);
    record.Answer = j.Answer;
    record.Verdict = j.Verdict;
}

// ---- Time ------------------------------------------------------------------

QString ElapsedText(qint32 seconds) {
    const auto two = [](qint32 v) {
        QString t = QString::number(v);
        return t.size() == 1 ? QLatin1Char('0') + t : t;
    };
    return two(seconds / 60) + QLatin1Char(':') + two(seconds % 60);
}

QString ElapsedPanelText(const QString& label, qint32 seconds) {
    return QLatin1Char(' ') + label + QLatin1Char(' ') + ElapsedText(seconds) +
           QStringLiteral("  ");
}

qint32 NextElapsedSeconds(qint32 elapsed, qint32 atLoad, qint64 monotonicMs) {
    const qint64 real = qint64(atLoad) + std::max<qint64>(monotonicMs, 0) / 1000;
    const qint64 next = std::max<qint64>(qint64(elapsed) + 1, real);
    return static_cast<qint32>(std::min<qint64>(next, 0x7fffffff));
}

// ---- Picture view ----------------------------------------------------------

ScrollRanges AdjustScrollRanges(QSize pictureTwips, QSize viewportTwips,
                                const ScrollRanges& previous) {
    ScrollRanges r = previous;
    const auto fits16 = [](int v) { return v >= -32768 && v <= 32767; };
    const int h = pictureTwips.width() - viewportTwips.width();
    const int v = pictureTwips.height() - viewportTwips.height();
    if (fits16(h))
        r.HorizontalMax = h;
    if (fits16(v))
        r.VerticalMax = v;
    r.VerticalEnabled = pictureTwips.height() > viewportTwips.height();
    r.HorizontalEnabled = pictureTwips.width() > viewportTwips.width();
    return r;
}

}  // namespace calvex
