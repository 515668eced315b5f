// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultreport.h"

#include "testfiles.h"

#include <algorithm>
#include <cmath>

namespace calvex {

namespace {

// What the text and the page show of a question and of an answer.
constexpr int QuestionStart = 80;
constexpr int AnswerStart = 60;

// The en dash that stands for a figure that could not be computed, so that it is not taken for a
// nought. It is built once and handed out by reference.
const QString& dash() {
    static const QString d(QChar(0x2013));
    return d;
}

// QString::number writes a decimal point whatever the locale, which the CSV rows rely on: a
// decimal comma would split a field.
QString oneDecimal(double v) {
    return QString::number(v, 'f', 1);
}

// Two decimals, without the sign of a value that rounds to nought.
QString twoDecimals(double v) {
    // A small negative such as -0.004 is formatted as "-0.00", which would read as a negative
    // correlation.
    const QString text = QString::number(v, 'f', 2);
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

// An optional figure for the text and the page, with the dash in place of a missing one; format is
// oneDecimal or twoDecimals.
QString shown(const std::optional<double>& v, QString (*format)(double)) {
    return v ? format(*v) : dash();
}

// The CSV counterpart of shown: a missing figure is an empty field, so that a numeric column holds
// no dash.
QString csvShown(const std::optional<double>& v, QString (*format)(double)) {
    return v ? format(*v) : QString();
}

// A correlation or an index, with its sign.
QString signedFigure(const std::optional<double>& v) {
    // The three outcomes: 0.25 gives "+0.25", -0.25 keeps the minus of its own, and 0.004 gives
    // "0.00" without a plus, because the sign is decided after rounding.
    if (!v)
        return dash();
    const QString text = twoDecimals(*v);
    return *v > 0 && text != QLatin1String("0.00") ? QLatin1Char('+') + text : text;
}

// A record may come without a valid time; its cell is then empty.
QString timeText(const ResultRecord& r) {
    return r.Time.isValid() ? r.Time.toString(QStringLiteral("HH:mm:ss")) : QString();
}

// Year first, so that the dates sort correctly as plain text.
QString dateText(const ResultRecord& r) {
    return r.Date.toString(QStringLiteral("yyyy-MM-dd"));
}

// A negative number of seconds means that the time used is not known, and gives an empty cell.
// Whole minutes are rounded down: 119 seconds are shown as 1.
QString minutesUsed(const ResultRecord& r) {
    return r.SecondsUsed >= 0 ? QString::number(r.SecondsUsed / 60) : QString();
}

// The remark on tests known from logs is added only when there are such tests, so a class with
// full tables gets no "(0 known ...)".
QString summary(const ClassResults& results, const ReportWords& words) {
    QString s = words.fill(Word::FinishedTests, {QString::number(results.Tests.size())});
    if (results.FromLogsOnly > 0)
        s += QLatin1Char(' ') + words.fill(Word::FromLogsOnly, {QString::number(results.FromLogsOnly)});
    return s;
}

// Tells whether at least one test has recorded questions. The text and the page both ask this when
// item figures are wanted, to say that results tables are needed instead of showing nothing.
bool anyItems(const QVector<TestAnalysis>& tests) {
    return std::any_of(tests.begin(), tests.end(), [](const TestAnalysis& t) { return t.WithQuestions > 0; });
}

QString label(const TestAnalysis& t) {
    return TestLabel(t.TestName, t.TestCode);
}

// Why a test has no alpha, or its alpha and SEM.
QString reliabilityLine(const TestAnalysis& t, const ReportWords& words) {
    // Alpha alone is tested and SEM is then read, so the analysis must set SEM whenever it sets
    // Alpha.
    if (t.Alpha)
        return words.fill(Word::Reliability, {twoDecimals(*t.Alpha), oneDecimal(*t.SEM)});
    // The reasons are tried from the most basic on, and the first that fits is given: no recorded
    // questions, then differing questions, then too little data. The order matters, as a test
    // without questions must not be described as drawn from a bank.
    if (t.WithQuestions == 0)
        return words(Word::NoQuestions);
    if (!t.SameQuestions) {
        // With the test file found, the size of the bank is its question count. Without it only
        // the questions that were asked can be counted, and the wording says so.
        if (t.File && !t.File->Path.isEmpty())
            return words.fill(Word::BankOf, {QString::number(t.File->QuestionCount)});
        return words.fill(Word::BankDifferent, {QString::number(t.DifferentQuestions)});
    }
    return words(Word::NotComputed);
}

// How many were counted in the question figures, and the thirds.
QString questionsLine(const TestAnalysis& t, const ReportWords& words) {
    // With 30 examinees of whom 27 have their questions recorded, the line says 27 finished tests
    // and 3 more known from a log; with all 30 recorded the second sentence is left out.
    QStringList parts{words.fill(Word::WithQuestions, {QString::number(t.WithQuestions)})};
    if (t.Examinees > t.WithQuestions)
        parts.append(words.fill(Word::WithoutQuestions, {QString::number(t.Examinees - t.WithQuestions)}));
    // A third of size 0 is the analysis saying that there are too few examinees to split.
    parts.append(t.ThirdSize > 0 ? words.fill(Word::Thirds, {QString::number(t.ThirdSize)}) : words(Word::NoThirds));
    return parts.join(QLatin1Char(' '));
}

QString noteText(const FileNote& note, const ReportWords& words) {
    // Indexed by the note's What, so the words must stand in the order of that enum, and a new
    // kind of note needs its word at the same place here. The note's Args must likewise follow the
    // %1, %2 order of the word's text.
    static const Word kinds[] = {Word::NoteNoFile, Word::NoteSeveralFiles, Word::NoteNoSuchQuestion,
                                 Word::NoteDisagrees, Word::NoteSavedLater};
    return words.fill(kinds[note.What], note.Args);
}

// Notes on the test file and on the questions: each a line.
QStringList testNotes(const TestAnalysis& t, const ReportWords& words) {
    QStringList lines;
    // The file entry can be there with an empty path. There is then no path to name, but its notes
    // are still given below.
    if (t.File && !t.File->Path.isEmpty())
        lines.append(words.fill(Word::TestFile, {t.File->Path}));
    if (t.File) {
        for (const FileNote& note : t.File->Notes)
            lines.append(noteText(note, words));
    }
    // The question numbers are gathered into one line, such as "Q3, Q7" for %2, after the limit
    // FewestForFlags for %1.
    if (!t.FewAsked.isEmpty()) {
        QStringList asked;
        for (int q : t.FewAsked)
            asked.append(QStringLiteral("Q%1").arg(q));
        lines.append(words.fill(Word::FewAsked, {QString::number(FewestForFlags), asked.join(QStringLiteral(", "))}));
    }
    return lines;
}

QString questionName(const ItemFigures& item) {
    return QStringLiteral("Q%1").arg(item.QuestionNo);
}

// Empty when the question's text is not known; callers test for that and leave out the separator
// before it.
QString questionStart(const ItemFigures& item) {
    return item.Text ? TextStart(item.Text->Text, QuestionStart) : QString();
}

// The answers worth a line: offered, chosen, or known to be correct.
QVector<int> shownAnswers(const ItemFigures& item) {
    QVector<int> list;
    // The indexes returned count from 0, and callers add 1 for display. An answer whose Offered or
    // Correct is unknown counts as neither here, so it is listed only if somebody chose it. A
    // chosen answer is listed even when it is not known to be offered, so no ticks disappear from
    // the report.
    for (int a = 0; a < 8; ++a) {
        const AnswerFigures& f = item.Answers[a];
        if (f.Chosen > 0 || f.Offered.value_or(false) || f.Correct.value_or(false))
            list.append(a);
    }
    return list;
}

QStringList itemNotes(const ItemFigures& item, const ReportWords& words) {
    QStringList lines;
    // Remarks that qualify the figures of one question; none for an ordinary one. The text indents
    // them under the answers and the page makes each a paragraph.
    if (item.KeyChanged)
        lines.append(words(Word::KeyChanged));
    if (item.OutOfRange > 0)
        lines.append(words.fill(Word::OutOfRange, {QString::number(item.OutOfRange)}));
    return lines;
}

// ---- text -----------------------------------------------------------------

// Columns padded to their widest cell; numbers to the right.
QString aligned(const QStringList& header, const QVector<QStringList>& rows, const QString& rightColumns) {
    // The header counts towards the width as well as the cells. Each row needs as many cells as
    // the header, and rightColumns one letter per column, since all three are read by the same
    // index.
    QVector<qsizetype> width(header.size());
    for (int c = 0; c < header.size(); ++c) {
        width[c] = header.at(c).size();
        for (const QStringList& row : rows)
            width[c] = std::max(width[c], row.at(c).size());
    }
    QString out;
    const auto line = [&](const QStringList& cells) {
        QString l;
        for (int c = 0; c < cells.size(); ++c) {
            if (c)
                l += QStringLiteral("  ");
            // Any letter other than 'r' aligns to the left.
            const bool right = rightColumns.at(c) == QLatin1Char('r');
            l += right ? cells.at(c).rightJustified(width[c]) : cells.at(c).leftJustified(width[c]);
        }
        // Padding after the last cell with text is taken off, for instance where a question has no
        // flags in the last column.
        while (l.endsWith(QLatin1Char(' ')))
            l.chop(1);
        out += l + QLatin1Char('\n');
    };
    line(header);
    for (const QStringList& row : rows)
        line(row);
    return out;
}

// A table as the text and the HTML page both show it: the header words, a
// column kind per column ('r' numbers, to the right; 'l' text) and the
// cells. A cell may carry its own class on the page (a verdict's colour).
struct Cell {
    // Not explicit, and with an empty class by default, so the tables below can write a cell as
    // just its text in braces.
    Cell(QString t, QString c = QString()) : text(std::move(t)), htmlClass(std::move(c)) {}
    QString text;
    QString htmlClass;
};
struct ReportTable {
    QStringList header;
    // One letter per heading, in the same order; aligned and htmlTable read it by column number,
    // so a column added to the header needs its letter here and its cell in the rows.
    QString columns;
    QVector<QVector<Cell>> rows;
};

ReportTable finishedTable(const ClassResults& results, const ReportWords& w) {
    ReportTable table{{w(Word::Date), w(Word::Time), w(Word::Name), w(Word::UserCode), w(Word::Test),
                       w(Word::CorrectCount), w(Word::Score), w(Word::Result), w(Word::Minutes)},
                      QStringLiteral("lllllrrlr"),
                      {}};
    // The verdict cell has its class name in English whatever the language of its text, because
    // the style sheet knows "passed" and "failed" by these names.
    for (const ResultRecord& r : results.Tests)
        table.rows.append(QVector<Cell>{{dateText(r)},
                                        {timeText(r)},
                                        {r.Name},
                                        {r.UserCode},
                                        {TestLabel(r.TestName, r.TestCode)},
                                        {QStringLiteral("%1/%2").arg(r.Correct).arg(r.QuestionNumber)},
                                        {QString::number(r.CorrectP) + QLatin1Char('%')},
                                        {r.Passed ? w(Word::PassedWord) : w(Word::FailedWord),
                                         r.Passed ? QStringLiteral("passed") : QStringLiteral("failed")},
                                        {minutesUsed(r)}});
    return table;
}

// SD, Alpha and SEM are optional and may show the dash; the other figures are present for each
// test. In the text report totalsText explains a missing alpha, and on the page testHtml does.
ReportTable totalsTable(const QVector<TestAnalysis>& tests, const ReportWords& w) {
    ReportTable table{
        {w(Word::Test), w(Word::Examinees), w(Word::Passed), w(Word::MeanPercent), w(Word::MedianPercent),
         w(Word::Sd), w(Word::LowestPercent), w(Word::HighestPercent), w(Word::Alpha), w(Word::Sem)},
        QStringLiteral("lrrrrrrrrr"),
        {}};
    for (const TestAnalysis& t : tests)
        table.rows.append(QVector<Cell>{{label(t)},
                                        {QString::number(t.Examinees)},
                                        {QString::number(t.Passed)},
                                        {oneDecimal(t.Mean)},
                                        {oneDecimal(t.Median)},
                                        {shown(t.SD, oneDecimal)},
                                        {oneDecimal(t.Min)},
                                        {oneDecimal(t.Max)},
                                        {shown(t.Alpha, twoDecimals)},
                                        {shown(t.SEM, oneDecimal)}});
    return table;
}

// Takes the text of the cells and drops their page classes, then lays them out with aligned. This
// is what keeps the terminal and the page showing the same figures.
QString textTable(const ReportTable& table) {
    QVector<QStringList> rows;
    for (const QVector<Cell>& row : table.rows) {
        QStringList cells;
        for (const Cell& cell : row)
            cells.append(cell.text);
        rows.append(cells);
    }
    return aligned(table.header, rows, table.columns);
}

QString finishedText(const ClassResults& results, const ReportWords& w) {
    return textTable(finishedTable(results, w));
}

// Below the table comes one line for each test that has a dash under Alpha, with its reason. Tests
// with an alpha get no line, as their figures are already in the table.
QString totalsText(const QVector<TestAnalysis>& tests, const ReportWords& w) {
    QString reasons;
    for (const TestAnalysis& t : tests) {
        if (!t.Alpha)
            reasons += label(t) + QStringLiteral(": ") + reliabilityLine(t, w) + QLatin1Char('\n');
    }
    return textTable(totalsTable(tests, w)) + reasons;
}

// One row per question. Discrimination and the upper-lower index go through signedFigure, so a
// negative value stands out against the "+" of the others, and a missing one shows the dash.
QString itemTableText(const TestAnalysis& t, const ReportWords& w) {
    QVector<QStringList> rows;
    for (const ItemFigures& i : t.Items)
        rows.append({questionName(i), QString::number(i.Drawn), QString::number(i.Answered), QString::number(i.Right),
                     oneDecimal(i.Facility), signedFigure(i.Discrimination), signedFigure(i.UpperLower),
                     FlagWords(i.Flags, w)});
    return aligned({w(Word::Question), w(Word::Drawn), w(Word::Answered), w(Word::Right), w(Word::FacilityPercent),
                    w(Word::Discrimination), w(Word::UpperLower), w(Word::Flags)},
                   rows, QStringLiteral("lrrrrrrl"));
}

// A question's answer choices: number (* correct), how many chose it, their
// mean score, the answer's text.
QString answersText(const ItemFigures& item, const ReportWords& w) {
    // The question's number and the start of its text, then the answer table and the notes, both
    // indented by two blanks to set them under it.
    QString out = questionName(item);
    if (const QString start = questionStart(item); !start.isEmpty())
        out += QStringLiteral("  ") + start;
    out += QLatin1Char('\n');
    QVector<QStringList> rows;
    for (int a : shownAnswers(item)) {
        // Answers are numbered from 1 for the reader: index 1 gives "2", or "2 *" when it is known
        // to be correct. An unknown correctness gets no star. The last column stays blank when the
        // question's text is not known.
        const AnswerFigures& f = item.Answers[a];
        rows.append({QString::number(a + 1) + (f.Correct.value_or(false) ? QStringLiteral(" *") : QString()),
                     QString::number(f.Chosen), shown(f.MeanScore, oneDecimal),
                     item.Text ? TextStart(item.Text->Answers[a], AnswerStart) : QString()});
    }
    // Without answers to list, the table is left out altogether rather than shown as a lone
    // header.
    const QString table = rows.isEmpty() ? QString()
                                         : aligned({w(Word::Answer), w(Word::Chose), w(Word::MeanScorePercent),
                                                    QString()},
                                                   rows, QStringLiteral("lrrl"));
    // The finished table is split again so that each of its lines can be indented. Skipping empty
    // parts drops the piece after the last line break, which would otherwise become a line of two
    // blanks.
    for (const QString& line : table.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out += QStringLiteral("  ") + line + QLatin1Char('\n');
    for (const QString& note : itemNotes(item, w))
        out += QStringLiteral("  ") + note + QLatin1Char('\n');
    return out;
}

// One test in full: counts, reliability, notes, the flagged questions as a short list, then the
// figures of all questions and finally the answers of each. The leading line break leaves a blank
// line after whatever came before.
QString itemsText(const TestAnalysis& t, const ReportWords& w) {
    QString out = QLatin1Char('\n') + label(t) + QLatin1Char('\n') + questionsLine(t, w) + QLatin1Char('\n') +
                  reliabilityLine(t, w) + QLatin1Char('\n');
    for (const QString& note : testNotes(t, w))
        out += note + QLatin1Char('\n');
    const QVector<const ItemFigures*> flagged = FlaggedItems(t);
    if (flagged.isEmpty())
        out += w(Word::NoneFlagged) + QLatin1Char('\n');
    else
        out += w(Word::FlaggedHeading) + QStringLiteral(":\n");
    // With nothing flagged this loop does not run, and the line just added stands alone.
    for (const ItemFigures* i : flagged) {
        const QString start = questionStart(*i);
        out += QStringLiteral("  ") + questionName(*i) + QStringLiteral("  ") + FlagWords(i->Flags, w) +
               (start.isEmpty() ? QString() : QStringLiteral("  ") + start) + QLatin1Char('\n');
    }
    out += QLatin1Char('\n') + itemTableText(t, w);
    for (const ItemFigures& i : t.Items)
        out += QLatin1Char('\n') + answersText(i, w);
    return out;
}

// ---- HTML ------------------------------------------------------------------

QString esc(const QString& text) {
    // Escapes <, >, & and the double quote. The result can therefore also stand inside an
    // attribute, provided that the attribute is in double quotes as they are throughout the markup
    // here.
    return text.toHtmlEscaped();
}

QString histogramSvg(const QVector<int>& scores, const ReportWords& words) {
    const QVector<int> bands = ScoreHistogram(scores);
    // At least 1, because the bar heights are divided by it and a test without scores has ten
    // empty bands.
    const int highest = std::max(1, *std::max_element(bands.begin(), bands.end()));
    constexpr int BarWidth = 36, Gap = 6, Plot = 120, Left = 10, Top = 20;
    // Ten slots of 42 and a margin of 10 on both sides make 440.
    const int width = Left * 2 + 10 * (BarWidth + Gap);
    // The word goes in with the last arg call, so a "%1" within a translated text is not filled by
    // the numbers.
    QString svg = QStringLiteral("<svg class=\"histogram\" width=\"%1\" height=\"%2\" role=\"img\"><title>%3</title>")
                      .arg(width)
                      .arg(Top + Plot + 20)
                      .arg(esc(words(Word::Scores)));
    // The base line of the bars; %2 is used for both ends, which keeps it level at 140.
    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#888\"/>")
               .arg(Left)
               .arg(Top + Plot)
               .arg(width - Left);
    for (int b = 0; b < 10; ++b) {
        // Half a gap stands on either side of a bar: the first begins at 13, the last at 391 and
        // ends at 427.
        const int x = Left + b * (BarWidth + Gap) + Gap / 2;
        // The product is formed before the integer division: a band of 3 with a highest of 7 gives
        // 360 / 7 = 51, where 3 / 7 first would give 0. The fullest band fills the whole 120.
        const int h = bands[b] * Plot / highest;
        // SVG counts y downwards, so a bar begins at the base line less its height. The last band
        // also holds a score of 100, so its tooltip says "90-100%" where the others end in 9. The
        // "%" before the colon is no placeholder and stays.
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#3f72af\">"
                              "<title>%5-%6%: %7</title></rect>")
                   .arg(x)
                   .arg(Top + Plot - h)
                   .arg(BarWidth)
                   .arg(h)
                   .arg(b * 10)
                   .arg(b == 9 ? 100 : b * 10 + 9)
                   .arg(bands[b]);
        // An empty band gets no count. The count stands 4 above its bar; for the highest bar that
        // is y 16, still within the top margin.
        if (bands[b] > 0)
            svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
                       .arg(x + BarWidth / 2)
                       .arg(Top + Plot - h - 4)
                       .arg(bands[b]);
        // The lower bound of each band, from 0 to 90, centred under its bar.
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" class=\"axis\">%3</text>")
                   .arg(x + BarWidth / 2)
                   .arg(Top + Plot + 15)
                   .arg(b * 10);
    }
    return svg + QStringLiteral("</svg>");
}

// A bar for a share from 0 to 1, or one from -1 to 1 around a middle line.
QString barSvg(double value, bool signedScale, const QString& fill = QStringLiteral("#3f72af")) {
    // The grey rectangle drawn first is the full scale; the bar lies on top of it. The value must
    // be within its scale, as nothing is clamped here.
    constexpr int Width = 100, Height = 12;
    QString svg = QStringLiteral("<svg width=\"%1\" height=\"%2\">"
                                 "<rect width=\"%1\" height=\"%2\" fill=\"#eee\"/>")
                      .arg(Width)
                      .arg(Height);
    if (signedScale) {
        const int middle = Width / 2;
        // Each side has 50 units: -0.3 gives a length of 15 and a bar from 35 to 50. Adding 0.5
        // rounds to the nearest unit.
        const int length = int(std::abs(value) * middle + 0.5);
        // A negative bar starts to the left and ends at the middle, since a rectangle cannot have
        // a negative width. The colour follows the sign here, and the fill argument is not used.
        svg += QStringLiteral("<rect x=\"%1\" width=\"%2\" height=\"%3\" fill=\"%4\"/>")
                   .arg(value < 0 ? middle - length : middle)
                   .arg(length)
                   .arg(Height)
                   .arg(value < 0 ? QStringLiteral("#c0392b") : QStringLiteral("#27ae60"));
        // Drawn after the bar so that it stays visible at the bar's edge, and marks the middle
        // when the value is 0.
        svg += QStringLiteral("<line x1=\"%1\" y1=\"0\" x2=\"%1\" y2=\"%2\" stroke=\"#555\"/>").arg(middle).arg(Height);
    } else {
        // The scale is 100 wide, so a unit is one percent: 0.37 gives a bar of 37.
        svg += QStringLiteral("<rect width=\"%1\" height=\"%2\" fill=\"%3\"/>")
                   .arg(int(value * Width + 0.5))
                   .arg(Height)
                   .arg(fill);
    }
    return svg + QStringLiteral("</svg>");
}

// Cells: text escaped; numbers to the right.
QString td(const QString& text) {
    return QStringLiteral("<td>") + esc(text) + QStringLiteral("</td>");
}
QString number(const QString& text) {
    return QStringLiteral("<td class=\"n\">") + esc(text) + QStringLiteral("</td>");
}
QString number(int v) {
    return number(QString::number(v));
}
// For markup built here, such as a bar: nothing is escaped, so text that goes into it must have
// passed through esc already.
QString raw(const QString& html) {
    return QStringLiteral("<td>") + html + QStringLiteral("</td>");
}
// Expects finished cells with their td tags, and joins them unchanged; plain text has to go
// through td or number first.
QString tableRow(const QStringList& cells, const QString& rowClass = QString()) {
    const QString open = rowClass.isEmpty() ? QStringLiteral("<tr>")
                                            : QStringLiteral("<tr class=\"") + rowClass + QStringLiteral("\">");
    return open + cells.join(QString()) + QStringLiteral("</tr>\n");
}
// An empty name gives a heading cell without text, which is used above the columns of bars so that
// the headings stay in step with the cells.
QString headerRow(const QStringList& names) {
    QString row = QStringLiteral("<tr>");
    for (const QString& name : names)
        row += QStringLiteral("<th>") + esc(name) + QStringLiteral("</th>");
    return row + QStringLiteral("</tr>\n");
}
// Takes plain text and escapes it, so markup passed in would show as characters.
QString paragraph(const QString& text) {
    return QStringLiteral("<p>") + esc(text) + QStringLiteral("</p>\n");
}

// The class names must match those the functions here write: "n" from number, "passed" and
// "failed" from finishedTable, "flags", "mark" and "correct" from the question tables, "axis" from
// the histogram. The text is read as Latin-1, so plain ASCII keeps it the same on the page.
const char* const Style =
    "body{font-family:sans-serif;margin:2em;color:#222}"
    "table{border-collapse:collapse;margin:0.5em 0 1.5em}"
    "th,td{border:1px solid #ccc;padding:3px 8px;text-align:left}"
    "th{background:#f0f0f0}td.n{text-align:right}"
    ".passed{color:#1e7b34}.failed{color:#b03a2e}.flags{color:#b03a2e;font-weight:bold}"
    "tr.correct td{font-weight:bold}.mark{color:#1e7b34}"
    "section{border-top:2px solid #3f72af;margin-top:2em}.question{margin:1em 0 2em}"
    "svg text{font-size:11px;fill:#333}svg .axis{fill:#777}";

QString htmlTable(const ReportTable& table) {
    QString out = QStringLiteral("<table>") + headerRow(table.header);
    for (const QVector<Cell>& row : table.rows) {
        QStringList cells;
        // A cell with a class of its own is written without the "n" class, so it is aligned to the
        // left whatever its column's letter says.
        for (qsizetype c = 0; c < row.size(); ++c) {
            const Cell& cell = row.at(c);
            if (!cell.htmlClass.isEmpty())
                cells.append(QStringLiteral("<td class=\"") + cell.htmlClass + QStringLiteral("\">") +
                             esc(cell.text) + QStringLiteral("</td>"));
            else
                cells.append(table.columns.at(c) == QLatin1Char('r') ? number(cell.text) : td(cell.text));
        }
        out += tableRow(cells);
    }
    return out + QStringLiteral("</table>\n");
}

QString totalsHtml(const QVector<TestAnalysis>& tests, const ReportWords& w) {
    return QStringLiteral("<h2>") + esc(w(Word::TestsHeading)) + QStringLiteral("</h2>\n") +
           htmlTable(totalsTable(tests, w));
}

QString finishedHtml(const ClassResults& results, const ReportWords& w) {
    return QStringLiteral("<h2>") + esc(w(Word::FinishedHeading)) + QStringLiteral("</h2>\n") +
           htmlTable(finishedTable(results, w));
}

// Five columns: the number with its mark, the text, the count, a bar of the count and the mean
// score. The text and the bar have empty headings.
QString answersHtml(const ItemFigures& item, const ReportWords& w) {
    QString out = QStringLiteral("<table class=\"answers\">") +
                  headerRow({w(Word::Answer), QString(), w(Word::Chose), QString(), w(Word::MeanScorePercent)});
    for (int a : shownAnswers(item)) {
        const AnswerFigures& f = item.Answers[a];
        const bool correct = f.Correct.value_or(false);
        QString name = QString::number(a + 1);
        // The tick is a character reference and is written as it is, while the translated word is
        // escaped in both places. That is why this cell goes through raw and not td, which would
        // escape the span.
        if (correct)
            name += QStringLiteral(" <span class=\"mark\" title=\"") + esc(w(Word::Correct)) +
                    QStringLiteral("\">&#10003; ") + esc(w(Word::Correct)) + QStringLiteral("</span>");
        // The share is of those who drew the question, not of those who answered it: 12 of 30
        // gives 0.4 and a bar of 40. Drawn must therefore be at least 1; the cast keeps the
        // division from being done in whole numbers.
        const double share = double(f.Chosen) / item.Drawn;
        out += tableRow({raw(name), td(item.Text ? TextStart(item.Text->Answers[a], AnswerStart) : QString()),
                         number(f.Chosen),
                         raw(barSvg(share, false, correct ? QStringLiteral("#27ae60") : QStringLiteral("#3f72af"))),
                         number(shown(f.MeanScore, oneDecimal))},
                        correct ? QStringLiteral("correct") : QString());
    }
    return out + QStringLiteral("</table>\n");
}

QString questionHtml(const ItemFigures& i, const ReportWords& w) {
    QString out = QStringLiteral("<div class=\"question\" id=\"q%1\"><h4>").arg(i.QuestionNo) + esc(questionName(i));
    if (const QString start = questionStart(i); !start.isEmpty())
        out += QStringLiteral(": ") + esc(start);
    // Nine headings for nine cells, the two empty ones above the bars. Facility is a percentage
    // and is divided by 100 for its bar. A missing discrimination leaves the bar's cell empty,
    // because an empty scale would look like a value of 0.
    out += QStringLiteral("</h4>\n<table>") +
           headerRow({w(Word::Drawn), w(Word::Answered), w(Word::Right), w(Word::FacilityPercent), QString(),
                      w(Word::Discrimination), QString(), w(Word::UpperLower), w(Word::Flags)}) +
           tableRow({number(i.Drawn), number(i.Answered), number(i.Right), number(oneDecimal(i.Facility)),
                     raw(barSvg(i.Facility / 100, false)), number(signedFigure(i.Discrimination)),
                     raw(i.Discrimination ? barSvg(*i.Discrimination, true) : QString()),
                     number(signedFigure(i.UpperLower)),
                     QStringLiteral("<td class=\"flags\">") + esc(FlagWords(i.Flags, w)) + QStringLiteral("</td>")}) +
           QStringLiteral("</table>\n") + answersHtml(i, w);
    for (const QString& note : itemNotes(i, w))
        out += paragraph(note);
    return out + QStringLiteral("</div>\n");
}

// The page's counterpart of itemsText. The reliability line is not repeated, as testHtml has
// already written it above the histogram.
QString itemsHtml(const TestAnalysis& t, const ReportWords& w) {
    QString out = paragraph(questionsLine(t, w));
    for (const QString& note : testNotes(t, w))
        out += paragraph(note);
    out += QStringLiteral("<h3>") + esc(w(Word::FlaggedHeading)) + QStringLiteral("</h3>\n");
    const QVector<const ItemFigures*> flagged = FlaggedItems(t);
    // The list is opened here and closed after the loop under the same condition, so a test
    // without flags gets a sentence and no empty list.
    if (flagged.isEmpty())
        out += paragraph(w(Word::NoneFlagged));
    else
        out += QStringLiteral("<ul>\n");
    for (const ItemFigures* i : flagged) {
        const QString start = questionStart(*i);
        out += QStringLiteral("<li>") + esc(questionName(*i)) + QStringLiteral(" <span class=\"flags\">") + esc(FlagWords(i->Flags, w)) +
               QStringLiteral("</span>") + (start.isEmpty() ? QString() : QStringLiteral(" ") + esc(start)) +
               QStringLiteral("</li>\n");
    }
    if (!flagged.isEmpty())
        out += QStringLiteral("</ul>\n");
    out += QStringLiteral("<h3>") + esc(w(Word::QuestionsHeading)) + QStringLiteral("</h3>\n") +
           paragraph(w(Word::Legend));
    for (const ItemFigures& i : t.Items)
        out += questionHtml(i, w);
    return out;
}

// The histogram needs scores alone, so it is drawn for a test known from result logs too. The
// question part follows only if it was asked for and this test has recorded questions.
QString testHtml(const TestAnalysis& t, bool items, const ReportWords& w) {
    QString out = QStringLiteral("<section>\n<h2>") + esc(label(t)) + QStringLiteral("</h2>\n") +
                  paragraph(reliabilityLine(t, w)) + QStringLiteral("<h3>") + esc(w(Word::Scores)) +
                  QStringLiteral("</h3>\n") + paragraph(w(Word::HistogramNote)) + histogramSvg(t.Scores, w) +
                  QLatin1Char('\n');
    if (items && t.WithQuestions > 0)
        out += itemsHtml(t, w);
    return out + QStringLiteral("</section>\n");
}

// ---- CSV -------------------------------------------------------------------

QString csvRow(const QStringList& fields) {
    // Joins the fields as they come, without quoting. Texts that may hold a comma, a quote or a
    // line break must have been through CsvField.
    return fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

// The column names are fixed and in English, not taken from ReportWords, so that a program reading
// the file finds the same names in any language. The order of the fields below must follow them.
QString finishedCsv(const ClassResults& results) {
    QString out = csvRow({QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Name"),
                          QStringLiteral("UserCode"), QStringLiteral("TestName"), QStringLiteral("TestCode"),
                          QStringLiteral("QuestionNumber"), QStringLiteral("Correct"), QStringLiteral("CorrectP"),
                          QStringLiteral("PassingScore"), QStringLiteral("Result"), QStringLiteral("MinutesUsed"),
                          QStringLiteral("LogFile")});
    // The names, codes and the log file go through CsvField; dates, times and numbers hold no
    // comma and go in as they are. The verdict is 1 or 0 instead of a word.
    for (const ResultRecord& r : results.Tests)
        out += csvRow({dateText(r), timeText(r), CsvField(r.Name), CsvField(r.UserCode), CsvField(r.TestName),
                       CsvField(r.TestCode), QString::number(r.QuestionNumber), QString::number(r.Correct),
                       QString::number(r.CorrectP), QString::number(r.PassingScore), QString::number(r.Passed ? 1 : 0),
                       minutesUsed(r), CsvField(r.LogFile)});
    return out;
}

QString totalsCsv(const QVector<TestAnalysis>& tests) {
    QString out = csvRow({QStringLiteral("Test"), QStringLiteral("Examinees"), QStringLiteral("Passed"),
                          QStringLiteral("Mean"), QStringLiteral("Median"), QStringLiteral("SD"), QStringLiteral("Min"),
                          QStringLiteral("Max"), QStringLiteral("Alpha"), QStringLiteral("SEM")});
    // The label joins test name and code into one field, and so is quoted as a whole. SD, Alpha
    // and SEM are left empty when missing, where the other outputs have the dash.
    for (const TestAnalysis& t : tests)
        out += csvRow({CsvField(label(t)), QString::number(t.Examinees), QString::number(t.Passed),
                       oneDecimal(t.Mean), oneDecimal(t.Median), csvShown(t.SD, oneDecimal), oneDecimal(t.Min),
                       oneDecimal(t.Max), csvShown(t.Alpha, twoDecimals), csvShown(t.SEM, oneDecimal)});
    return out;
}

QString itemsCsv(const QVector<TestAnalysis>& tests, const ReportWords& w) {
    QStringList header{QStringLiteral("Test"),           QStringLiteral("Question"),       QStringLiteral("Drawn"),
                       QStringLiteral("Answered"),       QStringLiteral("Right"),          QStringLiteral("Facility"),
                       QStringLiteral("Discrimination"), QStringLiteral("UpperLower"),     QStringLiteral("Flags")};
    // Columns A1 to A8 are there for every test, so all rows have the same width however many
    // answers a question offers.
    for (int a = 1; a <= 8; ++a)
        header.append(QStringLiteral("A%1").arg(a));
    QString out = csvRow(header);
    for (const TestAnalysis& t : tests) {
        for (const ItemFigures& i : t.Items) {
            QStringList row{CsvField(label(t)),          QString::number(i.QuestionNo),
                            QString::number(i.Drawn),    QString::number(i.Answered),
                            QString::number(i.Right),    oneDecimal(i.Facility),
                            csvShown(i.Discrimination, twoDecimals), csvShown(i.UpperLower, twoDecimals),
                            CsvField(FlagWords(i.Flags, w))};
            // Empty means known not to be offered and chosen by nobody. An answer of unknown
            // standing counts as offered here, the opposite of shownAnswers, so its count is
            // written even when it is 0.
            for (const AnswerFigures& a : i.Answers)
                row.append(a.Offered.value_or(true) || a.Chosen > 0 ? QString::number(a.Chosen) : QString());
            out += csvRow(row);
        }
    }
    return out;
}

// The terminal report before its control characters are masked.
QString textReport(const ClassReport& report) {
    // Default words, which are English: the terminal output does not follow the station's
    // language.
    const ReportWords w;
    QString out = summary(*report.Results, w) + QStringLiteral("\n\n") + finishedText(*report.Results, w) +
                  QLatin1Char('\n') + totalsText(report.Tests, w);
    // Without item figures the report ends after the two tables.
    if (!report.Items)
        return out;
    // Items were asked for but no test has recorded questions: one sentence says what is needed,
    // in place of the legend and the sections.
    if (!anyItems(report.Tests))
        return out + QLatin1Char('\n') + w(Word::NeedsTables) + QLatin1Char('\n');
    out += QLatin1Char('\n') + w(Word::Legend) + QLatin1Char('\n');
    for (const TestAnalysis& t : report.Tests) {
        // In a mixed class, tests known from logs alone are passed over here; their totals are
        // already in the table above.
        if (t.WithQuestions > 0)
            out += itemsText(t, w);
    }
    return out;
}

}  // namespace

// Always ten bands, also for no scores, which histogramSvg relies on when it takes the maximum and
// reads them by index.
QVector<int> ScoreHistogram(const QVector<int>& scores) {
    QVector<int> bands(10, 0);
    // Whole-number division finds the band: 89 goes to 8 and 90 to 9. A score of 100 would give 10
    // and is held at 9; the lower bound keeps a negative score from indexing before the first
    // band.
    for (int s : scores)
        ++bands[std::clamp(s / 10, 0, 9)];
    return bands;
}

QString TerminalText(const QString& text) {
    QString shown = text;
    for (QChar& c : shown) {
        // Control characters include escape, tab and carriage return, with which a name could move
        // the cursor or recolour the terminal; format characters include those that reverse the
        // direction of text. Each becomes one "?", so the length of a line and its columns stay
        // the same. The line break is kept, as the report is built with it.
        if (c != QLatin1Char('\n') && (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format))
            c = QLatin1Char('?');
    }
    return shown;
}

QString FlagWords(unsigned flags, const ReportWords& words) {
    // Read by position together with AllItemFlags: the word at i names the flag at i, so both
    // lists must keep the same order.
    static const Word names[] = {Word::TooHard, Word::TooEasy, Word::Weak, Word::CheckKey, Word::UnusedAnswer,
                                 Word::Misleading};
    // Stops the build when a flag is added without a word. It compares the lengths only, not the
    // order.
    static_assert(std::size(names) == std::size(AllItemFlags));
    QStringList list;
    for (size_t i = 0; i < std::size(names); ++i) {
        if (flags & AllItemFlags[i])
            list.append(words(names[i]));
    }
    // The words come in the order of the list, such as "too hard, weak"; no flags give an empty
    // text.
    return list.join(QStringLiteral(", "));
}

QString ClassReportText(const ClassReport& report) {
    // The masking is done once on the finished text, so it covers names, codes, paths and question
    // texts alike without each function having to see to it.
    return TerminalText(textReport(report));
}


QString ClassReportCsv(const ClassReport& report) {
    // The blocks have different columns and are parted by an empty line: finished tests, totals
    // and, if asked for, the questions. Results is read through a pointer and must be set, as in
    // the other two outputs.
    QString out = finishedCsv(*report.Results) + QStringLiteral("\r\n") + totalsCsv(report.Tests);
    // Freshly made words are the English ones, so the flags in the file do not change with the
    // station's language.
    if (report.Items)
        out += QStringLiteral("\r\n") + itemsCsv(report.Tests, ReportWords());
    return out;
}

QString ClassReportHtml(const ClassReport& report, const ReportWords& w) {
    // The words, the language tag among them, can come from a language file and are escaped; the
    // style sheet is a constant of this file and goes in as it is. The page declares UTF-8, so
    // whoever writes the string out must encode it that way.
    QString out = QStringLiteral("<!DOCTYPE html>\n<html lang=\"") + esc(w(Word::LanguageTag)) +
                  QStringLiteral("\"><head><meta charset=\"utf-8\"><title>") + esc(w(Word::PageTitle)) +
                  QStringLiteral("</title><style>") + QLatin1String(Style) + QStringLiteral("</style></head><body>\n<h1>") +
                  esc(w(Word::PageTitle)) + QStringLiteral("</h1>\n") + paragraph(summary(*report.Results, w)) +
                  totalsHtml(report.Tests, w);
    // Said once above the sections. Unlike the text report, the page goes on afterwards, because
    // each test still has its histogram to show.
    if (report.Items && !anyItems(report.Tests))
        out += paragraph(w(Word::NeedsTables));
    for (const TestAnalysis& t : report.Tests)
        out += testHtml(t, report.Items, w);
    // The list of single results comes last on the page, after the analysis, while the text report
    // has it first.
    return out + finishedHtml(*report.Results, w) + QStringLiteral("</body></html>\n");
}

}  // namespace calvex
