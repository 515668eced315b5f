// SPDX-License-Identifier: GPL-3.0-or-later
#include "startrule.h"

#include "textutil.h"

namespace calvex {

namespace {
constexpr double MaxMinutes = 300;  // refused itself; 299 is the longest
}

bool CanStartTest(bool testChosen, qint16 questionCount, const QString& countText,
                  const QString& minutesText) {
    if (!testChosen)
        return false;
    const double n = LeadingNumber(countText);
    const double m = LeadingNumber(minutesText);
    // Written so that NaN fails every test.
    if (!(n > 0 && n <= questionCount))
        return false;
    if (!(m > 0 && m < MaxMinutes))
        return false;
    const std::optional<qint16> asked = ToInt16(n);
    const std::optional<qint32> seconds = ToInt32(m * 60);
    return asked && *asked > 0 && seconds && *seconds > 0;
}

QString MinutesText(qint32 seconds, const QLocale& locale) {
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fifteen significant digits, as the platform printed a double.
    return l.toString(seconds / 60.0, 'g', 15);
}

std::optional<StartPlan> PlanStart(qint16 questionCount, const QString& countText,
                                   const QString& minutesText, const QString& questionsLabel,
                                   const QString& durationLabel, const QLocale& locale) {
    if (!CanStartTest(true, questionCount, countText, minutesText))
        return std::nullopt;
    StartPlan plan;
    plan.AskedCount = *ToInt16(LeadingNumber(countText));
    plan.TimeLimitSeconds = *ToInt32(LeadingNumber(minutesText) * 60);
    plan.Panel2 = QuestionsPanelText(questionsLabel, plan.AskedCount);
    plan.Panel3 = DurationPanelText(durationLabel, plan.TimeLimitSeconds, locale);
    return plan;
}

QString QuestionsPanelText(const QString& questionsLabel, qint16 askedCount) {
    return QLatin1Char(' ') + questionsLabel + QLatin1Char(' ') + QString::number(askedCount) +
           QStringLiteral("  ");
}

QString DurationPanelText(const QString& durationLabel, qint32 timeLimitSeconds,
                          const QLocale& locale) {
    return QLatin1Char(' ') + durationLabel + QLatin1Char(' ') +
           MinutesText(timeLimitSeconds, locale) + QStringLiteral(" min  ");
}

}  // namespace calvex
