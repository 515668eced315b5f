// SPDX-License-Identifier: GPL-3.0-or-later
// The editor against the cost of the bytes alone: opening the full bank
// (32767 questions, about 20 MB) into the document, and saving it from there,
// beside reading the file's bytes (BM_FloorReadBytes) and writing them to
// disk the way any save must (BM_FloorWriteBytes).
#include "codepage.h"
#include "editordocument.h"
#include "ini.h"
#include "testbank.h"
#include "testcheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace calvex;
using namespace calvexbench;

namespace {

const QDateTime kSavedAt(QDate(2024, 3, 14), QTime(10, 20, 30));

struct Bank {
    QTemporaryDir dir;
    QString file;       // opened
    QString savedFile;  // opened, then saved over
    QByteArray saved;   // the bytes a save of the bank writes

    Bank() {
        // Named "test" as its picture references are (test_files).
        file = dir.filePath("open/test.tst");
        savedFile = dir.filePath("save/test.tst");
        const QByteArray bytes = EncodeCp1250(testFile(QStringLiteral("Veliki test"), BigQuestionCount));
        QDir(dir.path()).mkpath("open");
        QDir(dir.path()).mkpath("save");
        writeOld(file, bytes);
        writeOld(savedFile, bytes);
        EditorDocument doc;
        if (doc.Open(file))
            saved = EncodeForFile(ComposeTestFile(doc.Test(), kSavedAt, file));
    }
};

Bank& bank() {
    static Bank b;
    return b;
}

void BM_EditorOpen(benchmark::State& state) {
    const QString file = bank().file;
    for (auto _ : state) {
        ClearIniCache();  // the editor opens a file it has not read before
        EditorDocument doc;
        if (!doc.Open(file) || doc.QuestionCount() != BigQuestionCount)
            state.SkipWithError("the bank did not open whole");
        benchmark::DoNotOptimize(doc.Test());
    }
    state.SetBytesProcessed(state.iterations() * bank().saved.size());
}
BENCHMARK(BM_EditorOpen)->Unit(benchmark::kMillisecond);

void BM_EditorSave(benchmark::State& state) {
    EditorDocument doc;
    if (!doc.Open(bank().savedFile))
        state.SkipWithError("the bank did not open");
    for (auto _ : state) {
        doc.setQuestionText(QStringLiteral("changed"));
        if (!doc.Save(doc.FileName(), kSavedAt))
            state.SkipWithError("the save failed");
    }
    state.SetBytesProcessed(state.iterations() * bank().saved.size());
}
BENCHMARK(BM_EditorSave)->Unit(benchmark::kMillisecond);

// The check the editor runs on the file after every save, on the full bank.
void BM_CheckAfterSave(benchmark::State& state) {
    const QString file = bank().file;
    for (auto _ : state) {
        const CheckReport report = CheckTestFile(file);
        if (!report.readable)
            state.SkipWithError("the bank cannot be checked");
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_CheckAfterSave)->Unit(benchmark::kMillisecond);

// What any save of these bytes must do, with plain system calls: write a new
// file beside the target, sync it, rename it over the target, sync the folder.
void BM_FloorWriteBytes(benchmark::State& state) {
    const QByteArray& bytes = bank().saved;
    const QByteArray folder = QFile::encodeName(bank().dir.filePath("floor"));
    QDir(bank().dir.path()).mkpath("floor");
    const QByteArray target = folder + "/test.tst";
    const QByteArray temporary = folder + "/test.tst.tmp";
    for (auto _ : state) {
#ifdef Q_OS_UNIX
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool ok = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() &&
                  ::fsync(fd) == 0;
        if (fd >= 0)
            ok = ::close(fd) == 0 && ok;
        ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = ok && dir >= 0 && ::fsync(dir) == 0;
        if (dir >= 0)
            ::close(dir);
        if (!ok)
            state.SkipWithError("cannot write");
#else
        state.SkipWithError("the floor is measured with POSIX calls");
#endif
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_FloorWriteBytes)->Unit(benchmark::kMillisecond);

}  // namespace
