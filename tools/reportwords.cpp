// SPDX-License-Identifier: GPL-3.0-or-later
#include "reportwords.h"

#include "ini.h"

namespace calvex {

namespace {

// Keys 5000 to 5099 of lng.ini are the class results page's; the station's
// own keys stop at 4999.
constexpr std::array<WordEntry, int(Word::Count)> Table = {{
    {Word::LanguageTag, 5000, "en"},
    {Word::PageTitle, 5001, "Class results"},
    {Word::FinishedTests, 5002, "Finished tests: %1"},
    {Word::FromLogsOnly, 5003, "(%1 known from their result log only)"},
    {Word::TestsHeading, 5010, "Tests"},
    {Word::Test, 5011, "Test"},
    {Word::Examinees, 5012, "Examinees"},
    {Word::Passed, 5013, "Passed"},
    {Word::MeanPercent, 5014, "Mean %"},
    {Word::MedianPercent, 5015, "Median %"},
    {Word::Sd, 5016, "SD"},
    {Word::LowestPercent, 5017, "Lowest %"},
    {Word::HighestPercent, 5018, "Highest %"},
    {Word::Alpha, 5019, "Alpha"},
    {Word::Sem, 5020, "SEM"},
    {Word::HistogramNote, 5021, "Examinees per band of ten points of the score; the last band holds 90 to 100."},
    {Word::Scores, 5022, "Scores"},
    {Word::Reliability, 5025, "Reliability (Cronbach's alpha, KR-20): %1; standard error of measurement: %2 points."},
    {Word::BankOf, 5026, "Questions drawn from a bank of %1; reliability not computed."},
    {Word::BankDifferent, 5027,
     "Questions drawn from a bank (%1 different questions asked); reliability not computed."},
    {Word::NotComputed, 5028,
     "Reliability not computed: too few examinees or questions, or every examinee scored the same."},
    {Word::NoQuestions, 5029, "No questions recorded (result logs only); reliability not computed."},
    {Word::WithQuestions, 5030, "%1 finished test(s) with their questions."},
    {Word::WithoutQuestions, 5031, "%1 more known from a result log only, not counted in the question figures."},
    {Word::Thirds, 5032, "Top and bottom third: %1 examinees each."},
    {Word::NoThirds, 5033, "Too few examinees for thirds."},
    {Word::FlaggedHeading, 5035, "Flagged questions"},
    {Word::NoneFlagged, 5036, "No question is flagged."},
    {Word::FewAsked, 5037, "Fewer than %1 examinees were asked %2: figures shown, no flags."},
    {Word::QuestionsHeading, 5038, "Questions"},
    {Word::TooHard, 5040, "too hard"},
    {Word::TooEasy, 5041, "too easy"},
    {Word::Weak, 5042, "weak"},
    {Word::CheckKey, 5043, "check the key"},
    {Word::UnusedAnswer, 5044, "unused answer"},
    {Word::Misleading, 5045, "misleading"},
    {Word::Question, 5050, "Question"},
    {Word::Drawn, 5051, "Drawn"},
    {Word::Answered, 5052, "Answered"},
    {Word::Right, 5053, "Right"},
    {Word::FacilityPercent, 5054, "Facility %"},
    {Word::Discrimination, 5055, "Discrimination"},
    {Word::UpperLower, 5056, "Upper-lower"},
    {Word::Flags, 5057, "Flags"},
    {Word::Answer, 5058, "Answer"},
    {Word::Chose, 5059, "Chose"},
    {Word::MeanScorePercent, 5060, "Mean score %"},
    {Word::Correct, 5061, "correct"},
    {Word::KeyChanged, 5062, "Judged right for different answers: the key changed between sittings."},
    {Word::OutOfRange, 5063, "%1 tick(s) named no answer from 1 to 8 and are not counted."},
    {Word::TestFile, 5064, "Test file: %1"},
    {Word::NoteNoFile, 5065, "No test file with this name and code in %1."},
    {Word::NoteSeveralFiles, 5066, "%1 test files carry this name and code; the texts are from %2."},
    {Word::NoteNoSuchQuestion, 5067, "%1: %2 has no such question (it has %3)."},
    {Word::NoteDisagrees, 5068,
     "%1: the answers offered or the key in %2 differ from those the examinees were judged by; not shown."},
    {Word::NoteSavedLater, 5069,
     "%1 was saved on %2, after the first of these tests (%3): its texts may differ from those asked."},
    {Word::FinishedHeading, 5070, "Finished tests"},
    {Word::Date, 5071, "Date"},
    {Word::Time, 5072, "Time"},
    {Word::Name, 5073, "Name"},
    {Word::UserCode, 5074, "User code"},
    {Word::CorrectCount, 5075, "Correct"},
    {Word::Score, 5076, "Score"},
    {Word::Result, 5077, "Result"},
    {Word::Minutes, 5078, "Minutes"},
    {Word::PassedWord, 5079, "passed"},
    {Word::FailedWord, 5080, "failed"},
    {Word::NeedsTables, 5081, "Item figures need results tables (results.csv): only result logs were found."},
    {Word::Legend, 5082,
     "Facility: percent right of those asked. Discrimination: the correlation of a question with the rest of "
     "the test (corrected item-total). Upper-lower: the right rate of the top third by score minus that of "
     "the bottom third."},
}};

// Runs at compile time over the whole table. Entry i must belong to the Word of value i, which
// proves that each Word has exactly one row and so a text. Keys must rise strictly, which also
// rules out a key used twice; gaps are allowed, as from 5003 to 5010. A Word added to the enum
// without a row leaves the last entry zeroed, with word 0 and key 0, and the build stops.
constexpr bool inOrder() {
    for (size_t i = 0; i < Table.size(); ++i) {
        // The test of i > 0 comes before Table[i - 1] is read: the index is unsigned and would
        // wrap at the first entry.
        if (size_t(Table[i].word) != i || (i > 0 && Table[i].key <= Table[i - 1].key) || Table[i].key < 5000 ||
            Table[i].key > 5099)
            return false;
    }
    return true;
}
static_assert(inOrder(), "the word table follows Word, with rising keys from 5000 to 5099");

}  // namespace

// Returned by reference to the constant table, so it stays valid as long as the program runs.
const std::array<WordEntry, int(Word::Count)>& ReportWordTable() {
    return Table;
}

// Fills every slot from the table, one per Word as inOrder has proved, so that operator() has an
// English text for whatever is not replaced later.
ReportWords::ReportWords() {
    for (const WordEntry& e : Table)
        texts_[size_t(e.word)] = QString::fromUtf8(e.english);
}

// Starts from the English texts and replaces them one at a time, so a language file that holds
// half the keys gives a page in two languages rather than one with gaps.
ReportWords ReportWords::FromLanguageFile(const QString& lngFile) {
    ReportWords words;
    if (lngFile.isEmpty())
        return words;
    const IniSnapshot file(lngFile);
    const IniSnapshot::Section language = file.section(QStringLiteral("Language"));
    for (const WordEntry& e : Table) {
        // The setting's name is the key as a decimal number: Word::Test is looked up as "5011".
        const QString text = language.setting(QString::number(e.key), EditorCapacity);
        // An empty value counts as no value and leaves the English word; a file cannot blank a
        // word this way.
        if (!text.isEmpty())
            words.texts_[size_t(e.word)] = text;
    }
    return words;
}

// Copies the text once from left to right and does not scan what it has put in. A file name such
// as "a%2.txt" given for %1 therefore stays as it is, where chained QString::arg calls would fill
// the %2 inside it.
QString ReportWords::fill(Word word, const QStringList& args) const {
    const QString& text = (*this)(word);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // One digit is read, so placeholders go from %1 to %9 and "%10" is %1 followed by a
        // nought. At the end of the text there is no next character and n is -1, so the last "%"
        // of "Mean %" is copied.
        const int n = i + 1 < text.size() ? text.at(i + 1).digitValue() : -1;
        // A number without an argument is left standing: with two arguments "%3" comes out as
        // "%3", and "%0" is copied too.
        if (c == QLatin1Char('%') && n >= 1 && n <= args.size()) {
            out += args.at(n - 1);
            // Steps over the digit, which the loop would otherwise copy after the argument.
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace calvex
