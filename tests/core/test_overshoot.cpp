// The overshoot of a truncated series as numbers: Gibbs' overshoot of the
// square wave with each summation method against a series summed here, the
// jumps and neighbourhoods on small tables, the journal's lines, and the
// truncation section that ends with them.
#include "core/overshoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/constants.h"
#include "base/fp.h"
#include "base/textfile.h"
#include "common/formula_run_fixture.h"
#include "common/separator_scope.h"
#include "core/run.h"
#include "core/study.h"
#include "core/userfunc.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::dtf;
using namespace fa::core;

namespace {

using TExtension = TDTF03::TExtension;

class OvershootTest : public FormulaRunTest {
 protected:
  void RunFormula(const char* formula, const char* points) {
    FormulaRunTest::RunFormula(formula, points);
    ASSERT_TRUE(s.SeriesReady);
  }
  bool Apply(const char* m, TSummation method) {
    editM.SetText(m);
    return ApplyHarmonicCount(s, editM, journal, dialogs, method);
  }
};

// The periodic series of the tabulated values truncated after m, summed
// here: coefficients by the trapezoidal rule over the period (each end
// weighed by a half), each harmonic weighted by the method's factor.
std::vector<Extended> SeriesHere(const TD1ArrT& f, std::int32_t m, TSummation method) {
  const std::size_t n = f.size();
  const Extended xb = f.front().X, period = f.back().X - xb;
  const Extended w = 2 * kPi / period, h = period / static_cast<Extended>(n - 1);
  std::vector<Extended> a(static_cast<std::size_t>(m) + 1), b(a.size());
  for (std::int32_t k = 0; k <= m; ++k) {
    Extended sa = 0, sb = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const Extended weight = j == 0 || j + 1 == n ? 0.5L : 1;
      const Extended angle = k * w * f[j].X;
      sa += weight * f[j].Y * sinl(angle);
      sb += weight * f[j].Y * cosl(angle);
    }
    const Extended scale = (k == 0 ? 1 : 2) * h / period;
    // The factors as the methods define them, written out here.
    const Extended t = static_cast<Extended>(k) / (m + 1);
    Extended factor = 1;
    if (k > 0 && method == TSummation::Fejer) factor = 1 - t;
    if (k > 0 && method == TSummation::Lanczos) factor = sinl(kPi * t) / (kPi * t);
    if (k > 0 && method == TSummation::Hann) factor = (1 + cosl(kPi * t)) / 2;
    a[static_cast<std::size_t>(k)] = factor * scale * (k == 0 ? 0 : sa);
    b[static_cast<std::size_t>(k)] = factor * scale * sb;
  }
  std::vector<Extended> sum(n);
  for (std::size_t j = 0; j < n; ++j) {
    Extended v = 0;
    for (std::int32_t k = 0; k <= m; ++k) {
      const Extended angle = k * w * f[j].X;
      v += a[static_cast<std::size_t>(k)] * sinl(angle) +
           b[static_cast<std::size_t>(k)] * cosl(angle);
    }
    sum[j] = v;
  }
  return sum;
}

// Sign(Sin(X)) on [-pi, pi], 4,097 points, M = 64: the partial sums overshoot
// by Gibbs' 9 % of the jump of 2; the factors tame it, Fejer's (the mean of
// the partial sums) never leaves [-1, 1]. Each number against the series
// summed here and its extremes found here.
TEST_F(OvershootTest, SquareWaveWithEachMethod) {
  RunFormula("Sign(Sin(X))", "4097");
  const struct {
    TSummation method;
    double top, within;  // the largest value expected, and how closely
  } cases[] = {
      {TSummation::Partial, 1.1789, 5e-5},
      {TSummation::Lanczos, 1.0237, 5e-5},
      {TSummation::Hann, 1.0127, 5e-5},
      {TSummation::Fejer, 0.9903, 5e-5},
  };
  const std::size_t n = s.FuncTab.size();
  // The grid has X = 0 at its middle point, where the tabulated value is 0.
  ASSERT_EQ(s.FuncTab[n / 2].X, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(SummationName(c.method));
    ASSERT_TRUE(Apply("64", c.method));
    const TOvershoot o =
        ComputeOvershoot(s.FuncTab, s.ApproxTab, 64, c.method, TExtension::Periodic);
    ASSERT_TRUE(o.Computed);

    const std::vector<Extended> here = SeriesHere(s.FuncTab, 64, c.method);
    Extended top = here[0], bottom = here[0];
    for (const Extended v : here) {
      top = std::max(top, v);
      bottom = std::min(bottom, v);
    }
    // Away from the ends and from the jump at the middle point (the run of
    // its two steps): one wavelength of harmonic 65, 4096/65 rounded up.
    const std::int64_t hood = 64, mid = static_cast<std::int64_t>(n / 2);
    Extended away = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const auto k = static_cast<std::int64_t>(i);
      if (k <= hood || k >= static_cast<std::int64_t>(n) - 1 - hood ||
          (k >= mid - 1 - hood && k <= mid + 1 + hood))
        continue;
      away = std::max(away, std::fabs(here[i] - s.FuncTab[i].Y));
    }

    EXPECT_NEAR(double(o.SeriesMax), double(top), 1e-12);
    EXPECT_NEAR(double(o.SeriesMin), double(bottom), 1e-12);
    EXPECT_NEAR(double(o.SeriesMax), c.top, c.within);
    EXPECT_NEAR(double(o.SeriesMin), -c.top, c.within);  // the wave is odd
    EXPECT_EQ(o.FuncMax, 1);
    EXPECT_EQ(o.FuncMin, -1);
    EXPECT_EQ(o.Jump, 2);
    EXPECT_NEAR(double(o.Above), std::max(0.0, double(top) - 1), 1e-12);
    EXPECT_NEAR(double(o.Below), std::max(0.0, -1 - double(bottom)), 1e-12);
    EXPECT_EQ(o.AboveShare, o.Above / 2);
    EXPECT_EQ(o.Neighbourhood, hood);
    EXPECT_EQ(o.AwayPoints, n - 2 * (hood + 1) - (2 * hood + 3));
    EXPECT_NEAR(double(o.AwayError), double(away), 1e-12);
    if (c.method == TSummation::Partial) {
      // Gibbs: (Si(pi)/pi - 1/2) of the jump, 8.95 %, at the grid's point nearest.
      EXPECT_NEAR(double(o.AboveShare), 0.0895, 0.0005);
    }
    if (c.method == TSummation::Fejer) {
      EXPECT_EQ(o.Above, 0);
      EXPECT_EQ(o.Below, 0);
    }
  }
}

// Small tables: where the jumps are found, how high they are, what the
// extensions add at the ends, and which points are away from them all.
TEST(Overshoot, JumpsRangesAndNeighbourhoods) {
  const auto table = [](std::vector<Extended> y) {
    std::vector<TGraphPoint> p;
    for (std::size_t i = 0; i < y.size(); ++i) p.push_back({static_cast<Extended>(i), y[i]});
    return p;
  };
  std::vector<Extended> ramp(21), step(21);
  for (std::size_t i = 0; i < 21; ++i) {
    ramp[i] = static_cast<Extended>(i) / 20;     // smooth inside, a jump of 1 where the ends meet
    step[i] = i < 10 ? -1 : i == 10 ? 0.5L : 1;  // a jump sampled inside it
  }
  std::vector<Extended> lifted = step;
  for (Extended& v : lifted) v += 3;  // never 0: the odd extension adds it
  std::vector<Extended> lowered = step;
  for (Extended& v : lowered) v -= 3;
  const struct {
    const char* what;
    std::vector<Extended> y;
    std::int32_t m;
    TExtension extension;
    Extended funcMin, funcMax, jump;
    std::int64_t hood;
    std::size_t away;
  } cases[] = {
      // 20 steps over M + 1 = 3, rounded up to 7: the ends' neighbourhoods
      // leave points 8..12.
      {"ramp, periodic", ramp, 2, TExtension::Periodic, 0, 1, 1, 7, 5},
      // The even extension is continuous at both ends: no jump at all.
      {"ramp, even", ramp, 2, TExtension::Even, 0, 1, 0, 14, 0},
      {"ramp, even, M = 9", ramp, 9, TExtension::Even, 0, 1, 0, 4, 11},
      // The odd one jumps by 2 |Y| at either end.
      {"ramp, odd", ramp, 9, TExtension::Odd, 0, 1, 2, 4, 11},
      // One jump of two steps (9..11): its height is the spread over them;
      // at least two points around it and the ends are left out.
      {"step, periodic", step, 19, TExtension::Periodic, -1, 1, 2, 2, 21 - 3 - 3 - 7},
      // Alone (no jump at the ends): 2, not the larger of its steps, 1.5.
      {"step, even", step, 19, TExtension::Even, -1, 1, 2, 2, 21 - 3 - 3 - 7},
      {"step lifted, odd", lifted, 13, TExtension::Odd, 0, 4, 8, 3, 21 - 4 - 4 - 9},
      {"step lowered, odd", lowered, 13, TExtension::Odd, -4, 0, 8, 3, 21 - 4 - 4 - 9},
      // M = 0: the neighbourhood is the whole period.
      {"step, M = 0", step, 0, TExtension::Periodic, -1, 1, 2, 20, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TGraphPoint> f = table(c.y);
    std::vector<TGraphPoint> series = f;
    for (TGraphPoint& p : series) p.Y += 0.25L;  // an error of 0.25 everywhere
    series[5].Y = 10;
    const TOvershoot o = ComputeOvershoot(f, series, c.m, TSummation::Partial, c.extension);
    ASSERT_TRUE(o.Computed);
    EXPECT_EQ(o.FuncMin, c.funcMin);
    EXPECT_EQ(o.FuncMax, c.funcMax);
    EXPECT_EQ(o.Jump, c.jump);
    EXPECT_EQ(o.Neighbourhood, c.hood);
    EXPECT_EQ(o.AwayPoints, c.away);
    EXPECT_EQ(o.SeriesMax, 10);
    EXPECT_EQ(o.XMax, 5);
    EXPECT_EQ(o.Above, 10 - c.funcMax);
    EXPECT_EQ(o.AboveShare, c.jump > 0 ? o.Above / c.jump : 0);
    // Point 5 is away only when the start's neighbourhood ends before it.
    if (c.away > 0) {
      EXPECT_EQ(o.AwayError, c.hood < 5 ? 10 - c.y[5] : 0.25L);
    }
  }

  // Inside the range: nothing above or below.
  const std::vector<TGraphPoint> f = table(step);
  TOvershoot inside = ComputeOvershoot(f, f, 5, TSummation::Fejer, TExtension::Periodic);
  EXPECT_EQ(inside.Above, 0);
  EXPECT_EQ(inside.Below, 0);
  EXPECT_EQ(inside.AwayError, 0);
  // Too few points, or a series of another length: nothing.
  EXPECT_FALSE(ComputeOvershoot(std::span(f).first(1), std::span(f).first(1), 0,
                                TSummation::Partial, TExtension::Periodic)
                   .Computed);
  EXPECT_FALSE(
      ComputeOvershoot(f, std::span(f).first(20), 5, TSummation::Partial, TExtension::Periodic)
          .Computed);
  EXPECT_TRUE(OvershootLines(TOvershoot{}).empty());
  // A range beyond the extended reals fails as every computation does.
  std::vector<TGraphPoint> huge = f;
  huge[0].Y = -1e4932L;
  huge[20].Y = 1e4932L;
  EXPECT_THROW(ComputeOvershoot(huge, huge, 5, TSummation::Partial, TExtension::Periodic),
               EFloatError);
  FpClear();
}

TEST(Overshoot, JournalLinesWithTheSeparatorInUse) {
  SeparatorScope comma(',');
  TOvershoot o;
  o.Computed = true;
  o.M = 64;
  o.Method = TSummation::Lanczos;
  o.SeriesMax = 1.25L;
  o.XMax = 0.5L;
  o.SeriesMin = -1;
  o.XMin = -2;
  o.FuncMax = 1;
  o.FuncMin = -1;
  o.Above = 0.25L;
  o.Jump = 2;
  o.AboveShare = 0.125L;
  o.Neighbourhood = 64;
  o.AwayPoints = 100;
  o.AwayError = 0.0625L;
  o.AwayX = 1.5L;
  const std::vector<std::string> lines = OvershootLines(o);
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "Выброс ряда: Ланцош (сигма-множители), M = 64",
                "Наибольшее значение ряда = 1,25 при X = 0,5; выше наибольшего значения функции "
                "на 0,25, 12,50 % наибольшего скачка 2",
                "Наименьшее значение ряда = -1 при X = -2; не ниже наименьшего значения функции -1",
                "Наибольшая ошибка вдали от концов и скачков = 0,0625 при X = 1,5",
                "Окрестность концов и скачков, точек сетки с каждой стороны: 64 ((N - 1)/(M + 1) "
                "с округлением вверх, не менее 2)",
            }));
  // Saved in Windows-1251, the journal loses no character of them.
  for (const std::string& line : lines) EXPECT_EQ(Cp1251ToUtf8(Utf8ToCp1251(line)), line);

  o.Method = TSummation::Partial;
  o.Jump = 0;
  o.AboveShare = 0;
  o.SeriesMin = -1.5L;
  o.Below = 0.5L;
  o.AwayPoints = 0;
  o.Extension = TExtension::Odd;
  EXPECT_EQ(OvershootLines(o),
            (std::vector<std::string>{
                "Выброс ряда: Частичные суммы, M = 64",
                "Наибольшее значение ряда = 1,25 при X = 0,5; выше наибольшего значения функции "
                "на 0,25, скачков нет",
                "Наименьшее значение ряда = -1,5 при X = -2; ниже наименьшего значения функции на "
                "0,5, скачков нет",
                "Наибольшая ошибка вдали от концов и скачков: точек вне окрестностей нет",
                "Окрестность концов и скачков, точек сетки с каждой стороны: 64 (2(N - 1)/(M + 1) "
                "с округлением вверх, не менее 2)",
            }));
}

// "Применить" ends its section with the overshoot of the partial sums and,
// for another method, of that method's series; the run's own truncation and
// the section's other lines are as before.
TEST_F(OvershootTest, TruncationSectionEndsWithTheOvershoot) {
  RunFormula("Sign(Sin(X))", "257");
  const std::size_t before = journal.Lines.size();
  ASSERT_TRUE(Apply("16", TSummation::Partial));
  const TGraphArr partial = s.ApproxTab;
  const std::vector<std::string> partialLines = OvershootLines(
      ComputeOvershoot(s.FuncTab, partial, 16, TSummation::Partial, TExtension::Periodic));
  std::vector<std::string> tail(journal.Lines.end() - 6, journal.Lines.end());
  std::vector<std::string> expected{""};
  expected.insert(expected.end(), partialLines.begin(), partialLines.end());
  EXPECT_EQ(tail, expected);
  EXPECT_EQ(journal.Lines[before + 1], "=== РЯД ФУРЬЕ ДО ГАРМОНИКИ M = 16 ===");
  EXPECT_EQ(partialLines[0], "Выброс ряда: Частичные суммы, M = 16");

  const std::size_t second = journal.Lines.size();
  ASSERT_TRUE(Apply("16", TSummation::Hann));
  const std::vector<std::string> hannLines = OvershootLines(
      ComputeOvershoot(s.FuncTab, s.ApproxTab, 16, TSummation::Hann, TExtension::Periodic));
  tail.assign(journal.Lines.end() - 12, journal.Lines.end());
  expected = {""};
  expected.insert(expected.end(), partialLines.begin(), partialLines.end());
  expected.emplace_back();
  expected.insert(expected.end(), hannLines.begin(), hannLines.end());
  EXPECT_EQ(tail, expected);
  EXPECT_EQ(journal.Lines[second + 1],
            "=== РЯД ФУРЬЕ ДО ГАРМОНИКИ M = 16, СУММИРОВАНИЕ: Приподнятый косинус ===");
  // The section is the heading, the table of 257 rows with its statistics,
  // and the two blocks.
  EXPECT_EQ(journal.Lines.size() - second, second - before + 6);
}

}  // namespace
