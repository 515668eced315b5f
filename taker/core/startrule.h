// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QLocale>
#include <QString>
#include <optional>

namespace calvex {

// TestIfCanStart: may a test be started with these boxes? countText and
// minutesText are read by their leading numbers, unrounded. Beyond
// 0 < n <= questionCount and 0 < m < 300, a count or a time that rounds to
// nothing (0.4 questions, 0.001 minutes) is refused: such a run could not ask
// anything.
bool CanStartTest(bool testChosen, qint16 questionCount, const QString& countText,
                  const QString& minutesText);

// What "Početak" records and shows.
struct StartPlan {
    qint16 AskedCount = 0;
    qint32 TimeLimitSeconds = 0;
    QString Panel2;  // " <3000> <AskedCount>  "
    QString Panel3;  // " <3001> <minutes> min  "
};

// nullopt when CanStartTest refuses the boxes.
std::optional<StartPlan> PlanStart(qint16 questionCount, const QString& countText,
                                   const QString& minutesText, const QString& questionsLabel,
                                   const QString& durationLabel,
                                   const QLocale& locale = QLocale::system());

// Status bar panels 2 and 3 of a running test.
QString QuestionsPanelText(const QString& questionsLabel, qint16 askedCount);
QString DurationPanelText(const QString& durationLabel, qint32 timeLimitSeconds,
                          const QLocale& locale = QLocale::system());

// Seconds as minutes, as a decimal without trailing zeros in the locale's
// notation: 90 -> "1.5" (or "1,5"), 600 -> "10".
QString MinutesText(qint32 seconds, const QLocale& locale = QLocale::system());

}  // namespace calvex
