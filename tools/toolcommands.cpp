#include "toolcommands.h"

#include "classresults.h"
#include "filestat.h"
#include "imginfo.h"
#include "ini.h"
#include "password.h"
#include "paths.h"
#include "questionbank.h"
#include "resultreport.h"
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

namespace calvex {

namespace {

constexpr int BadInput = 2;
constexpr int MaxCapacity = 1 << 20;

const char* const UsageText =
    "usage: calvextool ini FILE SECTION KEY [--default TEXT] [--size N]\n"
    "       calvextool show FILE [--json]\n"
    "       calvextool imginfo FILE...\n"
    "       calvextool hash-password [--iterations N]\n"
    "       calvextool results PATH... [--csv | --html FILE] [--items]\n"
    "       calvextool check FILE|FOLDER...\n"
    "       calvextool import aiken|gift IN -o OUT.tst [--name NAME]\n"
    "       calvextool export gift IN.tst [-o OUT]\n";

int fail(QTextStream& err, const QString& message) {
    err << "calvextool: " << message << '\n';
    err.flush();
    return BadInput;
}

// Why a file cannot be read, or "" when it can. A name in another case, or
// with "\" separators, is found as the readers find it.
QString unreadable(const QString& path) {
    const QFileInfo info(ResolvePath(path));
    if (!info.exists())
        return QStringLiteral("%1: no such file").arg(path);
    if (!info.isFile())
        return QStringLiteral("%1: not a file").arg(path);
    QFile f(info.filePath());
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: cannot read: %2").arg(path, f.errorString());
    return QString();
}

// The readers take a file beyond their size bound as missing; say so rather
// than print defaults as if the file held nothing.
QString tooLarge(const QString& path) {
    if (QFileInfo(ResolvePath(path)).size() <= MaxIniFileBytes)
        return QString();
    return QStringLiteral("the file is larger than %1 MB").arg(MaxIniFileBytes / (1024 * 1024));
}

bool keyMissing(const QString& section, const QString& key, const QString& file) {
    return GetPrivateProfileString(section, key, QStringLiteral("*"), StationCapacity, file) ==
               QLatin1String("*") &&
           GetPrivateProfileString(section, key, QString(), StationCapacity, file).isEmpty();
}

// The arguments of one command: the options it knows (those in valueOptions
// take the next argument as their value) and the rest in order. Anything
// else starting with "--" is refused. Returns "" or what is wrong.
struct Arguments {
    QStringList positional;
    QHash<QString, QString> values;
    QSet<QString> flags;
};

QString parseArguments(const QStringList& args, const QStringList& valueOptions,
                       const QStringList& flagOptions, Arguments* parsed) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (valueOptions.contains(a)) {
            if (i + 1 >= args.size())
                return QStringLiteral("%1 needs a value").arg(a);
            parsed->values.insert(a, args.at(++i));
        } else if (flagOptions.contains(a)) {
            parsed->flags.insert(a);
        } else if (a.startsWith(QLatin1String("--"))) {
            return QStringLiteral("unknown option %1").arg(a);
        } else {
            parsed->positional.append(a);
        }
    }
    return QString();
}

// ---- ini ----------------------------------------------------------------------

int runIni(const QStringList& args, QTextStream& out, QTextStream& err) {
    Arguments a;
    const QString wrong = parseArguments(args, {QStringLiteral("--default"), QStringLiteral("--size")}, {}, &a);
    if (!wrong.isEmpty())
        return fail(err, wrong);
    const QStringList& positional = a.positional;
    const QString defaultValue = a.values.value(QStringLiteral("--default"));
    int capacity = StationCapacity;
    if (a.values.contains(QStringLiteral("--size"))) {
        bool ok = false;
        capacity = a.values.value(QStringLiteral("--size")).toInt(&ok);
        if (!ok || capacity < 1 || capacity > MaxCapacity)
            return fail(err, QStringLiteral("--size must be a whole number from 1 to %1").arg(MaxCapacity));
    }
    if (positional.size() != 3)
        return fail(err, QStringLiteral("ini needs FILE SECTION KEY"));
    const QString why = unreadable(positional.at(0));
    if (!why.isEmpty())
        return fail(err, why);
    if (const QString large = tooLarge(positional.at(0)); !large.isEmpty())
        return fail(err, QStringLiteral("%1: not read: %2").arg(positional.at(0), large));
    out << GetPrivateProfileString(positional.at(1), positional.at(2), defaultValue, capacity,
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
    if (q.values.Type == 0) {
        if (const int one = CorrectOneAnswer(q.values.CA); one != 0)
            q.correct.append(one);
    } else {
        const auto more = CorrectMoreAnswers(q.values.CA);
        for (int i = 1; i <= 8; ++i) {
            if (more[i])
                q.correct.append(i);
        }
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

int runShow(const QStringList& args, QTextStream& out, QTextStream& err) {
    Arguments a;
    const QString wrong = parseArguments(args, {}, {QStringLiteral("--json")}, &a);
    if (!wrong.isEmpty())
        return fail(err, wrong);
    const QStringList& positional = a.positional;
    const bool json = a.flags.contains(QStringLiteral("--json"));
    if (positional.size() != 1)
        return fail(err, QStringLiteral("show needs exactly one FILE"));
    const QString file = positional.at(0);
    const QString why = unreadable(file);
    if (!why.isEmpty())
        return fail(err, why);
    if (const QString large = tooLarge(file); !large.isEmpty())
        return fail(err, QStringLiteral("%1: not a test: %2").arg(file, large));
    const QString general = QStringLiteral("General");
    if (keyMissing(general, QStringLiteral("TestName"), file) &&
        keyMissing(general, QStringLiteral("QuestionCount"), file))
        return fail(err, QStringLiteral("%1: not a test (no TestName or QuestionCount in [General])")
                             .arg(file));

    QString whyNot;
    const std::optional<CatalogueValues> listed = ReadCatalogueValues(file, &whyNot);
    const CatalogueValues values = ReadGeneralValues(file);
    QList<ShownQuestion> questions;
    for (int k = 1; k <= values.QuestionCount; ++k)
        questions.append(showQuestion(file, k));

    if (json)
        printJson(listed, values, questions, out);
    else
        printText(file, listed, whyNot, values, questions, out);
    return 0;
}

// ---- imginfo ------------------------------------------------------------------

int runImgInfo(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.isEmpty())
        return fail(err, QStringLiteral("imginfo needs at least one FILE"));
    int status = 0;
    for (const QString& file : args) {
        const QString why = unreadable(file);
        if (!why.isEmpty()) {
            status = fail(err, why);
            continue;
        }
        clsImgInfo info;
        info.ReadImageInfo(ResolvePath(file));
        out << file << '\t' << info.ImageType() << '\t' << info.Width() << '\t' << info.Height()
            << '\t' << int(info.Depth()) << '\n';
    }
    return status;
}

// ---- hash-password --------------------------------------------------------------

int runHashPassword(const QStringList& args, QTextStream& out, QTextStream& err,
                    const SecretReader& readSecret, bool repeat) {
    Arguments a;
    const QString wrong = parseArguments(args, {QStringLiteral("--iterations")}, {}, &a);
    if (!wrong.isEmpty())
        return fail(err, wrong);
    if (!a.positional.isEmpty())
        return fail(err, QStringLiteral("unknown argument %1").arg(a.positional.constFirst()));
    int iterations = DefaultPasswordIterations;
    if (a.values.contains(QStringLiteral("--iterations"))) {
        bool ok = false;
        iterations = a.values.value(QStringLiteral("--iterations")).toInt(&ok);
        if (!ok || iterations < 1 || iterations > MaxPasswordIterations)
            return fail(err, QStringLiteral("--iterations must be a whole number from 1 to %1")
                                 .arg(MaxPasswordIterations));
    }
    QString password, again, error;
    if (!readSecret(QStringLiteral("Password: "), &password, &error))
        return fail(err, error);
    if (password.isEmpty())
        return fail(err, QStringLiteral("an empty password locks nothing"));
    if (repeat) {
        if (!readSecret(QStringLiteral("Repeat password: "), &again, &error))
            return fail(err, error);
        if (again != password)
            return fail(err, QStringLiteral("the passwords differ"));
    }
    out << "Password=" << PasswordHashSetting(password, iterations) << '\n';
    return 0;
}

// ---- results ------------------------------------------------------------------

int runResults(const QStringList& args, QTextStream& out, QTextStream& err) {
    Arguments a;
    const QString wrong = parseArguments(args, {QStringLiteral("--html")},
                                         {QStringLiteral("--csv"), QStringLiteral("--items")}, &a);
    if (!wrong.isEmpty())
        return fail(err, wrong);
    const QStringList& paths = a.positional;
    const bool csv = a.flags.contains(QStringLiteral("--csv"));
    const bool items = a.flags.contains(QStringLiteral("--items"));
    const QString html = a.values.value(QStringLiteral("--html"));
    if (a.values.contains(QStringLiteral("--html")) && html.isEmpty())
        return fail(err, QStringLiteral("--html needs a FILE"));
    if (paths.isEmpty())
        return fail(err, QStringLiteral("results needs at least one PATH"));
    if (csv && !html.isEmpty())
        return fail(err, QStringLiteral("--csv and --html cannot be used together"));

    const ClassResults results = CollectResults(paths);
    int status = 0;
    for (const QString& problem : results.Problems)
        status = fail(err, problem);
    // A row a station is writing right now is no fault of the table.
    for (const QString& note : results.Notes)
        err << "calvextool: " << note << '\n';
    if (results.Tests.isEmpty())
        return fail(err, QStringLiteral("no finished tests found"));
    if (items && results.FromLogsOnly == results.Tests.size()) {
        err << "calvextool: --items needs results tables (results.csv): only result logs were found\n";
        err.flush();
    }

    if (!html.isEmpty()) {
        QString error;
        if (!WriteFileAtomically(html, ClassReportHtml(results, items).toUtf8(), &error))
            return fail(err, error);
        out << html << ": " << results.Tests.size() << " finished test(s)\n";
    } else if (csv) {
        out << ClassReportCsv(results, items);
    } else {
        out << ClassReportText(results, items);
    }
    return status;
}

// ---- check --------------------------------------------------------------------

// Exit status: 0 clean or warnings only, 1 errors, 2 a file could not be read.
int runCheck(const QStringList& args, QTextStream& out, QTextStream& err) {
    Arguments parsed;
    const QString wrong = parseArguments(args, {}, {}, &parsed);
    if (!wrong.isEmpty())
        return fail(err, wrong);
    if (parsed.positional.isEmpty())
        return fail(err, QStringLiteral("check needs at least one FILE or FOLDER"));
    QStringList files;
    bool unreadableFile = false;
    for (const QString& a : std::as_const(parsed.positional)) {
        const QFileInfo info(ResolvePath(a));
        if (!info.isDir()) {
            files.append(a);
            continue;
        }
        QStringList found;
        QDirIterator it(info.filePath(), {QStringLiteral("*.tst")}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(it.next());
        if (found.isEmpty()) {
            fail(err, a + QStringLiteral(": no test files (*.tst)"));
            unreadableFile = true;
        }
        found.sort();
        files += found;
    }

    int errors = 0, warnings = 0;
    for (const QString& file : std::as_const(files)) {
        const CheckReport report = CheckTestFile(file);
        if (!report.readable) {
            fail(err, file + QStringLiteral(": ") + report.whyNot);
            unreadableFile = true;
            continue;
        }
        for (const CheckFinding& f : report.findings)
            out << FindingLine(file, f) << '\n';
        errors += report.errors();
        warnings += report.warnings();
    }
    out << files.size() << " test file(s): " << errors << " error(s), " << warnings << " warning(s)\n";
    return unreadableFile ? BadInput : errors > 0 ? 1 : 0;
}

// ---- import and export ---------------------------------------------------------

// A bank of a few thousand questions is a few megabytes.
constexpr qint64 MaxBankBytes = 64ll * 1024 * 1024;

int runImport(const QStringList& args, QTextStream& out, QTextStream& err) {
    Arguments a;
    const QString wrong = parseArguments(args, {QStringLiteral("-o"), QStringLiteral("--name")}, {}, &a);
    if (!wrong.isEmpty())
        return fail(err, wrong);
    const QStringList& positional = a.positional;
    const QString output = a.values.value(QStringLiteral("-o"));
    const QString name = a.values.value(QStringLiteral("--name"));
    if (positional.size() != 2 || output.isEmpty())
        return fail(err, QStringLiteral("import needs aiken or gift, IN and -o OUT.tst"));
    const QString format = positional.at(0);
    if (format != QLatin1String("aiken") && format != QLatin1String("gift"))
        return fail(err, QStringLiteral("unknown format %1 (aiken or gift)").arg(format));
    const QString input = positional.at(1);
    const QString why = unreadable(input);
    if (!why.isEmpty())
        return fail(err, why);
    QByteArray bytes;
    FileIdentity id;
    if (!ReadFileBytes(QFile::encodeName(ResolvePath(input)), &bytes, &id, MaxBankBytes))
        return fail(err, input + QStringLiteral(": too large for a question bank"));

    const QString text = DecodeBankText(bytes);
    BankImport bank = format == QLatin1String("aiken") ? ReadAiken(text) : ReadGift(text);
    for (const BankNote& note : bank.skipped)
        out << input << ':' << note.line << ": skipped, " << note.reason << ": \"" << note.excerpt << "\"\n";
    if (bank.questions.size() > MaxQuestions) {
        out << input << ": only the first " << MaxQuestions << " questions fit a test; "
            << bank.questions.size() - MaxQuestions << " left out\n";
        bank.questions.resize(MaxQuestions);
    }
    if (bank.questions.isEmpty())
        return fail(err, input + QStringLiteral(": no question could be imported; nothing written"));

    TestDocument doc;
    doc.TestName = name.isEmpty() ? CutExtension(ExtractFileName(input)) : name;
    doc.Questions = bank.questions;
    QString error;
    // The editor's save: the same bytes through the same writer.
    if (!WriteFileAtomically(output, EncodeTestFile(doc, QDateTime::currentDateTime(), output), &error,
                             WriteMode::InPlaceFallback))
        return fail(err, error);
    out << output << ": " << bank.questions.size() << " question(s) imported, " << bank.skipped.size()
        << " skipped\n";
    return 0;
}

int runExport(const QStringList& args, QTextStream& out, QTextStream& err) {
    Arguments a;
    const QString wrong = parseArguments(args, {QStringLiteral("-o")}, {}, &a);
    if (!wrong.isEmpty())
        return fail(err, wrong);
    const QStringList& positional = a.positional;
    const QString output = a.values.value(QStringLiteral("-o"));
    if (positional.size() != 2)
        return fail(err, QStringLiteral("export needs gift and IN.tst"));
    if (positional.at(0) != QLatin1String("gift"))
        return fail(err, QStringLiteral("unknown format %1 (gift)").arg(positional.at(0)));
    const QString input = positional.at(1);
    const QString why = unreadable(input);
    if (!why.isEmpty())
        return fail(err, why);
    const QString general = QStringLiteral("General");
    if (keyMissing(general, QStringLiteral("TestName"), input) &&
        keyMissing(general, QStringLiteral("QuestionCount"), input))
        return fail(err, input + QStringLiteral(": not a test (no TestName or QuestionCount in [General])"));
    TestDocument doc;
    QString error;
    if (!ReadTestDocument(input, &doc, &error))
        return fail(err, error);

    QStringList notes;
    const QString gift = WriteGift(doc, &notes);
    for (const QString& note : notes)
        err << input << ": " << note << '\n';
    err.flush();
    if (output.isEmpty()) {
        out << gift;
        return 0;
    }
    if (!WriteFileAtomically(output, gift.toUtf8(), &error))
        return fail(err, error);
    return 0;
}

}  // namespace

int RunTool(const QStringList& args, QTextStream& out, QTextStream& err,
            const SecretReader& readSecret, bool repeatSecret) {
    if (args.isEmpty()) {
        err << UsageText;
        err.flush();
        return BadInput;
    }
    const QString command = args.at(0);
    const QStringList rest = args.mid(1);
    int status = BadInput;
    if (command == QLatin1String("ini"))
        status = runIni(rest, out, err);
    else if (command == QLatin1String("show"))
        status = runShow(rest, out, err);
    else if (command == QLatin1String("imginfo"))
        status = runImgInfo(rest, out, err);
    else if (command == QLatin1String("hash-password"))
        status = runHashPassword(rest, out, err, readSecret ? readSecret : ReadSecretLine,
                                 readSecret ? repeatSecret : InputIsTerminal());
    else if (command == QLatin1String("results"))
        status = runResults(rest, out, err);
    else if (command == QLatin1String("check"))
        status = runCheck(rest, out, err);
    else if (command == QLatin1String("import"))
        status = runImport(rest, out, err);
    else if (command == QLatin1String("export"))
        status = runExport(rest, out, err);
    else if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
             command == QLatin1String("help")) {
        out << UsageText;
        status = 0;
    } else
        status = fail(err, QStringLiteral("unknown command %1 (try --help)").arg(command));
    out.flush();
    return status;
}

}  // namespace calvex
