#pragma once
#include "resultfigures.h"
#include "state.h"

namespace calvex {

TestResults CountVerdicts(const QVector<AnswerRecord>& questions);

// The figures of the state's finished test.
Figures ComputeFigures(const StationState& state);

}  // namespace calvex
