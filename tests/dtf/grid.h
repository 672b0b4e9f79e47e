// Engine tests: the grid as the tabulation makes it (X_i = h*i + Xb), and a
// fixture that puts the engine's program-wide settings back after each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "common/dialog_fixture.h"
#include "base/types.h"
#include "dtf/dtf03.h"
#include "dtf/convergence.h"
#include "base/parallel.h"

using namespace fa::base;
using namespace fa::dtf;

constexpr Extended kPi = 3.14159265358979323846264338327950288L;

inline bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

// Whether a study's row holds the statistics of the errors of the series it
// stands for: Emax bit for bit, Erms to rounding.
inline ::testing::AssertionResult RowIsOfErrors(const TConvergenceRow& r, const TGraphArr& error) {
  Extended eMax = 0, sq = 0;
  for (const TGraphPoint& e : error) {
    eMax = std::max(eMax, fabsl(e.Y));
    sq += e.Y * e.Y;
  }
  const Extended rms = sqrtl(sq / static_cast<Extended>(error.size()));
  if (!SameBits(r.EMax, eMax))
    return ::testing::AssertionFailure()
           << "M " << r.M << ": Emax " << double(r.EMax) << " vs " << double(eMax);
  if (!(std::fabs(double(r.ERms) - double(rms)) <= 1e-17 + 1e-15 * double(rms)))
    return ::testing::AssertionFailure()
           << "M " << r.M << ": Erms " << double(r.ERms) << " vs " << double(rms);
  return ::testing::AssertionSuccess();
}

// Every field of every record zero: the table as a failure reported before
// any sum was formed leaves it.
inline bool Cleared(const THarmonicTable& harm) {
  for (const THarmonic& h : harm) {
    const Extended* f = &h.ESn;
    for (int k = 0; k < 12; ++k)
      if (!SameBits(f[k], 0.0L)) return false;
  }
  return true;
}

struct TGrid {
  std::vector<Extended> y;  // the values, as the engine takes them
  TD1ArrT points;           // (X_i, Y_i), as BuildApproximation takes them
};

inline TGrid Tabulate(Extended xb, Extended xe, int n, const std::function<Extended(Extended)>& f) {
  const Extended h = (xe - xb) / static_cast<Extended>(n - 1);
  TGrid t;
  for (int i = 0; i < n; ++i) {
    const Extended x = h * static_cast<Extended>(i) + xb;
    t.y.push_back(f(x));
    t.points.push_back({x, t.y.back()});
  }
  return t;
}

inline std::vector<Extended> TabulateY(Extended xb, Extended xe, int n,
                                       const std::function<Extended(Extended)>& f) {
  return Tabulate(xb, xe, n, f).y;
}

inline TD1ArrT TabulatePoints(Extended xb, Extended xe, int n,
                              const std::function<Extended(Extended)>& f) {
  return Tabulate(xb, xe, n, f).points;
}

class EngineTest : public DialogTest {
 protected:
  void TearDown() override {
    SetWorkerLimit(0);
    TDTF03::SetEvaluation(TDTF03::TEvaluation::Auto);
    DialogTest::TearDown();
  }
  TDTF03 dtf;
};
