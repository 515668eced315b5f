// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "report.h"

#include <QDateTime>
#include <QFont>
#include <QString>

class QPainter;
class QPrinter;
class QWidget;

namespace calvex {

// A report surface over a painter, in twips (1440 to the inch) with the origin
// where the painter's device has it: the painter is scaled from the device's
// resolution, and font sizes are converted so that a point is 20 twips.
class PainterSurface : public ReportSurface {
public:
    explicit PainterSurface(QPainter& painter);

    void setFontFace(const QString& face) override;
    void setFontSize(double points) override;
    void setFontBold(bool bold) override;
    void setFontItalic(bool italic) override;
    void setPosition(double x, double y) override;
    double currentX() const override { return x_; }
    double currentY() const override { return y_; }
    void drawText(const QString& text) override;
    double textWidth(const QString& text) override;
    double textHeight(const QString& text) override;
    void setLineWidth(int devicePixels) override;
    void drawLine(double x1, double y1, double x2, double y2) override;

    const QFont& font() const { return font_; }

private:
    void applyFont();

    QPainter& painter_;
    QFont font_;
    double points_ = 10;
    double dpiY_ = 1440;
    double x_ = 0;
    double y_ = 0;
    int lineWidth_ = 1;
};

// Where a print run goes: the system printer, or a PDF file when the station
// has no printer, so the page never vanishes. A PDF that cannot be made whole
// at pdfPath is made at fallbackPdfPath instead (empty: no second place).
struct PrintTarget {
    bool Printer = true;
    QString PdfPath;          // native path when !Printer
    QString FallbackPdfPath;  // native path, or empty
};

// True when at least one printer is installed and the default one is usable.
bool PrinterInstalled();

// The file name of the report's PDF: the result log's name with ".pdf" in
// place of ".log", or a fresh result stem when no log was written.
QString ReportPdfName(const StationState& state, const QDateTime& now);

// Printer when one is installed; otherwise the PDF in the program folder with
// fallbackFolder as the second place, or in fallbackFolder alone when the
// program folder cannot be written.
PrintTarget ChoosePrintTarget(bool printerInstalled, const StationState& state,
                              const QDateTime& now, const QString& fallbackFolder);

// Sets a print run up: the PDF file for a PDF target, A4 portrait, three
// copies. Returns the drawing units per inch: the page is drawn in twips,
// so 1440.
int PreparePrinter(QPrinter& printer, const PrintTarget& target);

// True when path holds a whole PDF whose bytes reached the disk: a file that
// starts with the PDF header and ends with the end-of-file marker after a
// cross-reference offset that points at the cross-reference. The painter
// reports no write errors, so a full disk shows only here.
bool PdfFileComplete(const QString& path);

// One print run onto the target: A4 portrait, three copies, one page, busy
// pointer while drawing. A PDF is checked after painting and made in the
// second place when the first cannot take it whole; a half-written file is
// removed. The user is told where the PDF is, or plainly that it could not
// be saved. Returns false when nothing could be produced.
bool PrintResultsTo(const PrintTarget& target, const StationState& state, QWidget* parent);

// Prints the results report to the system printer, or saves it as a PDF.
void PrintResults(const StationState& state, QWidget* parent);

}  // namespace calvex
