// SPDX-License-Identifier: GPL-3.0-or-later
// A lab's shared folders of result logs and results tables read into the
// class results with every figure, against the floor of merely finding and
// reading the same files.
#include "classresults.h"
#include "filestat.h"
#include "itemanalysis.h"
#include "resultlog.h"
#include "resultrow.h"
#include "results.h"
#include "resulttable.h"
#include "state.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int LogCount = 10000;
constexpr int Stations = 20;  // one folder each, with its table
constexpr int Asked = 20;     // of a bank of 40

// The questions one examinee was asked: a window of the bank, some right,
// some wrong, some not answered, answers of one or two numbers.
QVector<calvex::ResultItem> itemsOf(int n) {
    QVector<calvex::ResultItem> items;
    for (int i = 0; i < Asked; ++i) {
        const int question = 1 + (n * 7 + i * 3) % 40;
        const int kind = (n + i * i) % 5;
        if (kind == 0)
            items.append({question, QString(), 0});
        else if (kind == 4)
            items.append({question, QStringLiteral("1,3"), (n + i) % 3 ? 1 : -1});
        else
            items.append({question, QString::number(kind), kind == 2 ? 1 : -1});
    }
    return items;
}

// One folder for the whole run, made on first use.
struct Logs10000 {
    QTemporaryDir dir;
    Logs10000() {
        calvex::TestInfo test;
        test.TestName = QStringLiteral("Istorija srednjeg veka");
        test.TestCode = QStringLiteral("IST-2");
        test.PassPercent = 60;
        QByteArray tables[Stations];
        for (int s = 0; s < Stations; ++s) {
            QDir(dir.path()).mkpath(QStringLiteral("pc%1").arg(s));
            tables[s] = calvex::ResultTableHeader();
        }
        for (int n = 0; n < LogCount; ++n) {
            calvex::Examinee e;
            e.Name = QStringLiteral("Učenik %1").arg(n);
            e.UserCode = QString::number(1000 + n);
            const QDate date = QDate(2024, 9, 1).addDays(n % 200);
            const QTime time = QTime(8, 0, 0).addSecs(n % 30000);
            calvex::ResultRecord row;
            row.Items = itemsOf(n);
            row.HasItems = true;
            int right = 0, wrong = 0;
            for (const calvex::ResultItem& item : std::as_const(row.Items)) {
                right += item.Verdict > 0;
                wrong += item.Verdict < 0;
            }
            const calvex::Figures f = calvex::ComputeFigures(Asked, right, wrong, test.PassPercent);
            const QString fileName = calvex::ResultFileStem(e.Name, date, time) + QStringLiteral(".log");
            row.Date = date;
            row.Time = time;
            row.LogFile = fileName;
            row.Name = e.Name;
            row.UserCode = e.UserCode;
            row.TestName = test.TestName;
            row.TestCode = test.TestCode;
            calvex::SetResultFigures(&row, f);
            QFile file(dir.filePath(QStringLiteral("pc%1/").arg(n % Stations) + fileName));
            if (file.open(QIODevice::WriteOnly))
                file.write(calvex::LogFileBytes(calvex::ResultLogText(row)));
            row.SecondsUsed = 600 + n % 300;
            tables[n % Stations] += calvex::FormatResultRow(row);
        }
        for (int s = 0; s < Stations; ++s) {
            QFile table(dir.filePath(QStringLiteral("pc%1/results.csv").arg(s)));
            if (table.open(QIODevice::WriteOnly))
                table.write(tables[s]);
        }
    }
    static Logs10000& get() {
        static Logs10000 l;
        return l;
    }
};

// Every log meets its row; the figures are those of 10 000 examinees.
void BM_ResultsScan(benchmark::State& state) {
    Logs10000& logs = Logs10000::get();
    for (auto _ : state) {
        const calvex::ClassResults results = calvex::CollectResults({logs.dir.path()});
        const QVector<calvex::TestAnalysis> figures = calvex::AnalyseTests(results.Tests);
        benchmark::DoNotOptimize(figures);
        if (results.Tests.size() != LogCount || results.FromLogsOnly != 0 || !results.Notes.isEmpty() ||
            figures.size() != 1 || figures.front().Items.size() != 40)
            state.SkipWithError("logs or rows missing from the class results");
    }
    state.SetItemsProcessed(state.iterations() * LogCount);
}
BENCHMARK(BM_ResultsScan)->Unit(benchmark::kMillisecond);

// The figures alone, from rows already read.
void BM_ResultsFigures(benchmark::State& state) {
    const calvex::ClassResults results = calvex::CollectResults({Logs10000::get().dir.path()});
    for (auto _ : state) {
        const QVector<calvex::TestAnalysis> figures = calvex::AnalyseTests(results.Tests);
        benchmark::DoNotOptimize(figures);
    }
    state.SetItemsProcessed(state.iterations() * results.Tests.size());
}
BENCHMARK(BM_ResultsFigures)->Unit(benchmark::kMillisecond);

// The floor: walk the folders and read every file's bytes.
void BM_FloorResultsScanBytes(benchmark::State& state) {
    Logs10000& logs = Logs10000::get();
    for (auto _ : state) {
        qint64 total = 0;
        QDirIterator it(logs.dir.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QByteArray bytes;
            calvex::FileIdentity id;
            if (calvex::ReadFileBytes(QFile::encodeName(it.next()), &bytes, &id, 64 * 1024 * 1024))
                total += bytes.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * LogCount);
}
BENCHMARK(BM_FloorResultsScanBytes)->Unit(benchmark::kMillisecond);

}  // namespace
