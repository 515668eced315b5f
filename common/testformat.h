// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "ini.h"
#include "savefile.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <array>
#include <optional>

namespace calvex {

// ---- The station's view of a test file -----------------------------------

// The "General" values the catalogue lists. A value outside the 16-bit range
// reads as 0, so the scan never stops on it.
struct CatalogueValues {
    QString TestName;  // as read, at most 254 characters
    qint16 QuestionCount = 0;
    qint16 SuggestedTime = 0;
    qint16 PassPercent = 0;
    QString TestCode;  // first 10 characters; "*" when the key is missing
};

// nullopt when the file would not be listed (no "TestName", or exactly "*");
// whyNot then says why in one line.
std::optional<CatalogueValues> ReadCatalogueValues(const QString& testFile,
                                                   QString* whyNot = nullptr);
// The same on a state of testFile already read.
std::optional<CatalogueValues> ReadCatalogueValues(const IniSnapshot& file, const QString& testFile,
                                                   QString* whyNot = nullptr);

// The same reads without the listing rule: TestName as read ("*" when the key
// is missing), so a file the catalogue skips can still be inspected.
CatalogueValues ReadGeneralValues(const QString& testFile);
CatalogueValues ReadGeneralValues(const IniSnapshot& file);

// The catalogue's text for a test: name, " (", code, ")", each without the
// trailing blanks a quoted value may keep.
QString CatalogueLine(const QString& testName, const QString& testCode);

// The values one question display and judgement read, station capacity.
struct QuestionValues {
    QString Question;
    qint16 Type = 0;                 // leading number, rounded; 0 when missing
    std::array<QString, 8> Answers;  // A1..A8; empty = slot hidden
    QString Picture;                 // raw value
    QString CA;                      // raw value, "*" when missing
};

QuestionValues ReadQuestionValues(const QString& testFile, int questionNo);
// The same from one look at the file, or its section, for a reader of many
// questions.
QuestionValues ReadQuestionValues(const IniSnapshot& file, int questionNo);
QuestionValues ReadQuestionValues(const IniSnapshot::Section& section);

// The whole-number type of a "Type" value: leading number, halves to even,
// 0 without a number; a number beyond 16 bits counts as 1 (more answers).
qint16 QuestionTypeOf(const QString& typeValue);

// Section name of question k: "Q" and k in decimal.
QString QuestionSection(int questionNo);

// Correct answers as the station judges them. For a one-answer question the
// leading number of the whole value (0 when it is not a whole number in 1..8);
// for a more-answers question slot i (1..8) is correct when one of the first
// eight comma fields reads as i.
int CorrectOneAnswer(const QString& ca);
std::array<bool, 9> CorrectMoreAnswers(const QString& ca);  // index 1..8
// The correct answers of a question of this type, by the two rules above:
// slot i (1..8) at index i; a one-answer question marks at most one.
std::array<bool, 9> CorrectAnswers(qint16 type, const QString& ca);

// What the station stores for a question: the answers marked and the verdict.
struct Judgement {
    QString Answer;      // "" | "3" | "1,3,4"
    qint16 Verdict = 0;  // 1 right, -1 wrong, 0 not answered
};

// marked[i] is slot i + 1: a ticked box, or the selected option.
Judgement JudgeAnswer(qint16 type, const std::array<bool, 8>& marked, const QString& ca);

// ---- Pictures --------------------------------------------------------------

// Folder of testFile followed by the value without its first character;
// "" for an empty value. The result is in stored form (may hold "\").
QString PicturePath(const QString& testFile, const QString& pictureValue);

// PicturePath resolved to a native path on disk (case-insensitive where the
// exact name is missing); "" for an empty value. The file may not exist.
QString ResolvePicturePath(const QString& testFile, const QString& pictureValue);

// The picture a question offers: ResolvePicturePath when it names an
// existing regular file, "" otherwise. One status check when the stored name
// is exact, as it nearly always is.
QString FindPictureFile(const QString& testFile, const QString& pictureValue);

// The picture folder name for a test file name: base name + "_files".
QString PictureFolderName(const QString& testFileName);

// The reference the editor writes: "\" base "_files\" name.
QString PictureReference(const QString& testFileName, const QString& pictureFileName);

// ---- The editor's document -------------------------------------------------

struct QuestionRecord {
    qint16 Type = 0;
    QString Question;
    std::array<QString, 8> Answers;
    QString CA;
    QString Picture;
    bool operator==(const QuestionRecord&) const = default;
};

struct TestDocument {
    QString TestName;
    QString SuggestedTime;
    QString PassPercent;
    QString TestCode;
    QString Author;
    QString Date;
    QVector<QuestionRecord> Questions;  // positions 1..n at indexes 0..n-1
    bool operator==(const TestDocument&) const = default;
};

// The most questions a document can hold (16-bit positions).
inline constexpr int MaxQuestions = 32767;

// What an open found that the document does not hold as the file has it, so
// that a save over the file would change or lose it.
struct TestReadNotes {
    // Question sections beyond MaxQuestions hold questions: the document has
    // the first MaxQuestions of them and must not be saved over the file.
    bool Cut = false;
    int SectionsInFile = 0;  // the highest question section number, when Cut
    // One line each (in English, for the author): sections, keys and lines no
    // reader takes, values a save writes differently, bytes that are no text.
    QStringList Lost;       // the first hundred
    qsizetype LostCount = 0;  // all of them
};

// Reads a whole test with the editor's reads: default "", values whole (the
// typing limits are the windows' business). False with a reason that names
// the file, and an empty document, when the file is missing, cannot be read,
// is too large, or is no test at all (no [General] section and no question
// section). A QuestionCount above MaxQuestions opens the question sections
// the file really has, up to MaxQuestions.
bool ReadTestDocument(const QString& testFile, TestDocument* doc, QString* error = nullptr,
                      TestReadNotes* notes = nullptr);

// The whole file text in the layout of the format, CR LF line ends. Picture
// references are formed from pictureSourceName (the file whose picture folder
// the pictures go to) and the file name of each question's Picture, or the
// name pictureNames holds for it (one per question) when given. Line breaks
// inside a value become one blank each.
QString ComposeTestFile(const TestDocument& doc, const QDateTime& savedAt,
                        const QString& pictureSourceName,
                        const QVector<QString>* pictureNames = nullptr);

// The same text as the file's bytes: code page 1250, or UTF-8 with a BOM
// when the text holds characters 1250 cannot carry. Made in one pass.
QByteArray EncodeTestFile(const TestDocument& doc, const QDateTime& savedAt,
                          const QString& pictureSourceName,
                          const QVector<QString>* pictureNames = nullptr);

// Writes the composed text through the atomic writer: code page 1250, or
// UTF-8 with a BOM when the text holds characters 1250 cannot carry. A test
// is the author's work: by default, where the folder takes no new file but
// the test itself can be written, it is written in place and read back.
bool WriteTestFile(const QString& testFile, const QString& text, QString* error = nullptr,
                   WriteMode mode = WriteMode::InPlaceFallback);

// A date as the files carry it: mm-dd-yyyy.
QString TestFileDate(const QDate& date);

}  // namespace calvex
