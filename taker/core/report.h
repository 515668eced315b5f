// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "state.h"

#include <QDate>
#include <QMap>
#include <QString>

namespace calvex {

// What the results report needs of a page: the printer's page and the
// preview's sheet both offer it. Positions and sizes are in the surface's own
// units (twips on the printer, screen twips on the sheet).
class ReportSurface {
public:
    virtual ~ReportSurface() = default;

    virtual void setFontFace(const QString& face) = 0;
    virtual void setFontSize(double points) = 0;
    virtual void setFontBold(bool bold) = 0;
    virtual void setFontItalic(bool italic) = 0;

    virtual void setPosition(double x, double y) = 0;
    virtual double currentX() const = 0;
    virtual double currentY() const = 0;
    // Draws text with the top-left of its line box at the current position
    // and moves the current x to the text's end; y stays.
    virtual void drawText(const QString& text) = 0;

    virtual double textWidth(const QString& text) = 0;
    virtual double textHeight(const QString& text) = 0;  // line height in the current font

    virtual void setLineWidth(int devicePixels) = 0;
    virtual void drawLine(double x1, double y1, double x2, double y2) = 0;
};

// How the rows land on a surface: the printout measures from the printable
// corner in printer twips; the sheet stands for the whole paper with every
// measure divided by the zoom divisor.
struct ReportMapping {
    double ZoomDivisor = 1.0;
    int UnitsPerInch = 1440;
    double MarginLeft = 1080;
    double MarginRight = 1080;
    double MarginTop = 1080;
    double MarginBottom = 1080;
    double Width = 0;   // W: printable width, or the sheet's inner width
    double Height = 0;  // H
    int RuleWidth = 2;  // device pixels
    QString TestLabel = QStringLiteral("Ispit: ");
    QString DateFormat = QStringLiteral("dd.MM.yyyy");
    double AddressStep = 1.2;  // in line heights
};

// The printer page of width x height twips (printable area).
ReportMapping PrintoutMapping(double width, double height, int unitsPerInch = 1440);

// The preview's sheet at a zoom divisor; width and height are the sheet's
// inner size; label1021 is the language text of key 1021.
ReportMapping SheetMapping(double zoomDivisor, double width, double height,
                           const QString& label1021);

// Everything the report shows, taken from the station's state at one moment.
struct ReportData {
    calvex::Examinee Examinee;  // qualified: the field takes the type's name
    QString TestName;
    QString TestCode;
    int PassPercent = 0;
    int AskedCount = 0;
    int Correct = 0;
    int AnsweredWrong = 0;
    QString Company;
    QDate Date;
    QMap<int, QString> Texts;  // language texts by key; a missing key is ""

    QString text(int key) const { return Texts.value(key); }
};

// The language keys the report and the preview read.
const QList<int>& ReportLanguageKeys();

ReportData GatherReportData(const StationState& state, const QDate& today);

// "Phone, Email", either one alone, or "".
QString ContactText(const Examinee& examinee);

// 4010/4011 for a male examinee, 4020/4021 for a female one; passed first.
int VerdictKey(bool passed, bool female);

// Draws every row of the results report onto the surface.
void DrawResultsPage(ReportSurface& surface, const ReportData& data, const ReportMapping& mapping);

}  // namespace calvex
