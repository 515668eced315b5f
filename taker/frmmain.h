// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "shell.h"
#include "startup.h"

#include <QWidget>
#include <array>

class QLabel;
class QTimer;

namespace calvex {

struct StationState;

// The background window: covers the screen, stays topmost, carries the logo
// and the status bar the dialogs write to.
class frmMain : public QWidget, public StationShell {
    Q_OBJECT
public:
    explicit frmMain(StationState& state, QWidget* parent = nullptr);

    // Start-up: paints the window as the settings ask and shows it. Returns
    // the plan it followed; the caller decides what comes after (the no-tests
    // message or the dialogs).
    StartupPlan load();

    // StationShell
    void setStatusText(int panel, const QString& text) override;
    QString statusText(int panel) const override;
    void setTopmost(bool on) override;
    QWidget* shellWidget() override { return this; }

    QColor backgroundColour() const;
    bool logoVisible() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutStatusBar();
    void tick();

    StationState& state_;
    QLabel* Picture2_ = nullptr;
    QWidget* sb1_ = nullptr;
    std::array<QLabel*, 6> panels_{};
    QTimer* clock_ = nullptr;
};

}  // namespace calvex
