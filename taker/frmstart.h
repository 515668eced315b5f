#pragma once
#include "station.h"

namespace calvex {

struct StationState;
class StationShell;

// Shows frmStart modally and returns the step that follows it.
Step RunStart(StationState& state, StationShell& shell);

}  // namespace calvex
