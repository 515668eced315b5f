#pragma once
#include "station.h"

namespace calvex {

struct StationState;
class StationShell;

// Shows frmFinal modally and returns the step that follows it.
Step RunFinal(StationState& state, StationShell& shell);

}  // namespace calvex
