// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "station.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace calvex {

struct StationState;
class StationShell;

// Test selection: the catalogue of the tests folder, the number of questions
// and the minutes.
class frmStart : public QDialog {
    Q_OBJECT
public:
    frmStart(StationState& state, StationShell& shell, QWidget* parent = nullptr);

    Step nextStep() const { return next_; }

    // No button answers Esc, and the window cannot be closed from outside.
    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildLists();
    void buildButtons();
    void load();
    void connectControls();
    void chooseTest();
    void TestIfCanStart();
    void start();
    void back();
    void quit();
    int chosenEntry() const;  // 0 when nothing is chosen
    void addCatalogueItem(const QString& text, int entry);

    StationState& state_;
    StationShell& shell_;
    Step next_ = Step::Quit;
    QComboBox* cmbIspit_ = nullptr;
    QComboBox* cmbBrojPitanja_ = nullptr;
    QComboBox* cmbVreme_ = nullptr;
    QLabel* lblPitanja_ = nullptr;
    QPushButton* cmdStart_ = nullptr;
    QPushButton* cmdQuit_ = nullptr;
    QPushButton* Command1_ = nullptr;
};

// Shows frmStart modally and returns the step that follows it.
Step RunStart(StationState& state, StationShell& shell);

}  // namespace calvex
