#pragma once
#include "station.h"

namespace calvex {

struct StationState;
class StationShell;

// Shows frmTest modally and returns the step that follows it.
Step RunTest(StationState& state, StationShell& shell);

}  // namespace calvex
