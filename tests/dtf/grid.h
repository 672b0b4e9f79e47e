// Engine tests: the grid as the tabulation makes it (X_i = h*i + Xb), and a
// fixture that puts the engine's program-wide settings back after each test.
#pragma once

#include <functional>
#include <vector>

#include "common/dialog_fixture.h"
#include "base/types.h"
#include "dtf/dtf03.h"
#include "base/parallel.h"

using namespace fa::base;
using namespace fa::dtf;

constexpr Extended kPi = 3.14159265358979323846264338327950288L;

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
