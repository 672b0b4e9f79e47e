#include "core/approx.h"

void BuildApproximation(const TD1ArrT& funcTab, TDTF03* dtf, TGraphArr& approxTab,
                        TGraphArr& errorTab) {
  if (dtf == nullptr || funcTab.size() < 5) return;
  SeriesAndError(*dtf, funcTab, approxTab, errorTab);
}
