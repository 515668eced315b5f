// SPDX-License-Identifier: GPL-3.0-or-later
// Results tables and result logs from a shared folder: nothing crashes, and
// every row read writes back to a row that reads the same.
#include "classresults.h"
#include "itemanalysis.h"
#include "resulttable.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace calvex;

namespace {

// Runs each input through two readers, first as a whole table and then as a single log, and aborts
// with a message on stderr at the first rule that does not hold. Rows taken from the table are
// written out and read again one at a time, and the same rows then go to AnalyseTests, whose
// figures are checked for range. A refused table must leave no rows, so the analysis then runs on
// an empty list.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_resulttable: %s\n", what);
        std::abort();
    }
}

// A row with a line break in one of these texts still has its date and question count checked, but
// skips the write and reread.
bool oneLine(const ResultRecord& r) {
    for (const QString* s : {&r.LogFile, &r.Name, &r.Address, &r.Phone, &r.Email, &r.UserCode, &r.TestName,
                             &r.TestCode, &r.MinutesAllowed}) {
        if (s->contains(QLatin1Char('\n')) || s->contains(QLatin1Char('\r')))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QVector<ResultRecord> rows;
    QString error;
    int skipped = 0;
    QVector<SkippedRow> left;
    if (ParseResultTable(bytes, &rows, &error, &skipped, &left)) {
        check(error.isEmpty(), "a table with an error text");
        check(left.size() == skipped, "rows left out without a line each");
        // Line numbers start at 2 at the earliest and must rise strictly: 2, 5, 9 passes, 5, 5
        // does not.
        for (qsizetype i = 0; i < left.size(); ++i)
            check(left[i].Line >= 2 && (i == 0 || left[i].Line > left[i - 1].Line) && !left[i].Why.isEmpty(),
                  "a row left out without its line or reason");
        for (const ResultRecord& row : rows) {
            check(row.Date.isValid() && row.QuestionNumber >= 1, "a row without date or questions");
            if (!oneLine(row))
                continue;
            QVector<ResultRecord> again;
            // A fresh header goes before the row, so the one row forms a complete table.
            check(ParseResultTable(ResultTableHeader() + FormatResultRow(row), &again), "a written row is no table");
            check(again.size() == 1 && again.front() == row, "a written row reads back otherwise");
        }
    } else {
        check(rows.isEmpty() && !error.isEmpty(), "no table, but rows or no reason");
    }

    ResultRecord log;
    QString why;
    if (ReadResultLog(bytes, QStringLiteral("Ana 010224 230405 (2).log"), &log, &why))
        check(log.QuestionNumber >= 1 && log.Date.isValid() && ResultFiguresFault(log, false).isEmpty(),
              "a log without questions or date, or with figures that do not hold together");
    else
        check(!why.isEmpty(), "a log refused without a reason");
    for (const TestAnalysis& t : AnalyseTests(rows)) {
        // With 10 examinees who have questions a third may hold 3 (9 <= 10) but not 4.
        check(t.ThirdSize * 3 <= t.WithQuestions && t.WithQuestions <= t.Examinees, "thirds larger than the class");
        // Alpha may be missing, but when present it must bring an SEM; 1e-9 allows for rounding.
        check(!t.Alpha || (*t.Alpha <= 1 + 1e-9 && t.SEM && *t.SEM >= 0), "alpha above 1 or no SEM");
        for (const ItemFigures& i : t.Items) {
            check(i.Facility >= 0 && i.Facility <= 100, "facility outside 0 to 100");
            check(!i.Discrimination || std::abs(*i.Discrimination) <= 1 + 1e-9, "a correlation beyond 1");
        }
    }
    return 0;
}
