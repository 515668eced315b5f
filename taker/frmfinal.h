// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "station.h"

#include <QDialog>
#include <memory>

class QLabel;

namespace calvex {

struct StationState;
class StationShell;
class StationClock;

// The results window: counts the verdicts, has the result log written and the
// results table row appended, shows the figures and bars, opens the print
// preview and, after the exit password, ends the program.
class frmFinal : public QDialog {
    Q_OBJECT
public:
    // clock: the real one when none is given. fallbackFolder: where the log
    // goes when the program folder cannot take it ("" = LogFallbackFolders()).
    frmFinal(StationState& state, StationShell& shell, StationClock* clock = nullptr,
             const QString& fallbackFolder = QString(), QWidget* parent = nullptr);
    ~frmFinal() override;

    // True once "Kraj" was confirmed: the program is to end.
    bool exitConfirmed() const { return exitConfirmed_; }

protected:
    void reject() override;  // only "Kraj" leaves
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void showFigures();
    void exitClicked();
    void tellWhereLogWent();

    StationState& state_;
    StationShell& shell_;
    std::unique_ptr<StationClock> ownClock_;
    StationClock* clock_ = nullptr;
    QStringList fallbackFolders_;
    bool exitConfirmed_ = false;
    bool logNoticeShown_ = false;
};

// Shows frmFinal modally and returns the step that follows it.
Step RunFinal(StationState& state, StationShell& shell);

}  // namespace calvex
