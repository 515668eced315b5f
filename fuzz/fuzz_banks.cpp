// Aiken and GIFT banks from elsewhere: nothing crashes, and every question
// imported is one the station can ask and judge right.
#include "questionbank.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace calvex;

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_banks: %s\n", what);
        std::abort();
    }
}

void checkQuestions(const BankImport& bank) {
    for (const QuestionRecord& q : bank.questions) {
        check(!q.Question.isEmpty(), "a question without text");
        int offered = 0;
        for (const QString& a : q.Answers)
            offered += !a.isEmpty();
        check(offered >= 1, "a question without answers");
        if (q.Type == 0) {
            const int right = CorrectOneAnswer(q.CA);
            check(right >= 1 && !q.Answers[right - 1].isEmpty(), "a one-answer question without its answer");
        } else {
            const auto right = CorrectMoreAnswers(q.CA);
            bool any = false;
            for (int i = 1; i <= 8; ++i) {
                check(!right[i] || !q.Answers[i - 1].isEmpty(), "a correct answer that is not offered");
                any = any || right[i];
            }
            check(any, "a more-answers question without a correct answer");
        }
    }
    TestDocument doc;
    doc.Questions = bank.questions;
    QStringList notes;
    (void)WriteGift(doc, &notes);
    check(notes.isEmpty(), "an imported question that cannot be exported");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = DecodeBankText(bytes);
    checkQuestions(ReadAiken(text));
    checkQuestions(ReadGift(text));
    return 0;
}
