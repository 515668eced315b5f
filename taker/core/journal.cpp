// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal.h"

#include "catalogue.h"
#include "codepage.h"
#include "filestat.h"
#include "ini.h"
#include "iniindex.h"
#include "paths.h"
#include "savefile.h"
#include "session.h"
#include "testformat.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace calvex {

namespace {

// The last two lines: "[End]", then the SHA-256 of everything before them.
const QByteArray SealLine("[End]\r\nSha256=");

// ---- Texts ------------------------------------------------------------------

QString quoted(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\')
            out += QStringLiteral("\\\\");
        else if (u < 0x20 || u == 0x7f)
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

bool unquoted(const QString& value, QString* out) {
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\')) {
            text += c;
            continue;
        }
        if (i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\\')) {
            text += c;
            ++i;
            continue;
        }
        if (i + 3 >= value.size() || value.at(i + 1) != QLatin1Char('x'))
            return false;
        bool ok = false;
        const int code = value.mid(i + 2, 2).toInt(&ok, 16);
        if (!ok || !(code < 0x20 || code == 0x7f))
            return false;
        text += QChar(code);
        i += 3;
    }
    *out = std::move(text);
    return true;
}

// "" or slot numbers in ascending order joined by ",", as answers are stored.
QString slotsText(const std::array<bool, 8>& marked) {
    QStringList numbers;
    for (int i = 0; i < 8; ++i) {
        if (marked[i])
            numbers.append(QString::number(i + 1));
    }
    return numbers.join(QLatin1Char(','));
}

// Only the exact stored form: "3", "1,3,4"; no blanks, no repeats, ascending.
bool parseSlots(const QString& text, std::array<bool, 8>* marked) {
    std::array<bool, 8> m{};
    if (!text.isEmpty()) {
        const QStringList fields = text.split(QLatin1Char(','));
        int last = 0;
        for (const QString& f : fields) {
            if (f.size() != 1 || f.at(0) < QLatin1Char('1') || f.at(0) > QLatin1Char('8'))
                return false;
            const int slot = f.at(0).unicode() - '0';
            if (slot <= last)
                return false;
            last = slot;
            m[slot - 1] = true;
        }
    }
    *marked = m;
    return true;
}

int markCount(const std::array<bool, 8>& marked) {
    return int(std::count(marked.begin(), marked.end(), true));
}

// ---- Reading ----------------------------------------------------------------

class JournalReader {
public:
    explicit JournalReader(QByteArray bytes) : index_(std::move(bytes)) {}

    // The raw value; false when the key is missing.
    bool raw(const char* section, const QString& key, QString* out) {
        const IniIndex::Entry* e =
            index_.find(IniIndex::foldSection(QLatin1String(section)), IniIndex::foldKey(key));
        if (!e) {
            fail(QStringLiteral("[%1] %2 is missing").arg(QLatin1String(section), key));
            return false;
        }
        *out = e->value;
        return true;
    }
    bool has(const char* section, const QString& key) {
        return index_.find(IniIndex::foldSection(QLatin1String(section)), IniIndex::foldKey(key));
    }

    bool text(const char* section, const char* key, int maxLength, QString* out) {
        QString value;
        if (!raw(section, QLatin1String(key), &value))
            return false;
        if (!unquoted(value, out) || out->size() > maxLength)
            return fail(QStringLiteral("[%1] %2 is not a valid text").arg(QLatin1String(section),
                                                                          QLatin1String(key)));
        return true;
    }

    bool number(const char* section, const char* key, qint64 min, qint64 max, qint64* out) {
        QString value;
        if (!raw(section, QLatin1String(key), &value))
            return false;
        if (!wholeNumber(value, min, max, out))
            return fail(QStringLiteral("[%1] %2 is out of range").arg(QLatin1String(section),
                                                                      QLatin1String(key)));
        return true;
    }

    template <typename T>
    bool number(const char* section, const char* key, qint64 min, qint64 max, T* out) {
        qint64 v = 0;
        if (!number(section, key, min, max, &v))
            return false;
        *out = static_cast<T>(v);
        return true;
    }

    bool flag(const char* section, const char* key, bool* out) {
        qint64 v = 0;
        if (!number(section, key, 0, 1, &v))
            return false;
        *out = v == 1;
        return true;
    }

    static bool wholeNumber(const QString& value, qint64 min, qint64 max, qint64* out) {
        if (value.isEmpty() || value.size() > 20)
            return false;
        for (qsizetype i = 0; i < value.size(); ++i) {
            const QChar c = value.at(i);
            if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && c == QLatin1Char('-')))
                return false;
        }
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        if (!ok || v < min || v > max)
            return false;
        *out = v;
        return true;
    }

    bool fail(const QString& why) {
        if (why_.isEmpty())
            why_ = why;
        return false;
    }
    QString why() const { return why_; }

private:
    IniIndex index_;
    QString why_;
};

bool plainFileName(const QString& name) {
    if (name.isEmpty() || name.size() > 255 || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

// The body under the seal; false when the file is cut or altered: damaged as
// a whole, even where what is left would still read as a journal.
bool unsealedBody(const QByteArray& bytes, QByteArray* body) {
    constexpr qsizetype DigestLine = 64 + 2;
    const qsizetype sealAt = bytes.size() - DigestLine - SealLine.size();
    if (sealAt < 0)
        return false;
    *body = bytes.left(sealAt);
    return bytes.mid(sealAt, SealLine.size()) == SealLine && bytes.endsWith("\r\n") &&
           bytes.mid(sealAt + SealLine.size(), 64) ==
               QCryptographicHash::hash(*body, QCryptographicHash::Sha256).toHex();
}

constexpr int MaxText = 32767;  // the longest text an entry box takes

bool readJournalHead(JournalReader& in, JournalData* d) {
    qint64 version = 0;
    if (!in.number("Journal", "Version", 1, JournalVersion, &version) ||
        !in.flag("Journal", "Ended", &d->Ended))
        return false;
    // Written by stations that record the end in steps; absent before that.
    if (!in.has("Journal", QStringLiteral("LogDate")))
        return true;
    QString date, time;
    in.raw("Journal", QStringLiteral("LogDate"), &date);
    if (!in.raw("Journal", QStringLiteral("LogTime"), &time))
        return false;
    d->LogDate = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    d->LogTime = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
    if (!d->LogDate.isValid() || !d->LogTime.isValid() || !d->Ended)
        return in.fail(QStringLiteral("[Journal] LogDate or LogTime is not valid"));
    return !in.has("Journal", QStringLiteral("LogFile")) ||
           (in.text("Journal", "LogFile", MaxText, &d->LogFile) && !d->LogFile.isEmpty());
}

bool readPersonal(JournalReader& in, Examinee* e) {
    return in.text("Personal", "Name", MaxText, &e->Name) &&
           in.text("Personal", "Adress", MaxText, &e->Address) &&
           in.text("Personal", "Phone", MaxText, &e->Phone) &&
           in.text("Personal", "E-mail", MaxText, &e->Email) &&
           in.text("Personal", "UserCode", MaxText, &e->UserCode) &&
           in.flag("Personal", "Female", &e->Female);
}

bool readTest(JournalReader& in, JournalData* d) {
    TestInfo& t = d->Test;
    if (!in.text("Test", "File", 255, &d->TestFile) ||
        !in.number("Test", "FileSize", 0, std::numeric_limits<qint64>::max(), &d->TestFileSize) ||
        !in.number("Test", "FileTime", std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                   &d->TestFileTimeNs) ||
        !in.text("Test", "TestName", StationCapacity - 1, &t.TestName) ||
        !in.text("Test", "TestCode", 10, &t.TestCode) ||
        !in.number("Test", "QuestionCount", 1, 32767, &t.QuestionCount) ||
        !in.number("Test", "SuggestedTime", -32768, 32767, &t.SuggestedTime) ||
        !in.number("Test", "PassPercent", -32768, 32767, &t.PassPercent) ||
        !in.number("Test", "AskedCount", 1, t.QuestionCount, &t.AskedCount) ||
        !in.number("Test", "TimeLimitSeconds", 1, MaxTimeLimitSeconds, &d->TimeLimitSeconds))
        return false;
    if (!plainFileName(d->TestFile))
        return in.fail(QStringLiteral("[Test] File is not a file name"));
    return true;
}

bool readProgress(JournalReader& in, JournalData* d) {
    QString marked;
    if (!in.number("Progress", "CurrentQuestion", 1, d->Test.AskedCount, &d->CurrentQuestion) ||
        !in.number("Progress", "ElapsedSeconds", 0, std::numeric_limits<qint32>::max(), &d->ElapsedSeconds) ||
        !in.raw("Progress", QStringLiteral("Marked"), &marked))
        return false;
    // A late tick may count past the limit; the time is up either way.
    d->ElapsedSeconds = std::min(d->ElapsedSeconds, d->TimeLimitSeconds);
    if (!parseSlots(marked, &d->Marked))
        return in.fail(QStringLiteral("[Progress] Marked is not a list of answers"));
    return true;
}

bool readQuestions(JournalReader& in, JournalData* d) {
    const TestInfo& t = d->Test;
    const int n = t.AskedCount;
    d->Questions.resize(n);
    std::vector<bool> asked(size_t(t.QuestionCount) + 1, false);
    for (int p = 1; p <= n; ++p) {
        QString line;
        if (!in.raw("Questions", QString::number(p), &line))
            return false;
        const QStringList parts = line.split(QLatin1Char('|'));
        qint64 k = 0, verdict = 0;
        std::array<bool, 8> marks{};
        const QString bad = QStringLiteral("[Questions] position %1 is not valid").arg(p);
        if (parts.size() != 3 || !JournalReader::wholeNumber(parts[0], 1, t.QuestionCount, &k) ||
            !JournalReader::wholeNumber(parts[1], -1, 1, &verdict) || !parseSlots(parts[2], &marks))
            return in.fail(bad);
        // The draw asks question 1 first and no question twice; an answer
        // has a verdict and only an answer has one.
        if ((p == 1 && k != 1) || asked[size_t(k)] || (verdict == 0) != parts[2].isEmpty())
            return in.fail(bad);
        asked[size_t(k)] = true;
        d->Questions[p - 1] = {qint16(k), parts[2], qint16(verdict)};
    }
    if (in.has("Questions", QString::number(n + 1)))
        return in.fail(QStringLiteral("[Questions] holds more positions than AskedCount"));
    return true;
}

bool readBounded(const QString& path, QByteArray* out, QString* why) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        *why = QStringLiteral("not a file");
        return false;
    }
    if (info.size() > MaxJournalBytes) {
        *why = QStringLiteral("larger than a journal can be");
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = f.errorString();
        return false;
    }
    *out = f.read(MaxJournalBytes + 1);
    if (out->size() > MaxJournalBytes) {
        *why = QStringLiteral("larger than a journal can be");
        return false;
    }
    return true;
}

// ---- Writing ----------------------------------------------------------------

// The program folder keeps the journal only where nobody else can write it:
// in a shared one another user could plant a journal under this user's name.
QString programFolderJournal(const StationState& state) {
    return IsPrivateFolder(state.ProgramFolder) ? JoinPath(state.ProgramFolder, JournalFileName())
                                                : QString();
}

QString fallbackJournal(const StationState& state) {
    const QString folder = state.Journal.FallbackFolder;
    if (folder.isEmpty())
        return QString();
    const bool made = !QFileInfo::exists(folder);
    if (!QDir().mkpath(folder))
        return QString();
    if (made)  // the examinee's answers are for nobody else to read
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return JoinPath(NativePath(folder), JournalFileName());
}

// A file we may write our journal to: none there yet, or one of our own.
bool mayWrite(const QString& path) {
    return !QFileInfo::exists(path) && !QFileInfo(path).isSymLink() ? true : IsOwnFile(path);
}

}  // namespace

// ---- Format -----------------------------------------------------------------

QByteArray JournalBytes(const JournalData& d) {
    QStringList lines;
    lines.reserve(40 + d.Questions.size());
    const auto add = [&lines](const char* key, const QString& value) {
        lines.append(QLatin1String(key) + QLatin1Char('=') + value);
    };
    const auto num = [](qint64 v) { return QString::number(v); };
    lines << QStringLiteral("; Calvex: journal of the test in progress at this station.")
          << QStringLiteral("; Written while the test runs, removed when its result log is written.")
          << QStringLiteral("[Journal]");
    add("Version", num(JournalVersion));
    add("Ended", num(d.Ended ? 1 : 0));
    if (d.LogDate.isValid()) {
        add("LogDate", d.LogDate.toString(QStringLiteral("yyyy-MM-dd")));
        add("LogTime", d.LogTime.toString(QStringLiteral("HH:mm:ss")));
        if (!d.LogFile.isEmpty())
            add("LogFile", quoted(d.LogFile));
    }
    lines << QString() << QStringLiteral("[Personal]");
    add("Name", quoted(d.Examinee.Name));
    add("Adress", quoted(d.Examinee.Address));
    add("Phone", quoted(d.Examinee.Phone));
    add("E-mail", quoted(d.Examinee.Email));
    add("UserCode", quoted(d.Examinee.UserCode));
    add("Female", num(d.Examinee.Female ? 1 : 0));
    lines << QString() << QStringLiteral("[Test]");
    add("File", quoted(d.TestFile));
    add("FileSize", num(d.TestFileSize));
    add("FileTime", num(d.TestFileTimeNs));
    add("TestName", quoted(d.Test.TestName));
    add("TestCode", quoted(d.Test.TestCode));
    add("QuestionCount", num(d.Test.QuestionCount));
    add("SuggestedTime", num(d.Test.SuggestedTime));
    add("PassPercent", num(d.Test.PassPercent));
    add("AskedCount", num(d.Test.AskedCount));
    add("TimeLimitSeconds", num(d.TimeLimitSeconds));
    lines << QString() << QStringLiteral("[Progress]");
    add("CurrentQuestion", num(d.CurrentQuestion));
    add("ElapsedSeconds", num(d.ElapsedSeconds));
    add("Marked", slotsText(d.Marked));
    lines << QString() << QStringLiteral("[Questions]")
          << QStringLiteral("; position=question number|verdict|answer");
    for (int p = 0; p < d.Questions.size(); ++p) {
        const AnswerRecord& r = d.Questions[p];
        lines.append(QString::number(p + 1) + QLatin1Char('=') + QString::number(r.QuestionNo) +
                     QLatin1Char('|') + QString::number(r.Verdict) + QLatin1Char('|') + r.Answer);
    }
    lines.append(QString());
    const QByteArray body = EncodeForFile(lines.join(QStringLiteral("\r\n")));
    return body + SealLine + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() +
           "\r\n";
}

bool ParseJournal(const QByteArray& bytes, JournalData* out, QString* error) {
    QByteArray body;
    if (!unsealedBody(bytes, &body)) {
        if (error)
            *error = QStringLiteral("the journal is incomplete or altered");
        return false;
    }
    JournalReader in(body);
    JournalData d;
    if (!readJournalHead(in, &d) || !readPersonal(in, &d.Examinee) || !readTest(in, &d) ||
        !readProgress(in, &d) || !readQuestions(in, &d)) {
        if (error)
            *error = in.why();
        return false;
    }
    *out = std::move(d);
    if (error)
        error->clear();
    return true;
}

JournalData JournalOf(const StationState& state) {
    JournalData d;
    d.Ended = state.Journal.Ended;
    d.Examinee = state.Examinee;
    d.TestFile = state.Journal.TestFile;
    d.TestFileSize = state.Journal.TestFileSize;
    d.TestFileTimeNs = state.Journal.TestFileTimeNs;
    if (const TestInfo* test = state.selectedTest()) {
        d.Test = *test;
        d.Test.FilePath.clear();
    }
    d.Test.AskedCount = qint16(state.QuestionsArray.size());
    d.TimeLimitSeconds = state.TimeLimitSeconds;
    d.Questions = state.QuestionsArray;
    d.CurrentQuestion = state.CurrentQuestion;
    d.ElapsedSeconds = state.ElapsedSeconds;
    d.Marked = state.Journal.Marked;
    d.LogDate = state.Journal.LogDate;
    d.LogTime = state.Journal.LogTime;
    d.LogFile = state.Journal.LogPath;
    return d;
}

int AnsweredCount(const JournalData& data) {
    return int(std::count_if(data.Questions.begin(), data.Questions.end(),
                             [](const AnswerRecord& r) { return !r.Answer.isEmpty(); }));
}

// ---- Writing while a test runs ---------------------------------------------

namespace {
// A name part of letters, digits, "-", "." and "_" only.
QString namePart(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                           (u >= '0' && u <= '9') || u == '-' || u == '.' || u == '_';
        if (!plain)
            c = QLatin1Char('_');
    }
    text.truncate(64);
    return text;
}
}  // namespace

QString JournalFileName() {
    QString user;
    for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
        user = qEnvironmentVariable(variable);
        if (!user.isEmpty())
            break;
    }
    QString name = QStringLiteral("calvex-journal");
    for (const QString& part : {namePart(QSysInfo::machineHostName()), namePart(user)}) {
        if (!part.isEmpty())
            name += QLatin1Char('-') + part;
    }
    return name + QStringLiteral(".ini");
}

void BeginJournal(StationState& state) {
    JournalRun& j = state.Journal;
    const QString fallback = j.FallbackFolder;
    j = JournalRun();
    j.FallbackFolder = fallback;
    const TestInfo* test = state.selectedTest();
    if (!test)
        return;
    const FileIdentity id = StatFile(QFile::encodeName(test->FilePath));
    j.TestFile = QFileInfo(test->FilePath).fileName();
    j.TestFileSize = id.size;
    j.TestFileTimeNs = id.mtimeNs;
    j.Active = !j.TestFile.isEmpty();
}

bool SaveJournal(StationState& state) {
    JournalRun& j = state.Journal;
    if (!j.Active || !state.selectedTest() || state.QuestionsArray.isEmpty())
        return false;
    const QByteArray bytes = JournalBytes(JournalOf(state));
    if (!j.Path.isEmpty() && bytes == j.Written)
        return true;
    QStringList targets;
    if (!j.Path.isEmpty())
        targets.append(j.Path);
    for (const QString& t : {programFolderJournal(state), fallbackJournal(state)}) {
        if (!t.isEmpty() && !targets.contains(t))
            targets.append(t);
    }
    for (const QString& target : targets) {
        // Never in place of someone else's file.
        if (!mayWrite(target) || !WriteFileAtomically(target, bytes))
            continue;
        // An older journal left elsewhere would be found first next time.
        if (!j.Path.isEmpty() && j.Path != target && IsOwnFile(j.Path))
            QFile::remove(j.Path);
        j.Path = target;
        j.Written = bytes;
        return true;
    }
    return false;
}

bool EndJournal(StationState& state) {
    if (!state.Journal.Active)
        return false;
    state.Journal.Ended = true;
    return SaveJournal(state);
}

void FinishJournal(StationState& state) {
    JournalRun& j = state.Journal;
    if (!j.Active || state.ResultLogPath.isEmpty())
        return;
    if (!j.Path.isEmpty() && IsOwnFile(j.Path))
        QFile::remove(j.Path);
    const QString fallback = j.FallbackFolder;
    j = JournalRun();
    j.FallbackFolder = fallback;
}

// ---- Start-up ---------------------------------------------------------------

QString FindJournal(const QString& programFolder, const QString& fallbackFolder) {
    for (const QString& folder : {IsPrivateFolder(programFolder) ? programFolder : QString(),
                                  fallbackFolder}) {
        if (folder.isEmpty())
            continue;
        // Another user's file under this user's name is not offered, not
        // set aside and not removed: it is simply not ours.
        const QString path = JoinPath(NativePath(folder), JournalFileName());
        if (IsOwnFile(path))
            return path;
    }
    return QString();
}

QString UserJournalFolder() {
#ifdef Q_OS_UNIX
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Calvex");
#else
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
#endif
}

namespace {

// The stored answer and the marked slots of a question fit what the file
// shows: the slots are shown answers, and one-answer questions have one.
bool fitsQuestion(const std::array<bool, 8>& marked, const QuestionValues& v) {
    for (int i = 0; i < 8; ++i) {
        if (marked[i] && v.Answers[i].isEmpty())
            return false;
    }
    return v.Type != 0 || markCount(marked) <= 1;
}

bool checkAgainstFile(JournalData& d, const QString& testPath, QString* why) {
    const std::optional<CatalogueValues> listed = ReadCatalogueValues(testPath);
    if (!listed) {
        *why = QStringLiteral("the test file names no test");
        return false;
    }
    const TestInfo& t = d.Test;
    if (listed->TestName != t.TestName || listed->TestCode != t.TestCode ||
        listed->QuestionCount != t.QuestionCount || listed->PassPercent != t.PassPercent) {
        *why = QStringLiteral("the journal does not match the test file");
        return false;
    }
    for (int p = 1; p <= d.Questions.size(); ++p) {
        AnswerRecord& r = d.Questions[p - 1];
        const bool current = p == d.CurrentQuestion;
        if (r.Answer.isEmpty() && !(current && markCount(d.Marked) > 0))
            continue;
        const QuestionValues v = ReadQuestionValues(testPath, r.QuestionNo);
        std::array<bool, 8> stored{};
        parseSlots(r.Answer, &stored);
        if (!fitsQuestion(stored, v) || (current && !fitsQuestion(d.Marked, v))) {
            *why = QStringLiteral("the answer at position %1 does not fit its question").arg(p);
            return false;
        }
        if (!r.Answer.isEmpty()) {
            const Judgement j = JudgeAnswer(v.Type, stored, v.CA);
            r.Verdict = j.Verdict;
        }
    }
    return true;
}

}  // namespace

JournalReview ReviewJournal(const QString& path, const QString& testsFolder) {
    JournalReview r;
    QByteArray bytes;
    if (!readBounded(path, &bytes, &r.Why) || !ParseJournal(bytes, &r.Data, &r.Why)) {
        r.Status = JournalStatus::Damaged;
        return r;
    }
    const QString folder = FindTestsFolder(testsFolder);
    const QString testPath =
        folder.isEmpty() ? QString() : ResolvePath(JoinPath(folder, r.Data.TestFile));
    const FileIdentity id =
        testPath.isEmpty() ? FileIdentity() : StatFile(QFile::encodeName(testPath));
    if (id.exists)
        r.TestPath = NativePath(testPath);
    if (!r.Data.LogFile.isEmpty()) {
        r.Status = JournalStatus::Recorded;
        return r;
    }
    if (r.Data.Ended) {
        r.Status = JournalStatus::Ended;
        return r;
    }
    if (!id.exists) {
        r.Status = JournalStatus::TestChanged;
        r.Why = QStringLiteral("the test file is gone");
        return r;
    }
    if (id.size != r.Data.TestFileSize || id.mtimeNs != r.Data.TestFileTimeNs) {
        r.Status = JournalStatus::TestChanged;
        r.Why = QStringLiteral("the test file has changed");
        return r;
    }
    if (!checkAgainstFile(r.Data, r.TestPath, &r.Why)) {
        r.Status = JournalStatus::Damaged;
        return r;
    }
    r.Status = JournalStatus::Continue;
    return r;
}

void RestoreJournal(const JournalReview& review, const QString& journalPath, bool resume,
                    StationState& state) {
    const JournalData& d = review.Data;
    state.Examinee = d.Examinee;
    TestInfo info = d.Test;
    info.FilePath = review.TestPath.isEmpty()
                        ? JoinPath(state.TestsFolder, d.TestFile)
                        : review.TestPath;
    state.TestCatalogue = {info};
    state.SelectedTest = 1;
    state.TimeLimitSeconds = d.TimeLimitSeconds;
    state.QuestionsArray = d.Questions;
    state.CurrentQuestion = d.CurrentQuestion;
    state.ElapsedSeconds = d.ElapsedSeconds;

    JournalRun& j = state.Journal;
    const QString fallback = j.FallbackFolder;
    j = JournalRun();
    j.FallbackFolder = fallback;
    j.Active = true;
    j.Ended = d.Ended || !resume;
    j.Resume = resume;
    j.Path = journalPath;
    j.TestFile = d.TestFile;
    j.TestFileSize = d.TestFileSize;
    j.TestFileTimeNs = d.TestFileTimeNs;
    if (resume)
        j.Marked = d.Marked;
    j.LogDate = d.LogDate;
    j.LogTime = d.LogTime;
    j.LogPath = d.LogFile;
    j.RecordAgain = d.LogDate.isValid();
}

QString SetJournalAside(const QString& path, const QDateTime& now) {
    const QString target = path + QLatin1Char('.') +
                           now.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                           QStringLiteral(".old");
    if (!IsOwnFile(path) || !mayWrite(target))
        return QString();
    QFile::remove(target);
    return QFile::rename(path, target) ? target : QString();
}

}  // namespace calvex
