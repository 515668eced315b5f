// A lab's shared folder of result logs read into the class table, against the
// floor of merely finding and reading the same files.
#include "classresults.h"
#include "filestat.h"
#include "resultlog.h"
#include "results.h"
#include "state.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int LogCount = 10000;
constexpr int Stations = 20;  // one folder each

// One folder for the whole run, made on first use.
struct Logs10000 {
    QTemporaryDir dir;
    Logs10000() {
        calvex::TestInfo test;
        test.TestName = QStringLiteral("Istorija srednjeg veka");
        test.TestCode = QStringLiteral("IST-2");
        test.PassPercent = 60;
        for (int s = 0; s < Stations; ++s)
            QDir(dir.path()).mkpath(QStringLiteral("pc%1").arg(s));
        for (int n = 0; n < LogCount; ++n) {
            calvex::Examinee e;
            e.Name = QStringLiteral("Učenik %1").arg(n);
            e.UserCode = QString::number(1000 + n);
            const QDate date = QDate(2024, 9, 1).addDays(n % 200);
            const QTime time = QTime(8, 0, 0).addSecs(n % 30000);
            const calvex::Figures f = calvex::ComputeFigures(20, n % 21, (n * 7) % (21 - n % 21), 60);
            const QString name = QStringLiteral("pc%1/").arg(n % Stations) +
                                 calvex::ResultFileStem(e.Name, date, time) + QStringLiteral(".log");
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.write(calvex::LogFileBytes(calvex::BuildLogText(e, test, f, date)));
        }
    }
    static Logs10000& get() {
        static Logs10000 l;
        return l;
    }
};

void BM_ResultsScan(benchmark::State& state) {
    Logs10000& logs = Logs10000::get();
    for (auto _ : state) {
        const calvex::ClassResults results = calvex::CollectResults({logs.dir.path()});
        benchmark::DoNotOptimize(results);
        if (results.Tests.size() != LogCount)
            state.SkipWithError("logs missing from the class table");
    }
    state.SetItemsProcessed(state.iterations() * LogCount);
}
BENCHMARK(BM_ResultsScan)->Unit(benchmark::kMillisecond);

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
            if (calvex::ReadFileBytes(QFile::encodeName(it.next()), &bytes, &id, 64 * 1024))
                total += bytes.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * LogCount);
}
BENCHMARK(BM_FloorResultsScanBytes)->Unit(benchmark::kMillisecond);

}  // namespace
