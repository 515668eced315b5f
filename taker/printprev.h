#pragma once

class QWidget;

namespace calvex {

struct StationState;

// Opens the print preview modally over parent; its print button closes it and
// then prints the results report.
void ShowPrintPreview(StationState& state, QWidget* parent);

}  // namespace calvex
