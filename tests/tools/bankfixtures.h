// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the question-bank tests compare: a question in one line.
#include "testformat.h"

#include <QString>
#include <QStringList>

// "Type|Question|slot=answer|...|CA=..".
inline QString describe(const calvex::QuestionRecord& q) {
    QStringList parts{QString::number(q.Type), q.Question};
    for (int i = 0; i < 8; ++i) {
        if (!q.Answers[i].isEmpty())
            parts.append(QStringLiteral("%1=%2").arg(i + 1).arg(q.Answers[i]));
    }
    parts.append(QStringLiteral("CA=") + q.CA);
    return parts.join(QLatin1Char('|'));
}
