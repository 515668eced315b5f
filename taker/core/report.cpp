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
    d.examinee = state.examinee;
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

}  // namespace

void DrawResultsPage(ReportSurface& surface, const ReportData& d, const ReportMapping& m) {
    const double z = m.ZoomDivisor > 0 ? m.ZoomDivisor : 1.0;
    const double U = m.UnitsPerInch / z;
    const double marginLeft = m.MarginLeft / z;
    const double marginRight = m.MarginRight / z;
    const double marginTop = m.MarginTop / z;
    const double marginBottom = m.MarginBottom / z;
    const double W = m.Width;
    const double H = m.Height;
    const auto blank = QLatin1Char(' ');
    RowWriter row(surface, m);

    surface.setFontFace(QStringLiteral("Arial"));
    surface.setFontItalic(false);

    // Test, test code, date.
    row.font(10, true);
    double y = 2 * U;
    row.left(marginLeft, y, m.TestLabel + d.TestName);
    row.font(10, false);
    QString text = d.text(4001) + blank + d.TestCode;
    y += row.h(text);
    row.left(marginLeft, y, text);
    text = d.text(4000) + blank + d.Date.toString(m.DateFormat);
    y += row.h(text);
    row.left(marginLeft, y, text);

    // Header and its rule, placed from the header's position.
    row.font(20, true);
    const double headerY = marginTop;
    row.left(marginLeft, headerY, QStringLiteral("Calvex"));
    row.rule(marginLeft, headerY + U / 2, W - marginRight);

    // Examinee: absent optional rows leave no gap.
    row.font(12, true);
    y = 4 * U;
    row.centred(y, d.examinee.Name);
    row.font(10, false);
    if (!d.examinee.UserCode.isEmpty()) {
        text = d.text(1004) + blank + d.examinee.UserCode;
        y += row.h(text);
        row.centred(y, text);
    }
    if (!d.examinee.Address.isEmpty()) {
        y += m.AddressStep * row.h(d.examinee.Address);
        row.centred(y, d.examinee.Address);
    }
    text = ContactText(d.examinee);
    if (!text.isEmpty()) {
        y += row.h(text);
        row.centred(y, text);
    }

    // Without questions there is no percentage to judge by: the rest of the
    // page is left blank rather than showing made-up figures.
    if (d.AskedCount <= 0)
        return;
    const Figures f = ComputeFigures(d.AskedCount, d.Correct, d.AnsweredWrong, d.PassPercent);

    row.font(28, true);
    row.centred(5 * U, d.text(VerdictKey(f.Passed, d.examinee.Female)));

    // Figures table: label and value on one line, h measured on the label.
    const double labelX = marginLeft + U / 2;
    const double valueEdge = W - (marginLeft + U / 2);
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
    y = 6 * U;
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

    // Signature captions and their rules.
    row.font(10, false);
    row.left(marginLeft, 8 * U, d.text(4002));
    row.rightTo(W - marginRight, 8 * U, d.text(4003));
    row.rule(marginLeft, 8.5 * U, marginLeft + 2 * U);
    row.rule(W - marginRight - 2 * U, 8.5 * U, W - marginRight);

    // Company line at the foot, drawn even when empty.
    row.font(12, false);
    row.centred(H - marginBottom + row.h(d.Company), d.Company);
}

}  // namespace calvex
