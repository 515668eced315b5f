// SPDX-License-Identifier: GPL-3.0-or-later
// The journal written while a test runs (on every stored answer, mark and
// move, and every ten seconds) and the hashed exit password's check.
#include "journal.h"
#include "password.h"
#include "state.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace calvex;

namespace {

// A program folder with a test of n questions, the examinee half way.
struct Running {
    QTemporaryDir dir;
    StationState state;

    explicit Running(int n) {
        QDir(dir.path()).mkpath(QStringLiteral("tests"));
        const QString file = dir.filePath(QStringLiteral("tests/t.tst"));
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write("[General]\r\nTestName=T\r\nQuestionCount=" + QByteArray::number(n) + "\r\n");
        f.close();
        state.setProgramFolder(dir.path());
        state.Examinee.Name = QString::fromUtf8("Đorđe Šarić");
        state.Examinee.Address = QStringLiteral("Bulevar oslobođenja 12, Novi Sad");
        TestInfo info;
        info.TestName = QStringLiteral("T");
        info.TestCode = QStringLiteral("*");
        info.QuestionCount = qint16(n);
        info.AskedCount = qint16(n);
        info.FilePath = file;
        state.TestCatalogue = {info};
        state.SelectedTest = 1;
        state.TimeLimitSeconds = 17940;
        state.QuestionsArray.resize(n);
        for (int i = 0; i < n; ++i) {
            AnswerRecord& r = state.QuestionsArray[i];
            r.QuestionNo = qint16(i + 1);
            if (i < n / 2) {
                r.Answer = i % 2 ? QStringLiteral("2") : QStringLiteral("1,3,4");
                r.Verdict = i % 3 ? 1 : -1;
            }
        }
        state.CurrentQuestion = qint16(n / 2 + 1);
        BeginJournal(state);
    }
};

void BM_JournalSave(benchmark::State& st) {
    Running run(int(st.range(0)));
    for (auto _ : st) {
        ++run.state.ElapsedSeconds;  // a change, so every save writes
        if (!SaveJournal(run.state))
            st.SkipWithError("the journal was not written");
    }
    st.SetLabel(st.range(0) == 50
                    ? "50 questions, composed, written, synced, renamed; target < 20 ms"
                    : "32767 questions (the most a test asks); target < 100 ms");
}
BENCHMARK(BM_JournalSave)->Arg(50)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_JournalRead(benchmark::State& st) {
    Running run(int(st.range(0)));
    const QByteArray bytes = JournalBytes(JournalOf(run.state));
    for (auto _ : st) {
        JournalData d;
        if (!ParseJournal(bytes, &d))
            st.SkipWithError("the journal does not read back");
        benchmark::DoNotOptimize(d);
    }
    st.SetLabel("parse and check, once at start-up; target < 100 ms");
}
BENCHMARK(BM_JournalRead)->Arg(50)->Arg(32767)->Unit(benchmark::kMillisecond);

// One check of a hashed exit password: a derivation by OpenSSL at the
// default count, at the count of the old default and at the largest count
// the station takes, which bounds the wait at "Kraj" and at start.
void BM_HashedPasswordCheck(benchmark::State& st) {
    const int iterations = int(st.range(0));
    const QString setting = PasswordHashSetting(QStringLiteral("Tajna"), iterations);
    for (auto _ : st)
        benchmark::DoNotOptimize(PasswordMatches(setting, QStringLiteral("tajna")));
    st.SetLabel(iterations == DefaultPasswordIterations  ? "the default; target < 1 s"
                : iterations == MaxPasswordIterations ? "the largest count; target < 3.5 s"
                                                      : "the old default (our own loop took 1.2 s)");
}
BENCHMARK(BM_HashedPasswordCheck)
    ->Arg(600000)
    ->Arg(DefaultPasswordIterations)
    ->Arg(MaxPasswordIterations)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_PlainPasswordCheck(benchmark::State& st) {
    for (auto _ : st)
        benchmark::DoNotOptimize(PasswordMatches(QStringLiteral("Tajna"), QStringLiteral("tajna")));
}
BENCHMARK(BM_PlainPasswordCheck)->Unit(benchmark::kMicrosecond);

}  // namespace
