#pragma once
#include "testformat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace calvex {

// Question banks from other exam programs, in the two plain-text formats
// teachers have them in.
//
// Aiken: a question line, answer lines "A. text" or "A) text", then
// "ANSWER: X"; every question becomes a one-answer question.
//
// GIFT: multiple choice only. "=right ~wrong" gives a one-answer question;
// answers with "~%50%"-style weights give a more-answers question whose
// correct set is the positively weighted answers (an "=" answer counts as
// weighted). Titles "::...::", format marks "[html]" and feedback "#..." are
// dropped, the escapes \~ \= \# \{ \} \: \\ undone and \n made a blank; a
// blank in the middle of the text ("a {~b =c} d") stands as "_____".
//
// Whatever the station cannot ask (other question types, more than eight
// answers, images, no right answer) is left out with a note saying why.

struct BankNote {
    int line = 0;  // where the question starts in the input
    QString reason;
    QString excerpt;  // the start of the question text
};

struct BankImport {
    QVector<QuestionRecord> questions;
    QVector<BankNote> skipped;
};

// Banks are UTF-8 as a rule; text that is not UTF-8 is read as code page 1250.
QString DecodeBankText(const QByteArray& bytes);

BankImport ReadAiken(const QString& text);
BankImport ReadGift(const QString& text);

// The test's questions as GIFT, judged as the station judges them: the one
// right answer as "=", a more-answers question's correct set as equal
// positive weights and its other answers as "~%-100%". A question without a
// right answer it offers is left out; a picture is left out. notes gets one
// line for each, "[Qn] ...".
QString WriteGift(const TestDocument& doc, QStringList* notes);

}  // namespace calvex
