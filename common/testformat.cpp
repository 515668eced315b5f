// SPDX-License-Identifier: GPL-3.0-or-later
#include "testformat.h"

#include "codepage.h"
#include "cp1250.h"
#include "filestat.h"
#include "ini.h"
#include "iniindex.h"
#include "paths.h"
#include "savefile.h"
#include "textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace calvex {

namespace {

const QString General = QStringLiteral("General");
// Default of the station's reads, so a missing key comes back as "*" and not as an empty text. A
// file that really holds "*" looks the same, which ReadCatalogueValues has to sort out.
const QString Missing = QStringLiteral("*");
// The key of answer i + 1 stands at index i, as in the Answers arrays.
const QString AnswerKeys[8] = {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"),
                               QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("A6"),
                               QStringLiteral("A7"), QStringLiteral("A8")};

QString stationRead(const IniSnapshot& file, const QString& section, const QString& key) {
    return file.value(section, key, Missing, StationCapacity);
}

// A general number as the station keeps it: leading number, halves to even,
// and 0 when it does not fit 16 bits.
qint16 stationNumber(const IniSnapshot& file, const QString& key) {
    // "2.5" becomes 2 and "3.5" becomes 4, while 40000 does not fit and becomes 0. A caller cannot
    // tell such a 0 from one written in the file.
    return ToInt16(LeadingNumber(stationRead(file, General, key))).value_or(0);
}

// Answer number 1..8 when value is exactly that whole number, else 0.
int answerNumber(double value) {
    // The range test is negated as a whole so that a NaN fails it as well. The floor test then
    // refuses fractions: 2.5 names no answer, rather than answer 2.
    if (!(value >= 1 && value <= 8) || std::floor(value) != value)
        return 0;
    return static_cast<int>(value);
}

QString timeText(const QTime& t) {
    return QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second());
}

// A value must stay on its line: every line break becomes one blank.
QString oneLine(const QString& value) {
    QString s = value;
    // The pair has to go first; replacing the single characters first would turn one CR LF into
    // two blanks.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

}  // namespace

// ---- Station ----------------------------------------------------------------

CatalogueValues ReadGeneralValues(const QString& testFile) {
    return ReadGeneralValues(IniSnapshot(testFile));
}

// All five values come from one snapshot, so they belong to the same state of the file even when
// it is saved again meanwhile.
CatalogueValues ReadGeneralValues(const IniSnapshot& file) {
    CatalogueValues v;
    v.TestName = stationRead(file, General, QStringLiteral("TestName"));
    v.SuggestedTime = stationNumber(file, QStringLiteral("SuggestedTime"));
    v.QuestionCount = stationNumber(file, QStringLiteral("QuestionCount"));
    v.PassPercent = stationNumber(file, QStringLiteral("PassPercent"));
    // Cut to ten characters after reading: "ABCDEFGHIJKL" is kept as "ABCDEFGHIJ". A missing code
    // stays "*".
    v.TestCode = LeftCharacters(stationRead(file, General, QStringLiteral("TestCode")), 10);
    return v;
}

std::optional<CatalogueValues> ReadCatalogueValues(const QString& testFile, QString* whyNot) {
    return ReadCatalogueValues(IniSnapshot(testFile), testFile, whyNot);
}

std::optional<CatalogueValues> ReadCatalogueValues(const IniSnapshot& file, const QString& testFile,
                                                   QString* whyNot) {
    const CatalogueValues values = ReadGeneralValues(file);
    // TestName alone decides whether a test is listed. Bad numbers do not keep it out; they arrive
    // as 0 or as their leading number.
    if (values.TestName == Missing) {
        if (whyNot) {
            // An unread file gives the default for every key, so it has to be told apart first;
            // otherwise it would be reported as a file without a TestName.
            if (!file.isRead()) {
                switch (WhyUnread(testFile)) {
                case Unread::Missing:
                case Unread::NotAFile: *whyNot = QStringLiteral("not listed: the file does not exist"); break;
                case Unread::TooLarge:
                    *whyNot = QStringLiteral("not listed: ") + TooLargeText() +
                              QStringLiteral(", not a test");
                    break;
                default: *whyNot = QStringLiteral("not listed: the file cannot be read");
                }
            } else if (file.value(General, QStringLiteral("TestName"), QString(), StationCapacity)
                           .isEmpty()) {
                *whyNot = QStringLiteral("not listed: no TestName in [General]");
            } else {
                *whyNot = QStringLiteral("not listed: TestName is \"*\"");
            }
        }
        return std::nullopt;
    }
    // The reason is emptied on success too, so a caller that reuses one string does not show the
    // text of an earlier test.
    if (whyNot)
        whyNot->clear();
    return values;
}

QString QuestionSection(int questionNo) {
    // Decimal without leading zeros, the only form questionNumber accepts further down; the two
    // have to stay in step.
    return QStringLiteral("Q") + QString::number(questionNo);
}

// Type 0 is the one-answer question and every other number means more answers. That is why 1
// stands in for a number that does not fit: "70000" gives 1, where 0 would change the kind of
// question.
qint16 QuestionTypeOf(const QString& typeValue) {
    // A type beyond 16 bits cannot be a one-answer question.
    return ToInt16(LeadingNumber(typeValue)).value_or(1);
}

QuestionValues ReadQuestionValues(const QString& testFile, int questionNo) {
    return ReadQuestionValues(IniSnapshot(testFile), questionNo);
}

QuestionValues ReadQuestionValues(const IniSnapshot& file, int questionNo) {
    // Convenient for a single question. A caller that goes through a whole bank should parse each
    // section itself without keeping it and use the overload below, as ReadTestDocument and the
    // checker do for memory's sake.
    return ReadQuestionValues(file.section(QuestionSection(questionNo)));
}

QuestionValues ReadQuestionValues(const IniSnapshot::Section& section) {
    QuestionValues v;
    v.Question = section.setting(QStringLiteral("Question"));
    v.Type = QuestionTypeOf(section.setting(QStringLiteral("Type")));
    for (int i = 0; i < 8; ++i)
        v.Answers[i] = section.setting(AnswerKeys[i]);
    v.Picture = section.setting(QStringLiteral("Picture"));
    // CA is the one value here with the "*" default, which lets a missing CA be recognised; the
    // others are read through setting().
    v.CA = section.value(QStringLiteral("CA"), Missing, StationCapacity);
    return v;
}

int CorrectOneAnswer(const QString& ca) {
    // "3" gives 3, while "9" and "2.5" give 0, which callers take as naming no answer.
    return answerNumber(LeadingNumber(ca));
}

std::array<bool, 9> CorrectMoreAnswers(const QString& ca) {
    // Indexed by answer number, so index 0 is unused and stays false.
    std::array<bool, 9> correct{};
    for (int field = 1; field <= 8; ++field) {
        // Only the first eight fields count, and one that names no answer is passed over: "1,3,9"
        // marks 1 and 3. A number given twice just sets the same flag again.
        const int n = answerNumber(LeadingNumber(parse(ca, field, QStringLiteral(","))));
        if (n != 0)
            correct[n] = true;
    }
    return correct;
}

std::array<bool, 9> CorrectAnswers(qint16 type, const QString& ca) {
    // The same split by type as in JudgeAnswer. The two must agree, or the answers given as
    // correct would differ from those the verdict is based on.
    if (type != 0)
        return CorrectMoreAnswers(ca);
    std::array<bool, 9> correct{};
    if (const int one = CorrectOneAnswer(ca); one != 0)
        correct[one] = true;
    return correct;
}

// marked is indexed from 0 and the correct answers from 1, hence the i - 1 in the comparisons.
// Verdict is set to 1 for right and -1 for wrong, and is left at its initial value when nothing is
// marked.
Judgement JudgeAnswer(qint16 type, const std::array<bool, 8>& marked, const QString& ca) {
    Judgement j;
    if (type != 0) {
        const std::array<bool, 9> correct = CorrectMoreAnswers(ca);
        QStringList numbers;
        bool allMatch = true;
        for (int i = 1; i <= 8; ++i) {
            if (marked[i - 1])
                numbers.append(QString::number(i));
            // Both directions count: a missing mark is as wrong as an extra one. With CA "1,3",
            // marks on 1 and 3 give 1, while a mark on 1 alone gives -1; there is no partial
            // credit.
            if (marked[i - 1] != correct[i])
                allMatch = false;
        }
        j.Answer = numbers.join(QLatin1Char(','));
        if (!numbers.isEmpty())
            j.Verdict = allMatch ? 1 : -1;
        return j;
    }
    // A one-answer question takes the first mark and ignores later ones, so the caller should pass
    // at most one.
    const auto selected = std::find(marked.begin(), marked.end(), true);
    if (selected == marked.end())
        return j;
    const int answer = static_cast<int>(selected - marked.begin()) + 1;
    j.Answer = QString::number(answer);
    const int correct = CorrectOneAnswer(ca);
    // A CA that names no answer gives 0 here, so whatever was marked is judged wrong.
    j.Verdict = (correct >= 1 && correct <= 8 && correct == answer) ? 1 : -1;
    return j;
}

QString CatalogueLine(const QString& testName, const QString& testCode) {
    auto trimmedRight = [](const QString& text) {
        qsizetype end = text.size();
        // Only blanks at the right end go: "Maths  " with code "A1 " gives "Maths (A1)". Leading
        // blanks and tabs stay.
        while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
            --end;
        return text.left(end);
    };
    return trimmedRight(testName) + QStringLiteral(" (") + trimmedRight(testCode) +
           QLatin1Char(')');
}

// ---- Pictures -----------------------------------------------------------------

QString PicturePath(const QString& testFile, const QString& pictureValue) {
    if (pictureValue.isEmpty())
        return QString();
    return ExtractFilePath(testFile) + pictureValue.mid(1);
}

QString ResolvePicturePath(const QString& testFile, const QString& pictureValue) {
    const QString stored = PicturePath(testFile, pictureValue);
    // An empty reference stays empty, so that a question without a picture is not resolved to the
    // test's own folder.
    return stored.isEmpty() ? QString() : ResolvePath(stored);
}

QString FindPictureFile(const QString& testFile, const QString& pictureValue) {
    if (pictureValue.isEmpty())
        return QString();
    // PicturePath in native form, built in one piece: this runs on every
    // question shown.
    const qsizetype folder = testFile.size() - ExtractFileName(testFile).size();
    QString path;
    // Room for the folder and the whole reference, one character more than needed, so the appends
    // do not allocate again.
    path.reserve(folder + pictureValue.size());
    path.append(QStringView(testFile).left(folder));
    path.append(QStringView(pictureValue).mid(1));
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));  // NativePath, on a string of our own
    const QString stored = QDir::toNativeSeparators(path);
    // The stored spelling is asked for first with a single look at the disk. The costlier search
    // in ResolvePath runs only when that fails.
    if (StatFile(QFile::encodeName(stored)).exists)
        return stored;
    const QString resolved = ResolvePath(stored);
    // A result equal to the stored path has just been found missing, so it is not asked about
    // again. Anything but a regular file counts as not found.
    return resolved != stored && QFileInfo(resolved).isFile() ? resolved : QString();
}

QString PictureFolderName(const QString& testFileName) {
    // "bank.ini" gives "bank_files". The folder follows the test's file name, so a test saved
    // under another name refers to another folder.
    return CutExtension(ExtractFileName(testFileName)) + QStringLiteral("_files");
}

QString PictureReference(const QString& testFileName, const QString& pictureFileName) {
    // Starts with the backslash that PicturePath takes off again; without it the first letter of
    // the folder name would be lost on reading.
    return QLatin1Char('\\') + PictureFolderName(testFileName) + QLatin1Char('\\') + pictureFileName;
}

// ---- Editor -------------------------------------------------------------------

namespace {

// The editor keeps values whole; a value is never longer than its file.
constexpr int WholeValue = std::numeric_limits<int>::max();
// What an open says it could not keep: the first lines, and how many more.
constexpr qsizetype MaxLostLines = 100;

// Kept in lower case because keyIndex folds only the file's side. A key's position is also its bit
// in FileScan's seen_, so a table may hold at most 32 names.
const char* const GeneralKeys[] = {"testname", "questioncount", "suggestedtime", "passpercent",
                                   "testcode", "author", "date"};
// The order matters: scanLine recognises Type by its index, 9, so a key put in before it would
// move the check to another value.
const char* const QuestionKeys[] = {"question", "a1", "a2", "a3", "a4", "a5", "a6",
                                    "a7", "a8", "type", "ca", "picture"};

inline bool isBlankByte(char c) {
    return c == ' ' || c == '\t';
}

inline char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// The index of name (lower-case ASCII) in names, compared without case; -1.
template <size_t N>
int keyIndex(const char* data, qsizetype size, const char* const (&names)[N]) {
    for (size_t i = 0; i < N; ++i) {
        const char* name = names[i];
        qsizetype k = 0;
        // Stops at the first difference or at the end of either name. Both ends must be reached
        // for a match: "a" against "a1" leaves the table name unfinished, and "a10" against "a1"
        // leaves the file's.
        while (k < size && name[k] != '\0' && lowerAscii(data[k]) == name[k])
            ++k;
        if (k == size && name[k] == '\0')
            return int(i);
    }
    return -1;
}

// n for a section named "Q" followed by n in decimal without a leading zero
// (the only names the readers ask for); 0 for any other name. Saturates.
qint64 questionNumber(const char* data, qsizetype size) {
    // Names such as "Q", "Q0" and "Q07" give 0 here, as a first digit from 1 to 9 is required.
    if (size < 2 || lowerAscii(data[0]) != 'q' || data[1] < '1' || data[1] > '9')
        return 0;
    qint64 n = 0;
    for (qsizetype i = 1; i < size; ++i) {
        if (data[i] < '0' || data[i] > '9')
            return 0;
        // Limited after each digit, so the next multiplication by ten still fits 64 bits however
        // many digits follow. The limit lies far above the count a document can hold.
        n = std::min<qint64>(n * 10 + (data[i] - '0'), qint64(1) << 40);
    }
    return n;
}

// Bytes of a UTF-8 text that are no UTF-8; the reader shows each run of
// them as one U+FFFD.
qsizetype invalidUtf8Bytes(const char* p, const char* end) {
    qsizetype invalid = 0;
    while (p < end) {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x80) {
            ++p;
            continue;
        }
        // Stays 0 for bytes that cannot begin a character: a stray continuation byte, C0, C1 and
        // F5 to FF.
        int length = 0;
        unsigned low = 0x80, high = 0xBF;  // the second byte's range
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            // After E0 a lower second byte would be an overlong form, and after ED a higher one
            // would encode a surrogate. The F0 and F4 limits below likewise shut out overlong
            // forms and values above U+10FFFF.
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        }
        // A sequence that the end of the text cuts off is invalid as well.
        bool ok = length > 0 && end - p >= length;
        for (int k = 1; ok && k < length; ++k) {
            const auto c = static_cast<unsigned char>(p[k]);
            ok = k == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
        }
        if (ok) {
            p += length;
        } else {
            ++invalid;
            // Only one byte is skipped, so the next is judged by itself. E0 41 counts one bad byte
            // and keeps the "A"; E2 82 at the end of the text counts two.
            ++p;
        }
    }
    return invalid;
}

// One pass over a test file's lines for what the document will not carry
// back to it: the readers take only [General] and [Q1] .. [Qn] (the first
// section of a name, the first line of a key), and the editor writes only
// the keys of the format.
class FileScan {
public:
    // noteBeyond: sections beyond the questions read are worth a line (not
    // when the count itself is beyond what a document holds: that is told
    // on its own).
    FileScan(const QByteArray& text, qint64 questions, bool noteBeyond = true)
        : questions_(questions), noteBeyond_(noteBeyond) {
        // The whole scan runs in the constructor; afterwards only the public members are read. The
        // byte-order mark decides how names are decoded and is skipped, or it would stick to the
        // first line.
        utf8_ = HasUtf8Bom(text.constData(), text.size());
        const char* const first = text.constData() + (utf8_ ? 3 : 0);
        const char* const end = text.constData() + text.size();
        if (utf8_) {
            if (const qsizetype bad = invalidUtf8Bytes(first, end))
                lose(QStringLiteral("%1 byte(s) that are no UTF-8 text, shown as \"%2\"")
                         .arg(bad)
                         .arg(QChar(QChar::ReplacementCharacter)));
        }
        int line = 0;
        for (const char* p = first; p < end;) {
            const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const char* next = lineEnd ? lineEnd + 1 : end;
            // The CR is looked for only up to the LF found before it, so whichever comes first
            // ends the line.
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t((lineEnd ? lineEnd : end) - p)));
            if (cr) {  // a lone CR ends a line too
                lineEnd = cr;
                // For CR LF both bytes are skipped. For a lone CR only one is, so the text after
                // it becomes a line of its own.
                next = (cr + 1 < end && cr[1] == '\n') ? cr + 2 : cr + 1;
            } else if (!lineEnd) {
                lineEnd = end;
            }
            scanLine(p, lineEnd, ++line);
            p = next;
        }
        if (beforeFirstSection_ > 0)
            lose(QStringLiteral("%1 line(s) before the first section").arg(beforeFirstSection_));
        if (comments_ > 0)
            lose(QStringLiteral("%1 comment line(s)").arg(comments_));
        // Reported as one line with a range, since thousands of sections would fill the list. With
        // a count of 10 and sections 11 to 13 it reads "[Q11] to [Q13]: 3 questions beyond the 10
        // that QuestionCount names".
        if (beyond_ > 0 && noteBeyond_)
            lose(beyond_ == 1 ? QStringLiteral("[Q%1]: a question beyond the %2 that QuestionCount names")
                                    .arg(firstBeyond_)
                                    .arg(questions_)
                              : QStringLiteral("[Q%1] to [Q%2]: %3 questions beyond the %4 that QuestionCount names")
                                    .arg(firstBeyond_)
                                    .arg(lastBeyond_)
                                    .arg(beyond_)
                                    .arg(questions_));
    }

    bool HasGeneral = false;
    bool HasQuestionSection = false;
    // Covers sections beyond the questions read too; ReadTestDocument compares it with
    // MaxQuestions to tell a mistyped count from a test that is really too long.
    qint64 HighestQuestion = 0;
    QStringList Lost;
    // Keeps counting after Lost is full, so the caller can say how many more lines there were.
    qsizetype LostCount = 0;

private:
    // None lasts until the first header. Ignored is for sections that are not read: they are
    // reported once at their header, and their data lines are then skipped without a word.
    enum class Kind { None, GeneralData, Question, Ignored };

    QString decode(const char* data, qsizetype size) const {
        const QString text = utf8_ ? QString::fromUtf8(data, size) : DecodeCp1250(data, size);
        // A text of more than 40 characters is shown as its first 37 and three dots, so one long
        // line cannot swamp the message.
        return text.size() > 40 ? text.left(37) + QStringLiteral("...") : text;
    }
    void lose(const QString& what) {
        if (Lost.size() < MaxLostLines)
            Lost.append(what);
        ++LostCount;
    }
    QString where() const { return QLatin1Char('[') + sectionName_ + QStringLiteral("] "); }

    void scanLine(const char* b, const char* e, int line) {
        while (b < e && isBlankByte(*b))
            ++b;
        while (e > b && isBlankByte(e[-1]))
            --e;
        if (b == e)
            return;
        if (*b == '[') {
            const char* close = static_cast<const char*>(std::memchr(b, ']', size_t(e - b)));
            // A line with "[" but no closing bracket is no header and goes on to be judged as an
            // ordinary line.
            if (close) {
                startSection(b + 1, close);
                return;
            }
        }
        if (*b == ';') {
            // The editor writes its own first line.
            static const char created[] = "; Created by Calvedit";
            // The editor's own line counts as such only at the very top, before a section. It is
            // not reported because a save writes a new one; the same words further down are an
            // ordinary comment.
            const bool own = line == 1 && kind_ == Kind::None && e - b >= qsizetype(sizeof created - 1) &&
                             std::memcmp(b, created, sizeof created - 1) == 0;
            if (!own)
                ++comments_;
            return;
        }
        // Comments were dealt with before this test, so a comment above the first section is
        // counted once, as a comment.
        if (kind_ == Kind::None) {
            ++beforeFirstSection_;
            return;
        }
        if (kind_ == Kind::Ignored)
            return;
        const char* eq = static_cast<const char*>(std::memchr(b, '=', size_t(e - b)));
        if (!eq) {
            lose(where() + QStringLiteral("\"%1\": a line without \"=\"").arg(decode(b, e - b)));
            return;
        }
        // Blanks before "=" do not belong to the key, so "TestName = x" matches testname.
        const char* keyEnd = eq;
        while (keyEnd > b && isBlankByte(keyEnd[-1]))
            --keyEnd;
        const int index = kind_ == Kind::GeneralData ? keyIndex(b, keyEnd - b, GeneralKeys)
                                                     : keyIndex(b, keyEnd - b, QuestionKeys);
        const QString key = decode(b, keyEnd - b);
        if (index < 0) {
            lose(where() + key + QStringLiteral(": a key the format does not have"));
            return;
        }
        // One bit for each key of the current section. A repeated key is reported and left alone,
        // because the readers have taken the first line already.
        if (seen_ & (1u << index)) {
            lose(where() + key + QStringLiteral(": a second line of the key (only the first is read)"));
            return;
        }
        seen_ |= 1u << index;
        // Saving writes the parsed number, so any other spelling is lost: "01" comes back as 1 and
        // is reported, while "1" is not.
        if (kind_ == Kind::Question && index == 9) {  // Type is written as the number it reads as
            const char* vb = eq + 1;
            while (vb < e && isBlankByte(*vb))
                ++vb;
            // Compared as the reader takes it: quotes off, blanks and NULs trimmed.
            const char* ub = vb;
            const char* ue = e;
            // Moves ub and ue inward past the quotes, while vb stays, so the message can show the
            // value as the file holds it.
            UnquoteValue(ub, ue);
            const QString value = RemoveNulls(utf8_ ? QString::fromUtf8(ub, ue - ub) : DecodeCp1250(ub, ue - ub));
            const qint16 type = QuestionTypeOf(value);
            if (QString::number(type) != value)
                lose(where() + QStringLiteral("Type \"%1\" is saved as %2").arg(decode(vb, e - vb)).arg(type));
        }
    }

    void startSection(const char* b, const char* e) {
        while (b < e && isBlankByte(*b))
            ++b;
        while (e > b && isBlankByte(e[-1]))
            --e;
        // Repeated keys are judged within one section, so the marks start afresh at each header.
        seen_ = 0;
        sectionName_ = decode(b, e - b);
        const QByteArray folded = QByteArray(b, e - b).toLower();
        const qint64 n = questionNumber(b, e - b);
        if (n > 0) {
            HasQuestionSection = true;
            // Recorded before the section is compared with the count; ReadTestDocument needs to
            // see the sections that will be ignored below.
            HighestQuestion = std::max(HighestQuestion, n);
        }
        if (n == 0 && folded == "general") {
            // HasGeneral still tells about earlier headers at this point. Setting it first would
            // make the only [General] look like a second one.
            kind_ = HasGeneral ? Kind::Ignored : Kind::GeneralData;
            if (HasGeneral)
                lose(QStringLiteral("a second [%1] section (only the first is read)").arg(sectionName_));
            HasGeneral = true;
            return;
        }
        if (n == 0) {
            kind_ = Kind::Ignored;
            lose(QStringLiteral("[%1]: a section the format does not have").arg(sectionName_));
            return;
        }
        if (n > questions_) {
            kind_ = Kind::Ignored;
            // The first and last number are taken in file order, so with sections out of order
            // they need not be the lowest and the highest.
            if (beyond_++ == 0)
                firstBeyond_ = n;
            lastBeyond_ = n;
            return;
        }
        if (n < qint64(questionSeen_.size()) && questionSeen_[size_t(n)]) {
            kind_ = Kind::Ignored;
            lose(QStringLiteral("a second [%1] section (only the first is read)").arg(sectionName_));
            return;
        }
        // Grown as needed and indexed by question number. Numbers above questions_ have returned
        // by now, which keeps a header with a huge number from asking for a huge vector.
        if (questionSeen_.size() <= size_t(n))
            questionSeen_.resize(size_t(n) + 1, false);
        questionSeen_[size_t(n)] = true;
        kind_ = Kind::Question;
    }

    qint64 questions_;
    bool noteBeyond_;
    bool utf8_ = false;
    Kind kind_ = Kind::None;
    QString sectionName_;
    quint32 seen_ = 0;
    std::vector<bool> questionSeen_;
    int beforeFirstSection_ = 0;
    int comments_ = 0;
    qint64 beyond_ = 0;
    qint64 firstBeyond_ = 0;
    qint64 lastBeyond_ = 0;
};

QString whyNotOpened(const QString& testFile) {
    QString reason;
    switch (WhyUnread(testFile, &reason)) {
    case Unread::Missing: return QStringLiteral("%1 does not exist.").arg(testFile);
    case Unread::NotAFile: return QStringLiteral("%1 is not a file.").arg(testFile);
    case Unread::TooLarge:
        return QStringLiteral("Cannot open %1: %2, not a test.").arg(testFile, TooLargeText());
    case Unread::CannotOpen: return QStringLiteral("%1 cannot be read (%2).").arg(testFile, reason);
    // The file may have become readable since the failed read. No cause is known then, and the
    // plain sentence at the end is used.
    case Unread::None: break;
    }
    return QStringLiteral("%1 cannot be read.").arg(testFile);
}

}  // namespace

bool ReadTestDocument(const QString& testFile, TestDocument* doc, QString* error, TestReadNotes* notes) {
    *doc = TestDocument();
    if (notes)
        *notes = TestReadNotes();
    // One look at the file for every key: the file is read and parsed once,
    // however many questions it holds. It is found as the reads find it:
    // either separator, any case.
    const IniSnapshot file(testFile);
    if (!file.isRead()) {
        if (error)
            *error = whyNotOpened(testFile);
        return false;
    }
    // The scan works on the text of the same snapshot as the reads, so what is reported lost
    // matches what was opened.
    const QByteArray text = file.text();

    // The editor's reads: default "", whole values, cleaned.
    const IniSnapshot::Section general = file.section(General);
    // Unlike the station's reads, these keep the full length, because the values are written back
    // on saving and a cut would destroy text.
    const auto read = [](const IniSnapshot::Section& section, const QString& key) {
        return section.setting(key, WholeValue);
    };
    const QString countText = read(general, QStringLiteral("QuestionCount"));
    const double count = RoundHalfEven(LeadingNumber(countText));
    // Limited while still a double, since a huge count would not fit an int. Zero or a negative
    // count opens no questions.
    int questions = count > 0 ? static_cast<int>(std::min<double>(count, MaxQuestions)) : 0;
    // Held in an optional so that it can be replaced by a second scan when the number of questions
    // changes below.
    std::optional<FileScan> scan(std::in_place, text, questions);
    // Either kind of section is enough: a file with questions but no [General] still opens, with
    // empty general values.
    if (!scan->HasGeneral && !scan->HasQuestionSection) {
        if (error)
            *error = QStringLiteral("%1 is not a test: it has no [General] section and no question "
                                    "section.")
                         .arg(testFile);
        return false;
    }
    QStringList lost;
    bool cut = false;
    if (count > MaxQuestions) {
        // Positions are 16-bit. A count beyond them that the file's sections
        // do not bear out is not understood; real questions beyond them
        // cannot be opened, and the file must not be saved over.
        cut = scan->HighestQuestion > MaxQuestions;
        const int present = static_cast<int>(std::min<qint64>(scan->HighestQuestion, MaxQuestions));
        // The scan's number can exceed an int, as it saturates far above one, so it is limited
        // before the conversion.
        if (notes && cut)
            notes->SectionsInFile = static_cast<int>(std::min<qint64>(scan->HighestQuestion, INT_MAX));
        if (!cut)
            lost.append(QStringLiteral("QuestionCount \"%1\" is more than a test can hold; the %2 "
                                       "question(s) the file has were opened")
                            .arg(countText.size() > 40 ? countText.left(37) + QStringLiteral("...") : countText)
                            .arg(present));
        if (present != questions || cut) {
            questions = present;
            // The first scan used the old limit and would have judged sections by it. In the cut
            // case the sections beyond are not listed, because Cut and SectionsInFile tell the
            // caller about them.
            scan.emplace(text, questions, !cut);
        }
    }

    doc->TestName = read(general, QStringLiteral("TestName"));
    doc->SuggestedTime = read(general, QStringLiteral("SuggestedTime"));
    doc->PassPercent = read(general, QStringLiteral("PassPercent"));
    doc->TestCode = read(general, QStringLiteral("TestCode"));
    doc->Author = read(general, QStringLiteral("Author"));
    doc->Date = read(general, QStringLiteral("Date"));

    // Sized once, so a question whose section is missing still has its place, and later ones keep
    // their numbers.
    doc->Questions.resize(questions);
    for (int n = 1; n <= questions; ++n) {
        // Every section is visited once: the parsed file does not keep them.
        const IniSnapshot::Section section = file.section(QuestionSection(n), false);
        QuestionRecord& q = doc->Questions[n - 1];
        q.Type = QuestionTypeOf(read(section, QStringLiteral("Type")));
        q.CA = read(section, QStringLiteral("CA"));
        q.Question = read(section, QStringLiteral("Question"));
        for (int i = 0; i < 8; ++i)
            q.Answers[i] = read(section, AnswerKeys[i]);
        q.Picture = read(section, QStringLiteral("Picture"));
    }
    if (notes) {
        notes->Cut = cut;
        // The note about the count goes first and comes on top of the scan's own limit, so the
        // list can hold one entry more than MaxLostLines.
        notes->Lost = lost + scan->Lost;
        notes->LostCount = lost.size() + scan->LostCount;
    }
    if (error)
        error->clear();
    return true;
}

namespace {

// The file's text goes to a sink: a QString, or code page 1250 bytes
// directly, so a full bank never exists as a second, twice as large copy.
class TextSink {
public:
    // Both sinks offer the same reserve, append and take, which is all composeInto and its helpers
    // rely on.
    void reserve(qsizetype n) { out_.reserve(n); }
    void append(QStringView text) { out_.append(text); }
    // Moves the text out, so a sink is good for one file only.
    QString take() { return std::move(out_); }

private:
    QString out_;
};

class Cp1250Sink {
public:
    void reserve(qsizetype n) { out_.reserve(n); }
    // Once a text has failed, nothing more is appended and ok_ stays false. The bytes are then
    // incomplete, so ok() must be asked before take().
    void append(QStringView text) { ok_ = ok_ && AppendCp1250(out_, text); }
    bool ok() const { return ok_; }
    QByteArray take() { return std::move(out_); }

private:
    QByteArray out_;
    bool ok_ = true;
};

// A value that is all blanks and line breaks has nothing to write.
bool isBlankValue(QStringView v) {
    for (QChar c : v)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r') &&
            c != QLatin1Char('\n'))
            return false;
    return true;
}

// Whether a value holds a CR or LF. Control characters are rare in a test,
// so four characters are tested at a time for one below U+0020 first.
bool hasLineBreak(QStringView v) {
    const char16_t* p = v.utf16();
    const qsizetype n = v.size();
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        quint64 four;
        // Copied rather than read through a cast pointer, because the characters need not be
        // aligned for a 64-bit read.
        std::memcpy(&four, p + i, sizeof four);
        // Subtracting 0x20 from each 16-bit part sets its top bit when the character was smaller:
        // LF, 000A, gives FFEA, while "A", 0041, gives 0021. Masking with ~four drops characters
        // whose top bit was set before. A borrow can flag a neighbour wrongly, but a character
        // below 0x20 is not missed, and the loop below looks at each of the four.
        if (((four - 0x0020002000200020ull) & ~four & 0x8000800080008000ull) == 0)
            continue;
        for (int k = 0; k < 4; ++k)
            if (p[i + k] == u'\n' || p[i + k] == u'\r')
                return true;
    }
    // The last one to three characters, which do not fill a group of four.
    for (; i < n; ++i)
        if (p[i] == u'\n' || p[i] == u'\r')
            return true;
    return false;
}

// A whole number in decimal, without a temporary string.
template <typename Sink>
void appendNumber(Sink& out, qint64 number) {
    // Enough for the 20 digits a 64-bit number can have and a sign. The digits are filled in from
    // the end, as the lowest one is found first.
    char16_t digits[24];
    qsizetype at = 24;
    const bool negative = number < 0;
    // Negated as an unsigned number, because the smallest qint64 has no positive counterpart.
    quint64 rest = negative ? quint64(0) - quint64(number) : quint64(number);
    // The body runs at least once, so that 0 is written as "0" and not as nothing.
    do {
        digits[--at] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (negative)
        digits[--at] = u'-';
    out.append(QStringView(digits + at, 24 - at));
}

// key, the value on one line (blanks trimmed when asked), CR LF. The reader
// takes one pair of quotes off a value that starts and ends with the same
// quote; a value that really is quoted gets an extra pair so its own quotes
// survive the reading.
template <typename Sink>
void valueLine(Sink& out, QStringView key, QStringView value, bool trim) {
    out.append(key);
    // Only a value with line breaks is copied. joined has to live as long as the views below,
    // which point into it.
    const bool breaks = hasLineBreak(value);
    const QString joined = breaks ? oneLine(value.toString()) : QString();
    const QStringView whole = breaks ? QStringView(joined) : value;
    const QStringView v = trim ? TrimmedBlanks(whole) : whole;
    // Quotes are looked for behind outer blanks even when those are kept, because blanks around a
    // value do not stop the reader from seeing its quotes.
    const QStringView t = TrimmedBlanks(v);
    const bool quoted = !t.isEmpty() &&
                        (t.front() == QLatin1Char('"') || t.front() == QLatin1Char('\'')) &&
                        t.back() == t.front();
    // A value "yes" that includes its quotes is written as ""yes"" and read back as "yes". A lone
    // quote counts too, being both the first and the last character: three are written and one
    // comes back.
    if (quoted)
        out.append(u"\"");
    out.append(v);
    if (quoted)
        out.append(u"\"");
    out.append(u"\r\n");
}

template <typename Sink>
void composeInto(Sink& out, const TestDocument& doc, const QDateTime& savedAt,
                 const QString& pictureSourceName, const QVector<QString>* pictureNames) {
    const QString date = TestFileDate(savedAt.date());
    // One allocation for the whole text: a full bank is tens of megabytes.
    const QString pictureFolder =
        QLatin1Char('\\') + PictureFolderName(pictureSourceName) + QLatin1Char('\\');
    // Counted in characters and only an estimate with some room for keys and line ends; a text
    // that turns out longer still works, at the cost of another allocation.
    qsizetype size = 256 + doc.TestName.size() + doc.SuggestedTime.size() + doc.PassPercent.size() +
                     doc.TestCode.size() + doc.Author.size();
    for (const QuestionRecord& q : doc.Questions) {
        size += 96 + q.Question.size() + q.CA.size() + q.Picture.size() + pictureFolder.size();
        for (const QString& a : q.Answers)
            size += 6 + a.size();
    }
    out.reserve(size);

    out.append(QString(QStringLiteral("; Created by Calvedit on ") + date + QStringLiteral(", ") +
                       timeText(savedAt.time()) + QStringLiteral("\r\n[General]\r\n")));
    valueLine(out, u"TestName=", doc.TestName, true);
    // Taken from the list itself, so the count always agrees with the sections written below.
    out.append(QString(QStringLiteral("QuestionCount=") + QString::number(doc.Questions.size()) +
                       QStringLiteral("\r\n")));
    valueLine(out, u"SuggestedTime=", doc.SuggestedTime, true);
    valueLine(out, u"PassPercent=", doc.PassPercent, true);
    valueLine(out, u"TestCode=", doc.TestCode, true);
    valueLine(out, u"Author=", doc.Author, true);
    out.append(QString(QStringLiteral("Date=") + date + QStringLiteral("\r\n\r\n")));

    static const QString answerKeys[8] = {QStringLiteral("A1="), QStringLiteral("A2="), QStringLiteral("A3="),
                                          QStringLiteral("A4="), QStringLiteral("A5="), QStringLiteral("A6="),
                                          QStringLiteral("A7="), QStringLiteral("A8=")};
    for (qsizetype n = 0; n < doc.Questions.size(); ++n) {
        const QuestionRecord& q = doc.Questions.at(n);
        out.append(u"[Q");
        appendNumber(out, n + 1);
        out.append(u"]\r\n");
        // The question keeps its blanks; only its line breaks have to go.
        valueLine(out, u"Question=", q.Question, false);
        // Blank answers get no line at all; the readers take a missing answer as empty, which
        // means not offered.
        for (int i = 0; i < 8; ++i)
            if (!isBlankValue(q.Answers[i]))
                valueLine(out, answerKeys[i], q.Answers[i], true);
        out.append(u"Type=");
        appendNumber(out, q.Type);
        out.append(u"\r\n");
        valueLine(out, u"CA=", q.CA, false);
        // The reference starts with "\\", so it never reads as quoted.
        const QStringView picture(q.Picture);
        // Either the name given for this question or the part after the last separator of either
        // kind. Without a separator both searches give -1, and the whole text is the name.
        // pictureNames is read for every question, also one without a picture, so it needs as many
        // entries as there are questions.
        const QStringView name =
            pictureNames ? QStringView(pictureNames->at(n))
                         : picture.mid(std::max(picture.lastIndexOf(QLatin1Char('\\')),
                                                picture.lastIndexOf(QLatin1Char('/'))) + 1);
        out.append(u"Picture=");
        // A question without a picture gets an empty value; writing the folder alone would look
        // like a reference to a file.
        if (!picture.isEmpty()) {
            out.append(pictureFolder);
            if (hasLineBreak(name))
                out.append(oneLine(name.toString()));
            else
                out.append(name);
        }
        out.append(u"\r\n");
        out.append(u"\r\n");
    }
    out.append(u"\r\n");
}

}  // namespace

QString ComposeTestFile(const TestDocument& doc, const QDateTime& savedAt,
                        const QString& pictureSourceName, const QVector<QString>* pictureNames) {
    TextSink out;
    composeInto(out, doc, savedAt, pictureSourceName, pictureNames);
    return out.take();
}

QByteArray EncodeTestFile(const TestDocument& doc, const QDateTime& savedAt,
                          const QString& pictureSourceName, const QVector<QString>* pictureNames) {
    Cp1250Sink bytes;
    composeInto(bytes, doc, savedAt, pictureSourceName, pictureNames);
    // Bytes in code page 1250 are the usual outcome. Otherwise the file is composed a second time
    // as text and left to EncodeForFile, so the larger copy is made only when it is needed.
    if (bytes.ok())
        return bytes.take();
    return EncodeForFile(ComposeTestFile(doc, savedAt, pictureSourceName, pictureNames));
}

bool WriteTestFile(const QString& testFile, const QString& text, QString* error, WriteMode mode) {
    // mode is passed on as it is: with InPlaceFallback a test can also be saved in a folder that
    // refuses new files.
    return WriteFileAtomically(testFile, EncodeForFile(text), error, mode);
}

QString TestFileDate(const QDate& date) {
    // Month before day: the fifth day of the third month starts with "03-05-". Both General's Date
    // and the file's first line use this form.
    return QString::asprintf("%02d-%02d-%04d", date.month(), date.day(), date.year());
}

}  // namespace calvex
