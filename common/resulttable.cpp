#include "resulttable.h"

#include <QHash>

#include <algorithm>
#include <iterator>

namespace calvex {

namespace {

constexpr char Utf8Bom[] = "\xEF\xBB\xBF";

enum Column {
    ColDate,
    ColTime,
    ColLogFile,
    ColName,
    ColAddress,
    ColPhone,
    ColEmail,
    ColUserCode,
    ColFemale,
    ColTestName,
    ColTestCode,
    ColPassingScore,
    ColQuestionNumber,
    ColAnswered,
    ColAnsweredP,
    ColNotAnswered,
    ColNotAnsweredP,
    ColWrong,
    ColWrongP,
    ColCorrect,
    ColCorrectP,
    ColResult,
    ColMinutesAllowed,
    ColMinutesUsed,
    ColSecondsUsed,
    ColQuestions,
    ColumnCount
};

// Without these a row says nothing a class table could use.
constexpr Column Required[] = {ColDate, ColName, ColTestName, ColTestCode, ColQuestionNumber,
                               ColCorrect, ColCorrectP, ColResult};

const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const QString TimeFormat = QStringLiteral("HH:mm:ss");

bool formulaStart(const QString& text) {
    if (text.isEmpty())
        return false;
    const char16_t c = text.front().unicode();
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r' || c == '\'';
}

}  // namespace

QString CsvField(const QString& value) {
    QString v = value;
    // A row is one line, whatever a value holds.
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (formulaStart(value))
        v.prepend(QLatin1Char('\''));
    if (v.contains(QLatin1Char(',')) || v.contains(QLatin1Char('"'))) {
        v.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + v + QLatin1Char('"');
    }
    return v;
}

namespace {

QString unprotect(const QString& field) {
    return field.startsWith(QLatin1Char('\'')) ? field.mid(1) : field;
}

// Splits text into records of fields, quotes as in RFC 4180. A record ends at
// a line end outside quotes; complete says whether the last one had its end.
struct CsvRecord {
    QStringList fields;
    bool complete = false;
};

QVector<CsvRecord> splitCsv(const QString& text) {
    QVector<CsvRecord> records;
    CsvRecord current;
    QString field;
    bool quoted = false;
    bool any = false;  // the record has begun
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            current.fields.append(field);
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            if (any || !field.isEmpty()) {
                current.fields.append(field);
                current.complete = true;
                records.append(current);
            }
            current = CsvRecord();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any || !field.isEmpty()) {
        current.fields.append(field);
        records.append(current);  // no line end: not complete
    }
    return records;
}

bool toNumber(const QString& text, int* value, int minimum = 0) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < minimum)
        return false;
    *value = v;
    return true;
}

}  // namespace

const QStringList& ResultTableColumns() {
    static const QStringList columns = {
        QStringLiteral("Date"),           QStringLiteral("Time"),
        QStringLiteral("LogFile"),        QStringLiteral("Name"),
        QStringLiteral("Address"),        QStringLiteral("Phone"),
        QStringLiteral("Email"),          QStringLiteral("UserCode"),
        QStringLiteral("Female"),         QStringLiteral("TestName"),
        QStringLiteral("TestCode"),       QStringLiteral("PassingScore"),
        QStringLiteral("QuestionNumber"), QStringLiteral("Answered"),
        QStringLiteral("AnsweredP"),      QStringLiteral("NotAnswered"),
        QStringLiteral("NotAnsweredP"),   QStringLiteral("Wrong"),
        QStringLiteral("WrongP"),         QStringLiteral("Correct"),
        QStringLiteral("CorrectP"),       QStringLiteral("Result"),
        QStringLiteral("MinutesAllowed"), QStringLiteral("MinutesUsed"),
        QStringLiteral("SecondsUsed"),    QStringLiteral("Questions"),
    };
    static_assert(ColumnCount == 26);
    return columns;
}

QByteArray ResultTableHeader() {
    return QByteArray(Utf8Bom) + ResultTableColumns().join(QLatin1Char(',')).toUtf8() + "\r\n";
}

QString FormatResultItems(const QVector<ResultItem>& items) {
    QStringList parts;
    parts.reserve(items.size());
    for (const ResultItem& item : items) {
        const QString verdict = item.Verdict > 0   ? QStringLiteral("+")
                                : item.Verdict < 0 ? QStringLiteral("-")
                                                   : QStringLiteral("0");
        parts.append(QString::number(item.QuestionNo) + QLatin1Char(':') + item.Answer +
                     QLatin1Char(':') + verdict);
    }
    return parts.join(QLatin1Char(' '));
}

bool ParseResultItems(const QString& text, QVector<ResultItem>* out) {
    out->clear();
    QVector<ResultItem> parsed;  // nothing of a field that does not read
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const qsizetype first = part.indexOf(QLatin1Char(':'));
        const qsizetype last = part.lastIndexOf(QLatin1Char(':'));
        if (first < 0 || last == first)
            return false;
        ResultItem item;
        if (!toNumber(part.left(first), &item.QuestionNo, 1))
            return false;
        item.Answer = part.mid(first + 1, last - first - 1);
        // Answer numbers and commas, as the session stores them.
        for (QChar c : std::as_const(item.Answer)) {
            if (!c.isDigit() && c != QLatin1Char(','))
                return false;
        }
        const QString verdict = part.mid(last + 1);
        if (verdict == QLatin1String("+"))
            item.Verdict = 1;
        else if (verdict == QLatin1String("-"))
            item.Verdict = -1;
        else if (verdict == QLatin1String("0"))
            item.Verdict = 0;
        else
            return false;
        parsed.append(item);
    }
    *out = std::move(parsed);
    return true;
}

QByteArray FormatResultRow(const ResultRecord& r) {
    const auto number = [](int v) { return QString::number(v); };
    QStringList f(ColumnCount);
    f[ColDate] = r.Date.toString(DateFormat);
    f[ColTime] = r.Time.isValid() ? r.Time.toString(TimeFormat) : QString();
    f[ColLogFile] = r.LogFile;
    f[ColName] = r.Name;
    f[ColAddress] = r.Address;
    f[ColPhone] = r.Phone;
    f[ColEmail] = r.Email;
    f[ColUserCode] = r.UserCode;
    f[ColFemale] = r.Female ? number(*r.Female ? 1 : 0) : QString();
    f[ColTestName] = r.TestName;
    f[ColTestCode] = r.TestCode;
    f[ColPassingScore] = number(r.PassingScore);
    f[ColQuestionNumber] = number(r.QuestionNumber);
    f[ColAnswered] = number(r.Answered);
    f[ColAnsweredP] = number(r.AnsweredP);
    f[ColNotAnswered] = number(r.NotAnswered);
    f[ColNotAnsweredP] = number(r.NotAnsweredP);
    f[ColWrong] = number(r.Wrong);
    f[ColWrongP] = number(r.WrongP);
    f[ColCorrect] = number(r.Correct);
    f[ColCorrectP] = number(r.CorrectP);
    f[ColResult] = number(r.Passed ? 1 : 0);
    f[ColMinutesAllowed] = r.MinutesAllowed;
    f[ColMinutesUsed] = r.SecondsUsed >= 0 ? number(r.SecondsUsed / 60) : QString();
    f[ColSecondsUsed] = r.SecondsUsed >= 0 ? number(r.SecondsUsed) : QString();
    f[ColQuestions] = r.HasItems ? FormatResultItems(r.Items) : QString();
    QString line;
    for (int i = 0; i < ColumnCount; ++i) {
        if (i)
            line += QLatin1Char(',');
        line += CsvField(f[i]);
    }
    return line.toUtf8() + "\r\n";
}

bool ParseResultTable(const QByteArray& bytes, QVector<ResultRecord>* rows, QString* error,
                      int* skipped) {
    rows->clear();
    if (skipped)
        *skipped = 0;
    const bool bom = bytes.startsWith(Utf8Bom);
    const QString text = QString::fromUtf8(bytes.constData() + (bom ? 3 : 0),
                                           bytes.size() - (bom ? 3 : 0));
    const QVector<CsvRecord> records = splitCsv(text);
    const auto notATable = [&] {
        if (error)
            *error = QStringLiteral("not a results table (no header with Date, Name, TestName, "
                                    "TestCode, QuestionNumber, Correct, CorrectP and Result)");
        return false;
    };
    if (records.isEmpty())
        return notATable();

    // Where each known column stands in this file; -1 when it has none.
    int at[ColumnCount];
    std::fill(std::begin(at), std::end(at), -1);
    const QStringList& names = ResultTableColumns();
    const QStringList& header = records.front().fields;
    for (int i = 0; i < header.size(); ++i) {
        const int column = int(names.indexOf(header.at(i).trimmed()));
        if (column >= 0 && at[column] < 0)
            at[column] = i;
    }
    for (Column c : Required) {
        if (at[c] < 0)
            return notATable();
    }

    int bad = 0;
    for (qsizetype r = 1; r < records.size(); ++r) {
        const CsvRecord& rec = records.at(r);
        const auto field = [&](Column c) {
            return at[c] >= 0 && at[c] < rec.fields.size() ? unprotect(rec.fields.at(at[c])) : QString();
        };
        ResultRecord row;
        bool ok = rec.complete && rec.fields.size() >= header.size();
        row.Date = QDate::fromString(field(ColDate), DateFormat);
        ok = ok && row.Date.isValid();
        if (!field(ColTime).isEmpty()) {
            row.Time = QTime::fromString(field(ColTime), TimeFormat);
            ok = ok && row.Time.isValid();
        }
        row.LogFile = field(ColLogFile);
        row.Name = field(ColName);
        row.Address = field(ColAddress);
        row.Phone = field(ColPhone);
        row.Email = field(ColEmail);
        row.UserCode = field(ColUserCode);
        if (field(ColFemale) == QLatin1String("1"))
            row.Female = true;
        else if (field(ColFemale) == QLatin1String("0"))
            row.Female = false;
        row.TestName = field(ColTestName);
        row.TestCode = field(ColTestCode);
        const struct {
            Column column;
            int* value;
        } numbers[] = {
            {ColPassingScore, &row.PassingScore}, {ColAnswered, &row.Answered},
            {ColAnsweredP, &row.AnsweredP},       {ColNotAnswered, &row.NotAnswered},
            {ColNotAnsweredP, &row.NotAnsweredP}, {ColWrong, &row.Wrong},
            {ColWrongP, &row.WrongP},
        };
        for (const auto& n : numbers) {
            if (!field(n.column).isEmpty())
                ok = ok && toNumber(field(n.column), n.value);
        }
        ok = ok && toNumber(field(ColQuestionNumber), &row.QuestionNumber, 1) &&
             toNumber(field(ColCorrect), &row.Correct) && toNumber(field(ColCorrectP), &row.CorrectP);
        int result = -1;
        ok = ok && toNumber(field(ColResult), &result) && result <= 1;
        row.Passed = result == 1;
        row.MinutesAllowed = field(ColMinutesAllowed);
        if (!field(ColSecondsUsed).isEmpty())
            ok = ok && toNumber(field(ColSecondsUsed), &row.SecondsUsed);
        if (at[ColQuestions] >= 0 && !field(ColQuestions).isEmpty())
            row.HasItems = ParseResultItems(field(ColQuestions), &row.Items);
        if (!ok) {
            ++bad;
            continue;
        }
        rows->append(row);
    }
    if (skipped)
        *skipped = bad;
    if (error)
        error->clear();
    return true;
}

}  // namespace calvex
