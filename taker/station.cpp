// SPDX-License-Identifier: GPL-3.0-or-later
#include "station.h"

#include "frmfinal.h"
#include "frmlogin.h"
#include "frmstart.h"
#include "frmtest.h"

namespace calvex {

// Drives the program as a loop in which each dialog returns the step to run next. Quit, or a value
// that is no known step, gives Quit and ends the loop; starting with Quit opens no dialog.
Step RunStep(Step step, StationState& state, StationShell& shell) {
    switch (step) {
    case Step::Login:
        return RunLogin(state, shell);
    case Step::Start:
        return RunStart(state, shell);
    case Step::Test:
        return RunTest(state, shell);
    case Step::Final:
        return RunFinal(state, shell);
    case Step::Quit:
        break;
    }
    return Step::Quit;
}

void RunDialogChain(StationState& state, StationShell& shell, Step first) {
    Step step = first;
    while (step != Step::Quit)
        step = RunStep(step, state, shell);
}

}  // namespace calvex
