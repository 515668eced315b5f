#include "frmfinal.h"

namespace calvex {

// Placeholder until the window is built.
Step RunFinal(StationState&, StationShell&) { return Step::Quit; }

}  // namespace calvex
