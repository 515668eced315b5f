// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "state.h"
#include "testformat.h"

#include <QSize>
#include <QString>
#include <array>

namespace calvex {

class StationClock;

// ---- The draw --------------------------------------------------------------

// Pseudo-random numbers for the draw. Re-seeding mixes the time value into
// the current state instead of replacing it, so re-seeding with the same time
// (many draws within one tick of the clock) never restarts the sequence.
class DrawGenerator {
public:
    DrawGenerator();  // state from the system's entropy source
    explicit DrawGenerator(quint64 state) : s_(state) {}
    virtual ~DrawGenerator() = default;
    virtual void reseed(float timeOfDay);
    virtual double next();  // uniform in [0, 1)

private:
    quint64 s_;
};

// Positions 1..n: question 1 first, then distinct questions from 2..N in
// random order, each draw (repeats included) after a re-seed from the time
// of day. n outside 1..N is brought into it. The draws for one position are
// bounded (64 x N + 1024 of them; a sound generator exceeds that with odds
// below e^-64): past the bound the position takes the next free question
// after the last one drawn, so the draw always ends, and forced counts such
// positions, which only a faulty generator produces.
QVector<AnswerRecord> DrawQuestions(int n, int questionCount, DrawGenerator& gen,
                                    const StationClock& clock, int* forced = nullptr);

// Creates the state's QuestionsArray for the selected test.
void RandomizeQuestionsArray(StationState& state, DrawGenerator& gen, const StationClock& clock);

// ---- Display ---------------------------------------------------------------

// Everything one display of the question at CurrentQuestion shows, read
// from the test and language files as they are now.
struct QuestionDisplay {
    QString Header;  // language text 1040, a blank, the position
    QString Question;
    qint16 Type = 0;  // 0 one answer (options), else more answers (check boxes)
    std::array<QString, 8> Answers;  // empty: the slot is hidden
    std::array<bool, 8> Marked{};    // the stored answer: ticked boxes / the selected option
    int TipKey = 1041;
    QString Tip;
    bool PrevEnabled = false;
    bool NextEnabled = false;
    QString PicturePath;  // native path of an existing picture file, "" when none
};

QuestionDisplay DescribeQuestion(const StationState& state);

// ---- Judging ---------------------------------------------------------------

// JudgeAnswer and Judgement are in testformat.h: the class results check
// recorded answers by the same rule.

// Judges what the window shows against "CA" of the question at
// CurrentQuestion (read from the file now) and stores it in its record.
void VerifyAnswer(StationState& state, qint16 type, const std::array<bool, 8>& marked);

// ---- Time ------------------------------------------------------------------

// "mm:ss"; minutes of three digits and more stay whole.
QString ElapsedText(qint32 seconds);
// Status bar panel 4: " " label " " mm:ss "  ".
QString ElapsedPanelText(const QString& label, qint32 seconds);
// ElapsedSeconds after a tick: one more than before, or the whole seconds
// the monotonic clock has run since the window loaded when that is more, so
// late or missed ticks never add time.
qint32 NextElapsedSeconds(qint32 elapsed, qint32 atLoad, qint64 monotonicMs);

// ---- Picture view ----------------------------------------------------------

struct ScrollRanges {
    int HorizontalMax = 0;
    int VerticalMax = 0;
    bool HorizontalEnabled = false;
    bool VerticalEnabled = false;
};

// Ranges in twips from the picture and viewport sizes in twips. A range
// beyond the 16-bit limits cannot be set: the previous one stays.
ScrollRanges AdjustScrollRanges(QSize pictureTwips, QSize viewportTwips,
                                const ScrollRanges& previous);

}  // namespace calvex
