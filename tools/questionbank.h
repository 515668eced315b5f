// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "testformat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace calvex {

// Question banks from other exam programs, in the plain-text formats
// teachers have them in (Moodle XML is in moodlexml.h).
//
// Aiken: a question line, answer lines "A. text" or "A) text" (the blank
// after the letter may be missing), then "ANSWER: X"; every question becomes
// a one-answer question. A question with fewer than two answers is left out;
// answer and ANSWER lines outside a question are reported and dropped.
//
// GIFT, as the platforms that write it read it: an answer set with an "="
// answer is a one-answer question with that answer right (partial credit of
// the others is dropped, with a note; two "=" answers are left out, since
// the station has no "either one is right"); a set of "~" answers only is a
// more-answers question whose correct set is the positively weighted
// answers. True/false ({T}, {FALSE}, ...) becomes a one-answer question with
// the two texts of TrueFalseTexts. Titles "::...::", format markers ("[html]"
// before the question or any answer) and feedback "#..." / "####..." are
// dropped, the escapes \~ \= \# \{ \} \: \\ undone and \n made a blank; a
// blank in the middle of the text ("a {~b =c} d") stands as "_____". A
// comment line "// calvex: Type=N A=i,j,..." just before a question gives
// back what GIFT cannot say (a type other than 0 and 1, answers with gaps).
//
// Whatever the station cannot ask (other question types, more than eight
// answers, pictures in the question or answers, no right answer) is left
// out with a note saying why. Texts longer than the station shows are
// imported with a note.

struct BankNote {
    int line = 0;  // where the question starts in the input
    QString reason;
    QString excerpt;  // the start of the question text
};

struct BankImport {
    QVector<QuestionRecord> questions;
    QVector<BankNote> skipped;  // left out, and why
    QVector<BankNote> notes;    // imported, with something worth knowing
};

// The answers a true/false question is asked with, "Tačno" and "Netačno"
// unless the user names others.
struct TrueFalseTexts {
    QString trueText = QStringLiteral("Tačno");
    QString falseText = QStringLiteral("Netačno");
};

// "TEXT,TEXT" from the command line: two different texts, not empty.
bool ParseTrueFalseTexts(const QString& option, TrueFalseTexts* texts, QString* error);

// Banks are UTF-8 as a rule; a byte-order mark names UTF-8, UTF-16 or
// UTF-32; text that is not UTF-8 is read as code page 1250.
QString DecodeBankText(const QByteArray& bytes);

BankImport ReadAiken(const QString& text);
BankImport ReadGift(const QString& text, const TrueFalseTexts& trueFalse = {});

// The test's questions as GIFT, judged as the station judges them: the one
// right answer as "=", a more-answers question's correct set as equal
// positive weights and its other answers as "~%-100%", a one-answer question
// with exactly the two true/false texts as {T} or {F}. Texts that another
// reader would take for markup or weights are written as "[plain]". A
// question without text, with fewer than two answers or without a right
// answer it offers is left out; a picture is left out. notes gets one line
// for each, "[Qn] ...". Importing the result gives the same questions.
QString WriteGift(const TestDocument& doc, QStringList* notes, const TrueFalseTexts& trueFalse = {});

}  // namespace calvex
