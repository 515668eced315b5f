#include "testformat.h"

#include "codepage.h"
#include "cp1250.h"
#include "filestat.h"
#include "ini.h"
#include "paths.h"
#include "savefile.h"
#include "textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace calvex {

namespace {

const QString General = QStringLiteral("General");
const QString Missing = QStringLiteral("*");
const QString AnswerKeys[8] = {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"),
                               QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("A6"),
                               QStringLiteral("A7"), QStringLiteral("A8")};

QString stationRead(const IniSnapshot& file, const QString& section, const QString& key) {
    return file.value(section, key, Missing, StationCapacity);
}

// A general number as the station keeps it: leading number, halves to even,
// and 0 when it does not fit 16 bits.
qint16 stationNumber(const IniSnapshot& file, const QString& key) {
    return ToInt16(LeadingNumber(stationRead(file, General, key))).value_or(0);
}

CatalogueValues generalValues(const IniSnapshot& file) {
    CatalogueValues v;
    v.TestName = stationRead(file, General, QStringLiteral("TestName"));
    v.SuggestedTime = stationNumber(file, QStringLiteral("SuggestedTime"));
    v.QuestionCount = stationNumber(file, QStringLiteral("QuestionCount"));
    v.PassPercent = stationNumber(file, QStringLiteral("PassPercent"));
    v.TestCode = LeftCharacters(stationRead(file, General, QStringLiteral("TestCode")), 10);
    return v;
}

QString tooLargeText() {
    return QStringLiteral("the file is larger than %1 MB").arg(MaxIniFileBytes / (1024 * 1024));
}

// Answer number 1..8 when value is exactly that whole number, else 0.
int answerNumber(double value) {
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
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

}  // namespace

// ---- Station ----------------------------------------------------------------

CatalogueValues ReadGeneralValues(const QString& testFile) {
    return generalValues(IniSnapshot(testFile));
}

std::optional<CatalogueValues> ReadCatalogueValues(const QString& testFile, QString* whyNot) {
    const IniSnapshot file(testFile);
    const CatalogueValues values = generalValues(file);
    if (values.TestName == Missing) {
        if (whyNot) {
            const QFileInfo info(ResolvePath(testFile));
            if (!info.isFile())
                *whyNot = QStringLiteral("not listed: the file does not exist");
            else if (info.size() > MaxIniFileBytes)
                *whyNot = QStringLiteral("not listed: ") + tooLargeText() + QStringLiteral(", not a test");
            else if (!file.isRead())
                *whyNot = QStringLiteral("not listed: the file cannot be read");
            else if (file.value(General, QStringLiteral("TestName"), QString(), StationCapacity).isEmpty())
                *whyNot = QStringLiteral("not listed: no TestName in [General]");
            else
                *whyNot = QStringLiteral("not listed: TestName is \"*\"");
        }
        return std::nullopt;
    }
    if (whyNot)
        whyNot->clear();
    return values;
}

QString QuestionSection(int questionNo) {
    return QStringLiteral("Q") + QString::number(questionNo);
}

qint16 QuestionTypeOf(const QString& typeValue) {
    // A type beyond 16 bits cannot be a one-answer question.
    return ToInt16(LeadingNumber(typeValue)).value_or(1);
}

QuestionValues ReadQuestionValues(const QString& testFile, int questionNo) {
    return ReadQuestionValues(IniSnapshot(testFile), questionNo);
}

QuestionValues ReadQuestionValues(const IniSnapshot& file, int questionNo) {
    return ReadQuestionValues(file.section(QuestionSection(questionNo)));
}

QuestionValues ReadQuestionValues(const IniSnapshot::Section& section) {
    QuestionValues v;
    v.Question = section.setting(QStringLiteral("Question"));
    v.Type = QuestionTypeOf(section.setting(QStringLiteral("Type")));
    for (int i = 0; i < 8; ++i)
        v.Answers[i] = section.setting(AnswerKeys[i]);
    v.Picture = section.setting(QStringLiteral("Picture"));
    v.CA = section.value(QStringLiteral("CA"), Missing, StationCapacity);
    return v;
}

int CorrectOneAnswer(const QString& ca) {
    return answerNumber(LeadingNumber(ca));
}

std::array<bool, 9> CorrectMoreAnswers(const QString& ca) {
    std::array<bool, 9> correct{};
    for (int field = 1; field <= 8; ++field) {
        const int n = answerNumber(LeadingNumber(parse(ca, field, QStringLiteral(","))));
        if (n != 0)
            correct[n] = true;
    }
    return correct;
}

Judgement JudgeAnswer(qint16 type, const std::array<bool, 8>& marked, const QString& ca) {
    Judgement j;
    if (type != 0) {
        const std::array<bool, 9> correct = CorrectMoreAnswers(ca);
        QStringList numbers;
        bool allMatch = true;
        for (int i = 1; i <= 8; ++i) {
            if (marked[i - 1])
                numbers.append(QString::number(i));
            if (marked[i - 1] != correct[i])
                allMatch = false;
        }
        j.Answer = numbers.join(QLatin1Char(','));
        if (!numbers.isEmpty())
            j.Verdict = allMatch ? 1 : -1;
        return j;
    }
    const auto selected = std::find(marked.begin(), marked.end(), true);
    if (selected == marked.end())
        return j;
    const int answer = static_cast<int>(selected - marked.begin()) + 1;
    j.Answer = QString::number(answer);
    const int correct = CorrectOneAnswer(ca);
    j.Verdict = (correct >= 1 && correct <= 8 && correct == answer) ? 1 : -1;
    return j;
}

QString CatalogueLine(const QString& testName, const QString& testCode) {
    auto trimmedRight = [](const QString& text) {
        qsizetype end = text.size();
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
    return stored.isEmpty() ? QString() : ResolvePath(stored);
}

QString FindPictureFile(const QString& testFile, const QString& pictureValue) {
    if (pictureValue.isEmpty())
        return QString();
    // PicturePath in native form, built in one piece: this runs on every
    // question shown.
    const qsizetype folder = testFile.size() - ExtractFileName(testFile).size();
    QString path;
    path.reserve(folder + pictureValue.size());
    path.append(QStringView(testFile).left(folder));
    path.append(QStringView(pictureValue).mid(1));
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));  // NativePath, on a string of our own
    const QString stored = QDir::toNativeSeparators(path);
    if (StatFile(QFile::encodeName(stored)).exists)
        return stored;
    const QString resolved = ResolvePath(stored);
    return resolved != stored && QFileInfo(resolved).isFile() ? resolved : QString();
}

QString PictureFolderName(const QString& testFileName) {
    return CutExtension(ExtractFileName(testFileName)) + QStringLiteral("_files");
}

QString PictureReference(const QString& testFileName, const QString& pictureFileName) {
    return QLatin1Char('\\') + PictureFolderName(testFileName) + QLatin1Char('\\') + pictureFileName;
}

// ---- Editor -------------------------------------------------------------------

bool ReadTestDocument(const QString& testFile, TestDocument* doc, QString* error, bool* cut) {
    *doc = TestDocument();
    if (cut)
        *cut = false;
    // One look at the file for every key: the file is read and parsed once,
    // however many questions it holds. It is found as the reads find it:
    // either separator, any case.
    const IniSnapshot file(testFile);
    if (!file.isRead()) {
        if (error) {
            const QFileInfo info(ResolvePath(testFile));
            *error = info.isFile() && info.size() > MaxIniFileBytes
                         ? QStringLiteral("Cannot open %1: %2, not a test").arg(testFile, tooLargeText())
                         : QStringLiteral("Cannot open %1").arg(testFile);
        }
        return false;
    }

    // The editor's reads: default "", up to 1024 characters, cleaned.
    const IniSnapshot::Section general = file.section(General);
    const auto read = [](const IniSnapshot::Section& section, const QString& key) {
        return section.setting(key, EditorCapacity);
    };
    doc->TestName = read(general, QStringLiteral("TestName"));
    doc->SuggestedTime = read(general, QStringLiteral("SuggestedTime"));
    doc->PassPercent = read(general, QStringLiteral("PassPercent"));
    doc->TestCode = read(general, QStringLiteral("TestCode"));
    doc->Author = read(general, QStringLiteral("Author"));
    doc->Date = read(general, QStringLiteral("Date"));

    // Positions are 16-bit: a larger count is cut to what a document can hold.
    const double count = RoundHalfEven(LeadingNumber(read(general, QStringLiteral("QuestionCount"))));
    const int questions = count > 0 ? static_cast<int>(std::min<double>(count, MaxQuestions)) : 0;
    if (cut)
        *cut = count > MaxQuestions;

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
    if (error)
        error->clear();
    return true;
}

namespace {

// The file's text goes to a sink: a QString, or code page 1250 bytes
// directly, so a full bank never exists as a second, twice as large copy.
class TextSink {
public:
    void reserve(qsizetype n) { out_.reserve(n); }
    void append(QStringView text) { out_.append(text); }
    QString take() { return std::move(out_); }

private:
    QString out_;
};

class Cp1250Sink {
public:
    void reserve(qsizetype n) { out_.reserve(n); }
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
        std::memcpy(&four, p + i, sizeof four);
        if (((four - 0x0020002000200020ull) & ~four & 0x8000800080008000ull) == 0)
            continue;
        for (int k = 0; k < 4; ++k)
            if (p[i + k] == u'\n' || p[i + k] == u'\r')
                return true;
    }
    for (; i < n; ++i)
        if (p[i] == u'\n' || p[i] == u'\r')
            return true;
    return false;
}

// A whole number in decimal, without a temporary string.
template <typename Sink>
void appendNumber(Sink& out, qint64 number) {
    char16_t digits[24];
    qsizetype at = 24;
    const bool negative = number < 0;
    quint64 rest = negative ? quint64(0) - quint64(number) : quint64(number);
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
    const bool breaks = hasLineBreak(value);
    const QString joined = breaks ? oneLine(value.toString()) : QString();
    const QStringView whole = breaks ? QStringView(joined) : value;
    const QStringView v = trim ? TrimmedBlanks(whole) : whole;
    const QStringView t = TrimmedBlanks(v);
    const bool quoted = !t.isEmpty() &&
                        (t.front() == QLatin1Char('"') || t.front() == QLatin1Char('\'')) &&
                        t.back() == t.front();
    if (quoted)
        out.append(u"\"");
    out.append(v);
    if (quoted)
        out.append(u"\"");
    out.append(u"\r\n");
}

template <typename Sink>
void composeInto(Sink& out, const TestDocument& doc, const QDateTime& savedAt,
                 const QString& pictureSourceName) {
    const QString date = TestFileDate(savedAt.date());
    // One allocation for the whole text: a full bank is tens of megabytes.
    const QString pictureFolder =
        QLatin1Char('\\') + PictureFolderName(pictureSourceName) + QLatin1Char('\\');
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
    out.append(QString(QStringLiteral("QuestionCount=") + QString::number(doc.Questions.size()) +
                       QStringLiteral("\r\n")));
    valueLine(out, u"SuggestedTime=", doc.SuggestedTime, true);
    valueLine(out, u"PassPercent=", doc.PassPercent, true);
    valueLine(out, u"TestCode=", doc.TestCode, true);
    valueLine(out, u"Author=", doc.Author, true);
    out.append(QString(QStringLiteral("Date=") + date + QStringLiteral("\r\n\r\n")));

    static const QString answerKeys[8] = {"A1=", "A2=", "A3=", "A4=", "A5=", "A6=", "A7=", "A8="};
    for (qsizetype n = 0; n < doc.Questions.size(); ++n) {
        const QuestionRecord& q = doc.Questions.at(n);
        out.append(u"[Q");
        appendNumber(out, n + 1);
        out.append(u"]\r\n");
        // The question keeps its blanks; only its line breaks have to go.
        valueLine(out, u"Question=", q.Question, false);
        for (int i = 0; i < 8; ++i)
            if (!isBlankValue(q.Answers[i]))
                valueLine(out, answerKeys[i], q.Answers[i], true);
        out.append(u"Type=");
        appendNumber(out, q.Type);
        out.append(u"\r\n");
        valueLine(out, u"CA=", q.CA, false);
        // The reference starts with "\\", so it never reads as quoted.
        const QStringView picture(q.Picture);
        const QStringView name =
            picture.mid(std::max(picture.lastIndexOf(QLatin1Char('\\')), picture.lastIndexOf(QLatin1Char('/'))) + 1);
        out.append(u"Picture=");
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
                        const QString& pictureSourceName) {
    TextSink out;
    composeInto(out, doc, savedAt, pictureSourceName);
    return out.take();
}

QByteArray EncodeTestFile(const TestDocument& doc, const QDateTime& savedAt,
                          const QString& pictureSourceName) {
    Cp1250Sink bytes;
    composeInto(bytes, doc, savedAt, pictureSourceName);
    if (bytes.ok())
        return bytes.take();
    return EncodeForFile(ComposeTestFile(doc, savedAt, pictureSourceName));
}

bool WriteTestFile(const QString& testFile, const QString& text, QString* error, WriteMode mode) {
    return WriteFileAtomically(testFile, EncodeForFile(text), error, mode);
}

QString TestFileDate(const QDate& date) {
    return QString::asprintf("%02d-%02d-%04d", date.month(), date.day(), date.year());
}

}  // namespace calvex
