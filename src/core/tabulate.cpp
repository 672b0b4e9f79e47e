#include "core/tabulate.h"

#include <cstddef>
#include <cstdint>
#include <limits>

#include "base/fp.h"
#include "core/datatable.h"
#include "genfunc/formula.h"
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

// The grid X_i = h*i + xb, h = (xe - xb)/(n - 1), and y(i, x, Y_i) for every
// point in ascending order; stops and empties the arrays at the first point
// for which y returns false. Then plots the function on GraphP.
template <class F>
void Tabulate(TAppState& s, std::int32_t n, Extended xb, Extended xe, F&& y) {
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

      const auto j = static_cast<std::size_t>(i);
      Extended v = 0;
      if (!y(j, x, v)) {
        EmptyTabulation(s);
        return;
      }
      s.FuncY[j] = v;
      s.FuncTab[j] = TGraphPoint{x, v};
      s.FuncGraph[j] = TGraphPoint{x, v};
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

}  // namespace

void TabulateGenFunc(TAppState& s, std::int32_t k, std::int32_t n, Extended xb, Extended xe,
                     Extended parm) {
  if (s.SelFuncIndex < 0 || !(xe > xb) || n < 2) {
    EmptyTabulation(s);
    return;
  }
  Tabulate(s, n, xb, xe,
           [&](std::size_t, Extended x, Extended& y) { return EvalGenFunc(k, y, x, parm); });
}

void TabulateFormula(TAppState& s, const TFormula& f, std::int32_t n, Extended xb, Extended xe,
                     Extended parm) {
  if (!(xe > xb) || n < 2) {
    EmptyTabulation(s);
    return;
  }
  Tabulate(s, n, xb, xe,
           [&](std::size_t, Extended x, Extended& y) { return EvalFormula(f, y, x, parm); });
}

void TabulateTable(TAppState& s, const TDataTable& t, Extended xb, Extended xe) {
  const std::size_t size = t.Y.size();
  if (!(xe > xb) || size < 2 || size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    EmptyTabulation(s);
    return;
  }
  Tabulate(s, static_cast<std::int32_t>(size), xb, xe, [&](std::size_t i, Extended, Extended& y) {
    y = t.Y[i];
    return true;
  });
}
