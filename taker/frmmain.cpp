// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmmain.h"

#include "journal.h"
#include "keyboardlock.h"
#include "prompts.h"
#include "resultlog.h"
#include "resume.h"
#include "state.h"
#include "station.h"
#include "stationwindow.h"
#include "stopsignals.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QWindow>

namespace calvex {

namespace {
constexpr int StatusBarHeight = 285;
// Design widths of panels 1..6 in twips. The first four grow to fit their
// text, so a longer language label is not cut off.
constexpr std::array<int, 6> PanelWidths{765, 765, 765, 765, 4185, 4050};
}  // namespace

frmMain::frmMain(StationState& state, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), state_(state) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString());
    setAccessibleName(QStringLiteral("Calvex"));  // no title bar to read it from
    resize(Px(11655), Px(6165));

    Picture2_ = new QLabel(this);
    Picture2_->setObjectName(QStringLiteral("Picture2"));
    Picture2_->setGeometry(TwRect(120, 240, 11475, 1035));
    Picture2_->hide();

    sb1_ = new QWidget(this);
    sb1_->setObjectName(QStringLiteral("sb1"));
    // Never a Tab stop; a screen reader reads its panels as the texts they show.
    sb1_->setAccessibleName(QStringLiteral("Statusna traka"));
    sb1_->setAutoFillBackground(true);
    // Every role set explicitly, so the colour the window takes from the
    // settings never reaches the bar: its texts stay readable on any background.
    QPalette standard = QApplication::palette();
    standard.setResolveMask(~QPalette::ResolveMask(0));
    sb1_->setPalette(standard);
    for (int i = 0; i < 6; ++i) {
        auto* panel = new QLabel(sb1_);
        panel->setObjectName(QStringLiteral("sb1_%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        panels_[i] = panel;
    }
    panels_[4]->setText(ProgramText());

    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &frmMain::tick);
    tick();
    clock_->start();
    layoutStatusBar();
}

StartupPlan frmMain::load() {
    MakeTopmost(this, true);
    qApp->installEventFilter(this);
    ApplyLanguage(this, state_.LanguageFile);
    const StartupPlan plan = PlanStartup(state_);

    if (plan.BackColor) {
        QPalette p = palette();
        p.setColor(QPalette::Window, *plan.BackColor);
        setPalette(p);
    }
    setAutoFillBackground(true);

    // A logo that cannot be read is treated as no logo.
    const QPixmap logo = plan.LogoPath.isEmpty() ? QPixmap() : QPixmap(plan.LogoPath);
    if (!logo.isNull()) {
        Picture2_->setPixmap(logo);
        Picture2_->resize(logo.size());
        Picture2_->show();
    } else {
        Picture2_->hide();
    }

    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(screen->geometry());
    // Full screen rather than maximised, so no panel of the desktop stays in view.
    showFullScreen();
    repaint();
    QCoreApplication::processEvents();
    return plan;
}

void frmMain::setStatusText(int panel, const QString& text) {
    if (panel < 1 || panel > 6)
        return;
    panels_[panel - 1]->setText(text);
    layoutStatusBar();
}

QString frmMain::statusText(int panel) const {
    return panel >= 1 && panel <= 6 ? panels_[panel - 1]->text() : QString();
}

void frmMain::setTopmost(bool on) { MakeTopmost(this, on); }

QColor frmMain::backgroundColour() const { return palette().color(QPalette::Window); }

bool frmMain::logoVisible() const { return Picture2_->isVisibleTo(this); }

void frmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The logo keeps its top and is centred across the window.
    Picture2_->move((width() - Picture2_->width()) / 2, Picture2_->y());
    layoutStatusBar();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    // Another window of the station is about to be drawn over this one:
    // this one is drawn whole once more, right after it. The kiosk compositor
    // does not show a lone full-screen window of ours and, once a dialog is
    // over it, draws only what changed since; without this the screen could
    // stay black around the dialog, without the logo or the colour.
    if (event->type() == QEvent::Expose && watched->isWindowType() && watched != windowHandle() &&
        static_cast<QWindow*>(watched)->isExposed()) {
        // The status bar is asked on its own: under Wayland it is left out
        // of the window's repaint after the first resize.
        update();
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->update();
    }
    return QWidget::eventFilter(watched, event);
}

void frmMain::layoutStatusBar() {
    const int h = Px(StatusBarHeight);
    sb1_->setGeometry(0, height() - h, width(), h);
    int x = 0;
    for (int i = 0; i < 6; ++i) {
        QLabel* panel = panels_[i];
        int w = Px(PanelWidths[i]);
        if (i < 4)
            w = std::max(w, panel->sizeHint().width());
        panel->setGeometry(x, 0, w, h);
        x += w;
    }
}

void frmMain::tick() {
    panels_[0]->setText(QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat));
    layoutStatusBar();
}

namespace {
// The dialogs are laid out in twips for a small sans-serif face of 8.25
// points; the widest common faces would cut their labels short.
void UseStationFont() {
    const QStringList faces = QFontDatabase::families();
    for (const char* face : {"Microsoft Sans Serif", "MS Sans Serif", "Liberation Sans", "Arial",
                             "Nimbus Sans", "DejaVu Sans"}) {
        if (faces.contains(QString::fromLatin1(face))) {
            QFont font(QString::fromLatin1(face));
            font.setPointSizeF(8.25);
            QApplication::setFont(font);
            return;
        }
    }
}
}  // namespace

int RunStation(const QString& programFolder) {
    // One dialog closes before the next opens, and the main window is a tool
    // window: the gap between two dialogs must never read as "last window
    // closed". The program ends by returning from here.
    QApplication::setQuitOnLastWindowClosed(false);
    UseStationFont();
    StationState state;
    state.setProgramFolder(programFolder);
    // Journals where only their user can write; results through the
    // privileged writer where the package installed one.
    state.Journal.FallbackFolder = UserJournalFolder();
    state.RecorderProgram = FindRecorder(programFolder);
    // A request to end (a kill, a log-out) writes the journal once more and
    // ends the program at once, as every other end of it does.
    StopSignals stops;
    QObject::connect(&stops, &StopSignals::received, [&state](int signalNumber) {
        SaveJournal(state);
        StopSignals::endAsSignalled(signalNumber);
    });
    frmMain main(state);
    const StartupPlan plan = main.load();
    // Before any examinee sits down: a damaged hashed password would keep
    // the results window shut for good.
    const QString passwordProblem = ExitPasswordProblem(state);
    if (!passwordProblem.isEmpty()) {
        Prompts::exclamation(&main, QStringLiteral("Calvex"), passwordProblem);
        return 1;
    }
    const Step first = OfferInterruptedTest(state, main);
    if (first == Step::Login && !plan.TestsPresent) {
        Prompts::beep();
        Prompts::exclamation(&main, QStringLiteral("Calvex"), NoTestsMessage());
        return 0;
    }
    RunDialogChain(state, main, first);
    ReleaseKeyboard();
    return 0;
}

}  // namespace calvex
