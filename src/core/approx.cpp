/*
 * Guards the engine's evaluation of the series: when the input is refused, both output tables keep
 * whatever they held before the call.
 */
#include "core/approx.h"

namespace fa::core {

using namespace fa::base;
using namespace fa::dtf;

void BuildApproximation(const TD1ArrT& funcTab, TDTF03* dtf, TGraphArr& approxTab,
                        TGraphArr& errorTab, std::int32_t lastHarmonic, TSummation summation) {
  if (dtf == nullptr || funcTab.size() < 5) return;
  SeriesAndError(*dtf, funcTab, approxTab, errorTab, lastHarmonic, summation);
}

}  // namespace fa::core
