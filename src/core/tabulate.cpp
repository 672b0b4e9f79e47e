#include "core/tabulate.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "base/fp.h"
#include "base/parallel.h"
#include "core/datatable.h"
#include "genfunc/formula.h"
#include "genfunc/genfunc.h"

namespace fa::core {

using namespace fa::base;
using namespace fa::genfunc;

namespace {

// Points evaluated between one clearing and one test of the flags.
constexpr std::size_t kBlock = 2048;

void EmptyTabulation(TRunTables& s) {
  // Give the memory back: "empty" means no data.
  UnshareFuncGraph(s);  // a panel that still holds the points keeps them
  TD1ArrExt().swap(s.FuncY);
  TD1ArrT().swap(s.FuncTab);
}

// Sizes an array to n elements, to be written, without copying what it held
// before; storage large enough is used again.
template <class V>
void SizeFresh(V& v, std::size_t n) {
  if (v.capacity() < n) V().swap(v);  // release before allocating the larger block
  v.clear();
  v.resize(n);
}

void Store(TRunTables& s, std::size_t i, Extended x, Extended y) {
  s.FuncY[i] = y;
  s.FuncTab[i] = TGraphPoint{x, y};
}

// The grid X_i = h*i + xb, h = (xe - xb)/(n - 1), and y(i, x, Y_i) for every
// point in ascending order; stops and empties the arrays at the first point
// for which y returns false.
//
// With a rule (rule(i, x): the same value without the flag handling; it may
// throw EFloatError or leave a failure flag raised) the points are evaluated
// in blocks, on all cores when the table is large, and the floating-point
// flags are tested once per block. The first block in which anything failed is
// evaluated again point by point from its start, as the points always were:
// flags cleared, X formed and checked, y (which shows the box for a failing
// point); so the first failing X, its message and the emptied arrays are those
// of a point-by-point tabulation.
template <class F, class R>
void Tabulate(TRunTables& s, std::int32_t n, Extended xb, Extended xe, F&& y, const R* rule,
              TProgress* progress) {
  try {
    const auto count = static_cast<std::size_t>(n);
    // FuncGraph is let go first: a panel that still holds its points keeps
    // them (a copy, when they were FuncTab's).
    UnshareFuncGraph(s);
    SizeFresh(s.FuncY, count);
    SizeFresh(s.FuncTab, count);

    FpClear();
    Extended diff = xe - xb;
    FpBarrier(diff);
    Extended h = diff / static_cast<Extended>(n - 1);
    FpBarrier(h);
    FpCheck();

    std::size_t redoFrom = 0;  // the first point to evaluate one by one
    if (rule) {
      const std::size_t blocks = (count + kBlock - 1) / kBlock;
      const TFirstFailure failure = RunIndexed(WorkerCount(count), blocks, 1, [&](std::size_t b) {
        const std::size_t begin = b * kBlock;
        const std::size_t end = std::min(count, begin + kBlock);
        ProgressStep(progress, end - begin);
        FpClear();
        for (std::size_t i = begin; i < end; ++i) {
          const Extended x =
              h * static_cast<Extended>(i) + xb;  // the product rounded, then the sum
          Store(s, i, x, (*rule)(i, x));
        }
        FpCheck();
      });
      redoFrom = failure.Failed(blocks) ? failure.Index * kBlock : count;
    }

    for (std::size_t i = redoFrom; i < count; ++i) {
      FpClear();
      Extended hi = h * static_cast<Extended>(i);  // rounded on its own,
      FpBarrier(hi);
      Extended x = hi + xb;  // then the sum
      FpBarrier(x);
      FpCheck();

      Extended v = 0;
      if (!y(i, x, v)) {
        EmptyTabulation(s);
        return;
      }
      Store(s, i, x, v);
    }
  } catch (...) {
    // Whatever ends the tabulation (an overflow of the step or of a grid
    // point, exhausted memory) leaves no half-filled arrays behind.
    EmptyTabulation(s);
    throw;
  }
  // The points for the panels: the same as FuncTab's, shown without a copy
  // until a panel limits them in place.
  s.FuncGraph.Borrow(s.FuncTab.data(), s.FuncTab.size());
}

}  // namespace

void TabulateGenFunc(TRunTables& s, std::int32_t k, std::int32_t n, Extended xb, Extended xe,
                     Extended parm, IDialogs& dialogs, TProgress* progress) {
  if (k < 0 || !(xe > xb) || n < 2) {
    EmptyTabulation(s);
    return;
  }
  const auto rule = [&](std::size_t, Extended x) { return GenFuncRule(k, x, parm); };
  // An index outside the catalogue fails at the first point, quietly (EvalGenFunc).
  const bool known = k >= 0 && k < kGenFuncCount;
  Tabulate(
      s, n, xb, xe,
      [&](std::size_t, Extended x, Extended& y) { return EvalGenFunc(k, y, x, parm, dialogs); },
      known ? &rule : nullptr, progress);
}

void TabulateFormula(TRunTables& s, const TFormula& f, std::int32_t n, Extended xb, Extended xe,
                     Extended parm, IDialogs& dialogs, TProgress* progress) {
  if (!(xe > xb) || n < 2) {
    EmptyTabulation(s);
    return;
  }
  const auto rule = [&](std::size_t, Extended x) { return f.ValueUnchecked(x, parm); };
  Tabulate(
      s, n, xb, xe,
      [&](std::size_t, Extended x, Extended& y) { return EvalFormula(f, y, x, parm, dialogs); },
      &rule, progress);
}

void TabulateTable(TRunTables& s, const TDataTable& t, Extended xb, Extended xe,
                   TProgress* progress) {
  const std::size_t size = t.Y.size();
  if (!(xe > xb) || size < 2 ||
      size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    EmptyTabulation(s);
    return;
  }
  const auto rule = [&](std::size_t i, Extended) { return t.Y[i]; };
  Tabulate(
      s, static_cast<std::int32_t>(size), xb, xe,
      [&](std::size_t i, Extended, Extended& y) {
        y = t.Y[i];
        return true;
      },
      &rule, progress);
}

}  // namespace fa::core
