// SPDX-License-Identifier: GPL-3.0-or-later
#include "printprev.h"

#include "controls.h"
#include "printing.h"
#include "report.h"
#include "state.h"
#include "stationwindow.h"
#include "textutil.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QPageSize>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

namespace calvex {

namespace {

// Shows the results report in a modal window as one picture that is drawn once per zoom and then
// only moved about. A choice in the zoom list runs ZoomChange, which sets the divisor, lays the
// window out and has RefreshPreview draw the report into the sheet's image at the size the layout
// gave it. Scrolling and resizing the window leave that image as it is. Sizes, positions and
// scroll values are reckoned in twips and turned into pixels where widgets are placed. The
// constructor builds the controls, then loads and draws, and connects the signals last.
constexpr int ToolbarHeight = 375;  // twips
constexpr int BottomStripHeight = 300;
constexpr int SheetOffset = 360;  // sheet's distance from the view when scrolled to 0
constexpr int ShadowOffset = 60;

// Screen resolution the sheet's picture is drawn at: 15 twips to the pixel.
constexpr int SheetDotsPerMeter = 3780;  // 96 dpi

// The colour goes into the widget's own palette, and auto-fill makes the widget paint it. Without
// auto-fill a child widget would let its parent's background show through.
void Fill(QWidget* w, const QColor& colour) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
}

// The margin guide. It only holds the guide's place: the sheet paints the
// outline beneath its drawing, so the guide never hides a letter that starts
// right on the margin.
class GuideBox : public QWidget {
public:
    explicit GuideBox(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {}
};

}  // namespace

// The white sheet with a thin border; shows its kept picture.
class SheetView : public QFrame {
public:
    explicit SheetView(QWidget* parent) : QFrame(parent) {
        setFrameShape(QFrame::Box);
        setFrameShadow(QFrame::Plain);
        setLineWidth(1);
        Fill(this, Qt::white);
    }
    QImage image;
    QWidget* guide = nullptr;

protected:
    // The order is guide, picture, border. The inner block ends the painter before
    // QFrame::paintEvent opens its own on the same widget, since two painters may not be active on
    // one device.
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter p(this);
            if (guide) {
                p.setPen(QColor(192, 192, 192));
                // A one-pixel outline drawn by drawRect is a pixel wider and taller than its
                // rectangle. Taking one off keeps it inside the guide: a box 100 wide is outlined
                // over pixels 0 to 99.
                p.drawRect(guide->geometry().adjusted(0, 0, -1, -1));
            }
            // Black on white drawing: multiplying lets the guide show through
            // the white and keeps the ink black.
            p.setCompositionMode(QPainter::CompositionMode_Multiply);
            p.drawImage(contentsRect().topLeft(), image);
        }
        QFrame::paintEvent(event);
    }
};

// Converted through inches and rounded to whole twips: 210 mm gives 11905.5, so 11906, and 297 mm
// gives 16837.8, so 16838.
QSizeF ReportPaperTwips() {
    const QSizeF mm = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    return QSizeF(RoundHalfEven(mm.width() / 25.4 * 1440.0), RoundHalfEven(mm.height() / 25.4 * 1440.0));
}

// An index outside the list, such as the -1 a combo box reports when nothing is selected, keeps
// the divisor in use, so the zoom never becomes undefined or zero.
double ZoomDivisorFor(int index, double current) {
    static const double divisors[] = {2.0, 1.0, 0.75, 0.5};
    return index >= 0 && index < 4 ? divisors[index] : current;
}

// The state is held by reference and read again at every drawing, so it must outlive the dialog.
PrintPrev::PrintPrev(const StationState& state, QWidget* parent)
    : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("PrintPrev"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QString());
    setAccessibleName(QStringLiteral("Pregled pre štampe"));  // no title bar to read it from
    setModal(true);
    Fill(this, QColor(192, 192, 192));
    setFont(StationFont(8.25, true));
    resize(Px(9765), Px(7635));
    // The parent window is passed on, not this dialog, because the preview is already hidden when
    // the action runs.
    printAction_ = [this] { PrintResults(state_, parentWidget()); };
    buildToolbar();
    buildSheetView();
    // Loaded before the signals are connected: filling the zoom list does
    // not draw the sheet once more.
    load();
    connectControls();
}

// Print, the zoom list and Close.
void PrintPrev::buildToolbar() {
    picToolbar_ = new QWidget(this);
    picToolbar_->setObjectName(QStringLiteral("picToolbar"));
    Command3_ = Tagged(MakeButton(picToolbar_, QStringLiteral("Command3"), TwRect(120, 38, 975, 300),
                                  QStringLiteral("Štampaj")),
                       2009);
    // Push buttons in a QDialog are auto-default from the start, so Enter pressed on the page
    // could otherwise set off printing.
    Command3_->setAutoDefault(false);
    Combo1_ = new QComboBox(picToolbar_);
    Combo1_->setObjectName(QStringLiteral("Combo1"));
    Combo1_->setEditable(false);
    Combo1_->setGeometry(Px(1200), Px(38), Px(1095), Px(300));
    Combo1_->setAccessibleName(QStringLiteral("Uvećanje"));  // it has no label to name it
    Command2_ = Tagged(MakeButton(picToolbar_, QStringLiteral("Command2"), TwRect(2400, 38, 975, 300),
                                  QStringLiteral("Zatvori")),
                       2002);
    Command2_->setAutoDefault(false);
}

// The grey view with the sheet, its shadow and margin guide, and the scroll bars.
void PrintPrev::buildSheetView() {
    Picture1_ = new QWidget(this);
    Picture1_->setObjectName(QStringLiteral("Picture1"));
    Picture1_->setFocusPolicy(Qt::StrongFocus);
    Picture1_->setAccessibleName(QStringLiteral("Stranica izveštaja"));
    Picture1_->installEventFilter(this);
    Fill(Picture1_, QColor(128, 128, 128));
    // The shadow first, so the sheet stands in front of it.
    Shape1_ = new QWidget(Picture1_);
    Shape1_->setObjectName(QStringLiteral("Shape1"));
    Fill(Shape1_, Qt::black);
    picPrev_ = new SheetView(Picture1_);
    picPrev_->setObjectName(QStringLiteral("picPrev"));
    // As a child of the sheet the guide moves with it when scrolled. It needs placing again only
    // when the sheet's size or zoom changes.
    Shape2_ = new GuideBox(picPrev_);
    Shape2_->setObjectName(QStringLiteral("Shape2"));
    picPrev_->guide = Shape2_;

    VScroll1_ = new QScrollBar(Qt::Vertical, this);
    VScroll1_->setObjectName(QStringLiteral("VScroll1"));
    HScroll1_ = new QScrollBar(Qt::Horizontal, this);
    HScroll1_->setObjectName(QStringLiteral("HScroll1"));
    // The bars' thickness comes from the style in pixels. LayoutPreview reads it back to work out
    // how much room the view has, so it is set before the first layout.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, VScroll1_);
    VScroll1_->resize(extent, VScroll1_->height());
    HScroll1_->resize(HScroll1_->width(), extent);
    for (QScrollBar* bar : {VScroll1_, HScroll1_}) {
        bar->setRange(0, 0);
        // Bar values are twips, so an arrow key moves the sheet by 250 twips, about 17 pixels.
        bar->setSingleStep(250);
        bar->setPageStep(1000);
    }

    Picture2_ = new QWidget(this);
    Picture2_->setObjectName(QStringLiteral("Picture2"));
}

void PrintPrev::load() {
    // Zoom 50%, language texts, margins, zoom list, the first drawing.
    zoomDivisor_ = 2;
    ApplyLanguage(this, state_.LanguageFile);
    unitsPerInch_ = 1440;
    // 0.75 inch is 1080 twips at full size. The margins stay unscaled here; the zoom is applied
    // where they are used.
    marginLeft_ = marginRight_ = marginTop_ = marginBottom_ = 0.75 * unitsPerInch_;
    Combo1_->addItems({QStringLiteral("50%"), QStringLiteral("100%"), QStringLiteral("150%"),
                       QStringLiteral("200%")});
    InstallComboKeys(Combo1_);
    // Filling the list already selected "50%"; lay out and draw for it.
    Combo1_->setCurrentIndex(0);
    ZoomChange();
}

void PrintPrev::connectControls() {
    connect(Combo1_, &QComboBox::currentIndexChanged, this, [this] { ZoomChange(); });
    connect(VScroll1_, &QScrollBar::valueChanged, this, &PrintPrev::onVScroll);
    connect(HScroll1_, &QScrollBar::valueChanged, this, &PrintPrev::onHScroll);
    connect(Command3_, &QPushButton::clicked, this, &PrintPrev::onPrint);
    connect(Command2_, &QPushButton::clicked, this, &QDialog::reject);
}

PrintPrev::~PrintPrev() = default;

// The size is that of the area inside the sheet's frame, the same area the image covers. The
// margins go in at full size beside the zoom divisor, unlike in PlaceMarginGuide, which divides
// them itself.
ReportMapping PrintPrev::sheetMapping() const {
    const QRect inner = picPrev_->contentsRect();
    ReportMapping m = SheetMapping(zoomDivisor_, Tw(inner.width()), Tw(inner.height()),
                                   state_.languageString(1021));
    m.UnitsPerInch = unitsPerInch_;
    m.MarginLeft = marginLeft_;
    m.MarginRight = marginRight_;
    m.MarginTop = marginTop_;
    m.MarginBottom = marginBottom_;
    return m;
}

void PrintPrev::DrawPreviewPage(ReportSurface& surface) const {
    DrawResultsPage(surface, GatherReportData(state_, QDate::currentDate()), sheetMapping());
}

const QImage& PrintPrev::sheetImage() const { return picPrev_->image; }

void PrintPrev::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // No redraw is needed: the sheet's size depends on the paper and the zoom, not on the window,
    // so the kept image still fits. A sheet larger than the view does go back to its scroll start.
    LayoutPreview();
}

bool PrintPrev::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Picture1_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    QScrollBar* bar = VScroll1_;
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (key->key()) {
    case Qt::Key_Up: action = QAbstractSlider::SliderSingleStepSub; break;
    case Qt::Key_Down: action = QAbstractSlider::SliderSingleStepAdd; break;
    case Qt::Key_PageUp: action = QAbstractSlider::SliderPageStepSub; break;
    case Qt::Key_PageDown: action = QAbstractSlider::SliderPageStepAdd; break;
    case Qt::Key_Home: action = QAbstractSlider::SliderToMinimum; break;
    case Qt::Key_End: action = QAbstractSlider::SliderToMaximum; break;
    case Qt::Key_Left:
        bar = HScroll1_;
        action = QAbstractSlider::SliderSingleStepSub;
        break;
    case Qt::Key_Right:
        bar = HScroll1_;
        action = QAbstractSlider::SliderSingleStepAdd;
        break;
    default: return QDialog::eventFilter(watched, event);
    }
    // As the bar itself would: nothing moves in a direction the sheet fits.
    if (bar->isEnabled())
        bar->triggerAction(action);
    // The key counts as used even when its bar is disabled. Keys not listed above go on to the
    // usual handling, so Escape still closes the dialog.
    return true;
}

void PrintPrev::ZoomChange() {
    zoomDivisor_ = ZoomDivisorFor(Combo1_->currentIndex(), zoomDivisor_);
    Picture1_->setFocus();
    picPrev_->image.fill(Qt::white);
    // The layout has to come before the drawing, because RefreshPreview takes the image's size
    // from the sheet as it now stands.
    LayoutPreview();
    PlaceMarginGuide();
    RefreshPreview();
}

void PrintPrev::LayoutPreview() {
    if (!picPrev_)
        return;  // a resize while the window is still being built
    // Docked strips follow the window's width.
    picToolbar_->setGeometry(0, 0, width(), Px(ToolbarHeight));
    Picture2_->setGeometry(0, height() - Px(BottomStripHeight), width(), Px(BottomStripHeight));

    const int toolbarH = Tw(picToolbar_->height());
    const int p1W = Tw(width()) - Tw(VScroll1_->width());
    // What is left of the window after the bars, the toolbar and the bottom strip. In a very small
    // window this can go below zero, hence the clamping to 0 below.
    const int p1H = Tw(height()) - Tw(HScroll1_->height()) - toolbarH - Tw(Picture2_->height());
    Picture1_->setGeometry(0, Px(toolbarH), std::max(0, Px(p1W)), std::max(0, Px(p1H)));
    HScroll1_->setGeometry(0, Px(toolbarH + p1H), std::max(0, Px(p1W)), HScroll1_->height());
    VScroll1_->setGeometry(Px(p1W), Px(toolbarH), VScroll1_->width(), std::max(0, Px(p1H)));

    const QSizeF paper = ReportPaperTwips();
    picPrev_->resize(Px(paper.width() / zoomDivisor_), Px(paper.height() / zoomDivisor_));
    const int sheetW = Tw(picPrev_->width());
    const int sheetH = Tw(picPrev_->height());

    // The bars are set here, not scrolled: their change must not move the sheet.
    const QSignalBlocker blockH(HScroll1_);
    // Unblocked, the setValue calls below would reach onHScroll and onVScroll, which put the sheet
    // at SheetOffset less the value. That would undo the centring of a sheet that fits, and also
    // take the focus.
    const QSignalBlocker blockV(VScroll1_);
    int left;
    if (sheetW > p1W) {
        left = SheetOffset;
        HScroll1_->setValue(0);
    } else {
        left = static_cast<int>(RoundHalfEven((p1W - sheetW) / 2.0));
    }
    int top;
    if (sheetH > p1H) {
        top = SheetOffset;
        VScroll1_->setValue(0);
    } else {
        top = static_cast<int>(RoundHalfEven((p1H - sheetH) / 2.0));
    }
    picPrev_->move(Px(left), Px(top));
    Shape1_->setGeometry(Px(left + ShadowOffset), Px(top + ShadowOffset), picPrev_->width(),
                         picPrev_->height());

    // A maximum that does not fit the bar's 16 bits stays as it was.
    if (const auto hMax = ToInt16(sheetW - p1W + 720.0))
        HScroll1_->setRange(0, std::max<int>(0, *hMax));
    // The 720 is twice SheetOffset, which leaves the same gap at both ends. For a sheet of 16845
    // in a view of 15000 the maximum is 2565; there the top is 360 - 2565 = -2205 and the bottom
    // edge 14640, again 360 short of the view's.
    if (const auto vMax = ToInt16(sheetH - p1H + 720.0))
        VScroll1_->setRange(0, std::max<int>(0, *vMax));
    // Enabling goes by the sizes, not by the range: a sheet only 300 twips smaller than the view
    // still gets a maximum of 420, yet it must stay centred and unscrollable.
    VScroll1_->setEnabled(sheetH > p1H);
    HScroll1_->setEnabled(sheetW > p1W);
    if (!HScroll1_->isEnabled())
        HScroll1_->setValue(0);
    if (!VScroll1_->isEnabled())
        VScroll1_->setValue(0);

    PlaceMarginGuide();
}

// The margins shrink with the sheet: at 50% each 1080 becomes 540 twips, or 36 pixels. The
// rectangle is relative to the sheet and starts inside its frame.
void PrintPrev::PlaceMarginGuide() {
    const QRect inner = picPrev_->contentsRect();
    const double left = marginLeft_ / zoomDivisor_;
    const double top = marginTop_ / zoomDivisor_;
    const double width = Tw(inner.width()) - left - marginRight_ / zoomDivisor_;
    const double height = Tw(inner.height()) - top - marginBottom_ / zoomDivisor_;
    Shape2_->setGeometry(inner.left() + Px(left), inner.top() + Px(top), std::max(0, Px(width)),
                         std::max(0, Px(height)));
}

void PrintPrev::RefreshPreview() {
    const BusyPointer busy;
    // Exactly the area inside the frame, so SheetView can paint it there pixel for pixel without
    // scaling.
    QImage image(picPrev_->contentsRect().size(), QImage::Format_RGB32);
    image.setDotsPerMeterX(SheetDotsPerMeter);
    image.setDotsPerMeterY(SheetDotsPerMeter);
    image.fill(Qt::white);
    {
        // The painter ends with this block, before the finished image is handed to the sheet.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        PainterSurface surface(painter);
        DrawPreviewPage(surface);
    }
    picPrev_->image = image;
    ++drawCount_;
    picPrev_->update();
}

// A value of 0 puts the top at 360 and a value of 1000 at -640. The shadow follows at its fixed
// distance, and nothing is redrawn.
void PrintPrev::onVScroll(int value) {
    const int top = SheetOffset - value;
    picPrev_->move(picPrev_->x(), Px(top));
    Shape1_->move(Shape1_->x(), Px(top + ShadowOffset));
    Picture1_->setFocus();
}

void PrintPrev::onHScroll(int value) {
    const int left = SheetOffset - value;
    picPrev_->move(Px(left), picPrev_->y());
    Shape1_->move(Px(left + ShadowOffset), Shape1_->y());
    Picture1_->setFocus();
}

void PrintPrev::onPrint() {
    // The page is printed with the preview already gone.
    done(QDialog::Accepted);
    // The dialog object is still alive here, though hidden: done() only asks the loop in exec() to
    // stop, and exec() returns after this slot has finished. An empty action just closes the
    // preview.
    if (printAction_)
        printAction_();
}

void ShowPrintPreview(StationState& state, QWidget* parent) {
    PrintPrev preview(state, parent);
    QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    // The whole screen is covered, not just the area free of task bars. With no screen known, the
    // size set in the constructor stays.
    if (screen)
        preview.setGeometry(screen->geometry());
    preview.exec();
}

}  // namespace calvex
