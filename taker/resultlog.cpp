/*
 * Swaps each forbidden character for exactly one underscore, so "A/B:" becomes "A_B_" and the name
 * keeps its length; an empty name leaves a stem starting with a space.
 */
#include "resultlog.h"

namespace calvex {

QString ResultFileStem(const QString& examineeName, const QDate& date, const QTime& time) {
    QString name = examineeName;
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        if (u < 32 || u == '\\' || u == '/' || u == ':' || u == '*' || u == '?' || u == '"' ||
            u == '<' || u == '>' || u == '|' || u == 127)
            c = QLatin1Char('_');
    }
    return name + QLatin1Char(' ') + date.toString(QStringLiteral("MMddyy")) + QLatin1Char(' ') +
           time.toString(QStringLiteral("HHmmss"));
}

}  // namespace calvex
