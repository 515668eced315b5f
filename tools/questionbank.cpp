// SPDX-License-Identifier: GPL-3.0-or-later
#include "questionbank.h"

#include "banktext.h"
#include "codepage.h"
#include "textutil.h"

#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>

namespace calvex {

using namespace bank;

namespace {

// Makes every line end a "\n". The pair "\r\n" goes first: replacing a lone "\r" before it would
// turn each pair into two breaks and throw off the line numbers in the notes.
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
    // Runs parallel to answers: letters[i] is the letter written before answers[i], and
    // finishAiken uses an index found here for both.
    QStringList letters;
    QStringList answers;
};

// Closes a question: it is either handed to AddImported or entered in skipped with the first
// reason that applies. An empty answerLetter means that no ANSWER line came, or one that names
// nothing.
void finishAiken(const AikenQuestion& q, const QString& answerLetter, BankImport* out) {
    const QString text = q.text.join(QLatin1Char(' ')).simplified();
    const auto skip = [&](const QString& reason) { out->skipped.append(Note(q.line, reason, text)); };
    if (answerLetter.isEmpty())
        return skip(QStringLiteral("no ANSWER line"));
    if (q.answers.size() < 2)
        return skip(QStringLiteral("fewer than two answers"));
    if (q.answers.size() > MaxAnswers)
        return skip(QStringLiteral("more than eight answers"));
    if (ShowsPicture(text, TextFormat::Auto))
        return skip(QStringLiteral("a picture"));
    // The first match wins when a letter occurs twice: letters A, B, B with ANSWER B give right =
    // false, true, false. A longer word such as "AB" matches none, since each stored letter is a
    // single character.
    const qsizetype right = q.letters.indexOf(answerLetter);
    if (right < 0)
        return skip(QStringLiteral("ANSWER %1 is none of the answers").arg(answerLetter));
    ImportQuestion read;
    read.line = q.line;
    read.text = text;
    read.answers = q.answers;
    for (qsizetype i = 0; i < q.answers.size(); ++i)
        read.right.append(i == right);
    if (const QString why = AddImported(read, out); !why.isEmpty())
        skip(why);
}

// An answer line: "A. text", "A) text"; the blank after the letter may be
// missing ("A)text"). Without it the line counts only where the letter is
// the one due next, so "U.S. presidents" in a question's text stays text.
struct AikenLine {
    enum Kind { Text, Option, Answer } kind = Text;
    QString letter;
    QString text;
};

AikenLine aikenLine(const QString& line, const AikenQuestion* open) {
    static const QRegularExpression option(QStringLiteral("^\\s*([A-Z])[.)]([ \\t]*)(.*)$"));
    static const QRegularExpression answer(QStringLiteral("^\\s*ANSWER\\s*:\\s*(\\S*)\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (const auto m = answer.match(line); m.hasMatch())
        return {AikenLine::Answer, m.captured(1).toUpper(), QString()};
    const auto m = option.match(line);
    if (!m.hasMatch())
        return {};
    const QString rest = TrimBlanks(m.captured(3));
    // A bare "A." has nothing after it and counts as if the blank were there, so it is an option
    // with an empty text.
    const bool blankAfter = !m.captured(2).isEmpty() || rest.isEmpty();
    QChar due = QLatin1Char('A');
    // After A and B the letter due is C, so "C)text" is an option and "E)text" is not. While the
    // question has no options yet, A is due.
    if (open && !open->letters.isEmpty())
        due = QChar(open->letters.constLast().at(0).unicode() + 1);
    if (!blankAfter && (!open || m.captured(1).at(0) != due))
        return {};
    return {AikenLine::Option, m.captured(1), rest};
}

// ---- GIFT ----------------------------------------------------------------------

// Position of the first unescaped character of set in text from from; -1 if none.
qsizetype findUnescaped(const QString& text, QStringView set, qsizetype from = 0) {
    // A backslash hides the character after it, whichever that is: a "~" after one backslash is
    // passed over, after two it is found. So from must not point between a backslash and its
    // character.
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

qsizetype findUnescaped(const QString& text, QLatin1String needle, qsizetype from = 0) {
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (QStringView(text).mid(i).startsWith(needle))
            return i;
    }
    return -1;
}

// Undoes the escapes of the seven marks and turns "\n" into a blank. Before any other character
// the backslash stays, as does one at the very end. Searches for marks must run before this, since
// afterwards an escaped "~" looks like a bare one.
QString unescapeGift(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (QStringView(u"~=#{}:\\").contains(next)) {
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

// The counterpart of unescapeGift: "a=b" becomes "a\=b". Escaping the backslash as well keeps a
// literal backslash before an "n" from being read back as a blank.
QString escapeGift(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (QStringView(u"~=#{}:\\").contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

struct GiftAnswer {
    QString raw;  // as written, escapes undone, for the picture test
    QString text;
    TextFormat format = TextFormat::Auto;
    // In percent, as written between the "%" signs; 0 where none is given, so a plain "~" answer
    // does not count as right.
    double weight = 0;
    bool equals = false;  // written "=..."
};

// A GIFT question cut into its parts: the text around the answers, what is
// between the braces (general feedback "####..." taken off), and the format.
struct GiftParts {
    QString question;  // as the station shows it
    QString rawQuestion;
    QString inside;
    TextFormat format = TextFormat::Auto;
};

// "" with parts filled, or why the block is no question.
QString splitGift(QString block, GiftParts* parts, QString* excerpt) {
    block = TrimSpace(block);
    // The title comes off first because the format marker stands behind it, as in
    // "::T::[html]Text". The search starts at 2, past the opening "::", which would otherwise be
    // found as the closing one.
    if (block.startsWith(QLatin1String("::"))) {
        const qsizetype end = findUnescaped(block, QLatin1String("::"), 2);
        if (end < 0)
            return QStringLiteral("a title without its end");
        block = TrimSpace(block.mid(end + 2));
    }
    parts->format = TakeFormatMarker(&block).value_or(TextFormat::Auto);
    const auto text = [&](const QString& raw) { return StationText(unescapeGift(raw), parts->format); };
    const qsizetype open = findUnescaped(block, u"{");
    const qsizetype close = open < 0 ? -1 : findUnescaped(block, u"}", open + 1);
    *excerpt = Excerpt(text(open < 0 ? block : block.left(open)));
    if (open < 0)
        return QStringLiteral("no answers (a description)");
    if (close < 0)
        return QStringLiteral("no \"}\" closes the answers");
    // Text after the answers makes them a blank to fill in the middle.
    const bool blankInside = !text(block.mid(close + 1)).isEmpty();
    // Both sides of the braces go in, so a picture shown after the answers is found as well.
    parts->rawQuestion = unescapeGift(block.left(open) + block.mid(close + 1));
    parts->question = blankInside ? text(block.left(open) + QStringLiteral("_____") + block.mid(close + 1))
                                  : text(block.left(open));
    *excerpt = Excerpt(parts->question);
    parts->inside = block.mid(open + 1, close - open - 1);
    if (const qsizetype general = findUnescaped(parts->inside, QLatin1String("####")); general >= 0)
        parts->inside.truncate(general);
    // giftKind and giftAnswers look at the very first character, so no blank may stand before it.
    parts->inside = TrimSpace(parts->inside);
    return QString();
}

// The kind of answer set, in the order the platforms tell them apart; ""
// for multiple choice.
QString giftKind(const QString& inside) {
    static const QRegularExpression trueFalse(QStringLiteral("^(T|F|TRUE|FALSE)\\s*(#.*)?$"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
    // The order of the tests matters: a "~" anywhere is looked at before "->", so "=a ~b->c" is
    // multiple choice and not a matching question.
    if (inside.isEmpty())
        return QStringLiteral("an essay question");
    if (inside.startsWith(QLatin1Char('#')))
        return QStringLiteral("a numerical question");
    if (findUnescaped(inside, u"~") >= 0) {
        // The set has to open with a mark, because giftAnswers starts at position 0 and takes that
        // character for one.
        if (findUnescaped(inside, u"~=") != 0)
            return QStringLiteral("answers that are neither \"=\" nor \"~\"");
        return QString();
    }
    if (findUnescaped(inside, u"=") >= 0 && inside.contains(QLatin1String("->")))
        return QStringLiteral("a matching question");
    if (trueFalse.match(inside).hasMatch())
        return QStringLiteral("true/false");
    return QStringLiteral("a short-answer question");
}

// Cuts the set at its unescaped marks; at rests on a mark at the start of each round.
// "=Paris~%50%Lyon#near" gives Paris with equals set and weight 0, then Lyon with weight 50 and
// its feedback cut off.
QVector<GiftAnswer> giftAnswers(const QString& inside, TextFormat questionFormat) {
    static const QRegularExpression weight(QStringLiteral("^%(-?[0-9]+(?:\\.[0-9]+)?)%"));
    QVector<GiftAnswer> answers;
    qsizetype at = 0;
    while (at >= 0 && at < inside.size()) {
        const qsizetype next = findUnescaped(inside, u"~=", at + 1);
        QString part = inside.mid(at + 1, next < 0 ? -1 : next - at - 1);
        if (const qsizetype feedback = findUnescaped(part, u"#"); feedback >= 0)
            part.truncate(feedback);
        GiftAnswer a;
        a.equals = inside.at(at) == QLatin1Char('=');
        part = TrimSpace(part);
        // The weight must open the answer, ahead of any format marker: in "~%50%[html]x" the
        // marker only comes to the front once the weight is gone.
        if (const auto m = weight.match(part); m.hasMatch()) {
            a.weight = m.captured(1).toDouble();
            part = part.mid(m.capturedLength());
        }
        // An answer may name its own format; otherwise it has the question's.
        a.format = TakeFormatMarker(&part).value_or(questionFormat);
        a.raw = unescapeGift(part);
        a.text = StationText(a.raw, a.format);
        answers.append(a);
        at = next;
    }
    return answers;
}

// The multiple-choice set as a question: with one "=" answer a one-answer
// question, without any a more-answers question of the positive weights.
QString giftChoice(const GiftParts& parts, ImportQuestion* q, QString* note) {
    const QVector<GiftAnswer> answers = giftAnswers(parts.inside, parts.format);
    bool picture = ShowsPicture(parts.rawQuestion, parts.format);
    int equals = 0;
    bool partial = false;
    for (const GiftAnswer& a : answers) {
        picture = picture || ShowsPicture(a.raw, a.format);
        equals += a.equals;
        partial = partial || (!a.equals && a.weight > 0);
    }
    if (picture)
        return QStringLiteral("a picture");
    if (equals > 1)
        return QStringLiteral("more than one \"=\" answer; the station has one right answer");
    // Without an "=" answer the weights decide: "~%50%a~%50%b~%-100%c" becomes type 1 with right =
    // true, true, false. With one, the weights play no part.
    q->type = equals == 1 ? 0 : 1;
    for (const GiftAnswer& a : answers) {
        q->answers.append(a.text);
        q->right.append(equals == 1 ? a.equals : a.weight > 0);
    }
    if (equals == 1 && partial)
        *note = QStringLiteral("partial credit dropped: only the \"=\" answer is right");
    return QString();
}

// One block of lines: a question, or the reason it is none, in out.
void readGiftQuestion(const QString& block, int line, const std::optional<Extras>& extras,
                      const TrueFalseTexts& trueFalse, BankImport* out) {
    GiftParts parts;
    QString excerpt;
    // excerpt is captured by reference: splitGift refines it as it goes, and a later skip shows
    // its last state.
    const auto skip = [&](const QString& reason) { out->skipped.append({line, reason, excerpt}); };
    if (const QString why = splitGift(block, &parts, &excerpt); !why.isEmpty())
        return skip(why);
    ImportQuestion q;
    q.line = line;
    q.text = parts.question;
    q.extras = extras;
    QString note;
    const QString kind = giftKind(parts.inside);
    // The kind is compared as text, so this literal must stay the same as the one giftKind
    // returns; otherwise true/false questions would be skipped with their own kind as the reason.
    if (kind == QLatin1String("true/false")) {
        if (ShowsPicture(parts.rawQuestion, parts.format))
            return skip(QStringLiteral("a picture"));
        // giftKind let only T, F, TRUE or FALSE through, in either letter case, so the first
        // letter decides.
        const bool isTrue = parts.inside.startsWith(QLatin1Char('T'), Qt::CaseInsensitive);
        q.answers = {trueFalse.trueText, trueFalse.falseText};
        q.right = {isTrue, !isTrue};
    } else if (!kind.isEmpty()) {
        return skip(kind);
    } else if (const QString why = giftChoice(parts, &q, &note); !why.isEmpty()) {
        return skip(why);
    }
    if (const QString why = AddImported(q, out); !why.isEmpty())
        return skip(why);
    // Added only once the question is accepted, so a skipped one gets no note about its credit.
    if (!note.isEmpty())
        out->notes.append({line, note, excerpt});
}


QString giftText(const QString& text) {
    return (NeedsPlainMarker(text) ? QStringLiteral("[plain]") : QString()) + escapeGift(text);
}

QString giftQuestion(const bank::ExportQuestion& q) {
    QString out;
    // The comment line must touch the question, since ReadGift forgets extras at a blank line. The
    // blank line written after each question likewise keeps them from the next one.
    if (const QString extras = ExtrasComment(q.extras); !extras.isEmpty())
        out += QStringLiteral("// ") + extras + QLatin1Char('\n');
    out += giftText(q.text);
    if (q.trueFalse)
        return out + (*q.trueFalse ? QStringLiteral(" {T}\n\n") : QStringLiteral(" {F}\n\n"));
    out += QStringLiteral(" {\n");
    const int rightCount = int(q.right.count(true));
    for (qsizetype i = 0; i < q.answers.size(); ++i) {
        const bool right = q.right.at(i);
        // giftChoice reads this back: one "=" gives type 0, and without any the sign of the weight
        // tells right from wrong. The right answers get the share for their count, the others
        // -100.
        if (q.type == 0)
            out += right ? QStringLiteral("=") : QStringLiteral("~");
        else
            out += right ? QStringLiteral("~%") + WeightShare(rightCount) + QLatin1Char('%') : QStringLiteral("~%-100%");
        out += giftText(q.answers.at(i)) + QLatin1Char('\n');
    }
    return out + QStringLiteral("}\n\n");
}

}  // namespace

bool ParseTrueFalseTexts(const QString& option, TrueFalseTexts* texts, QString* error) {
    // Exactly one comma is accepted, so neither text can hold one: "Yes, No" gives "Yes" and "No",
    // while "a,b,c" fails. The comparison below minds letter case, and on failure texts keeps its
    // old values.
    const QStringList parts = option.split(QLatin1Char(','));
    const QString t = parts.size() == 2 ? TrimBlanks(parts.at(0)) : QString();
    const QString f = parts.size() == 2 ? TrimBlanks(parts.at(1)) : QString();
    if (t.isEmpty() || f.isEmpty() || t == f) {
        if (error)
            *error = QStringLiteral("--true-false needs two different texts: \"TRUE,FALSE\"");
        return false;
    }
    texts->trueText = t;
    texts->falseText = f;
    return true;
}

QString DecodeBankText(const QByteArray& bytes) {
    // A byte order mark settles the encoding. Without one the bytes are tried as UTF-8, and if
    // that meets an error DecodeText gets all of them afresh.
    if (const auto marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked, QStringDecoder::Flag::Default);  // takes the mark off
        return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Storing the result in a QString is what runs the decoder; before that, hasError() says
    // nothing about these bytes.
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? DecodeText(bytes) : text;
}

// Walks the lines through three states. With "What is 2+2?", "A. 3", "B. 4", "ANSWER: B" the first
// line opens q, the options fill letters with A and B, and the last line has finishAiken mark the
// second answer right and returns to Idle.
BankImport ReadAiken(const QString& text) {
    BankImport out;
    const QStringList lines = splitLines(text);
    AikenQuestion q;
    enum { Idle, InText, InOptions } state = Idle;
    const auto begin = [&](qsizetype n, const QString& line) {
        q = AikenQuestion();
        q.line = int(n + 1);
        q.text.append(TrimSpace(line));
        state = InText;
    };
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString& line = lines.at(n);
        const bool blank = line.trimmed().isEmpty();
        const AikenLine kind = aikenLine(line, state == Idle ? nullptr : &q);
        if (state == Idle) {
            // Nothing is open here, so stray lines are reported one by one. A blank line between
            // the options and their ANSWER therefore yields two entries: the question, then the
            // ANSWER line.
            if (kind.kind == AikenLine::Answer)
                out.skipped.append(Note(int(n + 1), QStringLiteral("an ANSWER line outside a question"), line));
            else if (kind.kind == AikenLine::Option)
                out.skipped.append(Note(int(n + 1), QStringLiteral("an answer line outside a question"), line));
            else if (!blank)
                begin(n, line);
            continue;
        }
        if (kind.kind == AikenLine::Answer) {
            finishAiken(q, kind.letter, &out);
            state = Idle;
        } else if (kind.kind == AikenLine::Option) {
            q.letters.append(kind.letter);
            q.answers.append(kind.text);
            state = InOptions;
        } else if (state == InOptions) {
            // After the answers without an ANSWER line: a blank line ends the
            // question, text begins the next one.
            finishAiken(q, QString(), &out);
            state = Idle;
            if (!blank)
                begin(n, line);
        } else if (!blank) {
            // Blank lines within the text are passed over, so a question may run over several
            // paragraphs; finishAiken joins them into one line.
            q.text.append(TrimSpace(line));
        }
    }
    // The input may end inside a question; it is then reported as lacking its ANSWER line instead
    // of vanishing.
    if (state != Idle)
        finishAiken(q, QString(), &out);
    return out;
}

BankImport ReadGift(const QString& text, const TrueFalseTexts& trueFalse) {
    BankImport out;
    const QStringList lines = splitLines(text);
    QStringList block;
    int blockLine = 0;
    std::optional<Extras> extras;
    const auto flush = [&] {
        const QString joined = block.join(QLatin1Char('\n'));
        block.clear();
        // "$CATEGORY:" files the questions that follow; it is no question.
        if (!joined.isEmpty() && !joined.trimmed().startsWith(QLatin1String("$CATEGORY:")))
            readGiftQuestion(joined, blockLine, extras, trueFalse, &out);
        // Cleared even when the block was empty, so extras reach only a question that follows them
        // without a blank line between.
        extras.reset();
    };
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString trimmed = lines.at(n).trimmed();
        // Comment lines are dropped without ending the block, even between answers. One that
        // ParseExtras does not take leaves extras found earlier in place.
        if (trimmed.startsWith(QLatin1String("//"))) {
            if (const auto given = ParseExtras(QStringView(trimmed).mid(2)))
                extras = given;
            continue;
        }
        if (trimmed.isEmpty()) {
            flush();
            continue;
        }
        if (block.isEmpty())
            blockLine = int(n + 1);
        block.append(lines.at(n));
    }
    // The last question need not be followed by a blank line.
    flush();
    return out;
}

QString WriteGift(const TestDocument& doc, QStringList* notes, const TrueFalseTexts& trueFalse) {
    // The heading is a comment closed by a blank line, so ReadGift passes over it and cannot tie
    // it to the first question.
    QString out = QStringLiteral("// ") + doc.TestName +
                  (doc.TestCode.isEmpty() ? QString() : QStringLiteral(" (") + doc.TestCode + QLatin1Char(')')) +
                  QStringLiteral("\n\n");
    ForEachExportable(doc.Questions, trueFalse, notes,
                      [&](qsizetype n, const QString& tag, const ExportQuestion& q) {
                          // n is the index into doc.Questions, where the picture is looked up. The
                          // question is still written, only without its picture.
                          if (!doc.Questions.at(n).Picture.isEmpty() && notes)
                              notes->append(tag + QStringLiteral("picture left out"));
                          out += giftQuestion(q);
                      });
    return out;
}

}  // namespace calvex
