#include "printprev.h"

namespace calvex {

// Placeholder until the preview is built.
void ShowPrintPreview(StationState&, QWidget*) {}

}  // namespace calvex
