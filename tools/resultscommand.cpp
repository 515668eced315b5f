// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultscommand.h"

#include "classresults.h"
#include "itemanalysis.h"
#include "outputpath.h"
#include "paths.h"
#include "resultreport.h"
#include "savefile.h"
#include "testfiles.h"

#include <QFileInfo>

namespace calvex {

namespace {

// Turns the paths of a `results` request into one report, as terminal text, CSV or an HTML file.
// Request errors end the run before any results are collected. After that, what was read is
// reported on the error stream, the tests are analysed and one of the three formats is written.
// The returned status is 0, Noted or BadInput, and BadInput can accompany a complete report when
// some input had problems but finished tests were still found.
constexpr int Noted = 1;
constexpr int BadInput = 2;

int fail(QTextStream& err, const QString& message) {
    err << "calvextool: " << message << '\n';
    err.flush();
    return BadInput;
}

// Every line about what was read; the status they call for.
int tellWhatWasRead(const ClassResults& results, QTextStream& err) {
    int status = 0;
    for (const QString& problem : results.Problems)
        status = fail(err, TerminalText(problem));
    for (const QString& note : results.Notes) {
        err << "calvextool: " << TerminalText(note) << '\n';
        // Notes raise the status to at least 1 but never lower it: after a problem has set 2,
        // max(2, 1) stays 2.
        status = std::max(status, Noted);
    }
    // A row a station is writing right now is no fault of the table.
    for (const QString& note : results.InProgress)
        err << "calvextool: " << TerminalText(note) << '\n';
    if (results.PassedOver > 0)
        err << "calvextool: " << results.PassedOver
            << " other file(s) passed over (neither a result log .log nor a results table .csv)\n";
    err.flush();
    return status;
}

// The test files' folder: the one named, or the station's.
bool testsFolder(const ResultsRequest& request, const StationFiles& station, QString* folder,
                 QTextStream& err) {
    // The station's folder is passed on unchecked and may be empty, which RunResults handles; a
    // folder named in the request must exist.
    if (request.Tests.isEmpty()) {
        *folder = station.TestsFolder;
        return true;
    }
    const QFileInfo info(ResolvePath(request.Tests));
    if (!info.isDir()) {
        fail(err, request.Tests + QStringLiteral(": no such folder"));
        return false;
    }
    *folder = info.filePath();
    return true;
}

}  // namespace

int RunResults(const ResultsRequest& request, QTextStream& out, QTextStream& err) {
    if (request.Paths.isEmpty())
        return fail(err, QStringLiteral("results needs at least one PATH"));
    if (request.Csv && !request.Html.isEmpty())
        return fail(err, QStringLiteral("--csv and --html cannot be used together"));
    if (!request.Html.isEmpty()) {
        if (const QString refused = OutputRefusal(request.Html, request.Paths, request.Force); !refused.isEmpty())
            return fail(err, refused);
    }
    const StationFiles station = StationFilesFor(request.Paths);
    QString folder;
    if (!testsFolder(request, station, &folder, err))
        return BadInput;

    const ClassResults results = CollectResults(request.Paths);
    int status = tellWhatWasRead(results, err);
    // Problems were already printed by tellWhatWasRead, so the general message appears only when
    // nothing else explains the empty result. Both branches return 2.
    if (results.Tests.isEmpty())
        return results.Problems.isEmpty() ? fail(err, QStringLiteral("no finished tests found")) : BadInput;
    // This is only a hint: the report is still written and the status stays as it was.
    if (request.Items && results.FromLogsOnly == results.Tests.size()) {
        err << "calvextool: --items needs results tables (results.csv): only result logs were found\n";
        err.flush();
    }

    ClassReport report;
    // The report keeps a pointer, so results must outlive it.
    report.Results = &results;
    report.Items = request.Items;
    const TestFiles files =
        request.Items && !folder.isEmpty() ? FindTestFiles(folder, results.Tests) : TestFiles();
    report.Tests = AnalyseTests(results.Tests, files);
    if (!request.Html.isEmpty()) {
        const ReportWords words = ReportWords::FromLanguageFile(station.LanguageFile);
        QString error;
        // A failed write returns 2 whatever status the reading gave, and the summary line is not
        // printed.
        if (!WriteFileAtomically(request.Html, ClassReportHtml(report, words).toUtf8(), &error))
            return fail(err, error);
        out << request.Html << ": " << results.Tests.size() << " finished test(s)\n";
    } else if (request.Csv) {
        out << ClassReportCsv(report);
    } else {
        out << ClassReportText(report);
    }
    out.flush();
    return status;
}

}  // namespace calvex
