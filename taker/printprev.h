// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>
#include <QImage>
#include <functional>

class QComboBox;
class QPushButton;
class QScrollBar;
class QWidget;

namespace calvex {

struct StationState;
class ReportSurface;
struct ReportMapping;
class SheetView;

// The paper the report is laid out on: A4 in twips, whole sheet.
QSizeF ReportPaperTwips();

// The zoom list's divisors: "50%" 2, "100%" 1, "150%" 0.75, "200%" 0.5.
double ZoomDivisorFor(int index, double current);

// Print preview of the results report: a white sheet on a dark viewport at one
// of four zoom levels, with scroll bars when the sheet is larger than the view.
class PrintPrev : public QDialog {
    Q_OBJECT
public:
    explicit PrintPrev(const StationState& state, QWidget* parent = nullptr);
    ~PrintPrev() override;

    double zoomDivisor() const { return zoomDivisor_; }
    // What "Štampaj" runs once the window has closed; printing by default.
    void setPrintAction(std::function<void()> action) { printAction_ = std::move(action); }

    // The sheet's mapping at the current zoom and sheet size.
    ReportMapping sheetMapping() const;
    // Draws the rows of the sheet onto any surface (the sheet's own picture in
    // normal use).
    void DrawPreviewPage(ReportSurface& surface) const;
    // The sheet's drawing as kept between repaints.
    const QImage& sheetImage() const;
    // How many times the sheet has been drawn.
    int drawCount() const { return drawCount_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The view scrolls the sheet with the arrow keys, Page Up/Down, Home and
    // End while it has the focus, which every scroll moves to it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar();
    void buildSheetView();
    void load();
    void connectControls();
    void ZoomChange();
    void LayoutPreview();
    void PlaceMarginGuide();
    void RefreshPreview();
    void onVScroll(int value);
    void onHScroll(int value);
    void onPrint();

    const StationState& state_;
    double zoomDivisor_ = 2;
    int unitsPerInch_ = 1440;
    double marginLeft_ = 1080, marginRight_ = 1080, marginTop_ = 1080, marginBottom_ = 1080;
    int drawCount_ = 0;
    std::function<void()> printAction_;

    QWidget* picToolbar_ = nullptr;
    QPushButton* Command3_ = nullptr;
    QComboBox* Combo1_ = nullptr;
    QPushButton* Command2_ = nullptr;
    QWidget* Picture1_ = nullptr;
    SheetView* picPrev_ = nullptr;
    QWidget* Shape2_ = nullptr;
    QWidget* Shape1_ = nullptr;
    QScrollBar* VScroll1_ = nullptr;
    QScrollBar* HScroll1_ = nullptr;
    QWidget* Picture2_ = nullptr;
};

// Opens the print preview modally over parent, covering the screen; its print
// button closes it and then prints the results report.
void ShowPrintPreview(StationState& state, QWidget* parent);

}  // namespace calvex
