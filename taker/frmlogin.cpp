#include "frmlogin.h"

namespace calvex {

// Placeholder until the window is built.
Step RunLogin(StationState&, StationShell&) { return Step::Quit; }

}  // namespace calvex
