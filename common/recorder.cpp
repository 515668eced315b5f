// SPDX-License-Identifier: GPL-3.0-or-later
#include "recorder.h"

#include "resultwriter.h"

#include <QFile>

namespace calvex {

namespace {
// Opens each request and is compared whole, so both functions below must agree on it: a request
// with any other first line is refused before its table is parsed.
const QByteArray Greeting = "calvex-record 1";
}  // namespace

// Builds the text that ServeRecorderRequest takes apart: greeting, mode and log name on a line
// each, then the table header and one row.
QByteArray RecorderRequest(const ResultRecord& record, bool resume, const QString& earlierLog) {
    ResultRecord row = record;
    row.LogFile.clear();  // the writer names the log
    // A line feed in the log name becomes a blank, since the reader splits these lines at line
    // feeds. A new record sends an empty name after "log=".
    return Greeting + '\n' + (resume ? "resume" : "new") + "\nlog=" +
           (resume ? QFile::encodeName(earlierLog).replace('\n', ' ') : QByteArray()) + '\n' +
           ResultTableHeader() + FormatResultRow(row);
}

int ServeRecorderRequest(const QByteArray& request, const QString& folder,
                         const std::function<void(const QByteArray&)>& reply) {
    // A refused request returns 2 before anything is recorded; a failure while recording returns
    // 1, and success 0.
    const auto refuse = [&reply](const QString& why) {
        reply("error request " + why.toUtf8());
        return 2;
    };
    if (request.size() > MaxRecorderRequestBytes)
        return refuse(QStringLiteral("larger than a finished test can be"));
    // Three lines, then the table.
    qsizetype at = 0;
    QByteArray lines[3];
    for (QByteArray& line : lines) {
        const qsizetype end = request.indexOf('\n', at);
        if (end < 0)
            return refuse(QStringLiteral("incomplete"));
        line = request.mid(at, end - at);
        // After the third pass this is the offset of the table's first byte.
        at = end + 1;
    }
    if (lines[0] != Greeting)
        return refuse(QStringLiteral("not a request of this version"));
    if (lines[1] != "new" && lines[1] != "resume")
        return refuse(QStringLiteral("neither new nor resume"));
    if (!lines[2].startsWith("log="))
        return refuse(QStringLiteral("no log line"));
    const bool resume = lines[1] == "resume";
    // Only a name among those the writer itself would choose is ever used.
    const QString earlier = QFile::decodeName(lines[2].mid(4));

    const QByteArray table = request.mid(at);
    QVector<ResultRecord> rows;
    QString error;
    int skipped = 0;
    if (!table.startsWith(ResultTableHeader()) || !ParseResultTable(table, &rows, &error, &skipped))
        return refuse(QStringLiteral("no results table"));
    // A skipped row counts as a refusal too, so a damaged row beside a good one is not quietly
    // dropped.
    if (rows.size() != 1 || skipped != 0)
        return refuse(QStringLiteral("not one whole row"));
    const ResultRecord& record = rows.front();
    const QString problem = ResultRecordProblem(record);
    if (!problem.isEmpty())
        return refuse(problem);
    // The table as the writer would append this row, byte for byte: nothing
    // rides along that the checks above did not see.
    ResultRecord plain = record;
    // RecorderRequest cleared this field before formatting, so the comparison has to format the
    // row without it as well.
    plain.LogFile.clear();
    if (table != ResultTableHeader() + FormatResultRow(plain))
        return refuse(QStringLiteral("not in the form the station writes"));

    const RecordOutcome out = RecordResultIn(
        folder, record, resume, earlier,
        [&reply](const QString& path, bool found) {
            reply(QByteArray(found ? "log-found " : "log ") + QFile::encodeName(path));
        },
        RecordedLogMode);
    // The log is checked before the row, so the reply names the first step that failed.
    if (out.LogPath.isEmpty()) {
        reply("error log " + out.LogError.toUtf8());
        return 1;
    }
    if (out.TablePath.isEmpty()) {
        reply("error row " + out.TableError.toUtf8());
        return 1;
    }
    reply(QByteArray(out.RowFound ? "row-found " : "row ") + QFile::encodeName(out.TablePath));
    return 0;
}

}  // namespace calvex
