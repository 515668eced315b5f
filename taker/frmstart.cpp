#include "frmstart.h"

namespace calvex {

// Placeholder until the window is built.
Step RunStart(StationState&, StationShell&) { return Step::Quit; }

}  // namespace calvex
