#include "station.h"

namespace calvex {

// Placeholder until the main window is built.
int RunStation(const QString&) { return 0; }

}  // namespace calvex
