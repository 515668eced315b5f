// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "station.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace calvex {

struct StationState;
class StationShell;

// The examinee's data: name, address, telephone, user code, e-mail and sex.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    frmLogin(StationState& state, StationShell& shell, QWidget* parent = nullptr);

    // The step chosen by the button that closed the window (Quit until then).
    Step nextStep() const { return next_; }

    // Esc answers "Odustani".
    void reject() override;

private:
    void buildRows();
    void buildButtons();
    void connectControls();
    void load();
    void TestIfCanLogOn();
    void goOn();
    void quit();

    StationState& state_;
    Step next_ = Step::Quit;
    QLineEdit* txtName_ = nullptr;
    QLineEdit* txtAdress_ = nullptr;
    QLineEdit* txtPhone_ = nullptr;
    QLineEdit* txtCode_ = nullptr;
    QLineEdit* txtEmail_ = nullptr;
    QRadioButton* optPol_[2]{};
    QPushButton* Command1_ = nullptr;
    QPushButton* cmdOk_ = nullptr;
};

// Shows frmLogin modally and returns the step that follows it.
Step RunLogin(StationState& state, StationShell& shell);

}  // namespace calvex
