#include "questionbank.h"

#include "codepage.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

namespace calvex {

namespace {

constexpr int MaxAnswers = 8;

QString excerptOf(const QString& text) {
    QString t = text.simplified();
    if (t.size() > 50)
        t = t.left(47) + QStringLiteral("...");
    return t;
}

bool hasImage(const QString& text) {
    return text.contains(QLatin1String("<img"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("@@PLUGINFILE@@")) || text.contains(QLatin1String("!["));
}

QStringList splitLines(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

// ---- Aiken ---------------------------------------------------------------------

struct AikenQuestion {
    int line = 0;
    QStringList text;
    QStringList letters;
    QStringList answers;
};

void finishAiken(const AikenQuestion& q, const QString& answerLetter, BankImport* out) {
    const QString text = q.text.join(QLatin1Char(' ')).simplified();
    const auto skip = [&](const QString& reason) { out->skipped.append({q.line, reason, excerptOf(text)}); };
    if (answerLetter.isEmpty())
        return skip(QStringLiteral("no ANSWER line"));
    if (q.answers.isEmpty())
        return skip(QStringLiteral("no answers"));
    if (q.answers.size() > MaxAnswers)
        return skip(QStringLiteral("more than eight answers"));
    if (hasImage(text))
        return skip(QStringLiteral("an image"));
    for (const QString& a : q.answers) {
        if (a.isEmpty())
            return skip(QStringLiteral("an empty answer"));
    }
    const qsizetype right = q.letters.indexOf(answerLetter);
    if (right < 0)
        return skip(QStringLiteral("ANSWER %1 is none of the answers").arg(answerLetter));
    QuestionRecord r;
    r.Type = 0;
    r.Question = text;
    for (qsizetype i = 0; i < q.answers.size(); ++i)
        r.Answers[i] = q.answers.at(i);
    r.CA = QString::number(right + 1);
    out->questions.append(r);
}

// ---- GIFT ----------------------------------------------------------------------

// Position of the first unescaped character of set in text from from; -1 if none.
qsizetype findUnescaped(const QString& text, const QString& set, qsizetype from = 0) {
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (set.contains(text.at(i)))
            return i;
    }
    return -1;
}

QString unescapeGift(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (QStringLiteral("~=#{}:\\").contains(next)) {
                out += next;
                ++i;
                continue;
            }
            if (next == QLatin1Char('n')) {
                out += QLatin1Char(' ');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString escapeGift(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (QStringLiteral("~=#{}:\\").contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Markup of an "[html]" text: tags dropped, the common entities decoded.
QString plainFromHtml(const QString& html) {
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString t = html;
    t.replace(QRegularExpression(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption),
              QStringLiteral(" "));
    t.remove(tags);
    static const QRegularExpression numeric(QStringLiteral("&#(\\d+);"));
    QString out;
    qsizetype last = 0;
    for (auto it = numeric.globalMatch(t); it.hasNext();) {
        const auto m = it.next();
        out += t.mid(last, m.capturedStart() - last);
        const uint code = m.captured(1).toUInt();
        out += code > 0 && code < 0x110000 ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1)
                                           : m.captured();
        last = m.capturedEnd();
    }
    out += t.mid(last);
    out.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    out.replace(QLatin1String("&#39;"), QLatin1String("'"));
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return out;
}

struct GiftAnswer {
    QString text;
    double weight = 0;
    bool equals = false;        // written "=..."
    bool weighted = false;      // a "%n%" was given
};

// The reason a GIFT block is no multiple-choice question the station can ask,
// or "" with the question in r.
QString readGiftQuestion(QString block, QuestionRecord* r, QString* excerpt) {
    block = block.trimmed();
    // The title.
    if (block.startsWith(QLatin1String("::"))) {
        qsizetype end = -1;
        for (qsizetype i = 2; i + 1 < block.size(); ++i) {
            if (block.at(i) == QLatin1Char('\\')) {
                ++i;
                continue;
            }
            if (block.at(i) == QLatin1Char(':') && block.at(i + 1) == QLatin1Char(':')) {
                end = i;
                break;
            }
        }
        if (end < 0)
            return QStringLiteral("a title without its end");
        block = block.mid(end + 2).trimmed();
    }
    bool html = false;
    static const QRegularExpression format(QStringLiteral("^\\[(html|moodle|plain|markdown)\\]"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (const auto m = format.match(block); m.hasMatch()) {
        html = m.captured(1).compare(QLatin1String("html"), Qt::CaseInsensitive) == 0;
        block = block.mid(m.capturedLength());
    }
    // Line breaks of a text written over several lines become one blank;
    // blanks inside a line stay as written.
    const auto clean = [&](const QString& raw) {
        const QString t = unescapeGift(raw);
        if (html)
            return plainFromHtml(t).simplified();
        static const QRegularExpression lineBreak(QStringLiteral("[ \t]*[\r\n]+[ \t]*"));
        return QString(t).replace(lineBreak, QStringLiteral(" ")).trimmed();
    };

    const qsizetype open = findUnescaped(block, QStringLiteral("{"));
    const qsizetype close = open < 0 ? -1 : findUnescaped(block, QStringLiteral("}"), open + 1);
    *excerpt = excerptOf(clean(open < 0 ? block : block.left(open)));
    if (open < 0)
        return QStringLiteral("no answers (a description)");
    if (close < 0)
        return QStringLiteral("no \"}\" closes the answers");
    // Text after the answers makes them a blank to fill in the middle.
    const QString question = clean(block.mid(close + 1)).isEmpty()
                                 ? clean(block.left(open))
                                 : clean(block.left(open) + QStringLiteral("_____") + block.mid(close + 1));
    const QString inside = block.mid(open + 1, close - open - 1).trimmed();
    *excerpt = excerptOf(question);

    if (inside.isEmpty())
        return QStringLiteral("an essay question");
    if (inside.startsWith(QLatin1Char('#')))
        return QStringLiteral("a numerical question");
    static const QRegularExpression trueFalse(QStringLiteral("^(T|F|TRUE|FALSE)\\s*(#.*)?$"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
    if (trueFalse.match(inside).hasMatch())
        return QStringLiteral("a true/false question");
    if (findUnescaped(inside, QStringLiteral("~=")) != 0)
        return QStringLiteral("answers that are neither \"=\" nor \"~\"");

    QVector<GiftAnswer> answers;
    bool anyTilde = false;
    bool matching = false;
    qsizetype at = 0;
    static const QRegularExpression weight(QStringLiteral("^%(-?[0-9]+(?:\\.[0-9]+)?)%"));
    while (at >= 0 && at < inside.size()) {
        const QChar mark = inside.at(at);
        const qsizetype next = findUnescaped(inside, QStringLiteral("~="), at + 1);
        QString part = inside.mid(at + 1, next < 0 ? -1 : next - at - 1);
        const qsizetype feedback = findUnescaped(part, QStringLiteral("#"));
        if (feedback >= 0)
            part.truncate(feedback);
        GiftAnswer a;
        a.equals = mark == QLatin1Char('=');
        anyTilde = anyTilde || !a.equals;
        a.weight = a.equals ? 100 : 0;
        part = part.trimmed();
        if (const auto m = weight.match(part); m.hasMatch()) {
            a.weight = m.captured(1).toDouble();
            a.weighted = true;
            part = part.mid(m.capturedLength());
        }
        matching = matching || part.contains(QLatin1String("->"));
        a.text = clean(part);
        answers.append(a);
        at = next;
    }
    if (matching)
        return QStringLiteral("a matching question");
    if (!anyTilde)
        return QStringLiteral("a short-answer question");
    if (answers.size() > MaxAnswers)
        return QStringLiteral("more than eight answers");
    if (hasImage(block))
        return QStringLiteral("an image");
    QList<int> right;
    bool weightedTilde = false;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        if (answers.at(i).text.isEmpty())
            return QStringLiteral("an empty answer");
        if (answers.at(i).weight > 0) {
            right.append(int(i + 1));
            weightedTilde = weightedTilde || !answers.at(i).equals;
        }
    }
    if (right.isEmpty())
        return QStringLiteral("no right answer");

    *r = QuestionRecord();
    r->Question = question;
    if (r->Question.isEmpty())
        return QStringLiteral("no question text");
    for (qsizetype i = 0; i < answers.size(); ++i)
        r->Answers[i] = answers.at(i).text;
    r->Type = right.size() > 1 || weightedTilde ? 1 : 0;
    QStringList ca;
    for (int n : right)
        ca.append(QString::number(n));
    r->CA = ca.join(QLatin1Char(','));
    return QString();
}

// 100 / k as GIFT writes a weight: "50", "33.33333".
QString shareOf(int k) {
    QString w = QString::number(100.0 / k, 'f', 5);
    while (w.endsWith(QLatin1Char('0')))
        w.chop(1);
    if (w.endsWith(QLatin1Char('.')))
        w.chop(1);
    return w;
}

}  // namespace

QString DecodeBankText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? DecodeText(bytes) : text;
}

BankImport ReadAiken(const QString& text) {
    static const QRegularExpression option(QStringLiteral("^\\s*([A-Z])[.)]\\s+(.*)$"));
    static const QRegularExpression emptyOption(QStringLiteral("^\\s*([A-Z])[.)]\\s*$"));
    static const QRegularExpression answer(QStringLiteral("^\\s*ANSWER\\s*:\\s*(\\S*)\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    BankImport out;
    const QStringList lines = splitLines(text);
    AikenQuestion q;
    bool open = false;
    bool inOptions = false;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines.at(n);
        const bool blank = line.trimmed().isEmpty();
        if (!open) {
            if (blank)
                continue;
            q = AikenQuestion();
            q.line = int(n + 1);
            q.text.append(line.trimmed());
            open = true;
            inOptions = false;
            continue;
        }
        if (const auto m = answer.match(line); m.hasMatch()) {
            finishAiken(q, m.captured(1).toUpper(), &out);
            open = false;
            continue;
        }
        auto m = option.match(line);
        if (!m.hasMatch())
            m = emptyOption.match(line);
        if (m.hasMatch() && (inOptions || !q.text.isEmpty())) {
            q.letters.append(m.captured(1));
            q.answers.append(m.captured(2).trimmed());
            inOptions = true;
            continue;
        }
        if (blank) {
            if (inOptions) {  // a question that never gave its answer
                finishAiken(q, QString(), &out);
                open = false;
            }
            continue;
        }
        if (inOptions) {
            // Text after the answers: the previous question lacked its
            // ANSWER line, and this one begins.
            finishAiken(q, QString(), &out);
            q = AikenQuestion();
            q.line = int(n + 1);
            inOptions = false;
        }
        q.text.append(line.trimmed());
    }
    if (open)
        finishAiken(q, QString(), &out);
    return out;
}

BankImport ReadGift(const QString& text) {
    BankImport out;
    const QStringList lines = splitLines(text);
    QStringList block;
    int blockLine = 0;
    const auto flush = [&] {
        if (block.isEmpty())
            return;
        const QString joined = block.join(QLatin1Char('\n'));
        block.clear();
        if (joined.trimmed().startsWith(QLatin1String("$CATEGORY:")))
            return;  // where the bank files its questions, not a question
        QuestionRecord r;
        QString excerpt;
        const QString why = readGiftQuestion(joined, &r, &excerpt);
        if (why.isEmpty())
            out.questions.append(r);
        else
            out.skipped.append({blockLine, why, excerpt});
    };
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString trimmed = lines.at(n).trimmed();
        if (trimmed.startsWith(QLatin1String("//")))
            continue;
        if (trimmed.isEmpty()) {
            flush();
            continue;
        }
        if (block.isEmpty())
            blockLine = int(n + 1);
        block.append(lines.at(n));
    }
    flush();
    return out;
}

QString WriteGift(const TestDocument& doc, QStringList* notes) {
    QString out = QStringLiteral("// ") + doc.TestName +
                  (doc.TestCode.isEmpty() ? QString() : QStringLiteral(" (") + doc.TestCode + QLatin1Char(')')) +
                  QStringLiteral("\n\n");
    for (qsizetype n = 0; n < doc.Questions.size(); ++n) {
        const QuestionRecord& q = doc.Questions.at(n);
        const QString tag = QStringLiteral("[Q%1] ").arg(n + 1);
        QList<int> offered;
        for (int i = 1; i <= MaxAnswers; ++i) {
            if (!q.Answers[i - 1].trimmed().isEmpty())
                offered.append(i);
        }
        std::array<bool, 9> right{};
        if (q.Type == 0) {
            const int one = CorrectOneAnswer(q.CA);
            if (one != 0)
                right[one] = true;
        } else {
            right = CorrectMoreAnswers(q.CA);
        }
        int rightCount = 0;
        bool markedNotOffered = false;
        for (int i = 1; i <= MaxAnswers; ++i) {
            if (right[i] && offered.contains(i))
                ++rightCount;
            else if (right[i])
                markedNotOffered = true;
        }
        if (rightCount == 0 || markedNotOffered) {
            if (notes)
                notes->append(tag + QStringLiteral("left out: no right answer among the answers offered"));
            continue;
        }
        if (!q.Picture.isEmpty() && notes)
            notes->append(tag + QStringLiteral("picture left out"));

        out += escapeGift(q.Question) + QStringLiteral(" {\n");
        for (int i : offered) {
            const QString a = escapeGift(q.Answers[i - 1].trimmed());
            if (q.Type == 0)
                out += (right[i] ? QStringLiteral("=") : QStringLiteral("~")) + a + QLatin1Char('\n');
            else
                out += (right[i] ? QStringLiteral("~%") + shareOf(rightCount) + QLatin1Char('%')
                                 : QStringLiteral("~%-100%")) +
                       a + QLatin1Char('\n');
        }
        out += QStringLiteral("}\n\n");
    }
    return out;
}

}  // namespace calvex
