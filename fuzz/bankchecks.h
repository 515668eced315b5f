// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every question a bank reader imports must be: one the station can
// ask and judge right, and one the bank writers give back unchanged.
#include "moodlexml.h"
#include "questionbank.h"

#include <cstdio>
#include <cstdlib>

namespace fuzzcheck {

inline void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz: %s\n", what);
        std::abort();
    }
}

inline void checkQuestion(const calvex::QuestionRecord& q) {
    check(!q.Question.isEmpty(), "a question without text");
    int offered = 0;
    for (const QString& a : q.Answers)
        offered += !a.isEmpty();
    check(offered >= 2 && offered <= 8, "a question without two answers");
    const auto right = calvex::CorrectAnswers(q.Type, q.CA);
    bool any = false;
    for (int i = 1; i <= 8; ++i) {
        check(!right[i] || !q.Answers[i - 1].isEmpty(), "a correct answer that is not offered");
        any = any || right[i];
    }
    check(any, "a question without a correct answer");
}

// The questions (without pictures) through GIFT and through Moodle XML and
// back: the same questions, nothing left out.
inline void checkRoundTrips(const QVector<calvex::QuestionRecord>& questions) {
    calvex::TestDocument doc;
    doc.Questions = questions;
    for (calvex::QuestionRecord& q : doc.Questions)
        q.Picture.clear();
    QStringList notes;
    const calvex::BankImport gift = calvex::ReadGift(calvex::WriteGift(doc, &notes));
    check(notes.isEmpty(), "an imported question that GIFT cannot carry");
    check(gift.questions == doc.Questions, "a question changed on its way through GIFT");
    const calvex::MoodleImport xml = calvex::ReadMoodleXml(calvex::WriteMoodleXml(doc, QString(), &notes));
    check(notes.isEmpty() && xml.error.isEmpty(), "an imported question that Moodle XML cannot carry");
    check(xml.bank.questions == doc.Questions, "a question changed on its way through Moodle XML");
}

inline void checkImport(const calvex::BankImport& bank) {
    for (const calvex::QuestionRecord& q : bank.questions)
        checkQuestion(q);
    checkRoundTrips(bank.questions);
}

}  // namespace fuzzcheck
