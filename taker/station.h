// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

namespace calvex {

struct StationState;
class StationShell;

// The windows of a test run follow one another; each returns the next step.
enum class Step { Login, Start, Test, Final, Quit };

// One loop over the modal dialogs, so going back and forth never nests.
Step RunStep(Step step, StationState& state, StationShell& shell);
void RunDialogChain(StationState& state, StationShell& shell, Step first = Step::Login);

// The whole station on a program folder: main window, start-up, dialogs.
// Returns the process exit code.
int RunStation(const QString& programFolder);

}  // namespace calvex
