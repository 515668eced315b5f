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
#include <QRegularExpression>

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
    void consider(const QFileInfo& info, bool named) {
        const QString path = info.filePath();
        const QString suffix = info.suffix().toLower();
        const bool asLog = suffix == QLatin1String("log");
        const bool asTable = suffix == QLatin1String("csv");
        if (!named && !asLog && !asTable)
            return;
        const qint64 limit = asLog ? MaxLogBytes : MaxTableBytes;
        if (info.size() > limit) {
            if (named || asTable)
                result.Problems.append(QStringLiteral("%1: too large for a result log or results table").arg(path));
            return;
        }
        QByteArray bytes;
        FileIdentity id;
        if (!ReadFileBytes(QFile::encodeName(path), &bytes, &id)) {
            result.Problems.append(QStringLiteral("%1: cannot read").arg(path));
            return;
        }
        if (!asLog) {
            QVector<ResultRecord> table;
            int skipped = 0;
            if (ParseResultTable(bytes, &table, nullptr, &skipped)) {
                rows += table;
                if (skipped > 0)
                    result.Problems.append(
                        path + QStringLiteral(": %1 row(s) left out (incomplete or not readable)").arg(skipped));
                return;
            }
        }
        if (!asTable && bytes.size() <= MaxLogBytes) {
            ResultRecord log;
            if (ReadResultLog(bytes, info.fileName(), &log)) {
                logs.append(log);
                return;
            }
        }
        if (named)
            result.Problems.append(QStringLiteral("%1: not a result log or results table").arg(path));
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
    static const QRegularExpression stamp(QStringLiteral("(\\d\\d)(\\d\\d)(\\d\\d) (\\d\\d)(\\d\\d)(\\d\\d)\\.log$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = stamp.match(fileName);
    r.Date = QDate::fromString(text(test, "Date"), QStringLiteral("MM-dd-yyyy"));
    if (m.hasMatch()) {
        r.Time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!r.Date.isValid())
            r.Date = QDate(2000 + m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    }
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
            c.result.Problems.append(QStringLiteral("%1: no such file or folder").arg(path));
        } else if (info.isDir()) {
            QDirIterator it(info.filePath(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                c.consider(it.fileInfo(), false);
            }
        } else {
            c.consider(info, true);
        }
    }

    // A row names its log, so the two meet on the log's file name; a row
    // whose log was never written can only meet its own copies.
    const auto keyOf = [](const ResultRecord& r) {
        return r.LogFile.isEmpty() ? QString::fromUtf8(FormatResultRow(r)) : QLatin1Char('/') + r.LogFile;
    };
    QSet<QString> seen;
    for (const ResultRecord& r : std::as_const(c.rows)) {
        const QString key = keyOf(r);
        if (!seen.contains(key)) {
            seen.insert(key);
            c.result.Tests.append(r);
        }
    }
    for (const ResultRecord& r : std::as_const(c.logs)) {
        const QString key = keyOf(r);
        if (!seen.contains(key)) {
            seen.insert(key);
            c.result.Tests.append(r);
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
