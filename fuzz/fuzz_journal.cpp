// SPDX-License-Identifier: GPL-3.0-or-later
// Journal bytes: any input reads without crashing, and a journal that is
// taken holds only what the station could have written: the invariants
// below hold and it writes back to the same journal. The input is sealed
// here as the station seals it, so the fuzzer reaches the fields.
#include "journal.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

using namespace calvex;

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_journal: %s\n", what);
        std::abort();
    }
}

void checkTaken(const JournalData& d) {
    const int n = d.Test.AskedCount;
    check(n >= 1 && n <= d.Test.QuestionCount && d.Questions.size() == n, "counts");
    check(d.CurrentQuestion >= 1 && d.CurrentQuestion <= n, "position");
    check(d.TimeLimitSeconds >= 1 && d.TimeLimitSeconds <= MaxTimeLimitSeconds, "time limit");
    check(d.ElapsedSeconds >= 0 && d.ElapsedSeconds <= d.TimeLimitSeconds, "time used");
    check(d.Test.TestCode.size() <= 10, "test code");
    check(!d.TestFile.isEmpty() && !d.TestFile.contains(QLatin1Char('/')) &&
              !d.TestFile.contains(QLatin1Char('\\')),
          "file name");
    std::set<int> asked;
    for (int p = 0; p < n; ++p) {
        const AnswerRecord& r = d.Questions[p];
        check(r.QuestionNo >= 1 && r.QuestionNo <= d.Test.QuestionCount, "question number");
        check(asked.insert(r.QuestionNo).second, "question asked twice");
        check(p != 0 || r.QuestionNo == 1, "first question");
        check(r.Verdict >= -1 && r.Verdict <= 1 && (r.Verdict == 0) == r.Answer.isEmpty(),
              "verdict");
    }
    JournalData again;
    check(ParseJournal(JournalBytes(d), &again), "written journal does not read");
    check(JournalBytes(again) == JournalBytes(d), "journal changes when written again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    JournalData d;
    if (ParseJournal(body, &d))
        checkTaken(d);
    const QByteArray sealed = body + "[End]\r\nSha256=" +
                              QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() +
                              "\r\n";
    if (ParseJournal(sealed, &d))
        checkTaken(d);
    return 0;
}
