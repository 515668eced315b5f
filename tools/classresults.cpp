// SPDX-License-Identifier: GPL-3.0-or-later
#include "classresults.h"

#include "filestat.h"
#include "iniindex.h"
#include "paths.h"
#include "testformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace calvex {

namespace {

// A log is a few hundred bytes; a results table grows by one row per test.
// Anything larger is no file of ours, and is not read into memory.
constexpr qint64 MaxLogBytes = 64 * 1024;
constexpr qint64 MaxTableBytes = 512ll * 1024 * 1024;

// Two-digit groups of text from position at; -1 when one is no number.
int twoDigits(const QString& text, qsizetype at) {
    // at and at + 1 must both lie within text. Only '0' to '9' count, not the digits of other
    // scripts.
    const char16_t a = text.at(at).unicode(), b = text.at(at + 1).unicode();
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return -1;
    return (a - '0') * 10 + (b - '0');
}

// The log's "Date" value, mm-dd-yyyy.
QDate logDate(const QString& text) {
    // The length is tested first, so the fixed positions used here and below exist.
    if (text.size() != 10 || text.at(2) != QLatin1Char('-') || text.at(5) != QLatin1Char('-'))
        return QDate();
    const int century = twoDigits(text, 6), year = twoDigits(text, 8);
    // Only the year needs a test, being put together from two groups; a month or day of -1 makes
    // the QDate invalid by itself. "03-07-2021" gives 7 March 2021.
    if (century < 0 || year < 0)
        return QDate();
    return QDate(century * 100 + year, twoDigits(text, 0), twoDigits(text, 3));
}

// A log's name without ".log" and without the " (2)" a station adds when
// the first name is taken.
QString logStem(const QString& fileName) {
    QString stem = fileName;
    if (stem.endsWith(QLatin1String(".log"), Qt::CaseInsensitive))
        stem.chop(4);
    if (stem.endsWith(QLatin1Char(')'))) {
        const qsizetype open = stem.lastIndexOf(QLatin1String(" ("));
        // At least one digit has to stand between " (" and ")", and nothing but digits: "x (2)" is
        // cut to "x", while "x ()" and "x (a)" stay whole.
        bool number = open >= 0 && open + 2 < stem.size() - 1;
        for (qsizetype i = open + 2; number && i < stem.size() - 1; ++i)
            number = stem.at(i).unicode() >= '0' && stem.at(i).unicode() <= '9';
        if (number)
            stem.truncate(open);
    }
    return stem;
}

// The date and time a log's name ends in: "... mmddyy hhmmss[ (n)].log".
void nameStamp(const QString& fileName, QDate* date, QTime* time) {
    constexpr int Stamp = 13;  // "mmddyy hhmmss"
    const QString stem = logStem(fileName);
    // Without a stamp date and time are left as they were, and ReadResultLog starts them out
    // invalid. The size is tested before the blank is looked for, since a shorter stem has no such
    // position.
    if (!fileName.endsWith(QLatin1String(".log"), Qt::CaseInsensitive) || stem.size() < Stamp ||
        stem.at(stem.size() - Stamp + 6) != QLatin1Char(' '))
        return;
    const qsizetype at = stem.size() - Stamp;
    int v[6];
    for (int i = 0; i < 6; ++i) {
        // v becomes month, day, year, hour, minute, second. The first three groups begin at 0, 2
        // and 4, the others at 7, 9 and 11, past the blank at 6: "030721 141500" gives 2021-03-07
        // 14:15:00.
        v[i] = twoDigits(stem, at + (i < 3 ? 2 * i : 2 * i + 1));
        if (v[i] < 0)
            return;
    }
    *date = QDate(2000 + v[2], v[0], v[1]);
    *time = QTime(v[3], v[4], v[5]);
}

// Returns false so that a caller can store the reason and leave in one statement; whyNot may be
// null.
bool fail(QString* whyNot, const QString& why) {
    if (whyNot)
        *whyNot = why;
    return false;
}

// One number of a log's [Test] section: "75%" or "75".
struct LogNumber {
    // present without whole means a value that is no whole number, such as "7.5". text keeps the
    // value as written, for the message.
    bool present = false;
    bool whole = false;
    qint64 value = 0;
    QString text;
};

LogNumber logNumber(IniIndex& index, const std::string& section, const char* key) {
    LogNumber n;
    const IniIndex::Entry* e = index.find(section, IniIndex::foldKey(QLatin1String(key)));
    if (!e || !e->hasValue)
        return n;
    n.present = true;
    n.text = e->value;
    QString digits = e->value;
    if (digits.endsWith(QLatin1Char('%')))
        digits.chop(1);
    // whole turns false for text that is no number and for a number beyond 64 bits. "75%" gives
    // the value 75, with text still "75%".
    n.value = digits.toLongLong(&n.whole);
    return n;
}

// Why a test's counts or percent are out of range, or "".
QString figuresRangeFault(qint64 questionNumber, qint64 correct, qint64 correctP) {
    // The number of questions comes first because it is the limit for Correct in the next test and
    // the divisor in ResultFiguresFault.
    if (questionNumber < 1 || questionNumber > MaxQuestions)
        return QStringLiteral("QuestionNumber=%1 is not a number of questions").arg(questionNumber);
    if (correct < 0 || correct > questionNumber)
        return QStringLiteral("Correct=%1 is not a count from 0 to QuestionNumber=%2").arg(correct).arg(questionNumber);
    if (correctP < 0 || correctP > 100)
        return QStringLiteral("CorrectP=%1% is not a percent from 0 to 100").arg(correctP);
    return QString();
}

// The fields a log must hold to count, read and checked; "" or why not.
QString readLogNumbers(IniIndex& index, const std::string& test, ResultRecord* r, bool* passKnown) {
    // The code below goes by these positions: n[0] to n[2] are the figures with a range, n[3] is
    // the result.
    const char* const required[] = {"QuestionNumber", "Correct", "CorrectP", "Result"};
    LogNumber n[4];
    QStringList missing;
    for (int i = 0; i < 4; ++i) {
        n[i] = logNumber(index, test, required[i]);
        if (!n[i].present)
            missing.append(QLatin1String(required[i]));
    }
    // All four keys are looked up before this, so one message names everything that is missing.
    if (!missing.isEmpty())
        return QStringLiteral("cut short: no ") + missing.join(QStringLiteral(", "));
    for (int i = 0; i < 4; ++i) {
        if (!n[i].whole)
            return QStringLiteral("%1=%2 is not a whole number").arg(QLatin1String(required[i]), n[i].text);
    }
    // The ranges are ResultFiguresFault's; a figure beyond int is outside
    // every one of them, and is told so before it is narrowed.
    for (int i = 0; i < 3; ++i) {
        if (n[i].value < std::numeric_limits<int>::min() || n[i].value > std::numeric_limits<int>::max())
            return figuresRangeFault(n[0].value, n[1].value, n[2].value);
    }
    if (n[3].value != 0 && n[3].value != 1)
        return QStringLiteral("Result=%1 is neither 0 nor 1").arg(n[3].text);
    r->QuestionNumber = int(n[0].value);
    r->Correct = int(n[1].value);
    r->CorrectP = int(n[2].value);
    r->Passed = n[3].value == 1;

    // Reads a field that a log may lack. A value that is absent, not whole or beyond 16 bits
    // leaves the record's field as it was and does not refuse the log.
    const auto optional = [&](const char* key, int* value) {
        const LogNumber v = logNumber(index, test, key);
        if (v.whole && v.value >= -32768 && v.value <= 32767) {
            *value = int(v.value);
            return true;
        }
        return false;
    };
    *passKnown = optional("PassingScore", &r->PassingScore);
    // Only for PassingScore is the outcome kept: without that score, Result cannot be checked
    // against the percent.
    optional("Answered", &r->Answered);
    optional("AnsweredP", &r->AnsweredP);
    optional("NotAnswered", &r->NotAnswered);
    optional("NotAnsweredP", &r->NotAnsweredP);
    optional("Wrong", &r->Wrong);
    optional("WrongP", &r->WrongP);
    return QString();
}

}  // namespace

bool NewerFirst(const ResultRecord& a, const ResultRecord& b) {
    if (a.Date != b.Date)
        return a.Date > b.Date;
    // A test without a time counts as taken at midnight, so it comes after the later tests of its
    // day.
    const QTime ta = a.Time.isValid() ? a.Time : QTime(0, 0);
    const QTime tb = b.Time.isValid() ? b.Time : QTime(0, 0);
    if (ta != tb)
        return ta > tb;
    // From here on ties are broken in rising order, by name and then by log file, so that the
    // order depends on the tests and not on where they were found.
    if (a.Name != b.Name)
        return a.Name < b.Name;
    return a.LogFile < b.LogFile;
}

QString TestLabel(const QString& testName, const QString& testCode) {
    return testCode.isEmpty() ? testName : testName + QStringLiteral(" (") + testCode + QLatin1Char(')');
}

QString TestTaken(const ResultRecord& r) {
    QString when = r.Date.toString(QStringLiteral("yyyy-MM-dd"));
    if (r.Time.isValid())
        when += QLatin1Char(' ') + r.Time.toString(QStringLiteral("HH:mm:ss"));
    return r.Name + QStringLiteral(", ") + when;
}

QString ResultFiguresFault(const ResultRecord& r, bool checkResult) {
    // Has to come first: it makes sure that QuestionNumber is at least 1 before the divisions
    // below.
    if (const QString fault = figuresRangeFault(r.QuestionNumber, r.Correct, r.CorrectP); !fault.isEmpty())
        return fault;
    // Stations count the percent in whole numbers; the first ones divided in
    // floating point, which can fall one short (29 of 50 gave 57).
    const int exact = int(qint64(r.Correct) * 100 / r.QuestionNumber);
    // Both ways cut the fraction off: 2 of 3 gives 66, not 67. For 29 of 50 exact is 58 and
    // floating is 57, so either is accepted and 59 is a fault.
    const int floating = int(double(r.Correct) / r.QuestionNumber * 100);
    if (r.CorrectP != exact && r.CorrectP != floating)
        return QStringLiteral("CorrectP=%1% does not follow from Correct=%2 of QuestionNumber=%3 (%4%)")
            .arg(r.CorrectP)
            .arg(r.Correct)
            .arg(r.QuestionNumber)
            .arg(exact);
    // Reaching the score is enough: 75 with a PassingScore of 75 has to be a pass. ReadResultLog
    // asks for this test only when the log gave a usable PassingScore; checkRow does not ask for
    // it.
    if (checkResult && r.Passed != (r.CorrectP >= r.PassingScore))
        return QStringLiteral("Result=%1 does not follow from CorrectP=%2% and PassingScore=%3%")
            .arg(r.Passed ? 1 : 0)
            .arg(r.CorrectP)
            .arg(r.PassingScore);
    return QString();
}

bool ReadResultLog(const QByteArray& bytes, const QString& fileName, ResultRecord* record, QString* whyNot) {
    IniIndex index(bytes);
    static const std::string personal = IniIndex::foldSection(QStringLiteral("Personal"));
    static const std::string test = IniIndex::foldSection(QStringLiteral("Test"));
    // A [Personal] section without a [Test] section is taken for a log that breaks off; with
    // neither, the file is taken for something else.
    if (!index.hasSection(test))
        return fail(whyNot, index.hasSection(personal) ? QStringLiteral("cut short: no [Test] section")
                                                       : QStringLiteral("not a result log (no [Test] section)"));
    // An absent key and a key without a value both give an empty text, and neither refuses the log
    // by itself.
    const auto text = [&](const std::string& section, const char* key) {
        const IniIndex::Entry* e = index.find(section, IniIndex::foldKey(QLatin1String(key)));
        return e && e->hasValue ? e->value : QString();
    };

    // Filled here and handed over at the end, so a refused log leaves the caller's record
    // unchanged.
    ResultRecord r;
    const QString date = text(test, "Date");
    r.Date = logDate(date);
    QDate nameDate;
    // The time comes from the name alone and stays invalid when the name has no stamp. The date in
    // the name is used only when the Date value is not a valid one.
    nameStamp(fileName, &nameDate, &r.Time);
    if (!r.Date.isValid())
        r.Date = nameDate;
    if (!r.Date.isValid())
        return fail(whyNot, QStringLiteral("no date: Date=%1 is not mm-dd-yyyy and the name holds none").arg(date));
    bool passKnown = false;
    const QString wrong = readLogNumbers(index, test, &r, &passKnown);
    if (!wrong.isEmpty())
        return fail(whyNot, wrong);
    if (const QString fault = ResultFiguresFault(r, passKnown); !fault.isEmpty())
        return fail(whyNot, fault);

    // Table rows refer to their log by this name, so pairing the two depends on it.
    r.LogFile = fileName;
    r.Name = text(personal, "Name");
    r.Address = text(personal, "Adress");
    r.Phone = text(personal, "Phone");
    r.Email = text(personal, "E-mail");
    r.UserCode = text(personal, "UserCode");
    r.TestName = text(test, "TestName");
    r.TestCode = text(test, "TestCode");
    *record = r;
    return true;
}

namespace {

struct FoundLog {
    ResultRecord record;
    QString path;
    // Set when a row has taken this log; take counts the logs still without it as tests of their
    // own.
    bool paired = false;
};

struct FoundRow {
    ResultRecord record;
    QString table;   // the path of its table
    QString folder;  // the folder of its table, where its log belongs
};

// Where a log lies: its folder and its name, as one key.
QString placeKey(const QString& folder, const QString& fileName) {
    return folder + QLatin1Char('/') + fileName;
}

QString permissionDenied(const QString& path) {
    QString line = path + QStringLiteral(": permission denied");
    // The package's folders belong to the group teachers are put in; a new
    // member has the group only from the next login.
    if (QFileInfo(path).group() == QLatin1String("calvex"))
        line += QStringLiteral(" (a user just added to group calvex must log in again)");
    return line;
}

class Collector {
public:
    // collect reads and sorts what it finds, but pairs nothing, since a log may turn up after the
    // table that names it. take does the pairing and moves the result out, so it is called once,
    // after collect.
    void collect(const QStringList& paths);
    ClassResults take();

private:
    void scanFolder(const QString& root);
    void consider(const QFileInfo& file, bool named);
    void readTable(const QString& path, const QByteArray& bytes, bool named);
    void readLog(const QString& path, const QByteArray& bytes, bool named);
    bool checkRow(FoundRow& row);
    int logBeside(const FoundRow& row);
    void addLog(FoundLog log, const QString& place);
    QString missingLog(const FoundRow& row) const;
    void pairGroup(const QVector<int>& group, int log);
    void pairElsewhere(int row);
    void keepRow(int row);
    bool isCopy(const ResultRecord& row);

    // Logs are only appended, so the indexes kept in logAt_ and logsNamed_ stay valid.
    QVector<FoundLog> logs_;
    QVector<FoundRow> rows_;
    QHash<QString, int> logAt_;               // by place
    QHash<QString, QVector<int>> logsNamed_;  // by file name
    QHash<QString, QString> badLogs_;         // place: why the log there is not counted
    // Keeps a file that is reached by two paths, such as a link and its target, from being counted
    // twice.
    QSet<QPair<quint64, quint64>> seen_;  // device and inode of every file read
    // One flag for each entry of rows_, set up in take. It is true once the row is counted or
    // found to be a copy.
    QVector<bool> rowDone_;
    QSet<QByteArray> counted_;  // the rows counted, as written
    // True once counted_ has been filled; from then on keepRow has to keep the set up to date.
    bool countedKnown_ = false;
    ClassResults result_;
};

void Collector::collect(const QStringList& paths) {
    for (const QString& path : paths) {
        const QFileInfo info(ResolvePath(path));
        // A path that does not exist becomes a problem, and the other paths are still collected.
        if (!info.exists())
            result_.Problems.append(path + QStringLiteral(": no such file or folder"));
        else if (info.isDir())
            scanFolder(info.filePath());
        else
            consider(info, true);
    }
}

void Collector::scanFolder(const QString& root) {
    // A queue instead of recursion: folders are taken from the front and their subfolders added at
    // the end, so depth costs no stack.
    QStringList pending{root};
    while (!pending.isEmpty()) {
        const QString folder = pending.takeFirst();
        const QFileInfo self(folder);
        // Listing a folder takes the read right, reaching the files in it the execute right. A
        // closed folder is reported and the search goes on with the others.
        if (!self.isReadable() || !self.isExecutable()) {
            result_.Problems.append(permissionDenied(folder));
            continue;
        }
        // Sorted by name, so that an unchanged folder is read in the same order each time.
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (entry.isDir()) {
                // A linked folder is not entered: a link to a parent folder could send the search
                // round in circles. A link to a file is considered like the file.
                if (!entry.isSymLink())
                    pending.append(entry.filePath());
            } else {
                consider(entry, false);
            }
        }
    }
}

// named: the file was asked for by name, so not being ours is a problem.
void Collector::consider(const QFileInfo& file, bool named) {
    const QString path = file.filePath();
    const QString name = file.fileName();
    const bool asLog = name.endsWith(QLatin1String(".log"), Qt::CaseInsensitive);
    const bool asTable = name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    // In a folder, a file with neither suffix is only counted as passed over; one asked for by
    // name is read whatever it is called.
    if (!named && !asLog && !asTable) {
        ++result_.PassedOver;
        return;
    }
    // Being too large is a problem for a file asked for by name and a note for one met in a
    // folder. A file that cannot be read is a problem either way.
    QStringList& complaints = named ? result_.Problems : result_.Notes;
    QByteArray bytes;
    FileIdentity id;
    const QByteArray encoded = QFile::encodeName(path);
    const qint64 limit = asLog ? MaxLogBytes : MaxTableBytes;
    if (!ReadFileBytes(encoded, &bytes, &id, limit)) {
        // The failed read does not say why, so the size is looked up afterwards to tell a file
        // over the limit from one that cannot be read.
        const FileIdentity seen = StatFile(encoded);
        if (seen.exists && seen.size > limit)
            complaints.append(path + (asLog ? QStringLiteral(": not counted: too large for a result log")
                                            : QStringLiteral(": too large for a result log or results table")));
        else if (file.exists() && !file.isReadable())
            result_.Problems.append(permissionDenied(path));
        else
            result_.Problems.append(path + QStringLiteral(": cannot read"));
        return;
    }
    // The identity comes with the read, so a second path to the same file is read as well and its
    // bytes are then dropped.
    if (seen_.contains({id.device, id.inode}))
        return;
    seen_.insert({id.device, id.inode});
    // A file with neither suffix goes to readTable, which can still try it as a log.
    if (asLog)
        readLog(path, bytes, named);
    else
        readTable(path, bytes, named);
}

void Collector::readTable(const QString& path, const QByteArray& bytes, bool named) {
    QVector<ResultRecord> table;
    QVector<SkippedRow> skipped;
    QString error;
    if (!ParseResultTable(bytes, &table, &error, nullptr, &skipped)) {
        // A file named as a log or neither: perhaps a log after all.
        ResultRecord log;
        // This second try is only for a file asked for by name, and only within the size allowed
        // for a log. The record read here is just a test of the content.
        if (named && !path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) &&
            bytes.size() <= MaxLogBytes && ReadResultLog(bytes, QFileInfo(path).fileName(), &log)) {
            // Parses the bytes once more, because readLog also enters the log under its place,
            // where rows look for it.
            readLog(path, bytes, named);
            return;
        }
        (named ? result_.Problems : result_.Notes)
            .append(path + (named ? QStringLiteral(": not a result log or results table")
                                  : QStringLiteral(": not counted: ") + error));
        return;
    }
    for (const SkippedRow& row : std::as_const(skipped)) {
        const QString line = path + QStringLiteral(": line %1: ").arg(row.Line);
        // A row still being written is expected while a test ends, so it has a list of its own
        // apart from the notes.
        if (row.Unfinished)
            result_.InProgress.append(line + QStringLiteral("a row still being written is left out"));
        else
            result_.Notes.append(line + QStringLiteral("the row is not counted: ") + row.Why);
    }
    // Absolute, as in readLog: placeKey has to give the same key from both sides, or a row would
    // not find the log beside its table.
    const QString folder = QFileInfo(path).absolutePath();
    for (ResultRecord& r : table) {
        FoundRow row{std::move(r), path, folder};
        // checkRow may take the questions off the row, so it works on the row that is stored.
        if (checkRow(row))
            rows_.append(std::move(row));
    }
}

void Collector::readLog(const QString& path, const QByteArray& bytes, bool named) {
    FoundLog log;
    QString why;
    const QFileInfo info(path);
    const QString place = placeKey(info.absolutePath(), info.fileName());
    if (!ReadResultLog(bytes, info.fileName(), &log.record, &why)) {
        (named ? result_.Problems : result_.Notes).append(path + QStringLiteral(": not counted: ") + why);
        // Kept so that missingLog can tell a row naming this log why it does not count.
        badLogs_.insert(place, why);
        return;
    }
    log.path = path;
    addLog(std::move(log), place);
}

void Collector::addLog(FoundLog log, const QString& place) {
    // Both entries use the index that the log gets from the append at the end, so they have to be
    // made before it.
    logAt_.insert(place, int(logs_.size()));
    logsNamed_[log.record.LogFile].append(int(logs_.size()));
    logs_.append(std::move(log));
}

// A row whose figures cannot be the station's is not counted; one whose
// questions do not add up to its counts is counted without them.
bool Collector::checkRow(FoundRow& row) {
    ResultRecord& r = row.record;
    const QString fault = ResultFiguresFault(r, false);
    if (!fault.isEmpty()) {
        result_.Notes.append(row.table + QStringLiteral(": the row of ") + TestTaken(r) +
                             QStringLiteral(" is not counted: ") + fault);
        return false;
    }
    if (!r.HasItems)
        return true;
    int right = 0, answered = 0;
    QSet<int> asked;
    for (const ResultItem& item : std::as_const(r.Items)) {
        // A verdict above 0 is right, 0 is not answered, and below 0 is answered but not right:
        // verdicts 1, -1 and 0 give one right and two answered.
        right += item.Verdict > 0;
        answered += item.Verdict != 0;
        asked.insert(item.QuestionNo);
    }
    // asked is a set, so it is smaller than the list when a question number comes twice. An
    // Answered of 0 is not compared with the verdicts.
    if (r.Items.size() != r.QuestionNumber || right != r.Correct || asked.size() != r.Items.size() ||
        (r.Answered != 0 && answered != r.Answered)) {
        result_.Notes.append(row.table + QStringLiteral(": the row of ") + TestTaken(r) +
                             QStringLiteral(": its questions do not agree with its counts; counted without them"));
        r.HasItems = false;
        r.Items.clear();
    }
    return true;
}

// ---- rows and logs --------------------------------------------------------------

bool sameTest(const ResultRecord& row, const ResultRecord& log) {
    // Blanks around the test's name and code do not count, but the person's name and code must
    // match exactly. The time is not compared, and the figures are left to countsDiffer.
    return row.Name == log.Name && row.UserCode == log.UserCode && row.Date == log.Date &&
           row.TestName.trimmed() == log.TestName.trimmed() && row.TestCode.trimmed() == log.TestCode.trimmed();
}

// The counts in which a log and its row differ: "" when they agree.
QString countsDiffer(const ResultRecord& row, const ResultRecord& log) {
    const struct {
        const char* name;
        int inRow, inLog;
    } counts[] = {
        {"QuestionNumber", row.QuestionNumber, log.QuestionNumber},
        {"Correct", row.Correct, log.Correct},
        {"CorrectP", row.CorrectP, log.CorrectP},
        {"Answered", row.Answered, log.Answered},
        {"Result", row.Passed ? 1 : 0, log.Passed ? 1 : 0},
    };
    QStringList differ;
    // A difference reads "Correct 8 in the log, 9 in the row"; several are joined with "; ".
    for (const auto& c : counts) {
        if (c.inRow != c.inLog)
            differ.append(QStringLiteral("%1 %2 in the log, %3 in the row")
                              .arg(QLatin1String(c.name))
                              .arg(c.inLog)
                              .arg(c.inRow));
    }
    return differ.join(QStringLiteral("; "));
}

// The log beside a row's table under the name the row gives, read now when
// the folder was not searched; -1 when there is none.
int Collector::logBeside(const FoundRow& row) {
    const QString key = placeKey(row.folder, row.record.LogFile);
    // A log that is already known at this place is used as it is, without another read.
    if (const auto it = logAt_.constFind(key); it != logAt_.cend())
        return it.value();
    const QString path = QDir(row.folder).filePath(row.record.LogFile);
    QByteArray bytes;
    FileIdentity id;
    // A file read before but not known at this place was refused or came in by another path, and
    // is not taken again. Nothing is reported here: the row goes on to pairElsewhere.
    if (!ReadFileBytes(QFile::encodeName(path), &bytes, &id, MaxLogBytes) || seen_.contains({id.device, id.inode}))
        return -1;
    seen_.insert({id.device, id.inode});
    FoundLog log;
    QString why;
    if (!ReadResultLog(bytes, row.record.LogFile, &log.record, &why)) {
        // missingLog quotes this reason if the row finds no other log.
        badLogs_.insert(key, why);
        return -1;
    }
    log.path = path;
    // Entered just like a log from the search, so if no row takes it, take counts it as a test of
    // its own.
    addLog(std::move(log), key);
    return int(logs_.size() - 1);
}

// Rows of one table that name the same log: the one the log agrees with
// meets it; the others are tests whose log it is not.
void Collector::pairGroup(const QVector<int>& group, int log) {
    // The reference holds because nothing below appends to logs_.
    FoundLog& found = logs_[log];
    int match = -1;
    // The whole group is first searched for a row that agrees in full, so that an earlier row with
    // other counts does not take the log from it.
    for (int i : group) {
        if (sameTest(rows_[i].record, found.record) && countsDiffer(rows_[i].record, found.record).isEmpty()) {
            match = i;
            break;
        }
    }
    // Failing that, the first row of the same test takes the log in spite of other counts. The
    // note gives the difference, and the row's figures are the ones counted.
    if (match < 0) {
        for (int i : group) {
            if (sameTest(rows_[i].record, found.record)) {
                match = i;
                result_.Notes.append(found.path + QStringLiteral(" disagrees with its row in ") + rows_[i].table +
                                     QStringLiteral(": ") + countsDiffer(rows_[i].record, found.record));
                break;
            }
        }
    }
    // Without a match the log stays free for a row of another table, or to be counted alone. The
    // group's rows are not marked done, so pairElsewhere sees them next.
    if (match < 0 || found.paired)
        return;
    found.paired = true;
    // Only the row is counted, not the log as well, so the two make one test.
    keepRow(match);
}

// A row whose log is not beside its table: a log of that name elsewhere that
// no other row took and that says the same, or none.
void Collector::pairElsewhere(int row) {
    const FoundRow& r = rows_[row];
    // Full agreement is asked for here, with no second choice as in pairGroup: away from the
    // table, an equal file name says little about whose log it is.
    for (int i : logsNamed_.value(r.record.LogFile)) {
        FoundLog& log = logs_[i];
        if (!log.paired && sameTest(r.record, log.record) && countsDiffer(r.record, log.record).isEmpty()) {
            log.paired = true;
            keepRow(row);
            return;
        }
    }
    if (isCopy(r.record)) {
        rowDone_[row] = true;  // a copy of a row counted already
        return;
    }
    // The test still counts without its log; the note says what became of the log.
    result_.Notes.append(r.table + QStringLiteral(": the row of ") + TestTaken(r.record) + missingLog(r));
    keepRow(row);
}

QString Collector::missingLog(const FoundRow& r) const {
    if (r.record.LogFile.isEmpty())
        return QStringLiteral(" has no result log (none was written)");
    const QString named = QStringLiteral(" names the log \"%1\", which ").arg(r.record.LogFile);
    const QString place = placeKey(r.folder, r.record.LogFile);
    // Relies on logBeside having run for this place, as that is what enters a log, or the reason
    // against it, when the folder was not searched.
    if (logAt_.contains(place))
        return named + QStringLiteral("holds another finished test");
    if (const auto bad = badLogs_.constFind(place); bad != badLogs_.cend())
        return named + QStringLiteral("is not counted: ") + bad.value();
    return named + QStringLiteral("is not there");
}

// Rows are compared as written only once some row has not met its log.
bool Collector::isCopy(const ResultRecord& row) {
    // The first call formats the rows counted so far. When every row meets the log beside its
    // table, this work is not done at all.
    if (!countedKnown_) {
        for (const ResultRecord& kept : std::as_const(result_.Tests))
            counted_.insert(FormatResultRow(kept));
        countedKnown_ = true;
    }
    return counted_.contains(FormatResultRow(row));
}

void Collector::keepRow(int row) {
    rowDone_[row] = true;
    // Before the set is filled nothing needs adding, since isCopy starts from the whole of
    // result_.Tests.
    if (countedKnown_)
        counted_.insert(FormatResultRow(rows_[row].record));
    result_.Tests.append(rows_[row].record);
}

ClassResults Collector::take() {
    // fill also gives the list its size, one flag for each row.
    rowDone_.fill(false, rows_.size());
    QHash<QString, QVector<int>> byLog;  // rows by the place of their log, in file order
    QStringList order;
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        // A row that names no log has nothing to meet beside its table and waits for the second
        // pass.
        if (rows_[i].record.LogFile.isEmpty())
            continue;
        const QString key = placeKey(rows_[i].folder, rows_[i].record.LogFile);
        // A QHash has no order of its own, so the keys are listed as first met. Otherwise the
        // order of the notes could change from run to run.
        if (!byLog.contains(key))
            order.append(key);
        byLog[key].append(int(i));
    }
    for (const QString& key : std::as_const(order)) {
        const QVector<int>& group = byLog[key];
        // The rows of a group share their folder and log name, so the first can stand for all of
        // them.
        if (const int log = logBeside(rows_[group.front()]); log >= 0)
            pairGroup(group, log);
    }
    // Runs after the groups have had the logs beside their tables, so that a row from another
    // folder does not take a log before the row it lies next to.
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        if (!rowDone_[i])
            pairElsewhere(int(i));
    }
    // Comes last, when no more rows can take a log. Two rows that met their logs and a third log
    // without a row give three tests, with FromLogsOnly at 1.
    for (const FoundLog& log : std::as_const(logs_)) {
        if (!log.paired) {
            result_.Tests.append(log.record);
            ++result_.FromLogsOnly;
        }
    }
    // Stable, so tests that NewerFirst holds to be equal keep the order in which they were
    // counted.
    std::stable_sort(result_.Tests.begin(), result_.Tests.end(), NewerFirst);
    return std::move(result_);
}

}  // namespace

ClassResults CollectResults(const QStringList& paths) {
    Collector c;
    c.collect(paths);
    return c.take();
}

}  // namespace calvex
