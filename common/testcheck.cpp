// SPDX-License-Identifier: GPL-3.0-or-later
#include "testcheck.h"

#include "cp1250.h"
#include "ini.h"
#include "paths.h"
#include "testformat.h"
#include "textutil.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace calvex {

namespace {

// Long enough for any value either program could make use of.
constexpr int WholeValue = 1 << 20;
// The most characters a station read keeps, one fewer than the capacity it is given. A value of
// exactly this length is not cut, so checkLength lets it pass and warns from one character more.
constexpr int StationKeeps = StationCapacity - 1;

const QString General = QStringLiteral("General");

// Reads here default to an empty text, so a missing key and an empty one look the same, and the
// wording covers both.
QString quoted(const QString& value) {
    return value.isEmpty() ? QStringLiteral("(empty or missing)") : QLatin1Char('"') + value + QLatin1Char('"');
}

// The five bytes code page 1250 leaves without a character.
bool undefinedInCp1250(unsigned char b) {
    return b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98;
}

// Meant for a single run: the findings collect in findings_, which run() does not clear, so
// calling it twice on one object would list everything twice.
class Checker {
public:
    // Every value is read from one look at the file: a bank of thousands of
    // questions is checked without asking the disk about it for each key,
    // and a file saved a moment ago is not read again for each.
    Checker(const QString& file, const IniSnapshot& snapshot) : file_(file), snapshot_(snapshot) {}

    // The order of the three steps is the order of the findings: general values, questions by
    // number, then the encoding.
    QVector<CheckFinding> run() {
        checkGeneral();
        const int count = questionCount();
        for (int k = 1; k <= std::min(count, MaxQuestions); ++k) {
            // Absent sections are passed over because checkGeneral has reported them as missing
            // already; checking them would add "no question text" for each.
            if (snapshot_.hasSection(QuestionSection(k)))
                checkQuestion(k);
        }
        checkEncoding();
        return findings_;
    }

private:
    void error(const QString& section, const QString& message) { findings_.append({true, section, message}); }
    void warning(const QString& section, const QString& message) {
        findings_.append({false, section, message});
    }

    QString whole(const QString& section, const QString& key) const {
        return snapshot_.value(section, key, QString(), WholeValue);
    }

    // A value longer than the station reads.
    void checkLength(const QString& section, const QString& key) {
        checkLength(section, key, whole(section, key).size());
    }
    // checkQuestion calls this form with lengths from a section it has parsed, so the snapshot is
    // not searched again for each key.
    void checkLength(const QString& section, const QString& key, qsizetype length) {
        if (length <= StationKeeps)
            return;
        warning(section, QStringLiteral("%1 has %2 characters; the station reads the first %3")
                             .arg(key)
                             .arg(length)
                             .arg(StationKeeps));
    }

    int questionCount() const {
        const double n = RoundHalfEven(
            LeadingNumber(snapshot_.setting(General, QStringLiteral("QuestionCount"), WholeValue)));
        // The cap comes before the conversion, since a huge double does not fit an int. It is one
        // above MaxQuestions, so a count that is too large stays distinguishable from the largest
        // allowed one. Zero and negative counts give 0.
        return n > 0 ? int(std::min<double>(n, MaxQuestions + 1.0)) : 0;
    }

    // "[Q2], [Q5] to [Q9]": the question sections of 1..count that are missing.
    QString missingSections(int count) const {
        QStringList ranges;
        int missing = 0;
        for (int k = 1; k <= count; ++k) {
            if (snapshot_.hasSection(QuestionSection(k)))
                continue;
            // last walks to the end of the gap. With Q5 to Q9 missing and a count of 9, k is 5,
            // last stops at 9 and one range is added.
            int last = k;
            while (last < count && !snapshot_.hasSection(QuestionSection(last + 1)))
                ++last;
            missing += last - k + 1;
            // Five ranges are spelled out, the sixth gap adds "more", and the list then has six
            // entries, so further gaps add nothing.
            if (ranges.size() < 5) {
                ranges.append(last == k ? QStringLiteral("[Q%1]").arg(k)
                                        : QStringLiteral("[Q%1] to [Q%2]").arg(k).arg(last));
            } else if (ranges.size() == 5) {
                ranges.append(QStringLiteral("more"));
            }
            // The loop's own step then moves on to the section after the gap, so no section is
            // counted in two ranges.
            k = last;
        }
        return missing == 0 ? QString() : ranges.join(QStringLiteral(", "));
    }

    // A number the station takes by its leading number; the box expects a
    // plain whole number.
    void checkNumber(const QString& key, int low, int high) {
        const QString value = snapshot_.setting(General, key);
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        bool ok = digits.match(value).hasMatch();
        // A value of digits alone can still be too large for an int; toInt then clears ok, and the
        // value is reported like any other bad one.
        const int n = ok ? value.toInt(&ok) : 0;
        if (ok && n >= low && n <= high)
            return;
        // What the station makes of the value by its own rule: "45 min" is taken as 45, and 70000,
        // which does not fit 16 bits, as 0.
        const qint16 taken = ToInt16(LeadingNumber(value)).value_or(0);
        warning(General, QStringLiteral("%1 %2 is not a whole number from %3 to %4; the station takes %5")
                             .arg(key, quoted(value), QString::number(low), QString::number(high),
                                  QString::number(taken)));
    }

    void checkGeneral() {
        QString whyNot;
        if (!ReadCatalogueValues(snapshot_, file_, &whyNot)) {
            // ReadCatalogueValues starts its reasons with "not listed: ", which would say the same
            // thing twice after the words added below.
            whyNot.remove(QRegularExpression(QStringLiteral("^not listed: ")));
            error(General, QStringLiteral("the station will not list this test: ") + whyNot);
        }
        checkLength(General, QStringLiteral("TestName"));

        const QString countText = snapshot_.setting(General, QStringLiteral("QuestionCount"), WholeValue);
        // The same rounding as in questionCount, so the verdict here and the questions that run()
        // visits rest on one number. "0.5" rounds to 0 and counts as no questions.
        const double count = RoundHalfEven(LeadingNumber(countText));
        if (count > MaxQuestions) {
            error(General, QStringLiteral("QuestionCount %1 is above %2: the station reads it as 0 and cannot "
                                          "start the test")
                               .arg(quoted(countText), QString::number(MaxQuestions)));
        } else if (count < 1) {
            error(General, QStringLiteral("QuestionCount %1: the test has no questions and cannot be started")
                               .arg(quoted(countText)));
        } else {
            // Only in this branch is count known to lie between 1 and MaxQuestions, which makes
            // the conversion to int exact and bounds the search for gaps.
            const QString missing = missingSections(int(count));
            if (!missing.isEmpty())
                error(General, QStringLiteral("QuestionCount is %1, above the question sections present: "
                                              "%2 missing")
                                   .arg(int(count))
                                   .arg(missing));
        }
        checkNumber(QStringLiteral("SuggestedTime"), 1, 299);
        checkNumber(QStringLiteral("PassPercent"), 0, 100);
    }

    void checkQuestion(int k) {
        const QString section = QuestionSection(k);
        // Each section is parsed once and not kept: a bank's would fill memory.
        const IniSnapshot::Section keys = snapshot_.section(section, false);
        // Lengths are measured on whole values, because the station's reading further down cuts
        // them, and a cut value would not show that it was too long.
        for (const char* key : {"Question", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "Type", "CA", "Picture"})
            checkLength(section, QLatin1String(key), keys.value(QLatin1String(key), QString(), WholeValue).size());

        // From here on the values are those the station works with, so a CA is judged as the
        // station reads it, including any cut.
        const QuestionValues v = ReadQuestionValues(keys);
        if (v.Question.isEmpty())
            error(section, QStringLiteral("no question text"));
        // Answers are numbered from 1 in CA and in the messages but stored from index 0. An empty
        // answer counts as not offered.
        const auto offered = [&](int i) { return !v.Answers[i - 1].isEmpty(); };
        bool anyOffered = false;
        for (int i = 1; i <= 8; ++i)
            anyOffered = anyOffered || offered(i);
        // Without any answer the CA checks are skipped, since each of them would only fail as a
        // consequence.
        if (!anyOffered) {
            error(section, QStringLiteral("no answers: A1 to A8 are all empty or missing"));
        } else if (v.Type == 0) {
            const int right = CorrectOneAnswer(v.CA);
            // "*" is what ReadQuestionValues gives for a missing CA, hence the separate wording. A
            // CA that really holds "*" gets the same message.
            if (right == 0)
                error(section, v.CA == QLatin1String("*")
                                   ? QStringLiteral("no CA: no answer can be right")
                                   : QStringLiteral("CA \"%1\" names no answer from 1 to 8: no answer can be right")
                                         .arg(v.CA));
            else if (!offered(right))
                error(section, QStringLiteral("CA names answer %1, which is not offered").arg(right));
        } else {
            const auto marked = CorrectMoreAnswers(v.CA);
            QStringList notOffered;
            bool anyRight = false;
            for (int i = 1; i <= 8; ++i) {
                // With CA "1,3" and an empty A3, answer 1 sets anyRight and 3 goes into
                // notOffered, so one error follows. With CA "3" alone both errors below are
                // reported.
                if (marked[i] && offered(i))
                    anyRight = true;
                else if (marked[i])
                    notOffered.append(QString::number(i));
            }
            // JudgeAnswer wants the marks to equal CA exactly, so one correct answer that cannot
            // be marked spoils the whole question.
            if (!notOffered.isEmpty())
                error(section, QStringLiteral("CA marks answer %1, which is not offered: the answer can never "
                                              "be right")
                                   .arg(notOffered.join(QStringLiteral(", "))));
            if (!anyRight)
                error(section, QStringLiteral("no offered answer is marked correct in CA"));
        }
        checkPicture(section, v.Picture);
    }

    void checkPicture(const QString& section, const QString& value) {
        if (value.isEmpty())
            return;
        const QString exact = NativePath(PicturePath(file_, value));
        // The stored spelling is tried first; the folder is listed only for pictures that this
        // test does not find.
        if (QFileInfo(exact).isFile())
            return;
        const QString found = otherCase(exact);
        if (!found.isEmpty())
            warning(section, QStringLiteral("picture \"%1\" is found only under another letter case: %2")
                                 .arg(value, found));
        else
            error(section, QStringLiteral("picture \"%1\" is not there (%2)").arg(value, exact));
    }

    // The file in exact's folder whose name differs from exact's in letter
    // case only, or "". Each folder is found and listed once per check: a
    // bank whose pictures are missing asks about thousands in one folder.
    QString otherCase(const QString& exact) {
        const QFileInfo wanted(exact);
        const QString folderPath = wanted.path();
        auto folder = folders_.find(folderPath);
        if (folder == folders_.end()) {
            // The map is stored even when it stays empty, so a folder that is missing or holds no
            // files is not searched for again. Of two files whose names differ in case only, the
            // one listed later is kept.
            QHash<QString, QString> names;
            const QString resolved = ResolvePath(folderPath);
            for (const QString& name : QDir(resolved).entryList(QDir::Files | QDir::Hidden | QDir::System))
                names.insert(name.toCaseFolded(), QDir(resolved).filePath(name));
            folder = folders_.insert(folderPath, names);
        }
        return folder->value(wanted.fileName().toCaseFolded());
    }

    // On the text the values are read from: a UTF-16 file is UTF-8 with a
    // byte-order mark there, and has no code page 1250 bytes to judge.
    void checkEncoding() {
        const QByteArray bytes = snapshot_.text();
        if (HasUtf8Bom(bytes.constData(), bytes.size()))
            return;
        // Follows the header lines so that a warning can name its section. It stays empty before
        // the first header, which makes the finding one about the whole file.
        QString section;
        int line = 1;
        bool nonAscii = false;
        const char* p = bytes.constData();
        const char* const end = p + bytes.size();
        while (p < end) {
            const char* lineEnd = p;
            while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r')
                ++lineEnd;
            const QByteArray text(p, lineEnd - p);
            const QByteArray trimmed = text.trimmed();
            // For "[Q3]" the bracket closes at index 3, so two characters from index 1 are taken,
            // "Q3". Text after the bracket is ignored.
            if (trimmed.startsWith('[') && trimmed.contains(']'))
                section = QString::fromLatin1(trimmed.mid(1, trimmed.indexOf(']') - 1).trimmed());
            QStringList odd;
            for (char c : text) {
                const auto b = static_cast<unsigned char>(c);
                nonAscii = nonAscii || b >= 0x80;
                if (undefinedInCp1250(b))
                    odd.append(QStringLiteral("0x") + QString::number(b, 16).toUpper());
            }
            // One warning for each line lists all its odd bytes, so a damaged line does not flood
            // the report.
            if (!odd.isEmpty())
                warning(section, QStringLiteral("line %1: byte %2 is no character of code page 1250")
                                     .arg(line)
                                     .arg(odd.join(QStringLiteral(", "))));
            // CR LF is stepped over as one line end; counting both characters would double the
            // line numbers. A lone CR or a lone LF also ends a line.
            if (lineEnd < end && *lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n')
                ++lineEnd;
            p = lineEnd + 1;
            ++line;
        }
        // Pure ASCII has the same bytes in UTF-8 and in code page 1250, so there is nothing to
        // confuse.
        if (!nonAscii)
            return;
        // Letters written as UTF-8 but read as code page 1250 turn into pairs
        // of other letters.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString asUtf8 = utf8.decode(bytes);
        // Text really written in code page 1250 seldom forms valid UTF-8: "č" is the byte E8
        // there, which in UTF-8 would need two continuation bytes after it.
        if (utf8.hasError())
            return;
        const auto firstLetter = std::find_if(asUtf8.begin(), asUtf8.end(), [](QChar c) { return c.unicode() >= 0x80; });
        const QString letter = *firstLetter;
        // The sample in the message is made by reading the letter's UTF-8 bytes the wrong way: "č"
        // is C4 8D, which code page 1250 shows as "ÄŤ".
        const QByteArray encoded = letter.toUtf8();
        warning(QString(), QStringLiteral("the file is UTF-8 without a byte-order mark; both programs read it as "
                                          "code page 1250, so \"%1\" shows as \"%2\"")
                               .arg(letter, DecodeCp1250(encoded.constData(), encoded.size())));
    }

    QString file_;
    IniSnapshot snapshot_;
    QHash<QString, QHash<QString, QString>> folders_;  // folder -> folded name -> file
    QVector<CheckFinding> findings_;
};

}  // namespace

int CheckReport::errors() const {
    return int(std::count_if(findings.begin(), findings.end(), [](const CheckFinding& f) { return f.error; }));
}

int CheckReport::warnings() const {
    // A finding is either an error or a warning, so the rest after the errors are the warnings.
    return int(findings.size()) - errors();
}

CheckReport CheckTestFile(const QString& path) {
    CheckReport report;
    const IniSnapshot snapshot(path);
    if (!snapshot.isRead()) {
        // WhyUnread looks at the path again after the snapshot has failed, so its answer may be
        // one of the values without a text of their own; the default covers these.
        switch (WhyUnread(path)) {
        case Unread::Missing: report.whyNot = QStringLiteral("no such file"); break;
        case Unread::NotAFile: report.whyNot = QStringLiteral("not a file"); break;
        case Unread::TooLarge: report.whyNot = QStringLiteral("too large for a test file"); break;
        default: report.whyNot = QStringLiteral("cannot read");
        }
        return report;
    }
    report.readable = true;
    report.findings = Checker(path, snapshot).run();
    return report;
}

QString FindingLine(const QString& file, const CheckFinding& f) {
    QString line = file + QStringLiteral(": ");
    // A finding about the whole file has no section, and the brackets are then left out.
    if (!f.section.isEmpty())
        line += QLatin1Char('[') + f.section + QStringLiteral("] ");
    return line + (f.error ? QStringLiteral("error: ") : QStringLiteral("warning: ")) + f.message;
}

}  // namespace calvex
