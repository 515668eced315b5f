// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "questionbank.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the bank formats (GIFT, Moodle XML) share: their text formats, the
// note lines, the comment that carries what they cannot say, and a test's
// question in the shape they write it.
namespace calvex::bank {

inline constexpr int MaxAnswers = 8;
// The station reads at most this many characters of a value.
inline constexpr int StationShows = 254;

// How a bank text is marked up: "moodle" (auto) and "markdown" may hold
// HTML, "plain" is shown as it stands.
enum class TextFormat { Auto, Html, Plain, Markdown };

// A leading "[html]", "[moodle]", "[plain]" or "[markdown]": its format, and
// text without it; nullopt (text unchanged) without one.
std::optional<TextFormat> TakeFormatMarker(QString* text);

// HTML as the text it shows: script, style and comments dropped, tags
// dropped (those that break a line become a blank), runs of white space one
// blank, entities decoded ("&nbsp;" a blank), blanks trimmed.
QString PlainFromHtml(const QString& html);

// Whether text shows a picture in its format (an <img>, a file of the
// bank's own, a Markdown picture); plain text shows none.
bool ShowsPicture(const QString& text, TextFormat format);

// text as the station shows it: HTML made plain, a line break inside the
// text one blank, blanks trimmed at both ends.
QString StationText(const QString& text, TextFormat format);

// Whether a reader would take text for something else unless it is marked
// "[plain]": markup, a format marker, a weight, a comment.
bool NeedsPlainMarker(const QString& text);

// Whether a character is text a bank may carry: no control character (a
// tab is text, line breaks only where lineBreaks), no surrogate, not U+FFFE
// or U+FFFF.
bool IsTextCharacter(char32_t code, bool lineBreaks);

// text without the characters that are no text (a surrogate pair counts as
// its character); dropped is set when any went.
QString DropControls(const QString& text, bool lineBreaks, bool* dropped);

// Blanks and line breaks trimmed at both ends (other white space, such as a
// no-break space, is part of the text).
QString TrimSpace(const QString& text);

// The start of a question text for a note.
QString Excerpt(const QString& text);

// 100 / k as GIFT and Moodle XML write a share of the credit: "50",
// "33.33333".
QString WeightShare(int k);

// What GIFT and Moodle XML cannot say about a station question, written in
// a comment of the format: "calvex: Type=7 A=1,3,5" (a more-answers type
// other than 1; the places of the answers when they have gaps).
struct Extras {
    std::optional<qint16> type;
    QList<int> places;
};
QString ExtrasComment(const Extras& extras);  // "" when there is nothing to say
std::optional<Extras> ParseExtras(QStringView comment);

// A question of a test in the shape the formats write it.
struct ExportQuestion {
    QString text;
    QStringList answers;  // the offered answers, in slot order
    QList<bool> right;    // as the station judges them
    Extras extras;
    qint16 type = 0;
    std::optional<bool> trueFalse;  // set for a true/false question: whether "true" is right
};

// Calls write, in order, for each question the formats can carry, with the
// tag of its note lines ("[Q3] ") and its shape; each other one is noted as
// left out, in its place among the notes.
void ForEachExportable(
    const QVector<QuestionRecord>& questions, const TrueFalseTexts& trueFalse, QStringList* notes,
    const std::function<void(qsizetype position, const QString& tag, const ExportQuestion& q)>& write);

// A question read from a bank: answers in order, which are right, its type,
// and the extras of its comment when it had one.
struct ImportQuestion {
    int line = 0;
    QString text;
    QStringList answers;
    QList<bool> right;
    qint16 type = 0;
    std::optional<Extras> extras;
};

// Adds the record for q to out, the extras applied where they fit it, with a
// note when the station will not show all of a text; returns "". Returns why
// instead when it is no question the station can ask (no text, fewer than
// two or more than eight answers, an empty answer, no right answer).
QString AddImported(const ImportQuestion& q, BankImport* out);

// One line about a question read from a bank.
BankNote Note(int line, const QString& reason, const QString& text);

}  // namespace calvex::bank
