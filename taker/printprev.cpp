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

constexpr int ToolbarHeight = 375;  // twips
constexpr int BottomStripHeight = 300;
constexpr int SheetOffset = 360;  // sheet's distance from the view when scrolled to 0
constexpr int ShadowOffset = 60;

// Screen resolution the sheet's picture is drawn at: 15 twips to the pixel.
constexpr int SheetDotsPerMeter = 3780;  // 96 dpi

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
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter p(this);
            if (guide) {
                p.setPen(QColor(192, 192, 192));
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

QSizeF ReportPaperTwips() {
    const QSizeF mm = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    return QSizeF(RoundHalfEven(mm.width() / 25.4 * 1440.0), RoundHalfEven(mm.height() / 25.4 * 1440.0));
}

double ZoomDivisorFor(int index, double current) {
    static const double divisors[] = {2.0, 1.0, 0.75, 0.5};
    return index >= 0 && index < 4 ? divisors[index] : current;
}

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
    command3_ = Tagged(MakeButton(picToolbar_, QStringLiteral("Command3"), TwRect(120, 38, 975, 300),
                                  QStringLiteral("Štampaj")),
                       2009);
    command3_->setAutoDefault(false);
    combo1_ = new QComboBox(picToolbar_);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setEditable(false);
    combo1_->setGeometry(Px(1200), Px(38), Px(1095), Px(300));
    combo1_->setAccessibleName(QStringLiteral("Uvećanje"));  // it has no label to name it
    command2_ = Tagged(MakeButton(picToolbar_, QStringLiteral("Command2"), TwRect(2400, 38, 975, 300),
                                  QStringLiteral("Zatvori")),
                       2002);
    command2_->setAutoDefault(false);
}

// The grey view with the sheet, its shadow and margin guide, and the scroll bars.
void PrintPrev::buildSheetView() {
    picture1_ = new QWidget(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setFocusPolicy(Qt::StrongFocus);
    picture1_->setAccessibleName(QStringLiteral("Stranica izveštaja"));
    picture1_->installEventFilter(this);
    Fill(picture1_, QColor(128, 128, 128));
    // The shadow first, so the sheet stands in front of it.
    shape1_ = new QWidget(picture1_);
    shape1_->setObjectName(QStringLiteral("Shape1"));
    Fill(shape1_, Qt::black);
    picPrev_ = new SheetView(picture1_);
    picPrev_->setObjectName(QStringLiteral("picPrev"));
    shape2_ = new GuideBox(picPrev_);
    shape2_->setObjectName(QStringLiteral("Shape2"));
    picPrev_->guide = shape2_;

    vScroll1_ = new QScrollBar(Qt::Vertical, this);
    vScroll1_->setObjectName(QStringLiteral("VScroll1"));
    hScroll1_ = new QScrollBar(Qt::Horizontal, this);
    hScroll1_->setObjectName(QStringLiteral("HScroll1"));
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vScroll1_);
    vScroll1_->resize(extent, vScroll1_->height());
    hScroll1_->resize(hScroll1_->width(), extent);
    for (QScrollBar* bar : {vScroll1_, hScroll1_}) {
        bar->setRange(0, 0);
        bar->setSingleStep(250);
        bar->setPageStep(1000);
    }

    picture2_ = new QWidget(this);
    picture2_->setObjectName(QStringLiteral("Picture2"));
}

void PrintPrev::load() {
    // Zoom 50%, language texts, margins, zoom list, the first drawing.
    zoomDivisor_ = 2;
    ApplyLanguage(this, state_.LanguageFile);
    unitsPerInch_ = 1440;
    marginLeft_ = marginRight_ = marginTop_ = marginBottom_ = 0.75 * unitsPerInch_;
    combo1_->addItems({QStringLiteral("50%"), QStringLiteral("100%"), QStringLiteral("150%"),
                       QStringLiteral("200%")});
    InstallComboKeys(combo1_);
    // Filling the list already selected "50%"; lay out and draw for it.
    combo1_->setCurrentIndex(0);
    ZoomChange();
}

void PrintPrev::connectControls() {
    connect(combo1_, &QComboBox::currentIndexChanged, this, [this] { ZoomChange(); });
    connect(vScroll1_, &QScrollBar::valueChanged, this, &PrintPrev::onVScroll);
    connect(hScroll1_, &QScrollBar::valueChanged, this, &PrintPrev::onHScroll);
    connect(command3_, &QPushButton::clicked, this, &PrintPrev::onPrint);
    connect(command2_, &QPushButton::clicked, this, &QDialog::reject);
}

PrintPrev::~PrintPrev() = default;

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
    LayoutPreview();
}

bool PrintPrev::eventFilter(QObject* watched, QEvent* event) {
    if (watched != picture1_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    QScrollBar* bar = vScroll1_;
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (key->key()) {
    case Qt::Key_Up: action = QAbstractSlider::SliderSingleStepSub; break;
    case Qt::Key_Down: action = QAbstractSlider::SliderSingleStepAdd; break;
    case Qt::Key_PageUp: action = QAbstractSlider::SliderPageStepSub; break;
    case Qt::Key_PageDown: action = QAbstractSlider::SliderPageStepAdd; break;
    case Qt::Key_Home: action = QAbstractSlider::SliderToMinimum; break;
    case Qt::Key_End: action = QAbstractSlider::SliderToMaximum; break;
    case Qt::Key_Left:
        bar = hScroll1_;
        action = QAbstractSlider::SliderSingleStepSub;
        break;
    case Qt::Key_Right:
        bar = hScroll1_;
        action = QAbstractSlider::SliderSingleStepAdd;
        break;
    default: return QDialog::eventFilter(watched, event);
    }
    // As the bar itself would: nothing moves in a direction the sheet fits.
    if (bar->isEnabled())
        bar->triggerAction(action);
    return true;
}

void PrintPrev::ZoomChange() {
    zoomDivisor_ = ZoomDivisorFor(combo1_->currentIndex(), zoomDivisor_);
    picture1_->setFocus();
    picPrev_->image.fill(Qt::white);
    LayoutPreview();
    PlaceMarginGuide();
    RefreshPreview();
}

void PrintPrev::LayoutPreview() {
    if (!picPrev_)
        return;  // a resize while the window is still being built
    // Docked strips follow the window's width.
    picToolbar_->setGeometry(0, 0, width(), Px(ToolbarHeight));
    picture2_->setGeometry(0, height() - Px(BottomStripHeight), width(), Px(BottomStripHeight));

    const int toolbarH = Tw(picToolbar_->height());
    const int p1W = Tw(width()) - Tw(vScroll1_->width());
    const int p1H = Tw(height()) - Tw(hScroll1_->height()) - toolbarH - Tw(picture2_->height());
    picture1_->setGeometry(0, Px(toolbarH), std::max(0, Px(p1W)), std::max(0, Px(p1H)));
    hScroll1_->setGeometry(0, Px(toolbarH + p1H), std::max(0, Px(p1W)), hScroll1_->height());
    vScroll1_->setGeometry(Px(p1W), Px(toolbarH), vScroll1_->width(), std::max(0, Px(p1H)));

    const QSizeF paper = ReportPaperTwips();
    picPrev_->resize(Px(paper.width() / zoomDivisor_), Px(paper.height() / zoomDivisor_));
    const int sheetW = Tw(picPrev_->width());
    const int sheetH = Tw(picPrev_->height());

    // The bars are set here, not scrolled: their change must not move the sheet.
    const QSignalBlocker blockH(hScroll1_);
    const QSignalBlocker blockV(vScroll1_);
    int left;
    if (sheetW > p1W) {
        left = SheetOffset;
        hScroll1_->setValue(0);
    } else {
        left = static_cast<int>(RoundHalfEven((p1W - sheetW) / 2.0));
    }
    int top;
    if (sheetH > p1H) {
        top = SheetOffset;
        vScroll1_->setValue(0);
    } else {
        top = static_cast<int>(RoundHalfEven((p1H - sheetH) / 2.0));
    }
    picPrev_->move(Px(left), Px(top));
    shape1_->setGeometry(Px(left + ShadowOffset), Px(top + ShadowOffset), picPrev_->width(),
                         picPrev_->height());

    // A maximum that does not fit the bar's 16 bits stays as it was.
    if (const auto hMax = ToInt16(sheetW - p1W + 720.0))
        hScroll1_->setRange(0, std::max<int>(0, *hMax));
    if (const auto vMax = ToInt16(sheetH - p1H + 720.0))
        vScroll1_->setRange(0, std::max<int>(0, *vMax));
    vScroll1_->setEnabled(sheetH > p1H);
    hScroll1_->setEnabled(sheetW > p1W);
    if (!hScroll1_->isEnabled())
        hScroll1_->setValue(0);
    if (!vScroll1_->isEnabled())
        vScroll1_->setValue(0);

    PlaceMarginGuide();
}

void PrintPrev::PlaceMarginGuide() {
    const QRect inner = picPrev_->contentsRect();
    const double left = marginLeft_ / zoomDivisor_;
    const double top = marginTop_ / zoomDivisor_;
    const double width = Tw(inner.width()) - left - marginRight_ / zoomDivisor_;
    const double height = Tw(inner.height()) - top - marginBottom_ / zoomDivisor_;
    shape2_->setGeometry(inner.left() + Px(left), inner.top() + Px(top), std::max(0, Px(width)),
                         std::max(0, Px(height)));
}

void PrintPrev::RefreshPreview() {
    const BusyPointer busy;
    QImage image(picPrev_->contentsRect().size(), QImage::Format_RGB32);
    image.setDotsPerMeterX(SheetDotsPerMeter);
    image.setDotsPerMeterY(SheetDotsPerMeter);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        PainterSurface surface(painter);
        DrawPreviewPage(surface);
    }
    picPrev_->image = image;
    ++drawCount_;
    picPrev_->update();
}

void PrintPrev::onVScroll(int value) {
    const int top = SheetOffset - value;
    picPrev_->move(picPrev_->x(), Px(top));
    shape1_->move(shape1_->x(), Px(top + ShadowOffset));
    picture1_->setFocus();
}

void PrintPrev::onHScroll(int value) {
    const int left = SheetOffset - value;
    picPrev_->move(Px(left), picPrev_->y());
    shape1_->move(Px(left + ShadowOffset), shape1_->y());
    picture1_->setFocus();
}

void PrintPrev::onPrint() {
    // The page is printed with the preview already gone.
    done(QDialog::Accepted);
    if (printAction_)
        printAction_();
}

void ShowPrintPreview(StationState& state, QWidget* parent) {
    PrintPrev preview(state, parent);
    QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        preview.setGeometry(screen->geometry());
    preview.exec();
}

}  // namespace calvex
