// SPDX-License-Identifier: GPL-3.0-or-later
#include "banktext.h"

#include "textutil.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace calvex::bank {

namespace {

// Drops every part that starts with open and ends with close (case
// ignored); one left open runs to the end. One pass, so no input makes it
// slow.
QString dropSpans(const QString& text, QLatin1String open, QLatin1String close) {
    QString out;
    qsizetype at = 0;
    for (;;) {
        // Text before a span is copied, the span is skipped, and the search goes on behind it:
        // "a<!--b-->c" gives "ac".
        const qsizetype start = text.indexOf(open, at, Qt::CaseInsensitive);
        if (start < 0)
            break;
        out += QStringView(text).mid(at, start - at);
        // The close is looked for behind the whole open, so the two cannot share characters: in
        // "<!-->" the dashes that begin the comment do not end it as well.
        const qsizetype end = text.indexOf(close, start + open.size(), Qt::CaseInsensitive);
        if (end < 0)
            return out;
        at = end + close.size();
    }
    out += QStringView(text).mid(at);
    return out;
}

// tag is the bare name, which PlainFromHtml captures without its slash, so "<p>" and "</p>" both
// count. It must match as a whole: "pre" is in the list, "param" matches nothing.
bool breaksLine(QStringView tag) {
    static const QStringList names = {
        QStringLiteral("br"), QStringLiteral("p"),  QStringLiteral("div"), QStringLiteral("li"),
        QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("tr"),  QStringLiteral("td"),
        QStringLiteral("th"), QStringLiteral("table"), QStringLiteral("hr"), QStringLiteral("blockquote"),
        QStringLiteral("pre"), QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
        QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6")};
    for (const QString& n : names)
        if (tag.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Takes what stands between "&" and ";". An empty result means the name is unknown or its code not
// allowed, and decodeEntities then keeps the reference as written; "shy" is empty as well, so the
// caller has to test for that name. Names are looked up with their case: "&LT;" stays as it is.
QString entity(QStringView name) {
    static const QHash<QString, QString> named = {
        {QStringLiteral("nbsp"), QStringLiteral(" ")},    {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},      {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("quot"), QStringLiteral("\"")},   {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("ndash"), QStringLiteral("–")},   {QStringLiteral("mdash"), QStringLiteral("—")},
        {QStringLiteral("hellip"), QStringLiteral("…")},  {QStringLiteral("laquo"), QStringLiteral("«")},
        {QStringLiteral("raquo"), QStringLiteral("»")},   {QStringLiteral("lsquo"), QStringLiteral("‘")},
        {QStringLiteral("rsquo"), QStringLiteral("’")},   {QStringLiteral("ldquo"), QStringLiteral("“")},
        {QStringLiteral("rdquo"), QStringLiteral("”")},   {QStringLiteral("bdquo"), QStringLiteral("„")},
        {QStringLiteral("deg"), QStringLiteral("°")},     {QStringLiteral("times"), QStringLiteral("×")},
        {QStringLiteral("divide"), QStringLiteral("÷")},  {QStringLiteral("euro"), QStringLiteral("€")},
        {QStringLiteral("copy"), QStringLiteral("©")},    {QStringLiteral("shy"), QString()},
    };
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        // "#65" and "#x41" both give "A": the digits begin behind "#" or behind "#x".
        const uint code = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'))
                              ? name.mid(2).toUInt(&ok, 16)
                              : name.mid(1).toUInt(&ok, 10);
        // The bound keeps the code within Unicode, which IsTextCharacter does not check. Line
        // breaks are let through because PlainFromHtml turns them into blanks afterwards.
        const bool valid = ok && code < 0x110000 && IsTextCharacter(code, true);
        if (!valid)
            return QString();
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    return named.value(name.toString(), QString());
}

QString decodeEntities(const QString& text) {
    // Eight digits at most, decimal or hexadecimal, fit a uint, so the conversion in entity cannot
    // overflow.
    static const QRegularExpression reference(
        QStringLiteral("&(#[0-9]{1,8}|#[xX][0-9a-fA-F]{1,8}|[A-Za-z][A-Za-z0-9]{0,31});"));
    QString out;
    qsizetype last = 0;
    // Decoded text goes straight to out and is not scanned again, so "&amp;lt;" becomes "&lt;" and
    // not "<".
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString name = m.captured(1);
        const QString decoded = entity(name);
        out += QStringView(text).mid(last, m.capturedStart() - last);
        // An unknown name stays as written; "&shy;" is nothing at all.
        out += decoded.isEmpty() && name != QLatin1String("shy") ? m.captured() : decoded;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

}  // namespace

std::optional<TextFormat> TakeFormatMarker(QString* text) {
    // Anchored at the very start: with a blank before the bracket, or another word inside it,
    // there is no marker.
    static const QRegularExpression marker(QStringLiteral("^\\[(html|moodle|plain|markdown)\\]"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = marker.match(*text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString name = m.captured(1).toLower();
    text->remove(0, m.capturedLength());
    if (name == QLatin1String("html"))
        return TextFormat::Html;
    if (name == QLatin1String("plain"))
        return TextFormat::Plain;
    if (name == QLatin1String("markdown"))
        return TextFormat::Markdown;
    // Only "moodle" is left here.
    return TextFormat::Auto;
}

// k must be above zero. For 8, "12.50000" becomes "12.5"; for 1, "100.00000" becomes "100." and
// then "100". The point stops the loop, so the zeros of 100 itself stay.
QString WeightShare(int k) {
    QString w = QString::number(100.0 / k, 'f', 5);
    while (w.endsWith(QLatin1Char('0')))
        w.chop(1);
    if (w.endsWith(QLatin1Char('.')))
        w.chop(1);
    return w;
}

// The order of the steps matters. Comments, scripts and styles go before the tags, since their
// content would otherwise stay behind as text. Entities are decoded after the tags are gone, so
// "&lt;b&gt;" comes out as "<b>" and is not taken for a tag.
QString PlainFromHtml(const QString& html) {
    QString t = dropSpans(html, QLatin1String("<!--"), QLatin1String("-->"));
    // The open has no ">", so that a script tag with attributes begins a span too.
    t = dropSpans(t, QLatin1String("<script"), QLatin1String("</script>"));
    t = dropSpans(t, QLatin1String("<style"), QLatin1String("</style>"));
    // A tag never holds "<", so a "<" that opens none is passed in one step.
    static const QRegularExpression tag(QStringLiteral("<[/!?]?([A-Za-z][A-Za-z0-9]*)?[^<>]*>"));
    QString out;
    qsizetype last = 0;
    for (auto it = tag.globalMatch(t); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(t).mid(last, m.capturedStart() - last);
        // "a<br>b" becomes "a b", while "a<b>c</b>" becomes "ac": an inline tag does not part a
        // word.
        if (breaksLine(m.capturedView(1)))
            out += QLatin1Char(' ');
        last = m.capturedEnd();
    }
    out += QStringView(t).mid(last);
    static const QRegularExpression space(QStringLiteral("[ \\t\\r\\n\\f]+"));
    // Done before the entities are decoded, so blanks written as references are not merged here:
    // "a&#32;&#32;b" has no run of white space yet.
    out.replace(space, QStringLiteral(" "));
    // A line break given as a reference is a blank too: values are one line.
    QString text = decodeEntities(out);
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return TrimBlanks(text);
}

bool ShowsPicture(const QString& text, TextFormat format) {
    if (format == TextFormat::Plain)
        return false;
    if (text.contains(QLatin1String("<img"), Qt::CaseInsensitive) || text.contains(QLatin1String("@@PLUGINFILE@@")))
        return true;
    return format == TextFormat::Markdown && text.contains(QLatin1String("!["));
}

QString StationText(const QString& text, TextFormat format) {
    if (format == TextFormat::Html)
        return PlainFromHtml(text);
    // Blanks beside a line break go with it, and several breaks make one blank: "a \r\n\r\n b"
    // becomes "a b". Runs of blanks within a line are not touched by this.
    static const QRegularExpression lineBreak(QStringLiteral("[ \\t]*[\\r\\n]+[ \\t]*"));
    return TrimBlanks(QString(text).replace(lineBreak, QStringLiteral(" ")));
}

bool NeedsPlainMarker(const QString& text) {
    // The first three tests look at the start of the text, the others anywhere in it: "5 % 2"
    // needs no marker, "a<b" does.
    return text.startsWith(QLatin1Char('[')) || text.startsWith(QLatin1Char('%')) ||
           text.startsWith(QLatin1String("//")) || text.contains(QLatin1Char('<')) ||
           text.contains(QLatin1Char('&')) || text.contains(QLatin1String("@@PLUGINFILE@@"));
}

// There is no upper bound here, so a caller with a number read from text checks that itself, as
// entity does.
bool IsTextCharacter(char32_t code, bool lineBreaks) {
    const bool control = code < 0x20 && code != 0x09 && !(lineBreaks && (code == 0x0A || code == 0x0D));
    return !control && (code < 0xD800 || code > 0xDFFF) && code != 0xFFFE && code != 0xFFFF;
}

// dropped is set to true but not cleared, so the caller has to start it at false; it must not be
// null.
QString DropControls(const QString& text, bool lineBreaks, bool* dropped) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A pair is copied whole, since each half alone would fail IsTextCharacter. A half without
        // its partner goes to that test and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (IsTextCharacter(c.unicode(), lineBreaks)) {
            out += c;
        } else {
            *dropped = true;
        }
    }
    return out;
}

QString TrimSpace(const QString& text) {
    const auto isSpace = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isSpace(text.at(b)))
        ++b;
    while (e > b && isSpace(text.at(e - 1)))
        --e;
    // In a text of nothing but blanks b reaches e, and the result is empty.
    return b == 0 && e == text.size() ? text : text.mid(b, e - b);
}

QString Excerpt(const QString& text) {
    QString t = text.simplified();
    // Three dots bring the 47 up to the limit of 50: a text of 50 stays whole, one of 51 is cut.
    if (t.size() > 50)
        t = LeftCharacters(t, 47) + QStringLiteral("...");
    return t;
}

BankNote Note(int line, const QString& reason, const QString& text) {
    return {line, reason, Excerpt(text)};
}

QString ExtrasComment(const Extras& extras) {
    // Each part brings its own leading blank, which the pattern in ParseExtras asks for.
    QString out;
    if (extras.type)
        out += QStringLiteral(" Type=") + QString::number(*extras.type);
    if (!extras.places.isEmpty()) {
        QStringList places;
        for (int s : extras.places)
            places.append(QString::number(s));
        out += QStringLiteral(" A=") + places.join(QLatin1Char(','));
    }
    return out.isEmpty() ? out : QStringLiteral("calvex:") + out;
}

std::optional<Extras> ParseExtras(QStringView comment) {
    // The whole comment has to fit, so a single foreign word gives nullopt and an ordinary comment
    // is not read as extras. Whether the places rise and suit the answers is left to
    // placesAnswers.
    static const QRegularExpression form(
        QStringLiteral("^\\s*calvex:((?:\\s+(?:Type=-?[0-9]{1,5}|A=[1-8](?:,[1-8]){0,7}))+)\\s*$"));
    const auto m = form.match(comment.toString());
    if (!m.hasMatch())
        return std::nullopt;
    Extras extras;
    for (const QString& part : m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (part.startsWith(QLatin1String("Type="))) {
            const int type = part.mid(5).toInt();
            // Five digits let 99999 through the pattern, which a qint16 cannot hold; the type is
            // then left as it was, and the places still count.
            if (type >= -32768 && type <= 32767)
                extras.type = qint16(type);
        } else {
            // A second "A=" replaces the first instead of adding to it.
            extras.places.clear();
            for (const QString& n : part.mid(2).split(QLatin1Char(',')))
                extras.places.append(n.toInt());
        }
    }
    return extras;
}

namespace {

// "" with q filled, or why the question is left out.
QString ToExport(const QuestionRecord& record, const TrueFalseTexts& trueFalse, ExportQuestion* q) {
    *q = ExportQuestion();
    q->text = TrimBlanks(record.Question);
    if (q->text.isEmpty())
        return QStringLiteral("no question text");
    // offered holds slot numbers counted from 1, while answers holds the texts without gaps. Texts
    // in slots 1, 3 and 5 give {1,3,5} and three answers, so answers.at(1) is slot 3.
    QList<int> offered;
    for (int i = 1; i <= MaxAnswers; ++i) {
        const QString a = TrimBlanks(record.Answers[i - 1]);
        if (a.isEmpty())
            continue;
        offered.append(i);
        q->answers.append(a);
    }
    if (offered.size() < 2)
        return QStringLiteral("fewer than two answers");
    const std::array<bool, 9> right = CorrectAnswers(record.Type, record.CA);
    int rightOffered = 0;
    for (int i = 1; i <= MaxAnswers; ++i) {
        // A slot marked right but without text leaves the whole question out, even if another
        // right answer is offered.
        if (right[i] && !offered.contains(i))
            return QStringLiteral("no right answer among the answers offered");
        rightOffered += right[i];
    }
    if (rightOffered == 0)
        return QStringLiteral("no right answer among the answers offered");
    // Puts the flags in the order of answers: with {1,3,5} offered and only slot 5 right, q->right
    // is {false,false,true}.
    for (int slot : offered)
        q->right.append(right[slot]);
    q->type = record.Type;
    if (record.Type != 0 && record.Type != 1)
        q->extras.type = record.Type;
    // offered rises without repeats, so its last slot equals its size exactly when there is no
    // gap: {1,2,3} ends in 3, {1,3,5} ends in 5 with a size of 3.
    if (offered.last() != offered.size())
        q->extras.places = offered;
    // The text for "true" has to be in slot 1 and the one for "false" in slot 2, so the flag of
    // the first answer is the value.
    if (record.Type == 0 && offered == QList<int>{1, 2} && q->answers.at(0) == trueFalse.trueText &&
        q->answers.at(1) == trueFalse.falseText)
        q->trueFalse = q->right.at(0);
    return QString();
}

}  // namespace

void ForEachExportable(const QVector<QuestionRecord>& questions, const TrueFalseTexts& trueFalse,
                       QStringList* notes,
                       const std::function<void(qsizetype, const QString&, const ExportQuestion&)>& write) {
    for (qsizetype n = 0; n < questions.size(); ++n) {
        // n counts the questions left out too, so the tag gives the place in the test; write gets
        // the same place counted from 0.
        const QString tag = QStringLiteral("[Q%1] ").arg(n + 1);
        ExportQuestion q;
        if (const QString why = ToExport(questions.at(n), trueFalse, &q); !why.isEmpty()) {
            // notes may be null: such questions are then passed over without a word.
            if (notes)
                notes->append(tag + QStringLiteral("left out: ") + why);
            continue;
        }
        write(n, tag, q);
    }
}

namespace {

QString lengthNote(const QuestionRecord& r) {
    QStringList parts;
    // Sizes are in UTF-16 units, as QString counts them. A text of exactly 254 gives no note.
    if (r.Question.size() > StationShows)
        parts.append(QStringLiteral("the question"));
    for (int i = 0; i < MaxAnswers; ++i)
        if (r.Answers[i].size() > StationShows)
            parts.append(QStringLiteral("answer %1").arg(i + 1));
    if (parts.isEmpty())
        return QString();
    return QStringLiteral("the station shows only the first %1 characters of %2")
        .arg(StationShows)
        .arg(parts.join(QStringLiteral(", ")));
}

// The places must rise strictly, which also keeps two answers out of one slot. For three answers
// {1,3,5} fits; {3,1,5} and {1,3} do not.
bool placesAnswers(const QList<int>& places, qsizetype answers) {
    if (places.size() != answers)
        return false;
    for (qsizetype i = 0; i < places.size(); ++i)
        if (places.at(i) < 1 || places.at(i) > MaxAnswers || (i > 0 && places.at(i) <= places.at(i - 1)))
            return false;
    return true;
}

// Control characters (a tab aside), non-characters and halves of a
// character are nothing the station can show, and nothing XML can hold:
// they go.
QString withoutControls(const QString& text) {
    bool dropped = false;
    const QString out = DropControls(text, false, &dropped);
    // Dropping a character can bring a blank to the end of the text, so it is trimmed again.
    return dropped ? TrimBlanks(out) : text;
}

}  // namespace

QString AddImported(const ImportQuestion& given, BankImport* out) {
    // The checks see the cleaned copy, so an answer made only of control characters counts as
    // empty. out is not touched until all checks have passed. right must hold a flag for each
    // answer.
    ImportQuestion q = given;
    q.text = withoutControls(q.text);
    for (QString& a : q.answers)
        a = withoutControls(a);
    if (q.text.isEmpty())
        return QStringLiteral("no question text");
    if (q.answers.size() > MaxAnswers)
        return QStringLiteral("more than eight answers");
    if (q.answers.size() < 2)
        return QStringLiteral("fewer than two answers");
    for (const QString& a : q.answers)
        if (a.isEmpty())
            return QStringLiteral("an empty answer");
    if (!q.right.contains(true))
        return QStringLiteral("no right answer");
    if (q.type == 0 && q.right.count(true) > 1)
        return QStringLiteral("more than one right answer in a one-answer question");

    QuestionRecord r;
    r.Question = q.text;
    r.Type = q.type;
    // Places that do not fit are ignored as a whole, and the answers fill the slots from 1 on.
    const bool placed = q.extras && placesAnswers(q.extras->places, q.answers.size());
    QStringList right;
    for (qsizetype i = 0; i < q.answers.size(); ++i) {
        // With places {1,3,5} and the first and last answers right, the texts go to Answers[0],
        // [2] and [4], and CA becomes "1,5".
        const int slot = placed ? q.extras->places.at(i) : int(i + 1);
        r.Answers[slot - 1] = q.answers.at(i);
        if (q.right.at(i))
            right.append(QString::number(slot));
    }
    // For type 0 the checks above leave exactly one right answer, so constFirst has something to
    // return.
    r.CA = q.type == 0 ? right.constFirst() : right.join(QLatin1Char(','));
    // A 0 in the extras is not taken over: it would make a one-answer question of one whose CA may
    // be a list such as "1,5".
    if (q.type != 0 && q.extras && q.extras->type && *q.extras->type != 0)
        r.Type = *q.extras->type;
    out->questions.append(r);
    if (const QString note = lengthNote(r); !note.isEmpty())
        out->notes.append(Note(q.line, note, r.Question));
    return QString();
}

}  // namespace calvex::bank
