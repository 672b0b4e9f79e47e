#include "core/tabulate.h"

#include <cstddef>

#include "base/fp.h"
#include "genfunc/genfunc.h"

namespace {

void EmptyTabulation(TAppState& s) {
  // Give the memory back: "empty" means no data.
  TD1ArrExt().swap(s.FuncY);
  TD1ArrT().swap(s.FuncTab);
  s.FuncGraph.clear();  // a panel that still holds the points keeps them
}

// Sizes an array to n fresh elements without copying what it held before.
template <class V>
void SizeFresh(V& v, std::size_t n) {
  if (v.capacity() < n) V().swap(v);  // release before allocating the larger block
  v.clear();
  v.resize(n);
}

}  // namespace

void TabulateGenFunc(TAppState& s, std::int32_t k, std::int32_t n, Extended xb, Extended xe,
                     Extended parm) {
  if (s.SelFuncIndex < 0 || !(xe > xb) || n < 2) {
    EmptyTabulation(s);
    return;
  }

  try {
    const auto count = static_cast<std::size_t>(n);
    SizeFresh(s.FuncY, count);
    SizeFresh(s.FuncTab, count);
    // Drop the old storage first: a panel may still share it, and its points
    // are not to be copied into the new array.
    s.FuncGraph.clear();
    s.FuncGraph.resize(count);

    FpClear();
    Extended diff = xe - xb;
    FpBarrier(diff);
    Extended h = diff / static_cast<Extended>(n - 1);
    FpBarrier(h);
    FpCheck();

    for (std::int32_t i = 0; i < n; ++i) {
      FpClear();
      Extended hi = h * static_cast<Extended>(i);  // rounded on its own,
      FpBarrier(hi);
      Extended x = hi + xb;  // then the sum
      FpBarrier(x);
      FpCheck();

      Extended y = 0;
      if (!EvalGenFunc(k, y, x, parm)) {
        EmptyTabulation(s);
        return;
      }
      const auto j = static_cast<std::size_t>(i);
      s.FuncY[j] = y;
      s.FuncTab[j] = TGraphPoint{x, y};
      s.FuncGraph[j] = TGraphPoint{x, y};
    }
  } catch (...) {
    // Whatever ends the tabulation (an overflow of the step or of a grid
    // point, exhausted memory) leaves no half-filled arrays behind.
    EmptyTabulation(s);
    throw;
  }

  if (s.GraphP) {
    s.GraphP->Clear();
    if (s.FuncGraph.size() >= 2) s.GraphP->Plot(s.FuncGraph, DarkGreen);
  }
}
