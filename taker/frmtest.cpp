#include "frmtest.h"

namespace calvex {

// Placeholder until the window is built.
Step RunTest(StationState&, StationShell&) { return Step::Quit; }

}  // namespace calvex
