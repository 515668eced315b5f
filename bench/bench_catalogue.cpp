// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the selection window over a large tests folder: the catalogue scan
// against the floor of merely reading every test file's bytes.
#include "catalogue.h"
#include "ini.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times calvex::ScanCatalogue on a temporary folder of 1000 small generated tests and, beside it,
// the bare listing and reading of the same files. Both benchmarks take the folder from
// Catalogue1000::get() before their loops start, so writing the files is not timed. The gap
// between the two times is what the scan spends beyond fetching the bytes.
constexpr int FileCount = 1000;
constexpr int QuestionsPerFile = 20;

// The number n goes into the name, code and answers, so no two files are alike: for n = 7,
// question 3 has A2 = 3 * 7 + 2 = 23.
QByteArray testFileText(int n) {
    QByteArray text = "; Created by Calvedit on 01-02-2025, 10:00:00\r\n[General]\r\n";
    text += "TestName=Demo test " + QByteArray::number(n) + "\r\n";
    text += "QuestionCount=" + QByteArray::number(QuestionsPerFile) + "\r\n";
    text += "SuggestedTime=30\r\nPassPercent=50\r\nTestCode=T-" + QByteArray::number(n) +
            "\r\nAuthor=Bench\r\nDate=01-02-2025\r\n\r\n";
    for (int q = 1; q <= QuestionsPerFile; ++q) {
        text += "[Q" + QByteArray::number(q) + "]\r\n";
        text += "Question=Koliko je " + QByteArray::number(q) + " puta " +
                QByteArray::number(n) + "? Izaberite jedan odgovor iz ponude.\r\n";
        for (int a = 1; a <= 4; ++a)
            text += "A" + QByteArray::number(a) + "=" + QByteArray::number(q * n + a) + "\r\n";
        text += "Type=0\r\nCA=2\r\nPicture=\r\n\r\n";
    }
    return text + "\r\n";
}

// One folder for the whole run, made on first use.
struct Catalogue1000 {
    QTemporaryDir dir;
    QStringList files;
    Catalogue1000() {
        QDir(dir.path()).mkpath(QStringLiteral("tests"));
        for (int n = 1; n <= FileCount; ++n) {
            // Four digits padded with zeros keep name order equal to number order: 7 gives
            // test0007.tst and 1000 gives test1000.tst.
            const QString path = dir.filePath(QStringLiteral("tests/test%1.tst").arg(n, 4, 10, QLatin1Char('0')));
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(testFileText(n));
            files << path;
        }
    }
    static Catalogue1000& get() {
        static Catalogue1000 c;
        return c;
    }
};

void BM_CatalogueScan(benchmark::State& state) {
    Catalogue1000& c = Catalogue1000::get();
    for (auto _ : state) {
        calvex::ClearIniCache();  // every scan reads the files afresh
        auto catalogue = calvex::ScanCatalogue(c.dir.filePath(QStringLiteral("tests")));
        benchmark::DoNotOptimize(catalogue);
        // A short catalogue would look like a fast scan, so a wrong count is reported as an error,
        // not a time.
        if (catalogue.size() != FileCount)
            state.SkipWithError("catalogue incomplete");
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}
BENCHMARK(BM_CatalogueScan)->Unit(benchmark::kMillisecond);

// The floor: list the folder and read every file's bytes.
void BM_FloorCatalogueScanBytes(benchmark::State& state) {
    Catalogue1000& c = Catalogue1000::get();
    for (auto _ : state) {
        // Listing stays in the timed part because a scan has to find the files too. entryList
        // gives bare names, so the folder is put back in front before opening.
        const QStringList names =
            QDir(c.dir.filePath(QStringLiteral("tests"))).entryList({QStringLiteral("*.tst")}, QDir::Files);
        qint64 total = 0;
        for (const QString& name : names) {
            QFile f(c.dir.filePath(QStringLiteral("tests/") + name));
            if (f.open(QIODevice::ReadOnly))
                total += f.readAll().size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}
BENCHMARK(BM_FloorCatalogueScanBytes)->Unit(benchmark::kMillisecond);

}  // namespace
