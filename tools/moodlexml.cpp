// SPDX-License-Identifier: GPL-3.0-or-later
#include "moodlexml.h"

#include "banktext.h"
#include "filestat.h"
#include "savefile.h"
#include "textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace calvex {

using namespace bank;

namespace {

// ---- Reading ---------------------------------------------------------------------

// Deeper or larger than any question Moodle writes; such a question is left
// out without being kept.
constexpr int MaxDepth = 32;
// Counted per question with the question element itself included, so 4095 more may lie inside it.
constexpr int MaxElements = 4096;
// All pictures of one export together; beyond it pictures are left out, so
// the file (held whole until it is written) stays bounded.
constexpr qint64 MaxExportPictureBytes = 128ll * 1024 * 1024;

// One element of a question, read whole: questions are small, and their
// parts come in any order.
struct XmlNode {
    QString name;
    QXmlStreamAttributes attributes;
    QString text;  // character data directly inside, CDATA included
    QStringList comments;
    QVector<XmlNode> children;

    // Looks at direct children only and gives the first of that name, or nullptr. The pointer
    // leads into children and holds only while that vector does not grow.
    const XmlNode* child(QLatin1String n) const {
        for (const XmlNode& c : children)
            if (c.name == n)
                return &c;
        return nullptr;
    }
    QString attribute(QLatin1String n) const { return attributes.value(n).toString(); }
    // The text of the <text> inside, as Moodle nests it.
    QString textChild() const {
        const XmlNode* t = child(QLatin1String("text"));
        return t ? t->text : QString();
    }
};

// Reads the element the reader stands on into node. False when the XML is
// broken or uses what this reader refuses (error says which).
bool readNode(QXmlStreamReader& reader, XmlNode* node, bool* tooLarge, QString* error) {
    node->name = reader.name().toString();
    node->attributes = reader.attributes();
    // The path from the question down to the element being read, as pointers into the children
    // vectors. They stay valid because only the innermost open element gains children: a sibling
    // is appended, and may move the vector, only after the one before it was closed and taken off
    // the path.
    QVector<XmlNode*> open{node};
    int elements = 1;
    // The loop ends when the question's own end tag empties the path, which leaves the reader
    // right behind the question for the caller to go on.
    while (!open.isEmpty() && !reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // open counts the question too, so an element that would be the 33rd level is refused.
            if (open.size() >= MaxDepth || ++elements > MaxElements) {
                *tooLarge = true;
                // Skipping reads past the refused element's end tag, so that tag does not take its
                // parent off the path. Reading then goes on to the end of the question, so one
                // oversized question does not cost the rest of the file.
                reader.skipCurrentElement();
                break;
            }
            open.last()->children.append(XmlNode{reader.name().toString(), reader.attributes(), {}, {}, {}});
            open.append(&open.last()->children.last());
            break;
        case QXmlStreamReader::EndElement:
            open.removeLast();
            break;
        case QXmlStreamReader::Characters:
            // Appended, as text can come in several pieces: around child elements, or with CDATA
            // next to plain characters.
            open.last()->text += reader.text();
            break;
        case QXmlStreamReader::Comment:
            open.last()->comments.append(reader.text().toString());
            break;
        case QXmlStreamReader::EntityReference:
            *error = QStringLiteral("an entity the file does not define (&%1;)").arg(reader.name());
            return false;
        default:
            break;
        }
    }
    // Broken XML returns false with error left as it was; ReadMoodleXml then words the message
    // from the reader's own error and line.
    return !reader.hasError();
}

// A missing element or a missing or unknown format counts as HTML.
TextFormat formatOf(const XmlNode* node) {
    const QString f = node ? node->attribute(QLatin1String("format")) : QString();
    if (f == QLatin1String("plain_text"))
        return TextFormat::Plain;
    if (f == QLatin1String("markdown"))
        return TextFormat::Markdown;
    // Moodle shows html and moodle_auto_format alike, as HTML.
    return TextFormat::Html;
}

QString typeReason(const QString& type) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("shortanswer"), QStringLiteral("a short-answer question")},
        {QStringLiteral("numerical"), QStringLiteral("a numerical question")},
        {QStringLiteral("essay"), QStringLiteral("an essay question")},
        {QStringLiteral("matching"), QStringLiteral("a matching question")},
        {QStringLiteral("description"), QStringLiteral("no answers (a description)")},
        {QStringLiteral("cloze"), QStringLiteral("an embedded-answers (cloze) question")},
        {QStringLiteral("multianswer"), QStringLiteral("an embedded-answers (cloze) question")},
        {QStringLiteral("calculated"), QStringLiteral("a calculated question")},
        {QStringLiteral("ddwtos"), QStringLiteral("a drag-and-drop question")},
        {QStringLiteral("gapselect"), QStringLiteral("a select-missing-words question")},
    };
    // The type comes from the file and can be of any length, so the note quotes at most 40
    // characters of it.
    return names.value(type, QStringLiteral("a question of type \"%1\"").arg(type.left(40)));
}

// "32 MB", "100 bytes"
QString sizeText(qint64 bytes) {
    // Only whole megabytes are written as MB: 33554432 gives "32 MB", 1572864 gives "1572864
    // bytes".
    return bytes % (1024 * 1024) == 0 ? QStringLiteral("%1 MB").arg(bytes / (1024 * 1024))
                                      : QStringLiteral("%1 bytes").arg(bytes);
}

// A name from the file made safe as a file in the picture folder.
QString safePictureName(const QString& given) {
    // Cuts any folder part, with either kind of slash, so the name cannot lead out of the picture
    // folder. When neither slash occurs both searches give -1, and mid(0) keeps the whole name.
    QString name = given.mid(std::max(given.lastIndexOf(QLatin1Char('/')), given.lastIndexOf(QLatin1Char('\\'))) + 1);
    QString out;
    for (const QChar c : std::as_const(name))
        out += c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"<>:\"|?*").contains(c) ? QLatin1Char('_') : c;
    // Leading dots would make a hidden file or leave ".."; dots and blanks at the end are dropped
    // by Windows, so the file would not bear the name recorded for it.
    while (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char(' ')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    // An ending counts as an extension up to 10 characters, dot included. A name of 120 characters
    // ending in ".png" is cut to 96 characters plus ".png".
    if (out.size() > 100) {
        const qsizetype dot = out.lastIndexOf(QLatin1Char('.'));
        const QString ext = dot > 0 && out.size() - dot <= 10 ? out.mid(dot) : QString();
        out = LeftCharacters(out, 100 - ext.size()) + ext;
    }
    return out.isEmpty() ? QStringLiteral("picture") : out;
}

// The bytes of a <file>: "" with bytes set, or why they cannot be had.
QString fileBytes(const XmlNode& file, qint64 maxBytes, QByteArray* bytes) {
    // Base64 in XML is often broken into lines, so white space is dropped. A character outside
    // ASCII becomes '!', which is not in the base64 alphabet, so the decoding fails instead of
    // taking a wrong byte.
    QByteArray base64;
    base64.reserve(file.text.size());
    for (const QChar c : file.text)
        if (!c.isSpace())
            base64 += c.unicode() < 0x80 ? char(c.unicode()) : '!';
    // Decoded, four characters give three bytes, less the padding.
    const auto tooLarge = [&](qint64 size) { return size > maxBytes; };
    // The least the text can decode to, checked first so that a huge picture is not decoded at
    // all.
    if (tooLarge(base64.size() / 4 * 3 - 2))
        return QStringLiteral("a picture larger than %1").arg(sizeText(maxBytes));
    auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (file.attribute(QLatin1String("encoding")) != QLatin1String("base64") || !decoded || decoded.decoded.isEmpty())
        return QStringLiteral("a damaged picture");
    // The first test can be up to two bytes low: with a limit of 100, 136 characters pass it as
    // 102 - 2 = 100 but may decode to 102. The true size settles it.
    if (tooLarge(decoded.decoded.size()))
        return QStringLiteral("a picture larger than %1").arg(sizeText(maxBytes));
    *bytes = std::move(decoded.decoded);
    return QString();
}

// The first picture of a question, with a name fit for the picture folder, and in further the
// names of those left out.
struct FoundPicture {
    QString name;
    QByteArray bytes;
    QStringList further;
};

// The <file>s of a question text by the address its HTML gives them:
// their path ("/" unless given) and name.
QHash<QString, const XmlNode*> filesOf(const XmlNode* questionText) {
    // The values point into questionText's children, so the map must not outlive the question.
    QHash<QString, const XmlNode*> files;
    for (const XmlNode& f : questionText->children) {
        if (f.name != QLatin1String("file"))
            continue;
        QString path = f.attribute(QLatin1String("path"));
        if (path.isEmpty())
            path = QStringLiteral("/");
        // A file "a.png" with path "/img/" is kept under "/img/a.png", the form findPictures looks
        // up. Of two files with the same path and name the later one counts.
        files.insert(path + f.attribute(QLatin1String("name")), &f);
    }
    return files;
}

// "a.png, b.png and 3 more"
QString nameList(const QStringList& names) {
    QString out = names.mid(0, 5).join(QStringLiteral(", "));
    if (names.size() > 5)
        out += QStringLiteral(" and %1 more").arg(names.size() - 5);
    return out;
}

// The pictures the question text shows, in order; the first is kept. ""
// or why the question cannot be asked with them.
QString findPictures(const XmlNode* questionText, const QString& raw, TextFormat format, qint64 maxBytes,
                     std::optional<FoundPicture>* found) {
    if (!ShowsPicture(raw, format))
        return QString();
    // A Markdown picture refuses the question outright; only <img> tags are looked up below.
    if (format == TextFormat::Markdown && raw.contains(QLatin1String("![")))
        return QStringLiteral("a picture not held in the file");
    static const QRegularExpression img(
        QStringLiteral("<img\\b[^<>]*?\\bsrc\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s<>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QLatin1String prefix("@@PLUGINFILE@@/");
    const QHash<QString, const XmlNode*> files = filesOf(questionText);
    QSet<QString> seen;
    for (auto it = img.globalMatch(raw); it.hasNext();) {
        const auto m = it.next();
        // One group matches, depending on how the address is quoted; the other two are empty, so
        // joining them gives the address.
        QString src = m.captured(1) + m.captured(2) + m.captured(3);
        if (!src.startsWith(prefix))
            return QStringLiteral("a picture not held in the file");
        // Taking one character less than the prefix keeps its slash, so
        // "@@PLUGINFILE@@/img/a%20b.png?x=1" becomes "/img/a%20b.png". The query and fragment are
        // cut before the percent signs are decoded, or a "?" or "#" encoded within the name would
        // cut it short.
        src = src.mid(prefix.size() - 1).section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
        const QString key = QUrl::fromPercentEncoding(src.toUtf8());
        // A picture shown twice is one picture; without this the second showing would be noted as
        // left out.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const XmlNode* file = files.value(key);
        if (!file)
            return QStringLiteral("a picture not held in the file");
        const QString name = safePictureName(file->attribute(QLatin1String("name")));
        // Later pictures are only named, not decoded, so a damaged or oversized one does not
        // refuse the question. One missing from the file still does.
        if (*found) {
            (*found)->further.append(name);
            continue;
        }
        FoundPicture p;
        p.name = name;
        if (const QString why = fileBytes(*file, maxBytes, &p.bytes); !why.isEmpty())
            return why;
        *found = std::move(p);
    }
    return QString();
}

// raw is what the file holds and is searched for pictures; text is what the station would show.
// fraction is in percent, 100 for full credit.
struct XmlAnswer {
    QString raw;
    QString text;
    TextFormat format = TextFormat::Html;
    double fraction = 0;
};

QVector<XmlAnswer> answersOf(const XmlNode& question) {
    QVector<XmlAnswer> answers;
    for (const XmlNode& c : question.children) {
        if (c.name != QLatin1String("answer"))
            continue;
        XmlAnswer a;
        a.format = formatOf(&c);
        a.raw = c.textChild();
        a.text = StationText(a.raw, a.format);
        // A missing or unreadable fraction gives 0, which is no credit.
        a.fraction = c.attribute(QLatin1String("fraction")).toDouble();
        answers.append(a);
    }
    return answers;
}

// Leaves room for a full credit written a little under 100: 99.99 is full, 99.9 is partial.
bool fullCredit(double fraction) {
    return fraction >= 99.99;
}

// Returns "" or why the question is refused. The refusals come before q's answers are filled, so a
// refused question is not left half made.
QString choiceQuestion(const XmlNode& question, ImportQuestion* q, QString* note) {
    const QVector<XmlAnswer> answers = answersOf(question);
    const XmlNode* singleNode = question.child(QLatin1String("single"));
    const QString singleText = singleNode ? TrimSpace(singleNode->text).toLower() : QString();
    // Only "false" or "0" means several right answers; a missing or empty element counts as a
    // single one.
    const bool single = singleText != QLatin1String("false") && singleText != QLatin1String("0");
    int full = 0;
    bool partial = false;
    for (const XmlAnswer& a : answers) {
        if (ShowsPicture(a.raw, a.format))
            return QStringLiteral("a picture in an answer");
        full += fullCredit(a.fraction);
        partial = partial || (a.fraction > 0 && !fullCredit(a.fraction));
    }
    // Applies only when some answer earns partial credit. If none earns anything, the question
    // goes on with no answer marked right.
    if (single && full == 0 && partial)
        return QStringLiteral("no answer earns full credit");
    if (single && full > 1)
        return QStringLiteral("more than one answer earns full credit; the station has one right answer");
    q->type = single ? 0 : 1;
    for (const XmlAnswer& a : answers) {
        q->answers.append(a.text);
        // Fractions of 100, 50 and 0 with a single answer give right, wrong, wrong, and the note
        // about partial credit; 50, 50 and -100 with several give right, right, wrong.
        q->right.append(single ? fullCredit(a.fraction) : a.fraction > 0);
    }
    if (single && partial)
        *note = QStringLiteral("partial credit dropped: only the answer with full credit is right");
    return QString();
}

QString trueFalseQuestion(const XmlNode& question, const TrueFalseTexts& texts, ImportQuestion* q) {
    // Left unset until the answer turns up, which tells a missing answer from one without credit.
    std::optional<bool> trueRight, falseRight;
    for (const XmlAnswer& a : answersOf(question)) {
        const QString t = a.text.toLower();
        if (t == QLatin1String("true"))
            trueRight = fullCredit(a.fraction);
        else if (t == QLatin1String("false"))
            falseRight = fullCredit(a.fraction);
    }
    if (!trueRight || !falseRight)
        return QStringLiteral("a true/false question without its \"true\" and \"false\" answers");
    // Equal means both earn full credit or neither does; either way no single answer is right.
    if (*trueRight == *falseRight)
        return QStringLiteral("no right answer");
    q->type = 0;
    // The answers get the caller's words, true first, whatever their order in the file.
    q->answers = {texts.trueText, texts.falseText};
    q->right = {*trueRight, *falseRight};
    return QString();
}

// Takes the first comment that parses; other comments in the question are passed over.
std::optional<Extras> extrasOf(const XmlNode& question) {
    for (const QString& c : question.comments)
        if (const auto extras = ParseExtras(c))
            return extras;
    return std::nullopt;
}

struct ReadOptions {
    TrueFalseTexts trueFalse;
    qint64 maxPictureBytes = MaxBankPictureBytes;
};

void readQuestion(const XmlNode& question, int line, bool tooLarge, const ReadOptions& options,
                  MoodleImport* out) {
    const QString type = question.attribute(QLatin1String("type"));
    // A category entry holds no question, so it is passed over without a note.
    if (type == QLatin1String("category"))
        return;
    const XmlNode* textNode = question.child(QLatin1String("questiontext"));
    const TextFormat format = formatOf(textNode);
    const QString raw = textNode ? textNode->textChild() : QString();
    ImportQuestion q;
    q.line = line;
    q.text = StationText(raw, format);
    q.extras = extrasOf(question);
    // Captures q by reference, so the notes quote the question's text; that is why the text is set
    // before any check.
    const auto skip = [&](const QString& why) { out->bank.skipped.append(Note(line, why, q.text)); };
    // Comes before the checks of type and answers, as parts of such a question were skipped and
    // judging the rest could give a false reason.
    if (tooLarge)
        return skip(QStringLiteral("more elements, or elements nested deeper, than a question has"));
    const bool trueFalse = type == QLatin1String("truefalse");
    if (type != QLatin1String("multichoice") && !trueFalse)
        return skip(typeReason(type));
    std::optional<FoundPicture> picture;
    // Pictures are looked at before the answers, so a picture that cannot be had is the reason
    // given even when the answers would be refused too.
    if (const QString why = findPictures(textNode, raw, format, options.maxPictureBytes, &picture); !why.isEmpty())
        return skip(why);
    QString note;
    const QString why =
        trueFalse ? trueFalseQuestion(question, options.trueFalse, &q) : choiceQuestion(question, &q, &note);
    if (!why.isEmpty())
        return skip(why);
    // Notes and pictures are added only once the question is taken, so a refused one leaves just
    // its skip line.
    if (const QString refused = AddImported(q, &out->bank); !refused.isEmpty())
        return skip(refused);
    if (!note.isEmpty())
        out->bank.notes.append(Note(line, note, q.text));
    if (!picture)
        return;
    // The picture is tied to its question by index, which is the last one because AddImported has
    // just added it.
    out->pictures.append({int(out->bank.questions.size() - 1), picture->name, picture->bytes});
    if (!picture->further.isEmpty())
        out->bank.notes.append(Note(line, QStringLiteral("only the first picture kept; left out: %1")
                                              .arg(nameList(picture->further)),
                                    q.text));
}

// ---- Writing -------------------------------------------------------------------

// Text for HTML whose blanks all survive reading back: HTML folds white
// space into one blank, but not character references. So a tab is always a
// reference, and so is a blank after a blank.
QString htmlText(const QString& text) {
    QString out;
    // Holds the character as it was in text, not its reference: in a run of three blanks the first
    // stays plain and the other two become "&#32;". It starts as a null character, so a blank at
    // the very start stays plain.
    QChar previous;
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else if (c.unicode() == 0xA0)
            out += QLatin1String("&#160;");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("&#9;");
        else if (c == QLatin1Char(' ') && previous == QLatin1Char(' '))
            out += QLatin1String("&#32;");
        else
            out += c;
        previous = c;
    }
    return out;
}

void writeText(QXmlStreamWriter& xml, const QString& text) {
    xml.writeStartElement(QStringLiteral("text"));
    // CDATA keeps HTML readable in the file instead of escaping each mark; a reader gets the same
    // text either way.
    if (text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('&')))
        xml.writeCDATA(text);
    else
        xml.writeCharacters(text);
    xml.writeEndElement();
}

void writeTextElement(QXmlStreamWriter& xml, const QString& element, const QString& format, const QString& text) {
    xml.writeStartElement(element);
    xml.writeAttribute(QStringLiteral("format"), format);
    writeText(xml, text);
    xml.writeEndElement();
}

struct ExportPicture {
    QString name;
    QByteArray bytes;
};

// The picture of a question to embed, or nullopt with a note why not.
std::optional<ExportPicture> pictureOf(const QuestionRecord& record, const QString& testFile, qint64* budget,
                                       QString* note) {
    // A question that names no picture is no loss, so it gets no note.
    if (record.Picture.isEmpty())
        return std::nullopt;
    const QString path = FindPictureFile(testFile, record.Picture);
    ExportPicture p;
    // The name of the file found is preferred to the one in the record, as it is the file that
    // gets embedded.
    p.name = ExtractFileName(path.isEmpty() ? record.Picture : path);
    FileIdentity id;
    if (path.isEmpty()) {
        *note = QStringLiteral("picture %1 not found; left out").arg(record.Picture);
    } else if (!ReadFileBytes(QFile::encodeName(path), &p.bytes, &id, MaxBankPictureBytes)) {
        *note = QStringLiteral("picture %1 cannot be read or is larger than %2 MB; left out")
                    .arg(path)
                    .arg(MaxBankPictureBytes / (1024 * 1024));
    } else if (p.bytes.size() > *budget) {
        *note = QStringLiteral("picture %1 left out: the pictures would pass %2 MB").arg(path).arg(
            MaxExportPictureBytes / (1024 * 1024));
    } else {
        *budget -= p.bytes.size();
        // Only an embedded picture uses up the budget, so a smaller one may still fit later: with
        // 10 MB left a 12 MB picture is dropped, and a 3 MB one after it is kept.
        return p;
    }
    return std::nullopt;
}

void writeQuestionText(QXmlStreamWriter& xml, const QString& text, const std::optional<ExportPicture>& picture) {
    // Without a picture the text goes out as plain text and needs no escaping for HTML; an <img>
    // needs the html format.
    if (!picture) {
        writeTextElement(xml, QStringLiteral("questiontext"), QStringLiteral("plain_text"), text);
        return;
    }
    xml.writeStartElement(QStringLiteral("questiontext"));
    xml.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
    // The name is percent-encoded in the address, so blanks or quotes in it cannot break the
    // attribute: "my pic.png" becomes "my%20pic.png".
    writeText(xml, QStringLiteral("<p>") + htmlText(text) + QStringLiteral("</p><p><img src=\"@@PLUGINFILE@@/") +
                       QString::fromLatin1(QUrl::toPercentEncoding(picture->name)) + QStringLiteral("\" alt=\"\"></p>"));
    xml.writeStartElement(QStringLiteral("file"));
    // The name stands unencoded here. With the path "/" it is what findPictures gets after
    // decoding the address, so an exported picture is found again on import.
    xml.writeAttribute(QStringLiteral("name"), picture->name);
    xml.writeAttribute(QStringLiteral("path"), QStringLiteral("/"));
    xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
    xml.writeCharacters(QString::fromLatin1(picture->bytes.toBase64()));
    xml.writeEndElement();
    xml.writeEndElement();
}

void writeAnswer(QXmlStreamWriter& xml, const QString& fraction, const QString& format, const QString& text) {
    xml.writeStartElement(QStringLiteral("answer"));
    xml.writeAttribute(QStringLiteral("fraction"), fraction);
    xml.writeAttribute(QStringLiteral("format"), format);
    writeText(xml, text);
    writeTextElement(xml, QStringLiteral("feedback"), format, QString());
    xml.writeEndElement();
}


void writeQuestion(QXmlStreamWriter& xml, const ExportQuestion& q, const std::optional<ExportPicture>& picture) {
    xml.writeStartElement(QStringLiteral("question"));
    xml.writeAttribute(QStringLiteral("type"), q.trueFalse ? QStringLiteral("truefalse") : QStringLiteral("multichoice"));
    // The extras go into an XML comment, which other readers ignore and extrasOf finds again.
    if (const QString extras = ExtrasComment(q.extras); !extras.isEmpty())
        xml.writeComment(QLatin1Char(' ') + extras + QLatin1Char(' '));
    xml.writeStartElement(QStringLiteral("name"));
    writeText(xml, Excerpt(q.text));
    xml.writeEndElement();
    writeQuestionText(xml, q.text, picture);
    writeTextElement(xml, QStringLiteral("generalfeedback"), QStringLiteral("plain_text"), QString());
    xml.writeTextElement(QStringLiteral("defaultgrade"), QStringLiteral("1"));
    xml.writeTextElement(QStringLiteral("penalty"), QStringLiteral("0"));
    xml.writeTextElement(QStringLiteral("hidden"), QStringLiteral("0"));
    if (q.trueFalse) {
        const QString auto_ = QStringLiteral("moodle_auto_format");
        // The answers are the fixed words "true" and "false", not the station's own, because
        // trueFalseQuestion knows them by these words. The right one gets 100, the other 0.
        writeAnswer(xml, *q.trueFalse ? QStringLiteral("100") : QStringLiteral("0"), auto_, QStringLiteral("true"));
        writeAnswer(xml, *q.trueFalse ? QStringLiteral("0") : QStringLiteral("100"), auto_, QStringLiteral("false"));
        xml.writeEndElement();
        return;
    }
    xml.writeTextElement(QStringLiteral("single"), q.type == 0 ? QStringLiteral("true") : QStringLiteral("false"));
    // The station shows the answers in their order.
    xml.writeTextElement(QStringLiteral("shuffleanswers"), QStringLiteral("false"));
    xml.writeTextElement(QStringLiteral("answernumbering"), QStringLiteral("abc"));
    const QString share = WeightShare(int(q.right.count(true)));
    // With one right answer it gets 100 and the others 0; with several, each right answer gets the
    // same share and a wrong one -100. Read back, choiceQuestion marks right what has full credit
    // or, with several, what is above 0.
    for (qsizetype i = 0; i < q.answers.size(); ++i) {
        const bool right = q.right.at(i);
        const QString fraction = right ? (q.type == 0 ? QStringLiteral("100") : share)
                                       : (q.type == 0 ? QStringLiteral("0") : QStringLiteral("-100"));
        writeAnswer(xml, fraction, QStringLiteral("plain_text"), q.answers.at(i));
    }
    xml.writeEndElement();
}

// The question made safe for XML, which cannot hold most control
// characters; notes when characters had to go.
ExportQuestion xmlQuestion(ExportQuestion q, bool* dropped) {
    // Works on its own copy of the question. One flag serves the text and the answers, so a
    // question gets at most one note however many characters go.
    q.text = DropControls(q.text, true, dropped);
    for (QString& a : q.answers)
        a = DropControls(a, true, dropped);
    return q;
}

}  // namespace

MoodleImport ReadMoodleXml(const QByteArray& bytes, const TrueFalseTexts& trueFalse, qint64 maxPictureBytes) {
    const ReadOptions options{trueFalse, maxPictureBytes};
    MoodleImport out;
    QXmlStreamReader reader(bytes);
    bool quiz = false;
    // Stops at the first error, from here or from readNode; a parser error ends it through
    // atEnd().
    while (!reader.atEnd() && out.error.isEmpty()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            // Entities of its own could make a small file huge: none are taken.
            out.error = QStringLiteral("a document type declaration (<!DOCTYPE ...>) is not accepted");
        } else if (token == QXmlStreamReader::EntityReference) {
            out.error = QStringLiteral("an entity the file does not define (&%1;)").arg(reader.name());
        } else if (token == QXmlStreamReader::StartElement && reader.name() == QLatin1String("quiz")) {
            // Questions count only after a <quiz> was opened, so other XML that happens to hold
            // <question> elements yields none.
            quiz = true;
        } else if (token == QXmlStreamReader::StartElement && reader.name() == QLatin1String("question") && quiz) {
            // Taken before readNode moves the reader on, so notes point to where the question
            // starts and not to its end.
            const int line = int(reader.lineNumber());
            XmlNode question;
            bool tooLarge = false;
            if (readNode(reader, &question, &tooLarge, &out.error))
                readQuestion(question, line, tooLarge, options, &out);
        }
    }
    // The more exact messages set above take precedence. The missing <quiz> is reported only for
    // XML that parsed to its end.
    if (out.error.isEmpty() && reader.hasError())
        out.error = QStringLiteral("not well-formed XML (line %1): %2").arg(reader.lineNumber()).arg(reader.errorString());
    else if (out.error.isEmpty() && !quiz)
        out.error = QStringLiteral("no <quiz> element: not Moodle XML");
    // All or nothing: questions read before the error are dropped, so a damaged file is not
    // imported in part.
    if (!out.error.isEmpty()) {
        out.bank = BankImport();
        out.pictures.clear();
    }
    return out;
}

QByteArray WriteMoodleXml(const TestDocument& doc, const QString& testFile, QStringList* notes,
                          const TrueFalseTexts& trueFalse) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("quiz"));
    bool dropped = false;
    const QString name = DropControls(doc.TestName, true, &dropped);
    // A blank test name writes no category.
    if (!TrimBlanks(name).isEmpty()) {
        xml.writeStartElement(QStringLiteral("question"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("category"));
        xml.writeStartElement(QStringLiteral("category"));
        // Moodle reads "/" as a step down to a subcategory, so a test named "Unit 1/2" goes out as
        // "$course$/Unit 1-2" and stays one category.
        writeText(xml, QStringLiteral("$course$/") + QString(name).replace(QLatin1Char('/'), QLatin1Char('-')));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    qint64 budget = MaxExportPictureBytes;
    ForEachExportable(
        doc.Questions, trueFalse, notes, [&](qsizetype n, const QString& tag, const ExportQuestion& q) {
            QString note;
            // n is the question's place in doc.Questions, where the picture's name is kept; q
            // holds the question as prepared for export.
            const auto picture = pictureOf(doc.Questions.at(n), testFile, &budget, &note);
            if (!note.isEmpty() && notes)
                notes->append(tag + note);
            // Starts false for each question, so the note goes only to those that lost characters.
            bool droppedHere = false;
            writeQuestion(xml, xmlQuestion(q, &droppedHere), picture);
            if (droppedHere && notes)
                notes->append(tag + QStringLiteral("control characters XML cannot hold left out"));
        });
    xml.writeEndElement();
    xml.writeEndDocument();
    // Every text was made safe for XML first; this is the last guard.
    return xml.hasError() ? QByteArray() : bytes;
}

bool StoreBankPictures(const QString& testFile, const QVector<BankPicture>& pictures,
                       QVector<QuestionRecord>* questions, QString* error) {
    // Without pictures no empty folder is made.
    if (pictures.isEmpty())
        return true;
    const QString folder = QDir(QFileInfo(testFile).absolutePath()).filePath(PictureFolderName(ExtractFileName(testFile)));
    // mkdir makes one level only, so the test file's own folder must exist already.
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder)) {
        *error = QStringLiteral("%1: cannot make the picture folder").arg(folder);
        return false;
    }
    for (const BankPicture& p : pictures) {
        // An index outside the list is passed over, so the write to questions below stays in
        // range.
        if (p.question < 0 || p.question >= questions->size())
            continue;
        const qsizetype dot = p.name.lastIndexOf(QLatin1Char('.'));
        // A dot at the very start is not taken for an extension: ".png" is all base.
        const QString base = dot > 0 ? p.name.left(dot) : p.name;
        const QString ext = dot > 0 ? p.name.mid(dot) : QString();
        QString chosen;
        // Tries "a.png", then "a (2).png", "a (3).png" and so on up to "a (1000).png", until one
        // is written or found to hold the same picture.
        for (int k = 1; k <= 1000 && chosen.isEmpty(); ++k) {
            const QString name = k == 1 ? p.name : QStringLiteral("%1 (%2)%3").arg(base).arg(k).arg(ext);
            const QString path = QDir(folder).filePath(name);
            // Never in place of another file, also one that turns up meanwhile.
            bool taken = false;
            if (WriteNewFile(path, p.bytes, error, &taken)) {
                chosen = name;
                continue;
            }
            // A failure other than a taken name would meet the next name too, so it ends the
            // import at once. Pictures written before it stay in the folder.
            if (!taken)
                return false;
            // Sizes are compared first, so a taken file is read only when it could be the same
            // picture. A match is used again, which keeps a repeated import from piling up copies.
            if (const QFileInfo there(path); there.isFile() && there.size() == p.bytes.size()) {
                QByteArray old;
                FileIdentity id;
                if (ReadFileBytes(QFile::encodeName(path), &old, &id, MaxBankPictureBytes) && old == p.bytes)
                    chosen = name;  // the same picture is there already
            }
        }
        if (chosen.isEmpty()) {
            *error = QStringLiteral("%1: no free name for picture %2").arg(folder, p.name);
            return false;
        }
        (*questions)[p.question].Picture = chosen;
    }
    return true;
}

}  // namespace calvex
