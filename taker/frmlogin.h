#pragma once
#include "station.h"

namespace calvex {

struct StationState;
class StationShell;

// Shows frmLogin modally and returns the step that follows it.
Step RunLogin(StationState& state, StationShell& shell);

}  // namespace calvex
