// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "questionbank.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace calvex {

// Moodle XML, the format most schools move question banks in:
// <quiz><question type="..."> ... </question></quiz>.
//
// Read: "multichoice" with <single>true</single> becomes a one-answer
// question whose right answer is the one with full credit (fraction 100;
// partial credit of others is dropped with a note, two full-credit answers
// are left out); with <single>false</single> a more-answers question of the
// answers with a positive fraction. "truefalse" becomes a one-answer
// question with the two TrueFalseTexts. Texts in "html" and
// "moodle_auto_format" are HTML made plain; "plain_text" and "markdown"
// stand as written. The first picture the question text shows, embedded as
// a base64 <file>, is the question's picture (further ones are reported and
// left out); a picture not held in the file, or in an answer, leaves the
// question out. Every other type is left out with a note; categories are
// passed over.
//
// Bounded like every reader: the bytes are at most the bank size the tool
// reads; a document type declaration (and so any entity of its own) is
// refused, and a picture beyond MaxBankPictureBytes leaves its question out.

inline constexpr qint64 MaxBankPictureBytes = 32ll * 1024 * 1024;

struct BankPicture {
    int question = -1;  // index into the questions
    QString name;       // a bare file name, safe to make in a folder
    QByteArray bytes;
};

struct MoodleImport {
    BankImport bank;
    QVector<BankPicture> pictures;
    QString error;  // set when the file is no Moodle XML it will read at all
};

// maxPictureBytes: the largest picture taken (tests give a small one).
MoodleImport ReadMoodleXml(const QByteArray& bytes, const TrueFalseTexts& trueFalse = {},
                           qint64 maxPictureBytes = MaxBankPictureBytes);

// The questions of the test in testFile as Moodle XML (UTF-8), judged as the
// station judges them: a one-answer question as <single>true</single> with
// the right answer at fraction 100, a more-answers question as
// <single>false</single> with the right answers sharing 100 and the others
// at -100, a one-answer question with exactly the two true/false texts as
// "truefalse". Texts are "plain_text"; a question with a picture has its
// text as HTML with the picture embedded. What the station holds and Moodle
// cannot say (a type other than 0 and 1, answers with gaps) goes in a
// comment the reader takes back. Questions that cannot be asked are left
// out as WriteGift leaves them out; notes gets a line for each, and for
// pictures that cannot be read or characters XML cannot hold. Empty only
// where the XML writer failed.
QByteArray WriteMoodleXml(const TestDocument& doc, const QString& testFile, QStringList* notes,
                          const TrueFalseTexts& trueFalse = {});

// Puts the pictures of an import into the picture folder of testFile and
// sets the questions' Picture. A file of that name already there with other
// bytes is never replaced: the picture takes a free name ("map (2).png").
// False with the reason (naming the file) when a picture cannot be written.
bool StoreBankPictures(const QString& testFile, const QVector<BankPicture>& pictures,
                       QVector<QuestionRecord>* questions, QString* error);

}  // namespace calvex
