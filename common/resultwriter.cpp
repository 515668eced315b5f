// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultwriter.h"

#include "codepage.h"
#include "filestat.h"
#include "paths.h"
#include "savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

namespace calvex {

// Builds the text log of a finished test, checks that a record's figures agree and stores the log
// and the table row in one folder. RecordResultIn is the whole path: it derives the file name stem
// and the bytes from the record, looks for an earlier log when resuming, otherwise writes one
// under the next free name, and then adds the row. The log comes first because the row carries its
// file name. Resuming works only while the same record gives the same stem and bytes, so both must
// depend on nothing but the record. The record is not checked on this path; ResultRecordProblem
// does that separately.
QString ResultFileStem(const QString& examineeName, const QDate& date, const QTime& time) {
    QString name = examineeName;
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        if (u < 32 || u == '\\' || u == '/' || u == ':' || u == '*' || u == '?' || u == '"' ||
            u == '<' || u == '>' || u == '|' || u == 127)
            c = QLatin1Char('_');
    }
    // A file name holds at most 255 bytes, and the atomic write adds a
    // suffix to it for its temporary file, the name rule a number: a long
    // name is cut so the result file can still be written.
    constexpr int MaxNameBytes = 200;
    int bytes = 0, keep = 0;
    while (keep < name.size()) {
        // A surrogate pair is measured and kept as one, so the cut cannot split a character. Sizes
        // are in UTF-8: a letter of two bytes fits 100 times into the 200.
        const bool pair = name.at(keep).isHighSurrogate() && keep + 1 < name.size() &&
                          name.at(keep + 1).isLowSurrogate();
        const int width = pair ? 2 : 1;
        const int size = int(name.mid(keep, width).toUtf8().size());
        if (bytes + size > MaxNameBytes)
            break;
        bytes += size;
        keep += width;
    }
    name.truncate(keep);
    // The stem goes down to the second. Two tests with the same name and second share it and are
    // told apart by the number ResultLogName adds.
    return name + QLatin1Char(' ') + date.toString(QStringLiteral("MMddyy")) + QLatin1Char(' ') +
           time.toString(QStringLiteral("HHmmss"));
}

// Number 1 is the plain name; the second file of a stem ends in " (2).log".
QString ResultLogName(const QString& stem, int number) {
    return number <= 1 ? stem + QStringLiteral(".log")
                       : stem + QStringLiteral(" (%1).log").arg(number);
}

// Copies the figures except AnsweredWrong, for which a record has no field; it is got back as
// Answered - Correct.
void SetResultFigures(ResultRecord* r, const Figures& f) {
    r->PassingScore = f.PassingScore;
    r->QuestionNumber = f.QuestionNumber;
    r->Answered = f.Answered;
    r->AnsweredP = f.AnsweredP;
    r->NotAnswered = f.NotAnswered;
    r->NotAnsweredP = f.NotAnsweredP;
    r->Wrong = f.Wrong;
    r->WrongP = f.WrongP;
    r->Correct = f.Correct;
    r->CorrectP = f.CorrectP;
    r->Passed = f.Passed;
}

namespace {

// As the table keeps a text: on one line.
QString oneLine(QString text) {
    // The pair goes first, or one line end would become two blanks.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// A fixed-width text: cut or padded with blanks to exactly width characters.
QString fixedWidth(const QString& text, int width) {
    // Both steps are needed, since leftJustified pads a short text but does not cut a long one:
    // two characters at width 10 get eight blanks.
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

QString percent(int v) { return QString::number(v) + QLatin1Char('%'); }

}  // namespace

// Leaves out the time and the questions asked. Values pass through oneLine where they are free
// text, so that a line end in a name cannot start a line that reads as another key.
QString ResultLogText(const ResultRecord& r) {
    const QStringList lines{
        QStringLiteral("[Personal]"),
        QStringLiteral("Name=") + oneLine(r.Name),
        QStringLiteral("Adress=") + oneLine(r.Address),
        QStringLiteral("Phone=") + oneLine(r.Phone),
        QStringLiteral("E-mail=") + oneLine(r.Email),
        QStringLiteral("UserCode=") + oneLine(r.UserCode),
        QString(),
        QStringLiteral("[Test]"),
        QStringLiteral("Date=") + r.Date.toString(QStringLiteral("MM-dd-yyyy")),
        QStringLiteral("TestName=") + fixedWidth(oneLine(r.TestName), 255),
        QStringLiteral("TestCode=") + fixedWidth(oneLine(r.TestCode), 10),
        QStringLiteral("PassingScore=") + percent(r.PassingScore),
        QStringLiteral("QuestionNumber=") + QString::number(r.QuestionNumber),
        QStringLiteral("Answered=") + QString::number(r.Answered),
        QStringLiteral("AnsweredP=") + percent(r.AnsweredP),
        QStringLiteral("NotAnswered=") + QString::number(r.NotAnswered),
        QStringLiteral("NotAnsweredP=") + percent(r.NotAnsweredP),
        QStringLiteral("Wrong=") + QString::number(r.Wrong),
        QStringLiteral("WrongP=") + percent(r.WrongP),
        QStringLiteral("Correct=") + QString::number(r.Correct),
        QStringLiteral("CorrectP=") + percent(r.CorrectP),
        QStringLiteral("Result=") + QString::number(r.Passed ? 1 : 0),
    };
    return lines.join(QStringLiteral("\r\n"));
}

// Adds the last line end, which the join leaves off.
QByteArray LogFileBytes(const QString& text) {
    return EncodeForFile(text + QStringLiteral("\r\n"));
}

// Gives the first problem found, or an empty string when the record is consistent. Later checks
// build on the earlier ones.
QString ResultRecordProblem(const ResultRecord& r) {
    if (!r.Date.isValid() || !r.Time.isValid())
        return QStringLiteral("no date and time");
    const int n = r.QuestionNumber;
    if (n < 1 || n > 32767)
        return QStringLiteral("the number of questions is out of range");
    // Leaves 0 <= Correct <= Answered <= n, so the count of wrong answers taken below cannot be
    // negative.
    if (r.Correct < 0 || r.Correct > n || r.Answered < r.Correct || r.Answered > n)
        return QStringLiteral("the counts do not fit the number of questions");
    if (r.PassingScore < -32768 || r.PassingScore > 32767)
        return QStringLiteral("the passing score is out of range");
    // Works out the figures again on a copy and compares whole records, so only a figure can
    // differ. With 50 questions, 40 answered and 29 correct, the record must say 21 wrong, 10 not
    // answered, and 58, 42, 80 and 20 percent for correct, wrong, answered and not answered.
    ResultRecord expected = r;
    SetResultFigures(&expected, ComputeFigures(n, r.Correct, r.Answered - r.Correct, r.PassingScore));
    if (expected != r)
        return QStringLiteral("the figures do not follow from the counts");
    if (r.HasItems) {
        if (r.Items.size() != n)
            return QStringLiteral("the questions are not as many as asked");
        QSet<int> asked;
        int right = 0, answered = 0;
        for (const ResultItem& item : r.Items) {
            if (item.QuestionNo < 1 || asked.contains(item.QuestionNo))
                return QStringLiteral("a question is out of range or asked twice");
            asked.insert(item.QuestionNo);
            // An empty answer must have verdict 0, and a given answer must not.
            if (item.Answer.isEmpty() != (item.Verdict == 0))
                return QStringLiteral("a verdict does not fit its answer");
            right += item.Verdict > 0 ? 1 : 0;
            answered += item.Verdict != 0 ? 1 : 0;
        }
        if (right != r.Correct || answered != r.Answered)
            return QStringLiteral("the verdicts do not add up to the counts");
    }
    return QString();
}

QString WriteResultLog(const QString& folder, const QString& stem, const QByteArray& bytes,
                       QString* error, int mode) {
    QString reason;
    for (int number = 1; number <= MaxLogNameNumber; ++number) {
        const QString path = JoinPath(folder, ResultLogName(stem, number));
        // Set anew for each name, so an earlier taken name cannot hide a failure of another kind.
        bool taken = false;
        if (WriteNewFile(path, bytes, &reason, &taken, mode)) {
            if (error)
                error->clear();
            return path;
        }
        // Only a taken name is worth another number; any other failure ends the search, and its
        // reason is reported.
        if (!taken)
            break;
    }
    if (error)
        *error = reason;
    return QString();
}

namespace {

// Plain stat() and open(), which go by the effective group: the setgid
// writer's real group may not see into its folder (QFileInfo asks access()).
bool holdsExactly(const QString& path, const QByteArray& bytes) {
    // Comparing sizes first spares opening a file that cannot match.
    const FileIdentity id = StatFile(QFile::encodeName(path));
    if (!id.exists || id.size != bytes.size())
        return false;
    QFile f(path);
    // Asks for one byte more than expected, so a file that has grown since the size was taken does
    // not pass.
    return f.open(QIODevice::ReadOnly) && f.read(bytes.size() + 1) == bytes;
}

}  // namespace

QString FindResultLog(const QString& folder, const QString& stem, const QByteArray& bytes,
                      const QString& preferredName) {
    // The earlier name counts only if the name rule gives it for this stem; otherwise it is not
    // opened.
    if (!preferredName.isEmpty()) {
        const QString preferred = JoinPath(folder, preferredName);
        for (int number = 1; number <= MaxLogNameNumber; ++number) {
            if (ResultLogName(stem, number) != preferredName)
                continue;
            if (holdsExactly(preferred, bytes))
                return preferred;
            // Each number gives a different name, so no later one can match. The search below
            // still follows.
            break;
        }
    }
    for (int number = 1; number <= MaxLogNameNumber; ++number) {
        const QString path = JoinPath(folder, ResultLogName(stem, number));
        // WriteResultLog hands out numbers in order, so the first unused one ends the search. A
        // log beyond a gap is found only through preferredName.
        if (!StatFile(QFile::encodeName(path)).exists)
            break;
        if (holdsExactly(path, bytes))
            return path;
    }
    return QString();
}

bool TableHasRowFor(const QString& tablePath, const QString& logFile) {
    QFile f(tablePath);
    // An empty name would match the empty log field of another row, so it is never looked for. A
    // table that does not open counts as having no row.
    if (logFile.isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    // Rows start "Date,Time,LogFile,"; a row is one line. Only the start of
    // each line is looked at.
    constexpr qint64 Start = 4096;
    // Written just as the row holds it, quotes included, with a comma on either side, so that
    // a.log is not found in aa.log.
    const QByteArray field = (QLatin1Char(',') + CsvField(logFile) + QLatin1Char(',')).toUtf8();
    while (!f.atEnd()) {
        QByteArray line = f.readLine(Start);
        const bool whole = line.endsWith('\n');
        const qsizetype first = line.indexOf(',');
        const qsizetype second = first < 0 ? -1 : line.indexOf(',', first + 1);
        if (second >= 0 && line.mid(second, field.size()) == field)
            return true;
        // Reads off the rest of a long line, or a piece from its middle would be taken for the
        // start of a row.
        while (!whole && !f.atEnd() && !(line = f.readLine(Start)).endsWith('\n')) {
        }
    }
    return false;
}

RecordOutcome RecordResultIn(const QString& folder, const ResultRecord& record, bool resume,
                             const QString& preferredName,
                             const std::function<void(const QString&, bool)>& logWritten, int logMode) {
    RecordOutcome out;
    const QString stem = ResultFileStem(record.Name, record.Date, record.Time);
    const QByteArray bytes = LogFileBytes(ResultLogText(record));
    // Without resume no search is made, and an identical earlier log leads to a new one under the
    // next number.
    if (resume)
        out.LogPath = FindResultLog(folder, stem, bytes, preferredName);
    out.LogFound = !out.LogPath.isEmpty();
    if (!out.LogFound)
        out.LogPath = WriteResultLog(folder, stem, bytes, &out.LogError, logMode);
    // No log, no row: LogError holds the reason and the table is not touched.
    if (out.LogPath.isEmpty())
        return out;
    // Told before the row is tried, so the caller knows where the log is even if the row then
    // fails.
    if (logWritten)
        logWritten(out.LogPath, out.LogFound);
    AddResultRowIn(folder, record, resume, &out);
    return out;
}

bool AddResultRowIn(const QString& folder, const ResultRecord& record, bool resume,
                    RecordOutcome* out) {
    ResultRecord row = record;
    // The bare file name, without the folder. Without a log the field stays empty, and the row is
    // then appended even on resume.
    row.LogFile = out->LogPath.isEmpty() ? QString() : QFileInfo(out->LogPath).fileName();
    const QString table = JoinPath(folder, QLatin1String(ResultTableFile));
    out->TablePath.clear();
    out->TableError.clear();
    out->RowFound = resume && TableHasRowFor(table, row.LogFile);
    if (out->RowFound ||
        AppendToFileLocked(table, ResultTableHeader(), FormatResultRow(row), &out->TableError)) {
        // Set only once the row is there, so an empty TablePath means it is not.
        out->TablePath = table;
        return true;
    }
    return false;
}

}  // namespace calvex
