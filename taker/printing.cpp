#include "printing.h"

#include "paths.h"
#include "prompts.h"
#include "resultlog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>

namespace calvex {

// ---- PainterSurface ----

PainterSurface::PainterSurface(QPainter& painter) : painter_(painter) {
    QPaintDevice* device = painter.device();
    const double dpiX = device ? device->logicalDpiX() : 1440;
    dpiY_ = device ? device->logicalDpiY() : 1440;
    painter_.scale(dpiX / 1440.0, dpiY_ / 1440.0);
    // Layout must not depend on the size glyphs are rasterised at, so the
    // sheet and the printout measure alike.
    font_.setHintingPreference(QFont::PreferNoHinting);
    font_.setKerning(false);
    applyFont();
}

void PainterSurface::applyFont() {
    // The painter works in twips, and a font's size in points is resolved at
    // the device's resolution: ask for the size that comes out at 20 twips a point.
    font_.setPointSizeF(points_ * 1440.0 / dpiY_);
    painter_.setFont(font_);
}

void PainterSurface::setFontFace(const QString& face) {
    font_.setFamily(face);
    applyFont();
}

void PainterSurface::setFontSize(double points) {
    if (points > 0)
        points_ = points;
    applyFont();
}

void PainterSurface::setFontBold(bool bold) {
    font_.setBold(bold);
    applyFont();
}

void PainterSurface::setFontItalic(bool italic) {
    font_.setItalic(italic);
    applyFont();
}

void PainterSurface::setPosition(double x, double y) {
    x_ = x;
    y_ = y;
}

void PainterSurface::drawText(const QString& text) {
    const QFontMetricsF fm(font_, painter_.device());
    painter_.setPen(Qt::black);
    painter_.drawText(QPointF(x_, y_ + fm.ascent()), text);
    x_ += fm.horizontalAdvance(text);
}

double PainterSurface::textWidth(const QString& text) {
    return QFontMetricsF(font_, painter_.device()).horizontalAdvance(text);
}

double PainterSurface::textHeight(const QString&) {
    return QFontMetricsF(font_, painter_.device()).lineSpacing();
}

void PainterSurface::setLineWidth(int devicePixels) { lineWidth_ = devicePixels < 1 ? 1 : devicePixels; }

void PainterSurface::drawLine(double x1, double y1, double x2, double y2) {
    // A cosmetic pen keeps its width in device pixels whatever the scale.
    QPen pen(Qt::black);
    pen.setCosmetic(true);
    pen.setWidth(lineWidth_);
    pen.setCapStyle(Qt::FlatCap);
    painter_.setPen(pen);
    painter_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// ---- Where the page goes ----

bool PrinterInstalled() {
    if (QPrinterInfo::availablePrinters().isEmpty())
        return false;
    return !QPrinterInfo::defaultPrinter().isNull();
}

QString ReportPdfName(const StationState& state, const QDateTime& now) {
    QString name = QFileInfo(NativePath(state.ResultLogPath)).fileName();
    if (name.isEmpty())
        name = ResultFileStem(state.examinee.Name, now.date(), now.time());
    else if (name.endsWith(QStringLiteral(".log"), Qt::CaseInsensitive))
        name.chop(4);
    return name + QStringLiteral(".pdf");
}

namespace {
bool FolderWritable(const QString& folder) {
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}
}  // namespace

PrintTarget ChoosePrintTarget(bool printerInstalled, const StationState& state,
                              const QDateTime& now, const QString& fallbackFolder) {
    PrintTarget target;
    target.printer = printerInstalled;
    if (printerInstalled)
        return target;
    const QString folder = FolderWritable(state.ProgramFolder) ? state.ProgramFolder
                                                                : NativePath(fallbackFolder);
    target.pdfPath = JoinPath(folder, ReportPdfName(state, now));
    return target;
}

// ---- The print run ----

namespace {

// Busy pointer for as long as the page is being made, however the run ends.
class BusyPointer {
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

// The printable area in twips, from the device's own pixels: Qt hands out
// points rounded to whole numbers and inches to two decimals, which would put
// the width's two readings out of step (1439 units to the inch on A4).
QSizeF PrintableTwips(QPrinter& printer) {
    const double dpi = printer.resolution() > 0 ? printer.resolution() : 1200;
    return printer.pageRect(QPrinter::DevicePixel).size() * (1440.0 / dpi);
}

// The printable width read in twips and in inches, both from the device's
// pixels, always gives 1440 units to the inch.
constexpr int TwipsPerInch = 1440;

}  // namespace

int PreparePrinter(QPrinter& printer, const PrintTarget& target) {
    if (!target.printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString folder = QFileInfo(target.pdfPath).absolutePath();
        QDir().mkpath(folder);
        printer.setOutputFileName(target.pdfPath);
    }
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(QStringLiteral("Calvex"));

    printer.setCopyCount(3);
    return TwipsPerInch;
}

bool PrintResultsTo(const PrintTarget& target, const StationState& state, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    const int unitsPerInch = PreparePrinter(printer, target);

    bool made = false;
    {
        BusyPointer busy;
        QPainter painter;
        if (painter.begin(&printer)) {
            const QSizeF area = PrintableTwips(printer);
            PainterSurface surface(painter);
            DrawResultsPage(surface, GatherReportData(state, QDate::currentDate()),
                            PrintoutMapping(area.width(), area.height(), unitsPerInch));
            made = painter.end();
        }
    }

    if (!target.printer) {
        if (made)
            Prompts::exclamation(parent, QStringLiteral("Calvex"),
                                 QStringLiteral("Štampač nije instalisan, pa je izveštaj sačuvan "
                                                "kao PDF datoteka: %1")
                                     .arg(QDir::toNativeSeparators(target.pdfPath)));
        else
            Prompts::exclamation(parent, QStringLiteral("Calvex"),
                                 QStringLiteral("Štampač nije instalisan, a izveštaj nije mogao "
                                                "da se sačuva kao PDF datoteka: %1")
                                     .arg(QDir::toNativeSeparators(target.pdfPath)));
    }
    return made;
}

void PrintResults(const StationState& state, QWidget* parent) {
    PrintResultsTo(ChoosePrintTarget(PrinterInstalled(), state, QDateTime::currentDateTime(),
                                     LogFallbackFolder()),
                   state, parent);
}

}  // namespace calvex
