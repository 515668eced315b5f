// SPDX-License-Identifier: GPL-3.0-or-later
// The draw of a full bank and one question display on a 20 MB test file.
#include "elapsedclock.h"
#include "filestat.h"
#include "session.h"
#include "state.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace calvex;

namespace {

constexpr int FullBank = 32767;

// A program folder with a language file and a 32767-question test file of
// about 20 MB, made once per run.
struct BigTest {
    QTemporaryDir dir;
    QString file;

    BigTest() {
        QDir(dir.path()).mkpath(QStringLiteral("tests/big_files"));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        picture.save(dir.filePath(QStringLiteral("tests/big_files/slika.bmp")), "BMP");
        QFile lng(dir.filePath(QStringLiteral("lng.ini")));
        if (lng.open(QIODevice::WriteOnly))
            lng.write("[Language]\r\n1040=Pitanje\r\n1041=Jedan odgovor\r\n1042=Vi\x9A" "e odgovora\r\n");

        file = dir.filePath(QStringLiteral("tests/big.tst"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return;
        QByteArray text = "; big\r\n[General]\r\nTestName=Velik test\r\nQuestionCount=" +
                          QByteArray::number(FullBank) +
                          "\r\nSuggestedTime=60\r\nPassPercent=50\r\nTestCode=BIG\r\n\r\n";
        const QByteArray filler(180, 'x');
        for (int q = 1; q <= FullBank; ++q) {
            text += "[Q" + QByteArray::number(q) + "]\r\nQuestion=Pitanje broj " +
                    QByteArray::number(q) + " " + filler + "\r\n";
            for (int a = 1; a <= 8; ++a)
                text += "A" + QByteArray::number(a) + "=Odgovor " + QByteArray::number(a) +
                        " na pitanje " + QByteArray::number(q) + " sa malo teksta\r\n";
            text += "Type=" + QByteArray(q % 2 ? "1" : "0") + "\r\nCA=2,4\r\n";
            text += q % 3 ? "Picture=\\big_files\\slika.bmp\r\n\r\n" : "Picture=\r\n\r\n";
        }
        text += "\r\n";
        f.write(text);
    }
};

BigTest& Big() {
    static BigTest big;
    return big;
}

void BM_Draw(benchmark::State& st) {
    RealClock clock;
    DrawGenerator gen;
    for (auto _ : st) {
        QVector<AnswerRecord> drawn = DrawQuestions(FullBank, FullBank, gen, clock);
        benchmark::DoNotOptimize(drawn.data());
    }
    st.SetLabel("n = N = 32767, target < 50 ms");
}
BENCHMARK(BM_Draw)->Unit(benchmark::kMillisecond);

// What one look at the file costs: the floor of any read that must see the
// file as it is now.
void BM_FloorStat(benchmark::State& st) {
    const QByteArray path = QFile::encodeName(Big().file);
    for (auto _ : st)
        benchmark::DoNotOptimize(StatFile(path));
}
BENCHMARK(BM_FloorStat)->Unit(benchmark::kMicrosecond);

void BM_ShowQuestion(benchmark::State& st) {
    BigTest& big = Big();
    StationState state;
    state.setProgramFolder(big.dir.path());
    TestInfo info;
    info.QuestionCount = FullBank;
    info.AskedCount = FullBank;
    info.FilePath = big.file;
    state.TestCatalogue = {info};
    state.SelectedTest = 1;
    state.QuestionsArray.resize(FullBank);
    for (int i = 0; i < FullBank; ++i)
        state.QuestionsArray[i].QuestionNo = static_cast<qint16>(i + 1);
    // Near the end of the file, with a picture and a stored answer.
    state.CurrentQuestion = FullBank - 8;
    state.QuestionsArray[state.CurrentQuestion - 1].Answer = QStringLiteral("2,4");
    const QuestionDisplay first = DescribeQuestion(state);  // the file is read once
    if (first.Answers[7].isEmpty() || first.PicturePath.isEmpty())
        st.SkipWithError("the generated test file does not read back");
    for (auto _ : st) {
        QuestionDisplay d = DescribeQuestion(state);
        benchmark::DoNotOptimize(d);
    }
    st.SetLabel("question 32759 of a 20 MB file, file unchanged, target < 5 x BM_FloorStat");
}
BENCHMARK(BM_ShowQuestion)->Unit(benchmark::kMicrosecond);

}  // namespace
