#include "core/approx.h"

void BuildApproximation(const TD1ArrT& funcTab, TDTF03* dtf, TGraphArr& approxTab,
                        TGraphArr& errorTab, std::int32_t lastHarmonic) {
  if (dtf == nullptr || funcTab.size() < 5) return;
  SeriesAndError(*dtf, funcTab, approxTab, errorTab, lastHarmonic);
}
