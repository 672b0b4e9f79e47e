#pragma once

#include "base/types.h"
#include "dtf/dtf03.h"
#include "dtf/summation.h"

namespace fa::core {

// Evaluates the series of dtf at every tabulated X: approx[i] = (X_i, S_i),
// error[i] = (X_i, S_i - Y_i). Fewer than 5 points or no engine: nothing. With
// lastHarmonic >= 0 the series is truncated after that harmonic; summation
// weights its harmonics (Partial: the plain series).
void BuildApproximation(const base::TD1ArrT& funcTab, dtf::TDTF03* dtf, base::TGraphArr& approxTab,
                        base::TGraphArr& errorTab, std::int32_t lastHarmonic = dtf::kAllHarmonics,
                        dtf::TSummation summation = dtf::TSummation::Partial);

}  // namespace fa::core
