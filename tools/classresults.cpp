#include "classresults.h"

#include "filestat.h"
#include "iniindex.h"
#include "paths.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QMap>

#include <algorithm>

namespace calvex {

namespace {

// A log is a few hundred bytes; a results table grows by one row per test.
// Anything larger is no file of ours, and is not read into memory.
constexpr qint64 MaxLogBytes = 64 * 1024;
constexpr qint64 MaxTableBytes = 512ll * 1024 * 1024;

// "70%" or "70": the whole number, or nullopt.
std::optional<int> wholeNumber(QString text) {
    text = text.trimmed();
    if (text.endsWith(QLatin1Char('%')))
        text.chop(1);
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < 0)
        return std::nullopt;
    return v;
}

// Two-digit groups of text from position at; -1 when one is no number.
int twoDigits(const QString& text, qsizetype at) {
    const char16_t a = text.at(at).unicode(), b = text.at(at + 1).unicode();
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return -1;
    return (a - '0') * 10 + (b - '0');
}

// The log's "Date" value, mm-dd-yyyy.
QDate logDate(const QString& text) {
    if (text.size() != 10 || text.at(2) != QLatin1Char('-') || text.at(5) != QLatin1Char('-'))
        return QDate();
    const int century = twoDigits(text, 6), year = twoDigits(text, 8);
    if (century < 0 || year < 0)
        return QDate();
    return QDate(century * 100 + year, twoDigits(text, 0), twoDigits(text, 3));
}

// The date and time a log's name ends in: "... mmddyy hhmmss.log".
void nameStamp(const QString& fileName, QDate* date, QTime* time) {
    constexpr int Stamp = 13 + 4;  // "mmddyy hhmmss" and ".log"
    if (fileName.size() < Stamp || fileName.at(fileName.size() - Stamp + 6) != QLatin1Char(' ') ||
        !fileName.endsWith(QLatin1String(".log"), Qt::CaseInsensitive))
        return;
    const qsizetype at = fileName.size() - Stamp;
    int v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = twoDigits(fileName, at + (i < 3 ? 2 * i : 2 * i + 1));
        if (v[i] < 0)
            return;
    }
    *date = QDate(2000 + v[2], v[0], v[1]);
    *time = QTime(v[3], v[4], v[5]);
}

bool newerFirst(const ResultRecord& a, const ResultRecord& b) {
    if (a.Date != b.Date)
        return a.Date > b.Date;
    const QTime ta = a.Time.isValid() ? a.Time : QTime(0, 0);
    const QTime tb = b.Time.isValid() ? b.Time : QTime(0, 0);
    if (ta != tb)
        return ta > tb;
    if (a.Name != b.Name)
        return a.Name < b.Name;
    return a.LogFile < b.LogFile;
}

struct Collector {
    QVector<ResultRecord> rows;
    QVector<ResultRecord> logs;
    ClassResults result;

    // named: the file was asked for by name, so not being ours is a problem.
    void consider(const QString& path, const QString& fileName, bool named) {
        const bool asLog = fileName.endsWith(QLatin1String(".log"), Qt::CaseInsensitive);
        const bool asTable = fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
        if (!named && !asLog && !asTable)
            return;
        QByteArray bytes;
        FileIdentity id;
        const QByteArray encoded = QFile::encodeName(path);
        const qint64 limit = asLog ? MaxLogBytes : MaxTableBytes;
        if (!ReadFileBytes(encoded, &bytes, &id, limit)) {
            const FileIdentity seen = StatFile(encoded);
            if (!seen.exists || seen.size <= limit)
                result.Problems.append(path + QStringLiteral(": cannot read"));
            else if (named || asTable)
                result.Problems.append(path + QStringLiteral(": too large for a result log or results table"));
            return;
        }
        if (!asLog) {
            QVector<ResultRecord> table;
            int skipped = 0;
            if (ParseResultTable(bytes, &table, nullptr, &skipped)) {
                rows += table;
                if (skipped > 0)
                    result.Notes.append(
                        path + QStringLiteral(": %1 row(s) left out (incomplete or not readable)").arg(skipped));
                return;
            }
        }
        if (!asTable && bytes.size() <= MaxLogBytes) {
            ResultRecord log;
            if (ReadResultLog(bytes, fileName, &log)) {
                logs.append(std::move(log));
                return;
            }
        }
        if (named)
            result.Problems.append(path + QStringLiteral(": not a result log or results table"));
    }
};

}  // namespace

QString TestLabel(const QString& testName, const QString& testCode) {
    return testCode.isEmpty() ? testName : testName + QStringLiteral(" (") + testCode + QLatin1Char(')');
}

bool ReadResultLog(const QByteArray& bytes, const QString& fileName, ResultRecord* record) {
    IniIndex index(bytes);
    static const std::string personal = IniIndex::foldSection(QStringLiteral("Personal"));
    static const std::string test = IniIndex::foldSection(QStringLiteral("Test"));
    const auto value = [&](const std::string& section, const char* key) -> std::optional<QString> {
        const IniIndex::Entry* e = index.find(section, IniIndex::foldKey(QLatin1String(key)));
        if (!e || !e->hasValue)
            return std::nullopt;
        return e->value;
    };
    const auto text = [&](const std::string& section, const char* key) {
        return value(section, key).value_or(QString());
    };
    const auto number = [&](const char* key) -> std::optional<int> {
        const auto v = value(test, key);
        return v ? wholeNumber(*v) : std::nullopt;
    };

    ResultRecord r;
    r.Date = logDate(text(test, "Date"));
    QDate nameDate;
    nameStamp(fileName, &nameDate, &r.Time);
    if (!r.Date.isValid())
        r.Date = nameDate;
    const auto questions = number("QuestionNumber");
    const auto correct = number("Correct");
    const auto correctP = number("CorrectP");
    const auto result = number("Result");
    if (!r.Date.isValid() || !questions || *questions < 1 || !correct || !correctP || !result ||
        *result > 1)
        return false;

    r.LogFile = fileName;
    r.Name = text(personal, "Name");
    r.Address = text(personal, "Adress");
    r.Phone = text(personal, "Phone");
    r.Email = text(personal, "E-mail");
    r.UserCode = text(personal, "UserCode");
    r.TestName = text(test, "TestName");
    r.TestCode = text(test, "TestCode");
    r.PassingScore = number("PassingScore").value_or(0);
    r.QuestionNumber = *questions;
    r.Answered = number("Answered").value_or(0);
    r.AnsweredP = number("AnsweredP").value_or(0);
    r.NotAnswered = number("NotAnswered").value_or(0);
    r.NotAnsweredP = number("NotAnsweredP").value_or(0);
    r.Wrong = number("Wrong").value_or(0);
    r.WrongP = number("WrongP").value_or(0);
    r.Correct = *correct;
    r.CorrectP = *correctP;
    r.Passed = *result == 1;
    *record = r;
    return true;
}

ClassResults CollectResults(const QStringList& paths) {
    Collector c;
    for (const QString& path : paths) {
        const QFileInfo info(ResolvePath(path));
        if (!info.exists()) {
            c.result.Problems.append(path + QStringLiteral(": no such file or folder"));
        } else if (info.isDir()) {
            QDirIterator it(info.filePath(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                c.consider(file, it.fileName(), false);
            }
        } else {
            c.consider(info.filePath(), info.fileName(), true);
        }
    }

    // A row names its log, so the two meet on the log's file name; a row
    // whose log was never written can only meet its own copies.
    const auto keyOf = [](const ResultRecord& r) {
        return r.LogFile.isEmpty() ? QString::fromUtf8(FormatResultRow(r)) : QLatin1Char('/') + r.LogFile;
    };
    QSet<QString> seen;
    c.result.Tests.reserve(c.rows.size() + c.logs.size());
    for (ResultRecord& r : c.rows) {
        const QString key = keyOf(r);
        if (!seen.contains(key)) {
            seen.insert(key);
            c.result.Tests.append(std::move(r));
        }
    }
    for (ResultRecord& r : c.logs) {
        const QString key = keyOf(r);
        if (!seen.contains(key)) {
            seen.insert(key);
            c.result.Tests.append(std::move(r));
            ++c.result.FromLogsOnly;
        }
    }
    std::stable_sort(c.result.Tests.begin(), c.result.Tests.end(), newerFirst);
    return c.result;
}

QVector<TestTotals> ComputeTotals(const QVector<ResultRecord>& tests) {
    QMap<QPair<QString, QString>, TestTotals> byTest;
    for (const ResultRecord& r : tests) {
        TestTotals& t = byTest[{r.TestName, r.TestCode}];
        t.TestName = r.TestName;
        t.TestCode = r.TestCode;
        ++t.Count;
        if (r.Passed)
            ++t.Passed;
        t.Scores.append(r.CorrectP);
    }
    QVector<TestTotals> out;
    for (TestTotals t : std::as_const(byTest)) {
        std::sort(t.Scores.begin(), t.Scores.end());
        double sum = 0;
        for (int s : std::as_const(t.Scores))
            sum += s;
        t.Mean = sum / t.Count;
        const qsizetype mid = t.Scores.size() / 2;
        t.Median = t.Scores.size() % 2 ? t.Scores.at(mid) : (t.Scores.at(mid - 1) + t.Scores.at(mid)) / 2.0;
        out.append(t);
    }
    return out;
}

QVector<TestItems> ComputeItems(const QVector<ResultRecord>& tests) {
    QMap<QPair<QString, QString>, QVector<const ResultRecord*>> byTest;
    QMap<QPair<QString, QString>, int> withoutItems;
    for (const ResultRecord& r : tests) {
        const QPair<QString, QString> key{r.TestName, r.TestCode};
        QVector<const ResultRecord*>& list = byTest[key];
        if (r.HasItems)
            list.append(&r);
        else
            ++withoutItems[key];
    }

    QVector<TestItems> out;
    for (auto it = byTest.cbegin(); it != byTest.cend(); ++it) {
        TestItems t;
        t.TestName = it.key().first;
        t.TestCode = it.key().second;
        t.WithoutItems = withoutItems.value(it.key());
        QVector<const ResultRecord*> ranked = it.value();
        t.Examinees = int(ranked.size());
        std::stable_sort(ranked.begin(), ranked.end(), [](const ResultRecord* a, const ResultRecord* b) {
            if (a->CorrectP != b->CorrectP)
                return a->CorrectP > b->CorrectP;
            return newerFirst(*b, *a);  // the earlier test ranks higher
        });
        t.ThirdSize = t.Examinees / 3;

        struct Tally {
            ItemFigures figures;
            int drawn[2] = {0, 0};  // top, bottom third
            int right[2] = {0, 0};
        };
        QMap<int, Tally> byQuestion;
        for (qsizetype i = 0; i < ranked.size(); ++i) {
            const int third = i < t.ThirdSize ? 0 : i >= ranked.size() - t.ThirdSize ? 1 : -1;
            for (const ResultItem& item : ranked.at(i)->Items) {
                Tally& tally = byQuestion[item.QuestionNo];
                tally.figures.QuestionNo = item.QuestionNo;
                ++tally.figures.Drawn;
                if (item.Verdict != 0)
                    ++tally.figures.Answered;
                if (item.Verdict > 0)
                    ++tally.figures.Right;
                if (third >= 0) {
                    ++tally.drawn[third];
                    if (item.Verdict > 0)
                        ++tally.right[third];
                }
            }
        }
        for (Tally tally : std::as_const(byQuestion)) {
            if (tally.drawn[0] > 0 && tally.drawn[1] > 0)
                tally.figures.Discrimination = double(tally.right[0]) / tally.drawn[0] -
                                               double(tally.right[1]) / tally.drawn[1];
            t.Items.append(tally.figures);
        }
        out.append(t);
    }
    return out;
}

}  // namespace calvex
