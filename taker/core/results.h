// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "resultfigures.h"
#include "state.h"

namespace calvex {

TestResults CountVerdicts(const QVector<AnswerRecord>& questions);

// The figures of the state's finished test.
Figures ComputeFigures(const StationState& state);

}  // namespace calvex
