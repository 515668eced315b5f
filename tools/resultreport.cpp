#include "resultreport.h"

#include <algorithm>

namespace calvex {

namespace {

QString oneDecimal(double v) {
    return QString::number(v, 'f', 1);
}

QString discrimination(const std::optional<double>& d) {
    if (!d)
        return QStringLiteral("n/a");
    const QString text = QString::number(*d, 'f', 2);
    return *d > 0 && text != QLatin1String("0.00") ? QLatin1Char('+') + text : text;
}

QString timeText(const ResultRecord& r) {
    return r.Time.isValid() ? r.Time.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QString minutesUsed(const ResultRecord& r) {
    return r.SecondsUsed >= 0 ? QString::number(r.SecondsUsed / 60) : QString();
}

QString verdict(const ResultRecord& r) {
    return r.Passed ? QStringLiteral("passed") : QStringLiteral("failed");
}

QString summary(const ClassResults& results) {
    QString s = QStringLiteral("Finished tests: %1").arg(results.Tests.size());
    if (results.FromLogsOnly > 0)
        s += QStringLiteral(" (%1 known from their result log only)").arg(results.FromLogsOnly);
    return s;
}

bool anyItems(const QVector<TestItems>& items) {
    return std::any_of(items.begin(), items.end(), [](const TestItems& t) { return t.Examinees > 0; });
}

const char* const NeedsTables =
    "Item figures need results tables (results.csv): only result logs were found.";

QString itemsHeading(const TestItems& t) {
    QString s = TestLabel(t.TestName, t.TestCode) +
                QStringLiteral(": %1 finished test(s) with their questions").arg(t.Examinees);
    if (t.ThirdSize > 0)
        s += QStringLiteral(", top and bottom third %1 each").arg(t.ThirdSize);
    else
        s += QStringLiteral(", too few for thirds");
    if (t.WithoutItems > 0)
        s += QStringLiteral("; %1 more known from a result log only, not counted").arg(t.WithoutItems);
    return s;
}

// ---- text -----------------------------------------------------------------

// Columns padded to their widest cell; numbers to the right.
QString aligned(const QStringList& header, const QVector<QStringList>& rows, const QString& rightColumns) {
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
            const bool right = rightColumns.at(c) == QLatin1Char('r');
            l += right ? cells.at(c).rightJustified(width[c]) : cells.at(c).leftJustified(width[c]);
        }
        while (l.endsWith(QLatin1Char(' ')))
            l.chop(1);
        out += l + QLatin1Char('\n');
    };
    line(header);
    for (const QStringList& row : rows)
        line(row);
    return out;
}

// ---- HTML ------------------------------------------------------------------

QString esc(const QString& text) {
    return text.toHtmlEscaped();
}

QString histogramSvg(const QVector<int>& scores) {
    const QVector<int> bands = ScoreHistogram(scores);
    const int highest = std::max(1, *std::max_element(bands.begin(), bands.end()));
    constexpr int BarWidth = 36, Gap = 6, Plot = 120, Left = 10, Top = 20;
    const int width = Left * 2 + 10 * (BarWidth + Gap);
    QString svg = QStringLiteral("<svg class=\"histogram\" width=\"%1\" "
                                 "height=\"%2\" role=\"img\"><title>Scores</title>")
                      .arg(width)
                      .arg(Top + Plot + 20);
    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#888\"/>")
               .arg(Left)
               .arg(Top + Plot)
               .arg(width - Left);
    for (int b = 0; b < 10; ++b) {
        const int x = Left + b * (BarWidth + Gap) + Gap / 2;
        const int h = bands[b] * Plot / highest;
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#3f72af\">"
                              "<title>%5-%6%: %7</title></rect>")
                   .arg(x)
                   .arg(Top + Plot - h)
                   .arg(BarWidth)
                   .arg(h)
                   .arg(b * 10)
                   .arg(b == 9 ? 100 : b * 10 + 9)
                   .arg(bands[b]);
        if (bands[b] > 0)
            svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
                       .arg(x + BarWidth / 2)
                       .arg(Top + Plot - h - 4)
                       .arg(bands[b]);
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" class=\"axis\">%3</text>")
                   .arg(x + BarWidth / 2)
                   .arg(Top + Plot + 15)
                   .arg(b * 10);
    }
    return svg + QStringLiteral("</svg>");
}

// A bar for a share from 0 to 1, or one from -1 to 1 around a middle line.
QString barSvg(double value, bool signedScale) {
    constexpr int Width = 100, Height = 12;
    QString svg = QStringLiteral("<svg width=\"%1\" height=\"%2\">"
                                 "<rect width=\"%1\" height=\"%2\" fill=\"#eee\"/>")
                      .arg(Width)
                      .arg(Height);
    if (signedScale) {
        const int middle = Width / 2;
        const int length = int(std::abs(value) * middle + 0.5);
        svg += QStringLiteral("<rect x=\"%1\" width=\"%2\" height=\"%3\" fill=\"%4\"/>")
                   .arg(value < 0 ? middle - length : middle)
                   .arg(length)
                   .arg(Height)
                   .arg(value < 0 ? QStringLiteral("#c0392b") : QStringLiteral("#27ae60"));
        svg += QStringLiteral("<line x1=\"%1\" y1=\"0\" x2=\"%1\" y2=\"%2\" stroke=\"#555\"/>").arg(middle).arg(Height);
    } else {
        svg += QStringLiteral("<rect width=\"%1\" height=\"%2\" fill=\"#3f72af\"/>")
                   .arg(int(value * Width + 0.5))
                   .arg(Height);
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
QString tableRow(const QStringList& cells) {
    return QStringLiteral("<tr>") + cells.join(QString()) + QStringLiteral("</tr>\n");
}

const char* const Style =
    "body{font-family:sans-serif;margin:2em;color:#222}"
    "table{border-collapse:collapse;margin:0.5em 0 1.5em}"
    "th,td{border:1px solid #ccc;padding:3px 8px;text-align:left}"
    "th{background:#f0f0f0}td.n{text-align:right}"
    ".passed{color:#1e7b34}.failed{color:#b03a2e}"
    "svg text{font-size:11px;fill:#333}svg .axis{fill:#777}";

}  // namespace

QVector<int> ScoreHistogram(const QVector<int>& scores) {
    QVector<int> bands(10, 0);
    for (int s : scores)
        ++bands[std::clamp(s / 10, 0, 9)];
    return bands;
}

QString ClassReportText(const ClassResults& results, bool items) {
    QString out = summary(results) + QStringLiteral("\n\n");
    QVector<QStringList> rows;
    for (const ResultRecord& r : results.Tests)
        rows.append({r.Date.toString(QStringLiteral("yyyy-MM-dd")), timeText(r), r.Name, r.UserCode,
                     TestLabel(r.TestName, r.TestCode),
                     QStringLiteral("%1/%2").arg(r.Correct).arg(r.QuestionNumber),
                     QString::number(r.CorrectP) + QLatin1Char('%'), verdict(r), minutesUsed(r)});
    out += aligned({QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Name"),
                    QStringLiteral("User code"), QStringLiteral("Test"), QStringLiteral("Correct"),
                    QStringLiteral("Score"), QStringLiteral("Result"), QStringLiteral("Minutes")},
                   rows, QStringLiteral("lllllrrlr"));

    rows.clear();
    for (const TestTotals& t : ComputeTotals(results.Tests))
        rows.append({TestLabel(t.TestName, t.TestCode), QString::number(t.Count), QString::number(t.Passed),
                     oneDecimal(t.Mean), oneDecimal(t.Median)});
    out += QLatin1Char('\n') +
           aligned({QStringLiteral("Test"), QStringLiteral("Tests"), QStringLiteral("Passed"),
                    QStringLiteral("Mean %"), QStringLiteral("Median %")},
                   rows, QStringLiteral("lrrrr"));

    if (!items)
        return out;
    const QVector<TestItems> all = ComputeItems(results.Tests);
    if (!anyItems(all))
        return out + QLatin1Char('\n') + QLatin1String(NeedsTables) + QLatin1Char('\n');
    for (const TestItems& t : all) {
        out += QLatin1Char('\n') + itemsHeading(t) + QLatin1Char('\n');
        if (t.Items.isEmpty())
            continue;
        rows.clear();
        for (const ItemFigures& i : t.Items)
            rows.append({QStringLiteral("Q%1").arg(i.QuestionNo), QString::number(i.Drawn),
                         QString::number(i.Answered), QString::number(i.Right), discrimination(i.Discrimination)});
        out += aligned({QStringLiteral("Question"), QStringLiteral("Drawn"), QStringLiteral("Answered"),
                        QStringLiteral("Right"), QStringLiteral("Discrimination")},
                       rows, QStringLiteral("lrrrr"));
    }
    return out;
}

QString ClassReportCsv(const ClassResults& results, bool items) {
    const auto row = [](const QStringList& fields) { return fields.join(QLatin1Char(',')) + QStringLiteral("\r\n"); };
    QString out = row({QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Name"),
                       QStringLiteral("UserCode"), QStringLiteral("TestName"), QStringLiteral("TestCode"),
                       QStringLiteral("QuestionNumber"), QStringLiteral("Correct"), QStringLiteral("CorrectP"),
                       QStringLiteral("PassingScore"), QStringLiteral("Result"), QStringLiteral("MinutesUsed"),
                       QStringLiteral("LogFile")});
    for (const ResultRecord& r : results.Tests)
        out += row({r.Date.toString(QStringLiteral("yyyy-MM-dd")), timeText(r), CsvField(r.Name),
                    CsvField(r.UserCode), CsvField(r.TestName), CsvField(r.TestCode),
                    QString::number(r.QuestionNumber), QString::number(r.Correct), QString::number(r.CorrectP),
                    QString::number(r.PassingScore), QString::number(r.Passed ? 1 : 0), minutesUsed(r),
                    CsvField(r.LogFile)});

    out += QStringLiteral("\r\n") + row({QStringLiteral("TestName"), QStringLiteral("TestCode"),
                                         QStringLiteral("Tests"), QStringLiteral("Passed"),
                                         QStringLiteral("Mean"), QStringLiteral("Median")});
    for (const TestTotals& t : ComputeTotals(results.Tests))
        out += row({CsvField(t.TestName), CsvField(t.TestCode), QString::number(t.Count),
                    QString::number(t.Passed), oneDecimal(t.Mean), oneDecimal(t.Median)});

    if (items) {
        out += QStringLiteral("\r\n") + row({QStringLiteral("TestName"), QStringLiteral("TestCode"),
                                             QStringLiteral("Question"), QStringLiteral("Drawn"),
                                             QStringLiteral("Answered"), QStringLiteral("Right"),
                                             QStringLiteral("Discrimination")});
        for (const TestItems& t : ComputeItems(results.Tests)) {
            for (const ItemFigures& i : t.Items)
                out += row({CsvField(t.TestName), CsvField(t.TestCode), QString::number(i.QuestionNo),
                            QString::number(i.Drawn), QString::number(i.Answered), QString::number(i.Right),
                            i.Discrimination ? QString::number(*i.Discrimination, 'f', 2) : QString()});
        }
    }
    return out;
}

QString ClassReportHtml(const ClassResults& results, bool items) {
    QString out = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                                 "<title>Class results</title><style>") +
                  QLatin1String(Style) + QStringLiteral("</style></head><body>\n<h1>Class results</h1>\n<p>") +
                  esc(summary(results)) + QStringLiteral("</p>\n");

    const QVector<TestTotals> totals = ComputeTotals(results.Tests);
    out += QStringLiteral("<h2>Tests</h2>\n<table><tr><th>Test</th><th>Tests</th><th>Passed</th>"
                          "<th>Mean %</th><th>Median %</th></tr>\n");
    for (const TestTotals& t : totals)
        out += tableRow({td(TestLabel(t.TestName, t.TestCode)), number(t.Count), number(t.Passed),
                         number(oneDecimal(t.Mean)), number(oneDecimal(t.Median))});
    out += QStringLiteral("</table>\n");
    out += QStringLiteral("<p>Examinees per band of ten points of the score; the last band holds 90 to "
                          "100.</p>\n");
    for (const TestTotals& t : totals)
        out += QStringLiteral("<h3>Scores: ") + esc(TestLabel(t.TestName, t.TestCode)) +
               QStringLiteral("</h3>\n") + histogramSvg(t.Scores) + QLatin1Char('\n');

    out += QStringLiteral("<h2>Finished tests</h2>\n<table><tr><th>Date</th><th>Time</th><th>Name</th>"
                          "<th>User code</th><th>Test</th><th>Correct</th><th>Score</th><th>Result</th>"
                          "<th>Minutes</th></tr>\n");
    for (const ResultRecord& r : results.Tests)
        out += tableRow({td(r.Date.toString(QStringLiteral("yyyy-MM-dd"))), td(timeText(r)), td(r.Name),
                         td(r.UserCode), td(TestLabel(r.TestName, r.TestCode)),
                         number(QStringLiteral("%1/%2").arg(r.Correct).arg(r.QuestionNumber)),
                         number(QString::number(r.CorrectP) + QLatin1Char('%')),
                         QStringLiteral("<td class=\"") + verdict(r) + QStringLiteral("\">") + verdict(r) +
                             QStringLiteral("</td>"),
                         number(minutesUsed(r))});
    out += QStringLiteral("</table>\n");

    if (items) {
        out += QStringLiteral("<h2>Items</h2>\n");
        const QVector<TestItems> all = ComputeItems(results.Tests);
        if (!anyItems(all))
            return out + QStringLiteral("<p>") + esc(QLatin1String(NeedsTables)) + QStringLiteral("</p>\n</body></html>\n");
        for (const TestItems& t : all) {
            out += QStringLiteral("<h3>") + esc(itemsHeading(t)) + QStringLiteral("</h3>\n");
            if (t.Items.isEmpty())
                continue;
            out += QStringLiteral("<table><tr><th>Question</th><th>Drawn</th><th>Answered</th><th>Right</th>"
                                  "<th>Right of drawn</th><th>Discrimination</th><th></th></tr>\n");
            for (const ItemFigures& i : t.Items) {
                const double share = i.Drawn > 0 ? double(i.Right) / i.Drawn : 0;
                out += tableRow({td(QStringLiteral("Q%1").arg(i.QuestionNo)), number(i.Drawn),
                                 number(i.Answered), number(i.Right),
                                 QStringLiteral("<td>") + barSvg(share, false) + QStringLiteral("</td>"),
                                 number(discrimination(i.Discrimination)),
                                 QStringLiteral("<td>") +
                                     (i.Discrimination ? barSvg(*i.Discrimination, true) : QString()) +
                                     QStringLiteral("</td>")});
            }
            out += QStringLiteral("</table>\n");
        }
    }
    return out + QStringLiteral("</body></html>\n");
}

}  // namespace calvex
