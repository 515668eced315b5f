// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolcommands.h"

#include "filestat.h"
#include "imginfo.h"
#include "ini.h"
#include "moodlexml.h"
#include "password.h"
#include "outputpath.h"
#include "paths.h"
#include "questionbank.h"
#include "resultscommand.h"
#include "savefile.h"
#include "secretinput.h"
#include "testcheck.h"
#include "testformat.h"
#include "textutil.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace calvex {

namespace {

constexpr int BadInput = 2;
constexpr int MaxCapacity = 1 << 20;

int fail(QTextStream& err, const QString& message) {
    err << "calvextool: " << message << '\n';
    err.flush();
    return BadInput;
}

// Why a file cannot be read, or "" when it can. A name in another case, or
// with "\" separators, is found as the readers find it.
QString unreadable(const QString& path) {
    QString reason;
    switch (WhyUnread(path, &reason)) {
    case Unread::Missing: return QStringLiteral("%1: no such file").arg(path);
    case Unread::NotAFile: return QStringLiteral("%1: not a file").arg(path);
    case Unread::CannotOpen: return QStringLiteral("%1: cannot read: %2").arg(path, reason);
    default: return QString();
    }
}

// The readers take a file beyond their size bound as missing; say so rather
// than print defaults as if the file held nothing.
QString tooLarge(const QString& path) {
    return WhyUnread(path) == Unread::TooLarge ? TooLargeText() : QString();
}

bool keyMissing(const QString& section, const QString& key, const QString& file) {
    return GetPrivateProfileString(section, key, QStringLiteral("*"), StationCapacity, file) ==
               QLatin1String("*") &&
           GetPrivateProfileString(section, key, QString(), StationCapacity, file).isEmpty();
}

// ---- ini ----------------------------------------------------------------------

int runIni(const ToolArguments& a, ToolIo& io) {
    const QStringList& positional = a.Positional;
    const QString defaultValue = a.Values.value(QStringLiteral("--default"));
    int capacity = StationCapacity;
    if (a.Values.contains(QStringLiteral("--size"))) {
        bool ok = false;
        capacity = a.Values.value(QStringLiteral("--size")).toInt(&ok);
        if (!ok || capacity < 1 || capacity > MaxCapacity)
            return fail(io.Err, QStringLiteral("--size must be a whole number from 1 to %1").arg(MaxCapacity));
    }
    if (positional.size() != 3)
        return fail(io.Err, QStringLiteral("ini needs FILE SECTION KEY"));
    const QString why = unreadable(positional.at(0));
    if (!why.isEmpty())
        return fail(io.Err, why);
    if (const QString large = tooLarge(positional.at(0)); !large.isEmpty())
        return fail(io.Err, QStringLiteral("%1: not read: %2").arg(positional.at(0), large));
    io.Out << GetPrivateProfileString(positional.at(1), positional.at(2), defaultValue, capacity,
                                   positional.at(0))
        << '\n';
    return 0;
}

// ---- show ---------------------------------------------------------------------

struct ShownQuestion {
    int number = 0;
    QuestionValues values;
    QList<int> correct;
    QString picture;  // resolved; "" when the value is empty
    bool picturePresent = false;
};

ShownQuestion showQuestion(const QString& file, int k) {
    ShownQuestion q;
    q.number = k;
    q.values = ReadQuestionValues(file, k);
    const auto correct = CorrectAnswers(q.values.Type, q.values.CA);
    for (int i = 1; i <= 8; ++i) {
        if (correct[i])
            q.correct.append(i);
    }
    if (!q.values.Picture.isEmpty()) {
        q.picture = ResolvePicturePath(file, q.values.Picture);
        q.picturePresent = QFileInfo(q.picture).isFile();
    }
    return q;
}

void printText(const QString& file, const std::optional<CatalogueValues>& listed,
               const QString& whyNot, const CatalogueValues& general,
               const QList<ShownQuestion>& questions, QTextStream& out) {
    out << "File: " << file << '\n';
    if (listed)
        out << "Catalogue: " << CatalogueLine(listed->TestName, listed->TestCode) << '\n';
    else
        out << "Catalogue: " << whyNot << '\n';
    out << "TestName: " << general.TestName << '\n'
        << "TestCode: " << general.TestCode << '\n'
        << "QuestionCount: " << general.QuestionCount << '\n'
        << "SuggestedTime: " << general.SuggestedTime << '\n'
        << "PassPercent: " << general.PassPercent << '\n';
    for (const ShownQuestion& q : questions) {
        out << '\n' << "Q" << q.number << ": " << q.values.Question << '\n';
        out << "  Type: " << q.values.Type << (q.values.Type == 0 ? " (one answer)" : " (more answers)")
            << '\n';
        for (int i = 0; i < 8; ++i) {
            if (!q.values.Answers[i].isEmpty())
                out << "  " << (i + 1) << ") " << q.values.Answers[i] << '\n';
        }
        QStringList correct;
        for (int n : q.correct)
            correct.append(QString::number(n));
        out << "  Correct: " << (correct.isEmpty() ? QStringLiteral("none") : correct.join(QLatin1Char(',')))
            << '\n';
        if (q.picture.isEmpty())
            out << "  Picture: none\n";
        else
            out << "  Picture: " << q.picture << (q.picturePresent ? " (present)" : " (missing)") << '\n';
    }
}

void printJson(const std::optional<CatalogueValues>& listed, const CatalogueValues& general,
               const QList<ShownQuestion>& questions, QTextStream& out) {
    QJsonObject root;
    root.insert(QStringLiteral("catalogue"),
                listed ? QJsonValue(CatalogueLine(listed->TestName, listed->TestCode)) : QJsonValue(QJsonValue::Null));
    root.insert(QStringLiteral("TestName"), general.TestName);
    root.insert(QStringLiteral("TestCode"), general.TestCode);
    root.insert(QStringLiteral("QuestionCount"), general.QuestionCount);
    root.insert(QStringLiteral("SuggestedTime"), general.SuggestedTime);
    root.insert(QStringLiteral("PassPercent"), general.PassPercent);
    QJsonArray list;
    for (const ShownQuestion& q : questions) {
        QJsonObject o;
        o.insert(QStringLiteral("number"), q.number);
        o.insert(QStringLiteral("Question"), q.values.Question);
        o.insert(QStringLiteral("Type"), q.values.Type);
        QJsonObject answers;
        for (int i = 0; i < 8; ++i) {
            if (!q.values.Answers[i].isEmpty())
                answers.insert(QString::number(i + 1), q.values.Answers[i]);
        }
        o.insert(QStringLiteral("answers"), answers);
        QJsonArray correct;
        for (int n : q.correct)
            correct.append(n);
        o.insert(QStringLiteral("correct"), correct);
        o.insert(QStringLiteral("picture"),
                 q.picture.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(q.picture));
        o.insert(QStringLiteral("picture_present"), q.picturePresent);
        list.append(o);
    }
    root.insert(QStringLiteral("questions"), list);
    out << QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

int runShow(const ToolArguments& a, ToolIo& io) {
    const QStringList& positional = a.Positional;
    const bool json = a.Flags.contains(QStringLiteral("--json"));
    if (positional.size() != 1)
        return fail(io.Err, QStringLiteral("show needs exactly one FILE"));
    const QString file = positional.at(0);
    const QString why = unreadable(file);
    if (!why.isEmpty())
        return fail(io.Err, why);
    if (const QString large = tooLarge(file); !large.isEmpty())
        return fail(io.Err, QStringLiteral("%1: not a test: %2").arg(file, large));
    const QString general = QStringLiteral("General");
    if (keyMissing(general, QStringLiteral("TestName"), file) &&
        keyMissing(general, QStringLiteral("QuestionCount"), file))
        return fail(io.Err, QStringLiteral("%1: not a test (no TestName or QuestionCount in [General])")
                             .arg(file));

    QString whyNot;
    const std::optional<CatalogueValues> listed = ReadCatalogueValues(file, &whyNot);
    const CatalogueValues values = ReadGeneralValues(file);
    QList<ShownQuestion> questions;
    for (int k = 1; k <= values.QuestionCount; ++k)
        questions.append(showQuestion(file, k));

    if (json)
        printJson(listed, values, questions, io.Out);
    else
        printText(file, listed, whyNot, values, questions, io.Out);
    return 0;
}

// ---- imginfo ------------------------------------------------------------------

int runImgInfo(const ToolArguments& a, ToolIo& io) {
    if (a.Positional.isEmpty())
        return fail(io.Err, QStringLiteral("imginfo needs at least one FILE"));
    int status = 0;
    for (const QString& file : a.Positional) {
        const QString why = unreadable(file);
        if (!why.isEmpty()) {
            status = fail(io.Err, why);
            continue;
        }
        clsImgInfo info;
        info.ReadImageInfo(ResolvePath(file));
        io.Out << file << '\t' << info.ImageType() << '\t' << info.Width() << '\t' << info.Height()
            << '\t' << int(info.Depth()) << '\n';
    }
    return status;
}

// ---- hash-password --------------------------------------------------------------

int runHashPassword(const ToolArguments& a, ToolIo& io) {
    if (!a.Positional.isEmpty())
        return fail(io.Err, QStringLiteral("unknown argument %1").arg(a.Positional.constFirst()));
    int iterations = DefaultPasswordIterations;
    if (a.Values.contains(QStringLiteral("--iterations"))) {
        bool ok = false;
        iterations = a.Values.value(QStringLiteral("--iterations")).toInt(&ok);
        if (!ok || iterations < MinPasswordIterations || iterations > MaxPasswordIterations)
            return fail(io.Err, QStringLiteral("--iterations must be a whole number from %1 to %2")
                                 .arg(MinPasswordIterations)
                                 .arg(MaxPasswordIterations));
    }
    QString password, again, error;
    if (!io.ReadSecret(QStringLiteral("Password: "), &password, &error))
        return fail(io.Err, error);
    if (password.isEmpty())
        return fail(io.Err, QStringLiteral("an empty password locks nothing"));
    if (io.RepeatSecret) {
        if (!io.ReadSecret(QStringLiteral("Repeat password: "), &again, &error))
            return fail(io.Err, error);
        if (again != password)
            return fail(io.Err, QStringLiteral("the passwords differ"));
    }
    const QString setting = PasswordHashSetting(password, iterations);
    if (setting.isEmpty())
        return fail(io.Err, QStringLiteral("the password could not be hashed"));
    io.Out << "Password=" << setting << '\n';
    return 0;
}

// ---- results ------------------------------------------------------------------

int runResults(const ToolArguments& a, ToolIo& io) {
    ResultsRequest request;
    request.Paths = a.Positional;
    request.Csv = a.Flags.contains(QStringLiteral("--csv"));
    request.Items = a.Flags.contains(QStringLiteral("--items"));
    request.Html = a.Values.value(QStringLiteral("--html"));
    request.Tests = a.Values.value(QStringLiteral("--tests"));
    if (a.Values.contains(QStringLiteral("--html")) && request.Html.isEmpty())
        return fail(io.Err, QStringLiteral("--html needs a FILE"));
    if (a.Values.contains(QStringLiteral("--tests")) && request.Tests.isEmpty())
        return fail(io.Err, QStringLiteral("--tests needs a FOLDER"));
    request.Force = a.Flags.contains(QStringLiteral("--force"));
    return RunResults(request, io.Out, io.Err);
}

// ---- check --------------------------------------------------------------------

// Exit status: 0 clean or warnings only, 1 errors, 2 a file could not be read.
int runCheck(const ToolArguments& a, ToolIo& io) {
    if (a.Positional.isEmpty())
        return fail(io.Err, QStringLiteral("check needs at least one FILE or FOLDER"));
    QStringList files;
    bool unreadableFile = false;
    for (const QString& path : a.Positional) {
        const QFileInfo info(ResolvePath(path));
        if (!info.isDir()) {
            files.append(path);
            continue;
        }
        QStringList found;
        QDirIterator it(info.filePath(), {QStringLiteral("*.tst")}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(it.next());
        if (found.isEmpty()) {
            fail(io.Err, path + QStringLiteral(": no test files (*.tst)"));
            unreadableFile = true;
        }
        found.sort();
        files += found;
    }

    int errors = 0, warnings = 0;
    for (const QString& file : std::as_const(files)) {
        const CheckReport report = CheckTestFile(file);
        if (!report.readable) {
            fail(io.Err, file + QStringLiteral(": ") + report.whyNot);
            unreadableFile = true;
            continue;
        }
        for (const CheckFinding& f : report.findings)
            io.Out << FindingLine(file, f) << '\n';
        errors += report.errors();
        warnings += report.warnings();
    }
    io.Out << files.size() << " test file(s): " << errors << " error(s), " << warnings << " warning(s)\n";
    return unreadableFile ? BadInput : errors > 0 ? 1 : 0;
}

// ---- import and export ---------------------------------------------------------

// A bank of a few thousand questions is a few megabytes; Moodle XML holds
// its pictures too.
constexpr qint64 MaxBankBytes = 64ll * 1024 * 1024;

// --true-false "TEXT,TEXT", or the station's own texts; "" or what is wrong.
QString trueFalseOption(const ToolArguments& a, TrueFalseTexts* texts) {
    const QString option = QStringLiteral("--true-false");
    QString error;
    if (a.Values.contains(option) && !ParseTrueFalseTexts(a.Values.value(option), texts, &error))
        return error;
    return QString();
}

// The bank in bytes read in its format; "" or why the file is refused whole.
QString readBank(const QString& format, const QByteArray& bytes, const TrueFalseTexts& trueFalse,
                 MoodleImport* read) {
    if (format == QLatin1String("moodlexml")) {
        *read = ReadMoodleXml(bytes, trueFalse);
        return read->error;
    }
    const QString text = DecodeBankText(bytes);
    read->bank = format == QLatin1String("aiken") ? ReadAiken(text) : ReadGift(text, trueFalse);
    return QString();
}

// One line per question left out or imported with a note, in input order.
void printBankNotes(const QString& input, const BankImport& bank, QTextStream& out) {
    QVector<std::pair<BankNote, bool>> lines;
    for (const BankNote& note : bank.skipped)
        lines.append({note, true});
    for (const BankNote& note : bank.notes)
        lines.append({note, false});
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& x, const auto& y) { return x.first.line < y.first.line; });
    for (const auto& [note, skipped] : lines)
        out << input << ':' << note.line << (skipped ? ": skipped, " : ": imported; ") << note.reason << ": \""
            << note.excerpt << "\"\n";
}

// The import's input and output as given, checked; "" or what is wrong.
QString importFiles(const ToolArguments& a, QString* input, QString* output, QString* format) {
    *output = a.Values.value(QStringLiteral("-o"));
    if (a.Positional.size() != 2 || output->isEmpty())
        return QStringLiteral("import needs aiken, gift or moodlexml, IN and -o OUT.tst");
    *format = a.Positional.at(0);
    *input = a.Positional.at(1);
    if (!QStringList{QStringLiteral("aiken"), QStringLiteral("gift"), QStringLiteral("moodlexml")}.contains(*format))
        return QStringLiteral("unknown format %1 (aiken, gift or moodlexml)").arg(*format);
    if (const QString why = unreadable(*input); !why.isEmpty())
        return why;
    return OutputRefusal(*output, {*input}, a.Flags.contains(QStringLiteral("--force")));
}

int runImport(const ToolArguments& a, ToolIo& io) {
    QString input, output, format;
    if (const QString wrong = importFiles(a, &input, &output, &format); !wrong.isEmpty())
        return fail(io.Err, wrong);
    TrueFalseTexts trueFalse;
    if (const QString bad = trueFalseOption(a, &trueFalse); !bad.isEmpty())
        return fail(io.Err, bad);
    QByteArray bytes;
    FileIdentity id;
    if (!ReadFileBytes(QFile::encodeName(ResolvePath(input)), &bytes, &id, MaxBankBytes))
        return fail(io.Err, input + QStringLiteral(": too large for a question bank"));

    MoodleImport read;
    if (const QString refused = readBank(format, bytes, trueFalse, &read); !refused.isEmpty())
        return fail(io.Err, input + QStringLiteral(": ") + refused);
    BankImport& bank = read.bank;
    printBankNotes(input, bank, io.Out);
    if (bank.questions.size() > MaxQuestions) {
        io.Out << input << ": only the first " << MaxQuestions << " questions fit a test; "
               << bank.questions.size() - MaxQuestions << " left out\n";
        bank.questions.resize(MaxQuestions);
    }
    if (bank.questions.isEmpty())
        return fail(io.Err, input + QStringLiteral(": no question could be imported; nothing written"));

    TestDocument doc;
    const QString name = a.Values.value(QStringLiteral("--name"));
    doc.TestName = name.isEmpty() ? CutExtension(ExtractFileName(input)) : name;
    doc.Questions = bank.questions;
    QString error;
    // The pictures first, so the test never names one that is not there.
    if (!StoreBankPictures(output, read.pictures, &doc.Questions, &error))
        return fail(io.Err, error);
    // The editor's save: the same bytes through the same writer.
    if (!WriteFileAtomically(output, EncodeTestFile(doc, QDateTime::currentDateTime(), output), &error,
                             WriteMode::InPlaceFallback))
        return fail(io.Err, error);
    io.Out << output << ": " << bank.questions.size() << " question(s) imported, " << bank.skipped.size()
           << " skipped\n";
    return 0;
}

int runExport(const ToolArguments& a, ToolIo& io) {
    const QStringList& positional = a.Positional;
    const QString output = a.Values.value(QStringLiteral("-o"));
    if (a.Values.contains(QStringLiteral("-o")) && output.isEmpty())
        return fail(io.Err, QStringLiteral("-o needs a FILE"));
    if (positional.size() != 2)
        return fail(io.Err, QStringLiteral("export needs gift or moodlexml, and IN.tst"));
    const QString format = positional.at(0);
    if (format != QLatin1String("gift") && format != QLatin1String("moodlexml"))
        return fail(io.Err, QStringLiteral("unknown format %1 (gift or moodlexml)").arg(format));
    TrueFalseTexts trueFalse;
    if (const QString bad = trueFalseOption(a, &trueFalse); !bad.isEmpty())
        return fail(io.Err, bad);
    const QString input = positional.at(1);
    if (const QString why = unreadable(input); !why.isEmpty())
        return fail(io.Err, why);
    if (!output.isEmpty()) {
        if (const QString refused = OutputRefusal(output, {input}, a.Flags.contains(QStringLiteral("--force")));
            !refused.isEmpty())
            return fail(io.Err, refused);
    }
    const QString general = QStringLiteral("General");
    if (keyMissing(general, QStringLiteral("TestName"), input) &&
        keyMissing(general, QStringLiteral("QuestionCount"), input))
        return fail(io.Err, input + QStringLiteral(": not a test (no TestName or QuestionCount in [General])"));
    TestDocument doc;
    QString error;
    if (!ReadTestDocument(input, &doc, &error))
        return fail(io.Err, error);

    QStringList notes;
    const QByteArray bytes = format == QLatin1String("gift")
                                 ? WriteGift(doc, &notes, trueFalse).toUtf8()
                                 : WriteMoodleXml(doc, ResolvePath(input), &notes, trueFalse);
    for (const QString& note : notes)
        io.Err << input << ": " << note << '\n';
    io.Err.flush();
    if (bytes.isEmpty())
        return fail(io.Err, input + QStringLiteral(": could not be written as ") + format);
    if (output.isEmpty()) {
        io.Out << QString::fromUtf8(bytes);
        return 0;
    }
    if (!WriteFileAtomically(output, bytes, &error))
        return fail(io.Err, error);
    return 0;
}

// ---- the registry -------------------------------------------------------------

// No command writes over a file it reads; an existing output needs this.
const QString ForceHelp = QStringLiteral("replace the output file when it exists (never one of the inputs)");
const QString TrueFalseHelp =
    QStringLiteral("the answers of a true/false question (else \"Tačno,Netačno\", the station's language)");

// import and export; help texts as in makeCommands.
QList<ToolCommand> bankCommands() {
    return {
        {QStringLiteral("import"),
         QStringLiteral("aiken|gift|moodlexml IN -o OUT.tst [--name NAME] [--true-false TEXT,TEXT] [--force]"),
         QStringLiteral("turn an Aiken, GIFT or Moodle XML question bank into a test"),
         QStringLiteral("Turns the Aiken, GIFT or Moodle XML bank IN into a test, written exactly as\n"
                        "the editor writes one (time and pass mark are left for the editor). Each\n"
                        "format is read as the platforms that write it read it: a GIFT answer set\n"
                        "with an \"=\" answer (Moodle: <single>true</single>) is a one-answer\n"
                        "question, partial credit of the others dropped; one without is a\n"
                        "more-answers question of the positively weighted answers; true/false\n"
                        "becomes a one-answer question. The first picture of a Moodle XML question\n"
                        "goes into the test's picture folder, never replacing another picture.\n"
                        "\n"
                        "A question the test cannot hold is left out with one line saying why; a\n"
                        "text longer than the station shows is imported with a line saying so."),
         {{QStringLiteral("-o"), QStringLiteral("OUT.tst"), QStringLiteral("the test to write")},
          {QStringLiteral("--name"), QStringLiteral("NAME"),
           QStringLiteral("the test's name (else the input's file name)")},
          {QStringLiteral("--true-false"), QStringLiteral("TEXT,TEXT"), TrueFalseHelp},
          {QStringLiteral("--force"), QString(), ForceHelp}},
         runImport},
        {QStringLiteral("export"), QStringLiteral("gift|moodlexml IN.tst [-o OUT [--force]] [--true-false TEXT,TEXT]"),
         QStringLiteral("write a test's questions as GIFT or Moodle XML"),
         QStringLiteral("Writes the questions of the test IN.tst as GIFT or Moodle XML, judged as\n"
                        "the station judges them; a one-answer question whose answers are the two\n"
                        "true/false texts is written as true/false. Moodle XML embeds the pictures;\n"
                        "GIFT leaves them out. Importing the result gives the same questions."),
         {{QStringLiteral("-o"), QStringLiteral("OUT"), QStringLiteral("the file to write (else standard output)")},
          {QStringLiteral("--force"), QString(), ForceHelp},
          {QStringLiteral("--true-false"), QStringLiteral("TEXT,TEXT"), TrueFalseHelp}},
         runExport},
    };
}

// The class results: the longest help, so an entry of its own.
ToolCommand resultsCommand() {
    return ToolCommand{
        QStringLiteral("results"),
        QStringLiteral("PATH... [--csv | --html FILE [--force]] [--items] [--tests FOLDER]"),
        QStringLiteral("print the class's results from result logs and results tables"),
        QStringLiteral("Reads result logs and results tables from files and folders (folders\n"
                       "searched through) and prints the class table, newest first, and per test\n"
                       "the examinees, passes, mean, median, SD, lowest and highest score (percent\n"
                       "right), and Cronbach's alpha with the standard error of measurement when\n"
                       "every examinee was asked the same questions.\n"
                       "\n"
                       "A row and the log beside its table that it names, and that says the same,\n"
                       "count once; logs of one name in two folders are two tests. A row whose\n"
                       "log is missing or disagrees, and every file not counted, get one line on\n"
                       "standard error saying why.\n"
                       "\n"
                       "With --items, per question: facility (percent right of those asked),\n"
                       "discrimination (the correlation of the question with the rest of the\n"
                       "test), the upper-lower index, how many chose each answer and their mean\n"
                       "score, and the flags too hard, too easy, weak, check the key, unused\n"
                       "answer and misleading (not below 5 examinees asked). Item figures need\n"
                       "results tables; logs do not hold the questions. The page is in the\n"
                       "language of the lng.ini beside the results (keys 5000 to 5099), else\n"
                       "English.\n"
                       "\n"
                       "A folder that cannot be read says \"permission denied\": a teacher just\n"
                       "added to group calvex must log in again.\n"
                       "\n"
                       "Exit status: 0 every file counted, 1 a file or row not counted or a row\n"
                       "and its log disagree, 2 bad input or nothing to count."),
        {{QStringLiteral("--csv"), QString(), QStringLiteral("print the same tables as CSV")},
         {QStringLiteral("--html"), QStringLiteral("FILE"),
          QStringLiteral("write them to FILE as a page that stands alone")},
         {QStringLiteral("--force"), QString(), ForceHelp},
         {QStringLiteral("--items"), QString(), QStringLiteral("add the figures of each question")},
         {QStringLiteral("--tests"), QStringLiteral("FOLDER"),
          QStringLiteral("the test files that give the questions' texts (else the tests folder "
                         "beside the results, or the station's)")}},
        runResults};
}

// Help texts are wrapped by hand at 76 columns; a blank line parts paragraphs.
QList<ToolCommand> makeCommands() {
    return QList<ToolCommand>{
               {QStringLiteral("ini"),
                QStringLiteral("FILE SECTION KEY [--default TEXT] [--size N]"),
                QStringLiteral("print a setting exactly as the station reads it"),
                QStringLiteral("Prints the value of KEY in [SECTION] of FILE exactly as the station reads\n"
                               "it: names in any letter case, the value trimmed, its quotes removed, and\n"
                               "cut to what the reader's buffer holds."),
                {{QStringLiteral("--default"), QStringLiteral("TEXT"),
                  QStringLiteral("the value when KEY is missing (else an empty line)")},
                 {QStringLiteral("--size"), QStringLiteral("N"),
                  QStringLiteral("the reader's buffer in characters, 1 to %1; the station's is %2 (at "
                                 "most %3 characters)")
                      .arg(MaxCapacity)
                      .arg(StationCapacity)
                      .arg(StationCapacity - 1)}},
                runIni},
               {QStringLiteral("show"),
                QStringLiteral("FILE [--json]"),
                QStringLiteral("print a test as the station will list, present and judge it"),
                QStringLiteral("Prints a test as the station will list, present and judge it: its\n"
                               "catalogue line, the [General] values as read, and for each question the\n"
                               "offered answers, the correct answers as judged, the resolved picture and\n"
                               "whether it exists."),
                {{QStringLiteral("--json"), QString(), QStringLiteral("print the same as JSON")}},
                runShow},
               {QStringLiteral("imginfo"),
                QStringLiteral("FILE..."),
                QStringLiteral("print a picture's type, width, height and colour depth"),
                QStringLiteral("Prints one line for each FILE: its name, the picture's type, width, height\n"
                               "and colour depth, read from its header and parted by tabs."),
                {},
                runImgInfo},
               {QStringLiteral("hash-password"),
                QStringLiteral("[--iterations N]"),
                QStringLiteral("print the Password= line that holds a password's hash"),
                QStringLiteral("Reads a password and prints the Password= line for calvex.ini that holds\n"
                               "its salted hash (PBKDF2-HMAC-SHA256). Typed at a terminal the password is\n"
                               "not shown and is asked twice; from a pipe it is one line. An empty password\n"
                               "is refused: it would lock nothing."),
                {{QStringLiteral("--iterations"), QStringLiteral("N"),
                  QStringLiteral("the hash's iterations, %1 to %2 (%3 unless given)")
                      .arg(MinPasswordIterations)
                      .arg(MaxPasswordIterations)
                      .arg(DefaultPasswordIterations)}},
                runHashPassword},
               resultsCommand(),
               {QStringLiteral("check"),
                QStringLiteral("FILE|FOLDER..."),
                QStringLiteral("check tests as the station and the editor will read them"),
                QStringLiteral("Reads each test (the *.tst files of a FOLDER and its subfolders) as the\n"
                               "station and the editor will and prints one line per finding,\n"
                               "\"file: [section] error|warning: message\", then the totals.\n"
                               "\n"
                               "Exit status: 0 clean or warnings only, 1 errors, 2 a file could not be\n"
                               "read."),
                {},
                runCheck},
           } +
           bankCommands();
}

const ToolOption HelpOption{QStringLiteral("--help"), QString(), QStringLiteral("print this help")};

bool isHelp(const QString& arg) {
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

// Splits args by the command's options: those with a Value take the next
// argument. Anything else starting with "--" is refused. Returns "" or the
// first thing wrong; --help (or -h) anywhere but as a value sets *help.
QString parseArguments(const QStringList& args, const QList<ToolOption>& options, ToolArguments* parsed,
                       bool* help) {
    QString wrong;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const auto option = std::find_if(options.cbegin(), options.cend(),
                                         [&](const ToolOption& o) { return o.Name == arg; });
        if (option != options.cend() && !option->Value.isEmpty()) {
            if (i + 1 < args.size())
                parsed->Values.insert(arg, args.at(++i));
            else if (wrong.isEmpty())
                wrong = QStringLiteral("%1 needs a value").arg(arg);
        } else if (option != options.cend()) {
            parsed->Flags.insert(arg);
        } else if (isHelp(arg)) {
            *help = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            if (wrong.isEmpty())
                wrong = QStringLiteral("unknown option %1").arg(arg);
        } else {
            parsed->Positional.append(arg);
        }
    }
    return wrong;
}

// Words in lines of at most 78 characters, each line starting with indent.
QString wrapped(const QString& text, const QString& indent) {
    QString all, line = indent;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (line.size() > indent.size() && line.size() + 1 + word.size() > 78) {
            all += line + QLatin1Char('\n');
            line = indent;
        }
        if (line.size() > indent.size())
            line += QLatin1Char(' ');
        line += word;
    }
    return all + line + QLatin1Char('\n');
}

// The command and its synopsis in lines of at most 78 characters, broken
// only between bracketed groups; a continued line starts under the first.
QString usageLine(const QString& command, const QString& synopsis) {
    QStringList groups{QString()};
    int depth = 0;
    for (const QChar c : synopsis) {
        depth += c == QLatin1Char('[') ? 1 : c == QLatin1Char(']') ? -1 : 0;
        if (c == QLatin1Char(' ') && depth == 0)
            groups.append(QString());
        else
            groups.last() += c;
    }
    QString text, line = command;
    for (const QString& group : std::as_const(groups)) {
        if (line.size() > command.size() && line.size() + 1 + group.size() > 78) {
            text += line + QLatin1Char('\n');
            line = QString(command.size(), QLatin1Char(' '));
        }
        line += QLatin1Char(' ') + group;
    }
    return text + line + QLatin1Char('\n');
}

QString optionLabel(const ToolOption& option) {
    return option.Value.isEmpty() ? option.Name : option.Name + QLatin1Char(' ') + option.Value;
}

// Text for roff: backslashes and hyphens escaped, letters beyond ASCII by
// their code point (groff reads its input as Latin-1), no line taken as a
// request.
QString roff(const QString& text) {
    QString escaped;
    for (const char32_t c : text.toUcs4()) {
        if (c == U'\\')
            escaped += QLatin1String("\\e");
        else if (c == U'-')
            escaped += QLatin1String("\\-");
        else if (c > 0x7F)
            escaped += QStringLiteral("\\[u%1]").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        else
            escaped += QChar(char16_t(c));
    }
    QStringList lines = escaped.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.startsWith(QLatin1Char('.')) || line.startsWith(QLatin1Char('\'')))
            line.prepend(QLatin1String("\\&"));
    }
    return lines.join(QLatin1Char('\n'));
}

int runCommand(const ToolCommand& command, const QStringList& args, ToolIo& io) {
    ToolArguments parsed;
    bool help = false;
    const QString wrong = parseArguments(args, command.Options, &parsed, &help);
    if (help) {
        io.Out << ToolCommandHelp(command);
        return 0;
    }
    if (!wrong.isEmpty())
        return fail(io.Err, wrong);
    return command.Run(parsed, io);
}

int runHelp(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.isEmpty()) {
        out << ToolHelp();
        return 0;
    }
    if (const ToolCommand* command = FindToolCommand(args.at(0))) {
        out << ToolCommandHelp(*command);
        return 0;
    }
    return fail(err, QStringLiteral("unknown command %1 (try --help)").arg(args.at(0)));
}

}  // namespace

const QList<ToolCommand>& ToolCommands() {
    static const QList<ToolCommand> commands = makeCommands();
    return commands;
}

const ToolCommand* FindToolCommand(const QString& name) {
    for (const ToolCommand& command : ToolCommands()) {
        if (command.Name == name)
            return &command;
    }
    return nullptr;
}

QString ToolUsage() {
    QString text;
    for (const ToolCommand& command : ToolCommands()) {
        const QString start = text.isEmpty() ? QStringLiteral("usage: ") : QStringLiteral("       ");
        text += usageLine(start + QStringLiteral("calvextool ") + command.Name, command.Synopsis);
    }
    return text;
}

QString ToolHelp() {
    qsizetype width = 0;
    for (const ToolCommand& command : ToolCommands())
        width = std::max(width, command.Name.size());
    QString text = ToolUsage() + QStringLiteral("\ncommands:\n");
    for (const ToolCommand& command : ToolCommands())
        text += QStringLiteral("  %1  %2\n").arg(command.Name.leftJustified(width), command.Summary);
    text += QStringLiteral("\n\"calvextool COMMAND --help\" tells more about one. Bad input gives a one-line\n"
                           "error and exit status 2.\n");
    return text;
}

QString ToolCommandHelp(const ToolCommand& command) {
    QList<ToolOption> options = command.Options;
    options.append(HelpOption);
    qsizetype width = 0;
    for (const ToolOption& option : options)
        width = std::max(width, optionLabel(option).size());
    QString text = usageLine(QStringLiteral("usage: calvextool ") + command.Name, command.Synopsis) +
                   QStringLiteral("\n%1\n\noptions:\n").arg(command.Help);
    const QString indent(width + 4, QLatin1Char(' '));
    for (const ToolOption& option : options) {
        const QString label = QStringLiteral("  %1  ").arg(optionLabel(option).leftJustified(width));
        text += label + wrapped(option.Help, indent).mid(indent.size());
    }
    return text;
}

QString ToolManSynopsis() {
    QString text = QStringLiteral(".SH SYNOPSIS\n.nf\n");
    for (const ToolCommand& command : ToolCommands())
        text += QStringLiteral("\\fBcalvextool %1\\fR %2\n").arg(roff(command.Name), roff(command.Synopsis));
    text += QStringLiteral(".fi\n");
    return text;
}

QString ToolManCommands() {
    QString text = QStringLiteral(".SH COMMANDS\n");
    for (const ToolCommand& command : ToolCommands()) {
        text += QStringLiteral(".TP\n\\fB%1\\fR %2\n").arg(roff(command.Name), roff(command.Synopsis));
        text += roff(command.Help).replace(QLatin1String("\n\n"), QLatin1String("\n.IP\n")) + QLatin1Char('\n');
        if (command.Options.isEmpty())
            continue;
        text += QStringLiteral(".RS\n");
        for (const ToolOption& option : command.Options)
            text += QStringLiteral(".TP\n\\fB%1\\fR\n%2\n").arg(roff(optionLabel(option)), roff(option.Help));
        text += QStringLiteral(".RE\n");
    }
    return text;
}

int RunTool(const QStringList& args, QTextStream& out, QTextStream& err, const SecretReader& readSecret,
            bool repeatSecret) {
    if (args.isEmpty()) {
        err << ToolUsage();
        err.flush();
        return BadInput;
    }
    const QString name = args.at(0);
    int status = BadInput;
    if (isHelp(name) || name == QLatin1String("help")) {
        status = runHelp(args.mid(1), out, err);
    } else if (const ToolCommand* command = FindToolCommand(name)) {
        ToolIo io{out, err, readSecret ? readSecret : SecretReader(ReadSecretLine),
                  readSecret ? repeatSecret : InputIsTerminal()};
        status = runCommand(*command, args.mid(1), io);
    } else {
        status = fail(err, QStringLiteral("unknown command %1 (try --help)").arg(name));
    }
    out.flush();
    return status;
}

}  // namespace calvex
