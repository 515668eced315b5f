// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmfinal.h"

#include "controls.h"
#include "elapsedclock.h"
#include "journal.h"
#include "printprev.h"
#include "prompts.h"
#include "resultlog.h"
#include "resultrow.h"
#include "results.h"
#include "resulttable.h"
#include "shell.h"
#include "state.h"
#include "stationwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace calvex {

namespace {
QLabel* bar(QWidget* parent, const char* name, QRect geometry, const QColor& colour) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, colour);
    l->setPalette(p);
    return l;
}

QFrame* frame(QWidget* parent, const char* name, QRect geometry) {
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setGeometry(geometry);
    f->setFrameShape(QFrame::Box);
    f->setLineWidth(1);
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    return f;
}

}  // namespace

frmFinal::frmFinal(StationState& state, StationShell& shell, StationClock* clock,
                   const QString& fallbackFolder, QWidget* parent)
    : QDialog(parent), state_(state), shell_(shell), fallbackFolders_{fallbackFolder} {
    if (!clock) {
        ownClock_ = std::make_unique<RealClock>();
        clock = ownClock_.get();
    }
    clock_ = clock;
    if (fallbackFolder.isEmpty())
        fallbackFolders_ = LogFallbackFolders();

    setObjectName(QStringLiteral("frmFinal"));
    ConfigureStationDialog(this, 5250, 4665);
    // This window is not topmost; the main window leaves that state instead,
    // so the print preview can come to the front.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    buildControls();

    shell_.setTopmost(false);
    StandardWindowSetup(this, state_.LanguageFile, false, true);
    // No title bar: the heading names the window to a screen reader.
    setAccessibleName(findChild<QLabel*>(QStringLiteral("Label2"))->text());

    state_.Results = CountVerdicts(state_.QuestionsArray);
    // The log is written before any figure is shown.
    if (state_.selectedTest())
        RecordFinishedTest(state_, *clock_, fallbackFolders_);
    // The answers are in the log now; the journal of the test goes.
    FinishJournal(state_);
    showFigures();
}

frmFinal::~frmFinal() = default;

void frmFinal::buildControls() {
    AddHeadingBar(this, QStringLiteral("Rezultati ispita"), 1060, 5055, 4695);

    // Each caption is made just before its value, so a screen reader going
    // through the window reads them in pairs, as they stand.
    const struct {
        int index, y, key;
        const char* text;
        const char* sample;
    } rows[] = {
        {0, 720, 1061, "Ukupno pitanja:", "30"}, {1, 960, 1062, "Odgovoreno:", "27"},
        {2, 1200, 1063, "Neodgovoreno:", "3"},   {3, 1440, 1064, "Potrebno:", "21"},
        {4, 2400, 1065, "Tačno:", "24"},         {5, 2640, 1066, "Netačno:", "3+3"},
    };
    for (const auto& r : rows) {
        Tagged(MakeLabel(this, QStringLiteral("Label1_%1").arg(r.index), TwRect(120, r.y, 2655, 255),
                         QString::fromUtf8(r.text), StationFont(8.25)),
               r.key);
        MakeLabel(this, QStringLiteral("Label1_%1").arg(r.index + 7), TwRect(2880, r.y, 1215, 255),
                  QLatin1String(r.sample), StationFont(8.25, true));
    }

    QLabel* needed = MakeLabel(this, QStringLiteral("lblNeededPercent"), TwRect(3840, 1800, 1215, 255),
                               QStringLiteral("100%"), StationFont(8.25, true));
    needed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    bar(this, "lblNeeded", TwRect(120, 2040, 0, 255), QColor(0, 0, 255));
    frame(this, "Shape1", TwRect(120, 2040, 4995, 255));
    bar(this, "lblCorrect", TwRect(120, 2880, 0, 255), QColor(0, 255, 0));
    bar(this, "lblFalse", TwRect(120, 2880, 4995, 255), QColor(255, 0, 0));
    frame(this, "Shape2", TwRect(120, 2880, 4995, 255));
    bar(this, "Line2", TwRect(120, 1800, 0, 3360 - 1800), Qt::black)->resize(1, Px(3360 - 1800));

    MakeLabel(this, QStringLiteral("lblCorrectPercent"), TwRect(120, 3240, 1215, 255), QStringLiteral("70%"),
              StationFont(8.25, true));
    QLabel* wrongP = MakeLabel(this, QStringLiteral("lblFalsePercent"), TwRect(3840, 3240, 1215, 255),
                               QStringLiteral("30%"), StationFont(8.25, true));
    wrongP->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Tagged(MakeLabel(this, QStringLiteral("Label1_6"), TwRect(120, 3600, 5055, 255),
                     QStringLiteral("Rezultat:"), StationFont(8.25)),
           1067);
    Tagged(MakeLabel(this, QStringLiteral("Label1_13"), TwRect(120, 3840, 5055, 255),
                     QStringLiteral("Položio"), StationFont(8.25, true)),
           1068);

    // Where the log went when it is not in the program folder; empty otherwise.
    QLabel* note = MakeLabel(this, QStringLiteral("lblLogNote"), TwRect(120, 4200, 2655, 375), QString(),
                             StationFont(7, true));
    note->setWordWrap(true);
    QPalette np = note->palette();
    np.setColor(QPalette::WindowText, QColor(192, 0, 0));
    note->setPalette(np);

    QPushButton* print = Tagged(
        MakeButton(this, QStringLiteral("Command2"), TwRect(2880, 4200, 1095, 375), QStringLiteral("Štampa")),
        2009);
    connect(print, &QPushButton::clicked, this, [this] { ShowPrintPreview(state_, this); });

    QPushButton* quit = Tagged(
        MakeButton(this, QStringLiteral("Command1"), TwRect(4080, 4200, 1095, 375), QStringLiteral("Kraj")),
        2010);
    connect(quit, &QPushButton::clicked, this, &frmFinal::exitClicked);
}

void frmFinal::showFigures() {
    const Figures f = ComputeFigures(state_);
    const auto set = [this](const QString& name, const QString& text) {
        if (auto* l = findChild<QLabel*>(name))
            l->setText(text);
    };
    set(QStringLiteral("Label1_7"), QString::number(f.QuestionNumber));
    set(QStringLiteral("Label1_8"), QString::number(f.Answered));
    set(QStringLiteral("Label1_9"), QString::number(f.NotAnswered));
    set(QStringLiteral("Label1_10"), QString::number(f.PassingScore) + QLatin1Char('%'));
    set(QStringLiteral("Label1_11"), QString::number(f.Correct));
    set(QStringLiteral("Label1_12"), QString::number(f.Wrong));
    set(QStringLiteral("lblCorrectPercent"), QString::number(f.CorrectP) + QLatin1Char('%'));
    set(QStringLiteral("lblFalsePercent"), QString::number(f.WrongP) + QLatin1Char('%'));

    // 50 twips per percentage point.
    const int neededWidth = std::max(0, f.PassingScore * 50);
    auto* needed = findChild<QLabel*>(QStringLiteral("lblNeeded"));
    needed->resize(Px(neededWidth), needed->height());
    auto* line = findChild<QLabel*>(QStringLiteral("Line2"));
    line->move(Px(120 + f.PassingScore * 50), line->y());

    const int correctWidth = std::max(0, f.CorrectP * 50);
    auto* correct = findChild<QLabel*>(QStringLiteral("lblCorrect"));
    correct->resize(Px(correctWidth), correct->height());
    auto* wrong = findChild<QLabel*>(QStringLiteral("lblFalse"));
    wrong->move(Px(120 + correctWidth), wrong->y());
    const int rest = 4995 - correctWidth;
    if (rest < 0) {
        wrong->hide();
    } else {
        wrong->resize(Px(120 + correctWidth + rest) - Px(120 + correctWidth), wrong->height());
        wrong->show();
    }

    const int verdictKey = f.Passed ? 1068 : 1069;
    set(QStringLiteral("Label1_13"), state_.languageString(verdictKey));

    auto* note = findChild<QLabel*>(QStringLiteral("lblLogNote"));
    if (!state_.selectedTest())
        return;
    const bool tableMissing = state_.ResultTablePath.isEmpty();
    if (state_.ResultLogPath.isEmpty()) {
        note->setText(tableMissing ? QStringLiteral("Zapisnik i tabela rezultata nisu upisani!")
                                   : QStringLiteral("Zapisnik rezultata nije upisan!"));
    } else if (!IsNormalLogPlace(state_.ResultLogPath, state_.ProgramFolder)) {
        note->setText(tableMissing ? QStringLiteral("Zapisnik je u drugom folderu, tabela nije upisana!")
                                   : QStringLiteral("Zapisnik rezultata je u drugom folderu."));
        note->setToolTip(state_.ResultLogPath);
    } else if (tableMissing) {
        note->setText(QStringLiteral("Tabela rezultata nije upisana!"));
        note->setToolTip(state_.ResultTableError);
    }
}

void frmFinal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (logNoticeShown_)
        return;
    logNoticeShown_ = true;
    // After the window is up, so the message stands in front of the figures.
    QTimer::singleShot(0, this, &frmFinal::tellWhereLogWent);
}

void frmFinal::tellWhereLogWent() {
    if (!state_.selectedTest())
        return;
    QStringList parts;
    if (state_.ResultLogPath.isEmpty()) {
        parts.append(QStringLiteral("Zapisnik rezultata nije mogao biti upisan ni u folder "
                                    "programa ni u folder korisnika."));
    } else if (!IsNormalLogPlace(state_.ResultLogPath, state_.ProgramFolder)) {
        parts.append(QStringLiteral("Zapisnik rezultata nije mogao biti upisan u folder "
                                    "programa. Upisan je u:\n") +
                     QDir::toNativeSeparators(state_.ResultLogPath));
    }
    if (state_.ResultTablePath.isEmpty()) {
        parts.append(QStringLiteral("Red sa rezultatom nije mogao biti upisan u tabelu "
                                    "rezultata (%1):\n")
                         .arg(QLatin1String(ResultTableFile)) +
                     state_.ResultTableError);
    }
    // One message, so the examinee is stopped once.
    if (!parts.isEmpty())
        Prompts::exclamation(this, QStringLiteral("Calvex"), parts.join(QStringLiteral("\n\n")));
}

void frmFinal::exitClicked() {
    if (!AskExitPassword(state_, this))
        return;
    exitConfirmed_ = true;
    accept();
}

void frmFinal::reject() {}

Step RunFinal(StationState& state, StationShell& shell) {
    frmFinal window(state, shell, nullptr, QString(), shell.shellWidget());
    window.exec();
    return Step::Quit;
}

}  // namespace calvex
