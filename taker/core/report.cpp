// SPDX-License-Identifier: GPL-3.0-or-later
#include "report.h"

#include "results.h"
#include "textutil.h"

namespace calvex {

ReportMapping PrintoutMapping(double width, double height, int unitsPerInch) {
    ReportMapping m;
    m.UnitsPerInch = unitsPerInch;
    const double margin = RoundHalfEven(0.75 * unitsPerInch);
    m.MarginLeft = m.MarginRight = m.MarginTop = m.MarginBottom = margin;
    m.Width = width;
    m.Height = height;
    return m;
}

ReportMapping SheetMapping(double zoomDivisor, double width, double height,
                           const QString& label1021) {
    ReportMapping m;
    m.ZoomDivisor = zoomDivisor;
    m.Width = width;
    m.Height = height;
    m.RuleWidth = static_cast<int>(RoundHalfEven(2.0 / zoomDivisor));
    m.TestLabel = label1021 + QLatin1Char(' ');
    m.DateFormat = QStringLiteral("MM-dd-yyyy");
    m.AddressStep = 1.0;
    return m;
}

const QList<int>& ReportLanguageKeys() {
    static const QList<int> keys = {1004, 1021, 1061, 1062, 1063, 1064, 1065, 1066, 4000,
                                    4001, 4002, 4003, 4010, 4011, 4020, 4021};
    return keys;
}

ReportData GatherReportData(const StationState& state, const QDate& today) {
    ReportData d;
    d.Examinee = state.Examinee;
    if (const TestInfo* t = state.selectedTest()) {
        d.TestName = t->TestName;
        d.TestCode = t->TestCode;
        d.PassPercent = t->PassPercent;
        d.AskedCount = t->AskedCount;
    }
    d.Correct = state.Results.Correct;
    d.AnsweredWrong = state.Results.AnsweredWrong;
    d.Company = state.setting(QStringLiteral("Company"), QStringLiteral("Data"));
    d.Date = today;
    for (int key : ReportLanguageKeys())
        d.Texts.insert(key, state.languageString(key));
    return d;
}

QString ContactText(const Examinee& examinee) {
    if (!examinee.Phone.isEmpty() && !examinee.Email.isEmpty())
        return examinee.Phone + QStringLiteral(", ") + examinee.Email;
    return examinee.Phone.isEmpty() ? examinee.Email : examinee.Phone;
}

int VerdictKey(bool passed, bool female) {
    if (passed)
        return female ? 4020 : 4010;
    return female ? 4021 : 4011;
}

namespace {

// The placement rules of the rows, in the mapping's scaled units.
class RowWriter {
public:
    RowWriter(ReportSurface& s, const ReportMapping& m) : s_(s), m_(m) {}

    void font(double points, bool bold) {
        s_.setFontSize(points / m_.ZoomDivisor);
        s_.setFontBold(bold);
    }
    double h(const QString& text) { return s_.textHeight(text); }
    void left(double x, double y, const QString& text) {
        s_.setPosition(x, y);
        s_.drawText(text);
    }
    void centred(double y, const QString& text) { left((m_.Width - s_.textWidth(text)) / 2, y, text); }
    void rightTo(double edge, double y, const QString& text) {
        left(edge - s_.textWidth(text), y, text);
    }
    void rule(double x1, double y, double x2) {
        s_.setLineWidth(m_.RuleWidth);
        s_.drawLine(x1, y, x2, y);
    }

private:
    ReportSurface& s_;
    const ReportMapping& m_;
};

// The page's measures in the mapping's scaled units.
struct PageMeasures {
    double U = 0;                                     // one inch
    double Left = 0, Right = 0, Top = 0, Bottom = 0;  // margins
    double W = 0, H = 0;
};

PageMeasures measuresOf(const ReportMapping& m) {
    const double z = m.ZoomDivisor > 0 ? m.ZoomDivisor : 1.0;
    return {m.UnitsPerInch / z, m.MarginLeft / z, m.MarginRight / z, m.MarginTop / z,
            m.MarginBottom / z, m.Width,          m.Height};
}

const QLatin1Char Blank(' ');

// Test, test code, date.
void drawTestRows(RowWriter& row, const PageMeasures& p, const ReportData& d, const ReportMapping& m) {
    row.font(10, true);
    double y = 2 * p.U;
    row.left(p.Left, y, m.TestLabel + d.TestName);
    row.font(10, false);
    QString text = d.text(4001) + Blank + d.TestCode;
    y += row.h(text);
    row.left(p.Left, y, text);
    text = d.text(4000) + Blank + d.Date.toString(m.DateFormat);
    y += row.h(text);
    row.left(p.Left, y, text);
}

// Header and its rule, placed from the header's position.
void drawHeader(RowWriter& row, const PageMeasures& p) {
    row.font(20, true);
    const double headerY = p.Top;
    row.left(p.Left, headerY, QStringLiteral("Calvex"));
    row.rule(p.Left, headerY + p.U / 2, p.W - p.Right);
}

// Examinee: absent optional rows leave no gap.
void drawExaminee(RowWriter& row, const PageMeasures& p, const ReportData& d, const ReportMapping& m) {
    row.font(12, true);
    double y = 4 * p.U;
    row.centred(y, d.Examinee.Name);
    row.font(10, false);
    if (!d.Examinee.UserCode.isEmpty()) {
        const QString text = d.text(1004) + Blank + d.Examinee.UserCode;
        y += row.h(text);
        row.centred(y, text);
    }
    if (!d.Examinee.Address.isEmpty()) {
        y += m.AddressStep * row.h(d.Examinee.Address);
        row.centred(y, d.Examinee.Address);
    }
    const QString contact = ContactText(d.Examinee);
    if (!contact.isEmpty()) {
        y += row.h(contact);
        row.centred(y, contact);
    }
}

// Figures table: label and value on one line, h measured on the label.
void drawFigures(RowWriter& row, const PageMeasures& p, const ReportData& d, const Figures& f) {
    const double labelX = p.Left + p.U / 2;
    const double valueEdge = p.W - (p.Left + p.U / 2);
    const auto pct = [](int value) { return QString::number(value) + QLatin1Char('%'); };
    const struct {
        int key;
        bool bold;
        QString value;
    } table[] = {
        {1061, false, QString::number(f.QuestionNumber)},
        {1062, false, QString::number(f.Answered)},
        {1063, false, QString::number(f.NotAnswered)},
        {1064, true, pct(d.PassPercent)},
        {1065, true, QString::number(f.Correct) + QStringLiteral(" (") + pct(f.CorrectP) + QLatin1Char(')')},
        {1066, true, QString::number(f.Wrong) + QStringLiteral(" (") + pct(f.WrongP) + QLatin1Char(')')},
    };
    double y = 6 * p.U;
    bool first = true;
    for (const auto& r : table) {
        row.font(10, r.bold);
        const QString label = d.text(r.key);
        if (!first)
            y += row.h(label);
        first = false;
        row.left(labelX, y, label);
        row.rightTo(valueEdge, y, r.value);
    }
}

// Signature captions and their rules; the company line at the foot, drawn
// even when empty.
void drawSignaturesAndCompany(RowWriter& row, const PageMeasures& p, const ReportData& d) {
    row.font(10, false);
    row.left(p.Left, 8 * p.U, d.text(4002));
    row.rightTo(p.W - p.Right, 8 * p.U, d.text(4003));
    row.rule(p.Left, 8.5 * p.U, p.Left + 2 * p.U);
    row.rule(p.W - p.Right - 2 * p.U, 8.5 * p.U, p.W - p.Right);

    row.font(12, false);
    row.centred(p.H - p.Bottom + row.h(d.Company), d.Company);
}

}  // namespace

void DrawResultsPage(ReportSurface& surface, const ReportData& d, const ReportMapping& m) {
    const PageMeasures p = measuresOf(m);
    RowWriter row(surface, m);
    surface.setFontFace(QStringLiteral("Arial"));
    surface.setFontItalic(false);
    drawTestRows(row, p, d, m);
    drawHeader(row, p);
    drawExaminee(row, p, d, m);

    // Without questions there is no percentage to judge by: the rest of the
    // page is left blank rather than showing made-up figures.
    if (d.AskedCount <= 0)
        return;
    const Figures f = ComputeFigures(d.AskedCount, d.Correct, d.AnsweredWrong, d.PassPercent);
    row.font(28, true);
    row.centred(5 * p.U, d.text(VerdictKey(f.Passed, d.Examinee.Female)));
    drawFigures(row, p, d, f);
    drawSignaturesAndCompany(row, p, d);
}

}  // namespace calvex
