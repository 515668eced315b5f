// SPDX-License-Identifier: GPL-3.0-or-later
#include "resulttable.h"

#include <QHash>

#include <algorithm>
#include <iterator>

namespace calvex {

namespace {

// Turns records of finished tests into lines of a CSV table and reads such tables back. One array
// of column descriptors serves both directions: writing walks it and passes each field through
// CsvField, while reading splits the text into records, finds each column's place from the header
// and hands the fields to the column's reader. Header and rows stay in step because both follow
// the order of that array. A row that does not read is left out and reported without stopping the
// rest; a missing header or a header without a required column rejects the whole table.
constexpr char Utf8Bom[] = "\xEF\xBB\xBF";

const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const QString TimeFormat = QStringLiteral("HH:mm:ss");

// Looks at the first character only. The apostrophe counts too, so that a value starting with one
// gets a second and unprotect, which drops exactly one, gives the value back: 'a is written as ''a
// and reads as 'a.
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
    // Comes after the pair CR LF, which would otherwise become two blanks.
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Asks about value, not v: a leading CR is already a blank in v and would no longer be
    // noticed.
    if (formulaStart(value))
        v.prepend(QLatin1Char('\''));
    // Quoting comes last, so the apostrophe lands inside the quotes: =A,"B" becomes "'=A,""B""".
    if (v.contains(QLatin1Char(',')) || v.contains(QLatin1Char('"'))) {
        v.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + v + QLatin1Char('"');
    }
    return v;
}

namespace {

// Takes off one apostrophe at most. A field from another program that starts with one loses it as
// well.
QString unprotect(const QString& field) {
    return field.startsWith(QLatin1Char('\'')) ? field.mid(1) : field;
}

// Splits text into records of fields, quotes as in RFC 4180. A record ends at
// a line end outside quotes; complete says whether the last one had its end.
struct CsvRecord {
    QStringList fields;
    bool complete = false;
    int line = 0;  // where it starts, from 1
};

// Goes through the text once and never fails. A quote left open takes in everything up to the end
// of the text, and the record it stands in then comes out as not complete.
QVector<CsvRecord> splitCsv(const QString& text) {
    QVector<CsvRecord> records;
    CsvRecord current;
    QString field;
    bool quoted = false;
    bool any = false;  // the record has begun
    int line = 1;
    current.line = 1;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // A line end inside quotes belongs to the field but still counts as a line, so the
            // numbers reported for later rows stay right. The CR of a CR LF is passed over here
            // because its LF counts next.
            if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && (i + 1 >= n || text.at(i + 1) != QLatin1Char('\n'))))
                ++line;
            if (c == QLatin1Char('"')) {
                // A doubled quote stands for one: "a""b" reads as a"b. Skipping the second keeps
                // it from closing the field.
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
        // A quote opens a quoted part wherever it stands, so ab"c,d" reads as the one field abc,d.
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            current.fields.append(field);
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CR LF is one line end; without the skip the LF would count as a further line.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            // A blank line gives no record, though it is counted. A line holding only "" does give
            // one, with a single empty field.
            if (any || !field.isEmpty()) {
                current.fields.append(field);
                current.complete = true;
                records.append(current);
            }
            current = CsvRecord();
            current.line = ++line;
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // Reached with something in hand only when the text does not end in a line end, or ends inside
    // quotes.
    if (any || !field.isEmpty()) {
        current.fields.append(field);
        records.append(current);  // no line end: not complete
    }
    return records;
}

// Accepts blanks around the number and refuses an empty text or one too large for an int. On
// failure value is left as it was, so the caller's default stands.
bool toNumber(const QString& text, int* value, int minimum = 0) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < minimum)
        return false;
    *value = v;
    return true;
}

// ---- the columns ----------------------------------------------------------------
// One entry per column in the order rows hold them: its name, whether a table
// without it is no results table, how a record gives its field and how its
// field fills a record (false: the row does not read). A column only written
// has no reader.

using FieldWriter = QString (*)(const ResultRecord&);
using FieldReader = bool (*)(const QString& field, ResultRecord* row);

struct ResultColumn {
    const char* Name;
    bool Required;
    // Plain function pointers: a lambda used in Columns must capture nothing.
    FieldWriter Write;
    FieldReader Read;
};

// The member is a template argument, not a stored value, so each text field gets a function of its
// own that fits FieldWriter.
template <QString ResultRecord::*Field>
QString writeText(const ResultRecord& r) {
    return r.*Field;
}

template <QString ResultRecord::*Field>
bool readText(const QString& field, ResultRecord* row) {
    row->*Field = field;
    return true;
}

template <int ResultRecord::*Field>
QString writeNumber(const ResultRecord& r) {
    return QString::number(r.*Field);
}

// A count the row may leave empty; minimum: the least it may be.
template <int ResultRecord::*Field, int Minimum = 0>
bool readCount(const QString& field, ResultRecord* row) {
    // An empty field leaves the default in row. The test comes before any trimming, so a field of
    // blanks alone is refused.
    return field.isEmpty() || toNumber(field, &(row->*Field), Minimum);
}

// A figure every row must hold.
template <int ResultRecord::*Field, int Minimum = 0>
bool readFigure(const QString& field, ResultRecord* row) {
    // An empty field fails in toNumber, which makes the whole row unread.
    return toNumber(field, &(row->*Field), Minimum);
}

template <QString ResultRecord::*Field>
constexpr ResultColumn textColumn(const char* name, bool required = false) {
    return {name, required, writeText<Field>, readText<Field>};
}

template <int ResultRecord::*Field, int Minimum = 0>
constexpr ResultColumn countColumn(const char* name) {
    // Not required, which goes with readCount: for a column the table lacks, readRow passes an
    // empty field, and that is accepted.
    return {name, false, writeNumber<Field>, readCount<Field, Minimum>};
}

template <int ResultRecord::*Field, int Minimum = 0>
constexpr ResultColumn figureColumn(const char* name) {
    return {name, true, writeNumber<Field>, readFigure<Field, Minimum>};
}

// Date, Time and LogFile have to stay the first three: TableHasRowFor looks for the log's name
// right after the second comma of a line. The reader finds columns by these names, so a renamed
// one is no longer found in tables already written.
const ResultColumn Columns[] = {
    {"Date", true, [](const ResultRecord& r) { return r.Date.toString(DateFormat); },
     [](const QString& field, ResultRecord* row) {
         // An empty or malformed date gives an invalid QDate, and the row is refused.
         row->Date = QDate::fromString(field, DateFormat);
         return row->Date.isValid();
     }},
    {"Time", false, [](const ResultRecord& r) { return r.Time.isValid() ? r.Time.toString(TimeFormat) : QString(); },
     [](const QString& field, ResultRecord* row) {
         // The time keeps its invalid default, which stands for unknown; a time that is given but
         // malformed refuses the row.
         if (field.isEmpty())
             return true;
         row->Time = QTime::fromString(field, TimeFormat);
         return row->Time.isValid();
     }},
    textColumn<&ResultRecord::LogFile>("LogFile"),
    textColumn<&ResultRecord::Name>("Name", true),
    textColumn<&ResultRecord::Address>("Address"),
    textColumn<&ResultRecord::Phone>("Phone"),
    textColumn<&ResultRecord::Email>("Email"),
    textColumn<&ResultRecord::UserCode>("UserCode"),
    {"Female", false,
     [](const ResultRecord& r) { return r.Female ? QString::number(*r.Female ? 1 : 0) : QString(); },
     [](const QString& field, ResultRecord* row) {
         // Any other text leaves Female without a value, and the row still reads.
         if (field == QLatin1String("1"))
             row->Female = true;
         else if (field == QLatin1String("0"))
             row->Female = false;
         return true;
     }},
    textColumn<&ResultRecord::TestName>("TestName", true),
    textColumn<&ResultRecord::TestCode>("TestCode", true),
    // A test's pass mark is the leading number of its value, 16 bits, sign and all.
    countColumn<&ResultRecord::PassingScore, -32768>("PassingScore"),
    figureColumn<&ResultRecord::QuestionNumber, 1>("QuestionNumber"),
    countColumn<&ResultRecord::Answered>("Answered"),
    countColumn<&ResultRecord::AnsweredP>("AnsweredP"),
    countColumn<&ResultRecord::NotAnswered>("NotAnswered"),
    countColumn<&ResultRecord::NotAnsweredP>("NotAnsweredP"),
    countColumn<&ResultRecord::Wrong>("Wrong"),
    countColumn<&ResultRecord::WrongP>("WrongP"),
    figureColumn<&ResultRecord::Correct>("Correct"),
    figureColumn<&ResultRecord::CorrectP>("CorrectP"),
    {"Result", true, [](const ResultRecord& r) { return QString::number(r.Passed ? 1 : 0); },
     [](const QString& field, ResultRecord* row) {
         // Stays -1 when the field is no number, so Passed is then false; 0 and 1 read, 2 is
         // refused.
         int result = -1;
         const bool ok = toNumber(field, &result) && result <= 1;
         row->Passed = result == 1;
         return ok;
     }},
    textColumn<&ResultRecord::MinutesAllowed>("MinutesAllowed"),
    // For the reader of the table; the record keeps the seconds.
    {"MinutesUsed", false,
     [](const ResultRecord& r) { return r.SecondsUsed >= 0 ? QString::number(r.SecondsUsed / 60) : QString(); },
     nullptr},
    {"SecondsUsed", false,
     [](const ResultRecord& r) { return r.SecondsUsed >= 0 ? QString::number(r.SecondsUsed) : QString(); },
     [](const QString& field, ResultRecord* row) { return field.isEmpty() || toNumber(field, &row->SecondsUsed); }},
    // A questions field that does not read leaves the row without items, not unread.
    {"Questions", false, [](const ResultRecord& r) { return r.HasItems ? FormatResultItems(r.Items) : QString(); },
     [](const QString& field, ResultRecord* row) {
         // On failure ParseResultItems leaves Items empty, which fits HasItems being false.
         if (!field.isEmpty())
             row->HasItems = ParseResultItems(field, &row->Items);
         return true;
     }},
};

constexpr qsizetype ColumnCount = std::size(Columns);

// "A, B and C": the columns a table cannot do without.
QString requiredNames() {
    QStringList names;
    for (const ResultColumn& column : Columns) {
        if (column.Required)
            names.append(QLatin1String(column.Name));
    }
    // takeLast needs a list that is not empty, so at least one column must stay required.
    const QString last = names.takeLast();
    return names.join(QLatin1String(", ")) + QLatin1String(" and ") + last;
}

}  // namespace

const QStringList& ResultTableColumns() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const QStringList names = [] {
        QStringList list;
        for (const ResultColumn& column : Columns)
            list.append(QLatin1String(column.Name));
        return list;
    }();
    return names;
}

QByteArray ResultTableHeader() {
    // The names are joined without CsvField, so a new column's name must hold no comma, quote or
    // line end.
    return QByteArray(Utf8Bom) + ResultTableColumns().join(QLatin1Char(',')).toUtf8() + "\r\n";
}

QString FormatResultItems(const QVector<ResultItem>& items) {
    QStringList parts;
    parts.reserve(items.size());
    for (const ResultItem& item : items) {
        // Only the sign of the verdict is kept.
        const QString verdict = item.Verdict > 0   ? QStringLiteral("+")
                                : item.Verdict < 0 ? QStringLiteral("-")
                                                   : QStringLiteral("0");
        parts.append(QString::number(item.QuestionNo) + QLatin1Char(':') + item.Answer +
                     QLatin1Char(':') + verdict);
    }
    return parts.join(QLatin1Char(' '));
}

// All or nothing: one part that does not read leaves out empty. An empty text reads as no items.
bool ParseResultItems(const QString& text, QVector<ResultItem>* out) {
    out->clear();
    QVector<ResultItem> parsed;  // nothing of a field that does not read
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // The first and the last colon enclose the answer: 7:1,3:+ splits into 7, then 1,3 and
        // then +. A part with a single colon is refused; one with more than two leaves a colon in
        // the answer, which the digit check refuses.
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

// CsvField removes line ends from every field, so a row takes up exactly one line; TableHasRowFor
// counts on that.
QByteArray FormatResultRow(const ResultRecord& r) {
    QStringList fields;
    for (const ResultColumn& column : Columns)
        fields.append(CsvField(column.Write(r)));
    const QString line = fields.join(QLatin1Char(','));
    return line.toUtf8() + "\r\n";
}

namespace {

// One record of a table into row: "" or why it does not read. at: where each
// column stands in the record, -1 where the table has none.
QString readRow(const CsvRecord& rec, const qsizetype* at, qsizetype headerSize, ResultRecord* row) {
    // Comes before any field is read, because a number cut off halfway, 12 of 120, would still
    // read.
    if (!rec.complete)
        return QStringLiteral("still being written (no line end)");
    // More fields than the header has are accepted and the surplus is ignored.
    if (rec.fields.size() < headerSize)
        return QStringLiteral("%1 fields where the header has %2").arg(rec.fields.size()).arg(headerSize);
    for (qsizetype c = 0; c < ColumnCount; ++c) {
        // A column the table lacks is read as an empty field. ParseResultTable has already made
        // sure of the required ones, so this concerns optional columns.
        const QString field = at[c] >= 0 && at[c] < rec.fields.size() ? unprotect(rec.fields.at(at[c])) : QString();
        if (Columns[c].Read && !Columns[c].Read(field, row))
            return QStringLiteral("%1 \"%2\" does not read").arg(QLatin1String(Columns[c].Name), field);
    }
    return QString();
}

}  // namespace

// Adds to outOfRange without resetting it, so the caller must set it first and can sum over
// several answers. 1,9,3 gives 1 and 3 and adds one; a number given twice is kept twice.
QVector<int> TickedAnswers(const QString& answer, int* outOfRange) {
    QVector<int> numbers;
    for (const QStringView field : QStringView(answer).tokenize(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = field.toInt(&ok);
        if (ok && n >= 1 && n <= 8)
            numbers.append(n);
        else
            ++*outOfRange;
    }
    return numbers;
}

bool ParseResultTable(const QByteArray& bytes, QVector<ResultRecord>* rows, QString* error,
                      int* skipped, QVector<SkippedRow>* skippedRows) {
    rows->clear();
    if (skipped)
        *skipped = 0;
    if (skippedRows)
        skippedRows->clear();
    // The mark takes three bytes and is optional; a table without it reads the same.
    const bool bom = bytes.startsWith(Utf8Bom);
    const QString text = QString::fromUtf8(bytes.constData() + (bom ? 3 : 0),
                                           bytes.size() - (bom ? 3 : 0));
    const QVector<CsvRecord> records = splitCsv(text);
    const auto notATable = [&] {
        if (error)
            *error = QStringLiteral("not a results table (no header with %1)").arg(requiredNames());
        return false;
    };
    if (records.isEmpty())
        return notATable();

    // Where each known column stands in this file; -1 when it has none.
    qsizetype at[ColumnCount];
    std::fill(std::begin(at), std::end(at), -1);
    const QStringList& names = ResultTableColumns();
    // The header's own line end is not asked for, so a table that is only a header line reads as
    // one without rows.
    const QStringList& header = records.front().fields;
    for (qsizetype i = 0; i < header.size(); ++i) {
        const qsizetype column = names.indexOf(header.at(i).trimmed());
        // Of two columns with the same name the first counts. Unknown names are passed over.
        if (column >= 0 && at[column] < 0)
            at[column] = i;
    }
    for (qsizetype c = 0; c < ColumnCount; ++c) {
        if (Columns[c].Required && at[c] < 0)
            return notATable();
    }

    int bad = 0;
    for (qsizetype r = 1; r < records.size(); ++r) {
        const CsvRecord& rec = records.at(r);
        // A new record for each row, so nothing a refused row had already filled in reaches the
        // next one.
        ResultRecord row;
        const QString why = readRow(rec, at, header.size(), &row);
        if (why.isEmpty()) {
            rows->append(row);
            continue;
        }
        ++bad;
        if (skippedRows)
            skippedRows->append({rec.line, why, !rec.complete});
    }
    if (skipped)
        *skipped = bad;
    if (error)
        error->clear();
    // True even when every row was left out; only skipped and skippedRows tell.
    return true;
}

}  // namespace calvex
