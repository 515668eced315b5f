// SPDX-License-Identifier: GPL-3.0-or-later
#include "diskrefusal.h"
#include "printing.h"
#include "prompts.h"
#include "reportstate.h"
#include "resultlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QMap>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>
#include <memory>
#include <gtest/gtest.h>

using namespace calvex;

namespace {

// Checks how report text is measured and drawn in twips, where the page is sent and whether a PDF
// on disk is whole. The first tests paint on small in-memory images of a chosen resolution, and
// the next ones test the choice of target and the printer setup without printing. The PdfPrint
// tests print for real: a report state and a target go into PrintResultsTo, and its result is
// compared with the files left in the folders and the messages recorded by Prompts. Page content
// is read back with the poppler tools, which must be installed for those checks.
QImage WhiteImage(int w, int h, int dotsPerMeter) {
    QImage image(w, h, QImage::Format_RGB32);
    // A painter on the image takes its resolution from these values, so a font sized in points
    // scales with them. 3780 dots per metre is 96 dpi, or 15 twips to the pixel.
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    return image;
}

// The box around every non-white pixel.
QRect InkBox(const QImage& image) {
    // Uniting a null QRect with a pixel's square gives that square, so the box grows from nothing
    // and stays empty for a blank image. Only lightness below 200 counts, which leaves out faint
    // smoothed edges.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 200)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(PrintFonts, ArialPrintsWithArialMetrics) {
    // Liberation Sans stands in for Arial with the same widths.
    const QFontInfo info(QFont(QStringLiteral("Arial")));
    // QFontInfo reports the font that was really matched, not the one asked for. The line height
    // of 230 twips expected further down rests on this font, so a failure here explains failures
    // there.
    EXPECT_EQ(info.family(), QStringLiteral("Liberation Sans"));
}

TEST(PainterSurfaceTest, SheetAndPrinterResolutionsMeasureAlikeInTwips) {
    const QString text = QStringLiteral("Kneza Miloša 12, Beograd");
    double widths[2], heights[2];
    const int dpm[2] = {3780, 47244};  // 96 and 1200 dpi
    for (int i = 0; i < 2; ++i) {
        // Nothing is drawn, only measured, so ten by ten pixels are enough at either resolution.
        QImage image = WhiteImage(10, 10, dpm[i]);
        QPainter painter(&image);
        PainterSurface s(painter);
        s.setFontFace(QStringLiteral("Arial"));
        s.setFontSize(10);
        s.setFontBold(false);
        widths[i] = s.textWidth(text);
        heights[i] = s.textHeight(text);
    }
    // Arial 10 pt: about 0.5 em a character, line 1.15 em (20 twips a point).
    EXPECT_NEAR(heights[0], 230, 3);
    EXPECT_NEAR(heights[1], heights[0], 0.5);
    // Half a percent of roughly 2400 twips is 12, less than one 96 dpi pixel of 15 twips, so a
    // width rounded to whole pixels could miss the limit.
    EXPECT_NEAR(widths[1], widths[0], widths[0] * 0.005);
    // The text has 24 characters; at half of 200 twips each that makes about 2400, well inside
    // these wide bounds.
    EXPECT_GT(widths[0], 2000);
    EXPECT_LT(widths[0], 3000);
}

TEST(PainterSurfaceTest, TextHangsBelowThePositionAndMovesX) {
    QImage image = WhiteImage(400, 200, 3780);
    double x0 = 0, lineHeight = 0;
    {
        // The inner block ends the painter before the pixels are read; lineHeight is declared
        // outside it because the ink check still needs it.
        QPainter painter(&image);
        PainterSurface s(painter);
        s.setFontFace(QStringLiteral("Arial"));
        s.setFontSize(20);
        s.setFontBold(true);
        lineHeight = s.textHeight(QStringLiteral("Calvex"));
        s.setPosition(1500, 1500);  // 100 px
        x0 = s.currentX();
        s.drawText(QStringLiteral("Calvex"));
        // Drawing moves the position right by exactly the measured width and leaves y alone, so a
        // second text would continue on the same line.
        EXPECT_NEAR(s.currentX() - x0, s.textWidth(QStringLiteral("Calvex")), 1e-9);
        EXPECT_DOUBLE_EQ(s.currentY(), 1500);
    }
    const QRect ink = InkBox(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.top(), 100);
    // Dividing by 15 turns twips into pixels. A 20 pt line is about 460 twips, so the ink must lie
    // between row 100 and about row 130.
    EXPECT_LE(ink.bottom(), 100 + lineHeight / 15);
    EXPECT_GE(ink.left(), 99);
}

// ---- Where the page goes ----

TEST(PrintTargetTest, PdfNameFollowsTheResultLog) {
    const QDateTime now(QDate(2024, 3, 7), QTime(14, 5, 9));
    struct Case {
        QString logPath, name, expected;
    } cases[] = {
        {QStringLiteral("/st/Ana Ilić 030724 140500.log"), QStringLiteral("Ana Ilić"),
         QStringLiteral("Ana Ilić 030724 140500.pdf")},
        {QStringLiteral("C:\\st\\J. Kos 030724 140500.LOG"), QStringLiteral("J. Kos"),
         QStringLiteral("J. Kos 030724 140500.pdf")},
        // No log written: a fresh stem from the name and the moment of printing.
        {QString(), QStringLiteral("Ana/Ilić"),
         ResultFileStem(QStringLiteral("Ana/Ilić"), now.date(), now.time()) + QStringLiteral(".pdf")},
    };
    // With a log path, its file name decides and only the last extension is replaced, so the dot
    // in "J. Kos" survives. Both slash styles and an upper-case .LOG are covered.
    for (const Case& c : cases) {
        StationState state;
        state.ResultLogPath = c.logPath;
        state.Examinee.Name = c.name;
        EXPECT_EQ(ReportPdfName(state, now), c.expected) << c.logPath.toStdString();
    }
    // With neither a log nor a name the result must still be a bare file name, since a slash would
    // point into another folder.
    EXPECT_FALSE(ReportPdfName(StationState{}, now).contains(QLatin1Char('/')));
}

TEST(PrintTargetTest, PrinterWhenInstalledElsePdfInTheProgramFolderOrTheFallback) {
    TestFolder program, fallback;
    const QDateTime now(QDate(2024, 3, 7), QTime(14, 5, 9));
    StationState state;
    state.setProgramFolder(program.path());
    state.ResultLogPath = program.filePath(QStringLiteral("Ana 030724 140500.log"));

    const PrintTarget toPrinter = ChoosePrintTarget(true, state, now, fallback.path());
    EXPECT_TRUE(toPrinter.Printer);

    // The two paths are tried in order: PdfPath first, FallbackPdfPath if that file cannot be
    // made.
    const PrintTarget toProgram = ChoosePrintTarget(false, state, now, fallback.path());
    EXPECT_FALSE(toProgram.Printer);
    EXPECT_EQ(QFileInfo(toProgram.PdfPath).absoluteFilePath(),
              QFileInfo(program.filePath(QStringLiteral("Ana 030724 140500.pdf"))).absoluteFilePath());
    // Should the program folder refuse the file itself, the user's folder takes it.
    EXPECT_EQ(QFileInfo(toProgram.FallbackPdfPath).absoluteFilePath(),
              QFileInfo(fallback.filePath(QStringLiteral("Ana 030724 140500.pdf"))).absoluteFilePath());

    // This subfolder is never created, so the fallback folder becomes the first choice here
    // instead of the second.
    state.setProgramFolder(program.filePath(QStringLiteral("gone")));  // cannot be written
    const PrintTarget toFallback = ChoosePrintTarget(false, state, now, fallback.path());
    EXPECT_EQ(QFileInfo(toFallback.PdfPath).absoluteFilePath(),
              QFileInfo(fallback.filePath(QStringLiteral("Ana 030724 140500.pdf"))).absoluteFilePath());
    EXPECT_TRUE(toFallback.FallbackPdfPath.isEmpty());  // no second try in the same place
}

TEST(PrintSetup, A4PortraitThreeCopiesInTwips) {
    TestFolder folder;
    PrintTarget target;
    target.Printer = false;
    target.PdfPath = folder.filePath(QStringLiteral("new/report.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::Letter));  // whatever was set before
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setCopyCount(1);

    // There are 1440 twips to the inch, so the returned value lets the page be laid out in twips.
    EXPECT_EQ(PreparePrinter(printer, target), 1440);
    EXPECT_EQ(printer.copyCount(), 3);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), target.PdfPath);
    // The folder "new" did not exist before, so PreparePrinter has to create the PDF's parent
    // folder itself.
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("new"))).isDir());
}

// ---- A real print run into a PDF ----

QString RunTool(const QString& program, const QStringList& args) {
    // A tool that cannot be started or runs longer than 30 seconds gives an empty string, the same
    // as one that prints nothing. Callers assert on the empty result first so that a missing tool
    // is named in the failure.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PdfPrint : public ::testing::Test {
protected:
    // The tests read the messages back through Prompts::shown(). TearDown switches the mode off
    // again because it is shared by the whole test program.
    void SetUp() override { Prompts::setTestMode(true); }
    void TearDown() override { Prompts::setTestMode(false); }
    // A PDF target in the test's folder, with no second place.
    PrintTarget pdfAt(const QString& relative) const {
        PrintTarget target;
        target.Printer = false;
        target.PdfPath = folder.filePath(relative);
        return target;
    }
    TestFolder folder;
};

TEST_F(PdfPrint, OneA4PageWithEveryRowAndTheUserIsTold) {
    StationState state = ReportState(folder);
    state.ResultLogPath = folder.filePath(QStringLiteral("Žarko Petrović 030724 140500.log"));
    const PrintTarget target = ChoosePrintTarget(false, state, QDateTime::currentDateTime(), folder.path());
    ASSERT_TRUE(PrintResultsTo(target, state, nullptr));
    ASSERT_TRUE(QFile::exists(target.PdfPath));
    // Setting CALVEX_KEEP_PDF to a file path keeps the page for viewing. QFile::copy does not
    // overwrite, so an older file at that path stays as it was.
    if (qEnvironmentVariableIsSet("CALVEX_KEEP_PDF"))
        QFile::copy(target.PdfPath, qEnvironmentVariable("CALVEX_KEEP_PDF"));

    // Exactly one message is expected, and the assertion also guards the index used in the next
    // checks.
    ASSERT_EQ(Prompts::shown().size(), 1);
    EXPECT_EQ(Prompts::shown()[0].kind, QStringLiteral("exclamation"));
    EXPECT_TRUE(Prompts::shown()[0].text.contains(QDir::toNativeSeparators(target.PdfPath)));
    // The file holds one copy; the report is meant for three.
    EXPECT_TRUE(Prompts::shown()[0].text.contains(QStringLiteral("tri primerka")))
        << Prompts::shown()[0].text.toStdString();

    const QString info = RunTool(QStringLiteral("pdfinfo"), {target.PdfPath});
    ASSERT_FALSE(info.isEmpty()) << "pdfinfo (poppler-utils) is needed";
    // The line break in the pattern keeps 10 or more pages from matching. The printer is set to
    // three copies, yet the file must hold a single page.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    // A4 is about 595.28 by 841.89 points, and the pattern accepts the height written as either
    // 841 or 842.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))))
        << info.toStdString();

    // Each row on a line of its own, in page order.
    QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), target.PdfPath, QStringLiteral("-")});
    // The -layout option pads the space between columns, so runs of blanks are cut to one and a
    // caption matches together with its value. Line breaks are kept, so a row split over two lines
    // would not match.
    text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QStringList rows = {
        QStringLiteral("Calvex"),
        QStringLiteral("Ispit: Osnove računara"),
        QStringLiteral("Šifra ispita: OR-1"),
        QStringLiteral("Datum: ") + today,
        QStringLiteral("Žarko Petrović"),
        QStringLiteral("Šifra korisnika: A-17"),
        QStringLiteral("Kneza Miloša 12, Beograd"),
        QStringLiteral("011 123 456, zarko@example.rs"),
        QStringLiteral("POLOŽIO"),
        QStringLiteral("Ukupno pitanja: 10"),
        QStringLiteral("Odgovoreno: 9"),
        QStringLiteral("Neodgovoreno: 1"),
        QStringLiteral("Potrebno: 70%"),
        QStringLiteral("Tačno: 8 (80%)"),
        QStringLiteral("Netačno: 2 (20%)"),
        QStringLiteral("Ispitivač Ispitanik"),
        QStringLiteral("Obrazovni centar Đerdap, Kladovo"),
    };
    qsizetype from = 0;
    // Each search starts behind the previous match, which enforces the page order. A missing row
    // leaves the start where it was, so the remaining rows are still checked and reported.
    for (const QString& row : rows) {
        const qsizetype at = text.indexOf(row, from);
        EXPECT_GE(at, 0) << row.toStdString() << "\n" << text.toStdString();
        if (at >= 0)
            from = at + row.size();
    }
}

// Where the words land on the page, in points from the paper's corner: the
// rows' twips (20 to the point) from the printable corner.
TEST_F(PdfPrint, RowsLandAtTheirTwipsOnThePage) {
    const StationState state = ReportState(folder);
    const PrintTarget target = pdfAt(QStringLiteral("page.pdf"));
    ASSERT_TRUE(PrintResultsTo(target, state, nullptr));
    const QString boxes = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), target.PdfPath, QStringLiteral("-")});
    ASSERT_FALSE(boxes.isEmpty()) << "pdftotext (poppler-utils) is needed";
    // The captures are left, top, right and the word itself; the bottom edge is matched but not
    // kept.
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    QMap<QString, QRectF> at;  // first word of each text: left, top, right
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        // Only the first occurrence of a word is kept, so every key looked up below has to appear
        // first at the place being checked.
        if (!at.contains(m.captured(4)))
            at.insert(m.captured(4), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                            QPointF(m.captured(3).toDouble(), m.captured(2).toDouble())));
    }
    ASSERT_TRUE(at.contains(QStringLiteral("Calvex")));
    // The printable corner: the header stands at 1080, 1080.
    const QPointF origin = at[QStringLiteral("Calvex")].topLeft() - QPointF(54, 54);
    EXPECT_GE(origin.x(), 0);
    EXPECT_LT(origin.x(), 36);
    const struct {
        const char* word;
        double x, y;  // twips from the printable corner; x < 0: not checked
    } rows[] = {
        {"Ispit:", 1080, 2880}, {"Datum:", 1080, 2880 + 2 * 230}, {"Ukupno", 1800, 8640},
        {"Netačno:", 1800, 8640 + 5 * 230}, {"Ispitivač", 1080, 11520}, {"POLOŽIO", -1, 7200},
    };
    for (const auto& r : rows) {
        const QString key = QString::fromUtf8(r.word);
        ASSERT_TRUE(at.contains(key)) << r.word;
        // Points times 20 give twips. "Datum:" is expected at 2880 + 2 * 230 = 3340 twips, so it
        // should lie 167 points below the corner.
        const QPointF p = at[key].topLeft() - origin;
        if (r.x >= 0) {
            EXPECT_NEAR(p.x() * 20, r.x, 1) << r.word;
        }
        // Arial 10 pt measures 230 twips a line; allow a twip either way.
        EXPECT_NEAR(p.y() * 20, r.y, 2) << r.word;
    }
    // Values end at W - 1800 and the right caption at W - 1080: 720 twips apart.
    ASSERT_TRUE(at.contains(QStringLiteral("Ispitanik")));
    ASSERT_TRUE(at.contains(QStringLiteral("10")));
    // Comparing two right edges cancels the page width W: (W - 1080) - (W - 1800) = 720.
    EXPECT_NEAR((at[QStringLiteral("Ispitanik")].right() - at[QStringLiteral("10")].right()) * 20, 720, 10);
}

// A whole PDF, and the ways a file falls short of one.
TEST_F(PdfPrint, OnlyAWholePdfCountsAsSaved) {
    const StationState state = ReportState(folder);
    const PrintTarget target = pdfAt(QStringLiteral("whole.pdf"));
    ASSERT_TRUE(PrintResultsTo(target, state, nullptr));
    const QByteArray whole = folder.read(QStringLiteral("whole.pdf"));
    // Makes sure there is a real document to damage, so the cut and shifted copies below differ
    // from it in a meaningful way.
    ASSERT_GT(whole.size(), 1000);
    EXPECT_TRUE(PdfFileComplete(target.PdfPath));

    // The header and the end marker both survive in this copy, so a check that looked only at the
    // two ends of the file would wrongly accept it.
    QByteArray shifted = whole;
    shifted.insert(whole.size() / 2, QByteArray(10, ' '));  // the cross-reference no longer fits
    QByteArray noHeader = whole;
    noHeader[1] = 'X';
    // The third case keeps the first two characters of the last %%EOF, so the file lacks little
    // more than its ending. The tiny one has both markers but no document between them.
    const struct {
        const char* name;
        QByteArray bytes;
    } broken[] = {
        {"empty", QByteArray()},
        {"cut", whole.left(whole.size() / 2)},
        {"cut before the end marker", whole.left(whole.lastIndexOf("%%EOF") + 2)},
        {"shifted", shifted},
        {"no header", noHeader},
        {"tiny", QByteArray("%PDF-1.4\n%%EOF\n")},
    };
    for (const auto& b : broken)
        EXPECT_FALSE(PdfFileComplete(folder.write(QStringLiteral("b.pdf"), b.bytes))) << b.name;
    EXPECT_FALSE(PdfFileComplete(folder.filePath(QStringLiteral("missing.pdf"))));
    QDir(folder.path()).mkdir(QStringLiteral("folder.pdf"));
    // A folder with a .pdf name exists but is not a file, so existence alone must not count.
    EXPECT_FALSE(PdfFileComplete(folder.filePath(QStringLiteral("folder.pdf"))));
}

// The program folder can be written, but not under the PDF's own name.
TEST_F(PdfPrint, ANameThatCannotBeWrittenFallsBackToTheUsersFolder) {
    TestFolder fallback;
    StationState state = ReportState(folder);
    state.ResultLogPath = folder.filePath(QStringLiteral("Ana 030724 140500.log"));
    const QString name = QStringLiteral("Ana 030724 140500.pdf");
    const QDateTime now = QDateTime::currentDateTime();

    enum Blocker { Folder, LockedOldFile };
    // The order matters: the second round clears away the folder that the first one made under the
    // PDF's name before it puts an old file there.
    for (const Blocker blocker : {Folder, LockedOldFile}) {
        Prompts::clearShown();
        // A PDF left over from the previous round would satisfy the check below even if nothing
        // had been printed this time.
        QFile::remove(fallback.filePath(name));
        const QString blocked = folder.filePath(name);
        // The lock is held until the end of the round, so the old file stays locked during the
        // print and the checks after it.
        std::unique_ptr<LockedFile> lock;
        if (blocker == Folder) {
            ASSERT_TRUE(QDir(folder.path()).mkdir(name));
        } else {
            QDir(blocked).removeRecursively();
            folder.write(name, "old");
            lock = std::make_unique<LockedFile>(blocked);
            // Where the lock has no effect on the current user the print would succeed in the
            // first place, so the round is left out instead of failing.
            if (!lock->locked()) {
                std::printf("(no file can be locked against this user; that case is skipped)\n");
                continue;
            }
        }
        const PrintTarget target = ChoosePrintTarget(false, state, now, fallback.path());
        ASSERT_TRUE(PrintResultsTo(target, state, nullptr)) << blocker;
        EXPECT_TRUE(PdfFileComplete(fallback.filePath(name))) << blocker;
        // What blocked the name must come through untouched: the folder is still a folder, and the
        // old file still has its old bytes.
        if (blocker == Folder)
            EXPECT_TRUE(QFileInfo(blocked).isDir());
        else
            EXPECT_EQ(folder.read(name), "old");
        ASSERT_EQ(Prompts::shown().size(), 1);
        const QString text = Prompts::shown()[0].text;
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(fallback.filePath(name)))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("tri primerka"))) << text.toStdString();
    }
}

// A full disk under the program folder: the kernel refuses the bytes while
// the page is painted. No broken file stays behind, the PDF is made in the
// user's folder, and the message names it.
TEST_F(PdfPrint, FullProgramFolderFallsBackToTheUsersFolder) {
    TinyFileSystem full(64 * 1024);
    // Where the small file system cannot be mounted the test is skipped with the reason, not
    // counted as failed.
    if (!full.mounted())
        GTEST_SKIP() << full.skipReason().toStdString();
    ASSERT_TRUE(full.fillSpace());
    TestFolder fallback;
    StationState state = ReportState(folder);
    state.setProgramFolder(full.path());
    // The log lies in the fallback folder while the PDF is aimed at the program folder, so only
    // the log's file name is used and not its path.
    state.ResultLogPath = fallback.filePath(QStringLiteral("Ana 030724 140500.log"));
    const PrintTarget target = ChoosePrintTarget(false, state, QDateTime::currentDateTime(), fallback.path());
    // Without this the test could pass for the wrong reason, with the full folder never tried.
    ASSERT_EQ(QFileInfo(target.PdfPath).absolutePath(), QFileInfo(full.path()).absoluteFilePath());

    ASSERT_TRUE(PrintResultsTo(target, state, nullptr));
    // The print was refused partway, so PrintResultsTo has to remove its unfinished file before it
    // turns to the other folder.
    EXPECT_TRUE(full.entries().isEmpty()) << full.entries().join(", ").toStdString();
    const QString saved = fallback.filePath(QStringLiteral("Ana 030724 140500.pdf"));
    EXPECT_TRUE(PdfFileComplete(saved));
    const QString info = RunTool(QStringLiteral("pdfinfo"), {saved});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    ASSERT_EQ(Prompts::shown().size(), 1);
    EXPECT_TRUE(Prompts::shown()[0].text.contains(QDir::toNativeSeparators(saved)));
}

// Neither place takes the bytes (a file-size limit holds everywhere): the
// user is told plainly, with both places, and no broken file stays behind.
TEST_F(PdfPrint, WhenBothPlacesRefuseTheUserIsToldPlainly) {
    TestFolder program, fallback;
    StationState state = ReportState(folder);
    state.setProgramFolder(program.path());
    const PrintTarget target = ChoosePrintTarget(false, state, QDateTime::currentDateTime(), fallback.path());
    // Both places must be in play, or the test would show only a single refusal.
    ASSERT_FALSE(target.FallbackPdfPath.isEmpty());
    // Starts as true, so the false expected below can only come from PrintResultsTo.
    bool made = true;
    {
        // The limit has to stay smaller than a finished report for both attempts to fail. It
        // covers only this block, so the checks and their output run without it.
        FileSizeLimit limit(2048);
        made = PrintResultsTo(target, state, nullptr);
    }
    EXPECT_FALSE(made);
    EXPECT_TRUE(QDir(program.path()).isEmpty());
    EXPECT_TRUE(QDir(fallback.path()).isEmpty());
    ASSERT_EQ(Prompts::shown().size(), 1);
    const QString text = Prompts::shown()[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("nije mogao"))) << text.toStdString();
    // The wording used for a saved file must not appear, since a message with both phrases would
    // leave the user unsure whether a PDF exists.
    EXPECT_FALSE(text.contains(QStringLiteral("sačuvan kao"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(target.PdfPath))) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(target.FallbackPdfPath))) << text.toStdString();
}

TEST_F(PdfPrint, AFileThatCannotBeWrittenIsReportedNotClaimed) {
    const StationState state = ReportState(folder);
    // The parent folder cannot be created where a file already has its name. pdfAt sets no
    // fallback, so this one refusal must already end in false and a message.
    folder.write(QStringLiteral("blocker"), "x");  // a file where a folder should be
    const PrintTarget target = pdfAt(QStringLiteral("blocker/report.pdf"));
    EXPECT_FALSE(PrintResultsTo(target, state, nullptr));
    ASSERT_EQ(Prompts::shown().size(), 1);
    EXPECT_TRUE(Prompts::shown()[0].text.contains(QStringLiteral("nije mogao")));
}

}  // namespace
