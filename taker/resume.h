// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "station.h"

namespace calvex {

struct StationState;
class StationShell;

// At start-up, before the examinee form: a journal left by a test that did
// not end is put to the proctor, behind the exit password when one is set.
// Returns the step the dialog chain starts with:
// - Test: the test goes on where it was (the test file is as it was);
// - Final: it is ended with the answers given and its log written (chosen,
//   or all that is left when the test file changed or the test had ended);
//   also, without a question, when its log was written already (the
//   results window comes back and adds the row if it is missing);
// - Login: there is none, it is damaged, or it was set aside for a new test;
// - Quit: the password was not given; the journal stays for the next start.
Step OfferInterruptedTest(StationState& state, StationShell& shell);

}  // namespace calvex
