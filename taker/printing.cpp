// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing.h"

#include "paths.h"
#include "platformwrite.h"
#include "prompts.h"
#include "resultlog.h"
#include "windowkit.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>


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
        name = ResultFileStem(state.Examinee.Name, now.date(), now.time());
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
    target.Printer = printerInstalled;
    if (printerInstalled)
        return target;
    const QString name = ReportPdfName(state, now);
    const QString elsewhere = fallbackFolder.isEmpty() ? QString()
                                                       : JoinPath(NativePath(fallbackFolder), name);
    if (!FolderWritable(state.ProgramFolder)) {
        target.PdfPath = elsewhere;
        return target;
    }
    target.PdfPath = JoinPath(state.ProgramFolder, name);
    if (!elsewhere.isEmpty() &&
        QFileInfo(elsewhere).absoluteFilePath() != QFileInfo(target.PdfPath).absoluteFilePath())
        target.FallbackPdfPath = elsewhere;
    return target;
}

// ---- Checking the file ----

bool PdfFileComplete(const QString& path) {
    if (!QFileInfo(path).isFile() || !platform::SyncExistingFile(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (file.read(5) != "%PDF-")
        return false;
    // The trailer lies in the last bytes; only these are read, whatever the size.
    const qint64 tailSize = std::min<qint64>(size, 1024);
    if (!file.seek(size - tailSize))
        return false;
    const QByteArray tail = file.read(tailSize);
    const qsizetype end = tail.lastIndexOf("%%EOF");
    if (end < 0 || !tail.mid(end + 5).trimmed().isEmpty())
        return false;
    const qsizetype start = tail.lastIndexOf("startxref", end);
    if (start < 0)
        return false;
    bool isNumber = false;
    const qint64 offset = tail.mid(start + 9, end - start - 9).trimmed().toLongLong(&isNumber);
    if (!isNumber || offset <= 0 || offset >= size || !file.seek(offset))
        return false;
    return file.read(4) == "xref";
}

// ---- The print run ----

namespace {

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
    if (!target.Printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString folder = QFileInfo(target.PdfPath).absolutePath();
        QDir().mkpath(folder);
        printer.setOutputFileName(target.PdfPath);
    }
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(QStringLiteral("Calvex"));

    printer.setCopyCount(3);
    return TwipsPerInch;
}

namespace {

// Paints the page onto the target's device; opened tells whether the device
// (the PDF file) was opened for writing.
bool PaintReport(const PrintTarget& target, const StationState& state, bool* opened) {
    QPrinter printer(QPrinter::HighResolution);
    const int unitsPerInch = PreparePrinter(printer, target);
    BusyPointer busy;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    *opened = true;
    const QSizeF area = PrintableTwips(printer);
    PainterSurface surface(painter);
    DrawResultsPage(surface, GatherReportData(state, QDate::currentDate()),
                    PrintoutMapping(area.width(), area.height(), unitsPerInch));
    return painter.end();
}

// The report as a whole PDF at path; a file begun there but not finished
// whole is removed, so nobody takes it for the report.
bool MakePdf(const QString& path, const StationState& state) {
    PrintTarget one;
    one.Printer = false;
    one.PdfPath = path;
    bool opened = false;
    if (PaintReport(one, state, &opened) && PdfFileComplete(path))
        return true;
    if (opened)
        QFile::remove(path);
    return false;
}

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

bool PrintResultsTo(const PrintTarget& target, const StationState& state, QWidget* parent) {
    if (target.Printer) {
        bool opened = false;
        return PaintReport(target, state, &opened);
    }

    const QString copies = QStringLiteral("\nOdštampajte je u tri primerka.");
    if (MakePdf(target.PdfPath, state)) {
        Prompts::exclamation(parent, QStringLiteral("Calvex"),
                             QStringLiteral("Štampač nije instalisan, pa je izveštaj sačuvan "
                                            "kao PDF datoteka: %1")
                                     .arg(Shown(target.PdfPath)) +
                                 copies);
        return true;
    }
    if (!target.FallbackPdfPath.isEmpty() && MakePdf(target.FallbackPdfPath, state)) {
        Prompts::exclamation(parent, QStringLiteral("Calvex"),
                             QStringLiteral("Štampač nije instalisan, a u folder programa izveštaj "
                                            "nije mogao da se upiše, pa je sačuvan kao PDF "
                                            "datoteka: %1")
                                     .arg(Shown(target.FallbackPdfPath)) +
                                 copies);
        return true;
    }
    const QString where = target.FallbackPdfPath.isEmpty()
                              ? QStringLiteral(": %1").arg(Shown(target.PdfPath))
                              : QStringLiteral(" ni kao %1 ni kao %2")
                                    .arg(Shown(target.PdfPath), Shown(target.FallbackPdfPath));
    Prompts::message(parent, Prompts::Icon::Critical, QStringLiteral("Calvex"),
                     QStringLiteral("Štampač nije instalisan, a izveštaj nije mogao da se "
                                    "sačuva kao PDF datoteka") +
                         where + QStringLiteral(".\nIzveštaj nije sačuvan."));
    return false;
}

void PrintResults(const StationState& state, QWidget* parent) {
    PrintResultsTo(ChoosePrintTarget(PrinterInstalled(), state, QDateTime::currentDateTime(),
                                     LogFallbackFolder()),
                   state, parent);
}

}  // namespace calvex
