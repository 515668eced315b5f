// SPDX-License-Identifier: GPL-3.0-or-later
// The INI reader against the cost of merely reading the bytes: a full-size
// test file (32767 questions, about 20 MB) and a catalogue of 1000 tests.
#include "codepage.h"
#include "ini.h"
#include "testbank.h"
#include "testformat.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <vector>

using namespace calvex;
using namespace calvexbench;

namespace {

// Times single-key lookups and the whole-document read of the INI reader, with plain file reads as
// floors for the large file and for the catalogue. The benchmarks share one set of generated
// files, built by the first fixture() call, which comes before the timed loop.
// BM_QuestionReadsAfterChange moves the time of the shared large file but leaves its bytes alone,
// so the other benchmarks can still use it.
constexpr int CatalogueSize = 1000;
constexpr int CatalogueQuestions = 10;
// Question 32000 of 32767 lies near the end, so a reader that searched from the top for every key
// would pass almost the whole file and show it in the time.
constexpr int AskedQuestion = 32000;

struct Fixture {
    QTemporaryDir dir;
    QString big;
    std::vector<QString> catalogue;

    Fixture() {
        big = dir.filePath("big.tst");
        // EncodeCp1250 returns no bytes at all if one character is outside the code page, so the
        // generated text must stay within it or the file comes out empty.
        writeOld(big, EncodeCp1250(testFile(QStringLiteral("Veliki test"), BigQuestionCount)));
        for (int i = 0; i < CatalogueSize; ++i) {
            catalogue.push_back(dir.filePath(QStringLiteral("test%1.tst").arg(i)));
            writeOld(catalogue.back(),
                     EncodeCp1250(testFile(QString::fromUtf8("Ispit iz računarstva %1").arg(i), CatalogueQuestions)));
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

QByteArray readAllBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The generated questions stop at A6, so the lookups of A7 and A8 time the case of a missing key,
// which comes back as the default *.
const QString questionKeys[] = {"Question", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "Type", "CA", "Picture"};

void readQuestion(const QString& path, const QString& section) {
    for (const QString& key : questionKeys)
        benchmark::DoNotOptimize(GetPrivateProfileString(section, key, QStringLiteral("*"), StationCapacity, path));
}

void BM_FloorReadBytes(benchmark::State& state) {
    const QString path = fixture().big;
    for (auto _ : state)
        benchmark::DoNotOptimize(readAllBytes(path));
    state.SetBytesProcessed(state.iterations() * readAllBytes(path).size());
}
BENCHMARK(BM_FloorReadBytes)->Unit(benchmark::kMillisecond);

void BM_QuestionReads(benchmark::State& state) {
    const QString path = fixture().big;
    const QString section = QStringLiteral("Q%1").arg(AskedQuestion);
    // Type is 0 or 1 in the generated file, so * can only mean that the key was not found. The
    // lookup also keeps the first read of the file out of the timed loop.
    if (GetPrivateProfileString(section, "Type", "*", StationCapacity, path) == "*")
        state.SkipWithError("question missing");
    for (auto _ : state)
        readQuestion(path, section);
}
BENCHMARK(BM_QuestionReads)->Unit(benchmark::kMicrosecond);

// A test file whose time lies a day ahead (a file server's clock, an
// archive, a stick written elsewhere) reads as fast as any other.
void BM_QuestionReadsFutureTime(benchmark::State& state) {
    // Static because the library may call this function several times to settle the iteration
    // count, and QFile::copy does not overwrite an existing file.
    static const QString path = [] {
        const QString future = fixture().dir.filePath("future.tst");
        QFile::copy(fixture().big, future);
        QFile f(future);
        if (f.open(QIODevice::ReadWrite))
            f.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime);
        return future;
    }();
    const QString section = QStringLiteral("Q%1").arg(AskedQuestion);
    if (GetPrivateProfileString(section, "Type", "*", StationCapacity, path) == "*")
        state.SkipWithError("question missing");
    for (auto _ : state)
        readQuestion(path, section);
    state.SetLabel("time a day ahead, target < 50 us");
}
BENCHMARK(BM_QuestionReadsFutureTime)->Unit(benchmark::kMicrosecond);

void BM_QuestionReadsAfterChange(benchmark::State& state) {
    const QString path = fixture().big;
    const QString section = QStringLiteral("Q%1").arg(AskedQuestion);
    QDateTime stamp = QDateTime::currentDateTime().addDays(-20);
    for (auto _ : state) {
        state.PauseTiming();
        // A step of 1001 ms always changes the whole second, so the new time shows even where a
        // file system keeps only seconds.
        stamp = stamp.addMSecs(1001);
        {
            // ReadWrite opens without truncating, so the contents stay; the block closes the file
            // before timing resumes.
            QFile f(path);
            if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(stamp, QFileDevice::FileModificationTime))
                state.SkipWithError("cannot touch the test file");
        }
        state.ResumeTiming();
        readQuestion(path, section);
    }
}
BENCHMARK(BM_QuestionReadsAfterChange)->Unit(benchmark::kMillisecond);

void BM_FloorCatalogueBytes(benchmark::State& state) {
    const auto& files = fixture().catalogue;
    for (auto _ : state)
        for (const QString& path : files)
            benchmark::DoNotOptimize(readAllBytes(path));
}
BENCHMARK(BM_FloorCatalogueBytes)->Unit(benchmark::kMillisecond);

void BM_CatalogueReads(benchmark::State& state) {
    const auto& files = fixture().catalogue;
    const QString general = QStringLiteral("General");
    for (auto _ : state) {
        ClearIniCache();  // a new scan sees every file for the first time
        for (const QString& path : files) {
            // Five keys in 1000 files make 5000 lookups an iteration.
            for (const char* key : {"TestName", "SuggestedTime", "QuestionCount", "PassPercent", "TestCode"})
                benchmark::DoNotOptimize(
                    GetPrivateProfileString(general, QLatin1String(key), QStringLiteral("*"), StationCapacity, path));
        }
    }
}
BENCHMARK(BM_CatalogueReads)->Unit(benchmark::kMillisecond);

// The editor's open of the whole bank into a document: one read and one
// parse of the file, against BM_FloorReadBytes.
void BM_ReadTestDocument(benchmark::State& state) {
    const QString path = fixture().big;
    for (auto _ : state) {
        state.PauseTiming();
        ClearIniCache();  // an open reads the file as it is, from the start
        state.ResumeTiming();
        // Declared inside the loop, so each read fills an empty document, and freeing its
        // questions is timed as well.
        TestDocument doc;
        if (!ReadTestDocument(path, &doc) || doc.Questions.size() != BigQuestionCount)
            state.SkipWithError("the bank does not read back");
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_ReadTestDocument)->Unit(benchmark::kMillisecond);

}  // namespace
