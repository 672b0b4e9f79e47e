#include "core/study.h"
#include "core/tabulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/dialog_fixture.h"
#include "core/appstate.h"
#include "base/fp.h"
#include "base/parallel.h"
#include "genfunc/formula.h"
#include "genfunc/genfunc.h"
#include "numtext/numtext.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::genfunc;
using namespace fa::core;

namespace {

constexpr int kSquare = 0, kExp = 3, kLn = 4, kSin = 10, kArcSin = 11, kCoTan = 16, kArcSec = 19;
constexpr Extended kMax = std::numeric_limits<Extended>::max();
// The window's shipped interval: Xb and Xe the same number with opposite signs.
constexpr Extended kDefaultXe = 3.14159265358979L;

// Records what the tabulation asks of the graph panel and keeps every array it
// was given, as a real panel keeps its last curve.
class RecordingPanel : public IGraphPanel {
 public:
  void SetTitle(const std::string&) override { calls.push_back("SetTitle"); }
  void SetYFormat(const std::string&) override { calls.push_back("SetYFormat"); }
  void Clear() override { calls.push_back("Clear"); }
  void Plot(TGraphArr points, TColor color) override {
    calls.push_back("Plot");
    plotted.push_back(points);
    colors.push_back(color);
  }
  void AddPlot(TGraphArr points, TColor) override {
    calls.push_back("AddPlot");
    plotted.push_back(points);
  }

  std::vector<std::string> calls;
  std::vector<TGraphArr> plotted;
  std::vector<TColor> colors;
};

std::vector<TGraphPoint> PointsOf(const TGraphArr& a) { return {a.begin(), a.end()}; }

class TabulateTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    s.GraphP = &panel;
  }
  // As a run does: the tabulation, then the function drawn when it went through.
  void Tabulate(int k, int n, Extended xb, Extended xe, Extended parm = 0) {
    s.SelFuncIndex = k;
    TabulateGenFunc(s, k, n, xb, xe, parm, dialogs);
    if (!s.FuncTab.empty()) PlotFunction(s);
  }
  void ExpectEmpty() {
    EXPECT_TRUE(s.FuncY.empty());
    EXPECT_TRUE(s.FuncTab.empty());
    EXPECT_TRUE(s.FuncGraph.empty());
  }
  // The three arrays hold the same n points, each Y the entry's value at its X.
  void ExpectConsistent(int k, std::size_t n) {
    ASSERT_EQ(s.FuncY.size(), n);
    ASSERT_EQ(s.FuncTab.size(), n);
    ASSERT_EQ(s.FuncGraph.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(s.FuncGraph[i], s.FuncTab[i]);
      EXPECT_EQ(s.FuncY[i], s.FuncTab[i].Y);
      EXPECT_EQ(s.FuncTab[i].Y, GenFuncValue(k, s.FuncTab[i].X, 0));
      if (i > 0) {
        EXPECT_LT(s.FuncTab[i - 1].X, s.FuncTab[i].X);
      }
    }
  }
  static std::string FailText(const std::string& x) {
    return "Ошибка вычисления функции\r\nпри X = " + x;
  }

  TAppState s;
  RecordingPanel panel;
};

TEST_F(TabulateTest, GridIsStepTimesIndexPlusStart) {
  const int n = 10;
  volatile Extended xb = -1.3L, xe = 2.9L;
  Tabulate(kSin, n, xb, xe);
  ExpectConsistent(kSin, n);

  const Extended h = (xe - xb) / (n - 1);
  int differsFromInterpolation = 0;
  for (int i = 0; i < n; ++i) {
    volatile Extended product = h * i;
    const Extended x = product + xb;
    EXPECT_EQ(s.FuncTab[static_cast<std::size_t>(i)].X, x) << i;
    volatile Extended scaled = (xe - xb) * i;
    if (xb + scaled / (n - 1) != x) ++differsFromInterpolation;
  }
  EXPECT_GT(differsFromInterpolation, 0) << "the case does not tell the formulas apart";
  EXPECT_NE(s.FuncTab.back().X, xe) << "the last point is not clamped to Xe";

  EXPECT_EQ(panel.calls, (std::vector<std::string>{"Clear", "Plot"}));
  EXPECT_TRUE(panel.plotted.at(0).sharesWith(s.FuncGraph));
  EXPECT_EQ(panel.colors.at(0), DarkGreen);
}

TEST_F(TabulateTest, TwoPoints) {
  volatile Extended xb = 0.1L, xe = 0.7L;
  Tabulate(kSquare, 2, xb, xe);
  ExpectConsistent(kSquare, 2);
  EXPECT_EQ(s.FuncTab[0].X, xb);
  const Extended h = xe - xb;
  EXPECT_EQ(s.FuncTab[1].X, h + xb);
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"Clear", "Plot"}));
}

TEST_F(TabulateTest, DefaultIntervalOddCount) {
  // The middle point is exactly 0.
  Tabulate(kSin, 257, -kDefaultXe, kDefaultXe);
  ExpectConsistent(kSin, 257);
  EXPECT_EQ(s.FuncTab[0].X, -kDefaultXe);
  EXPECT_EQ(s.FuncTab[128].X, 0);
  Extended y = 0;
  EXPECT_TRUE(EvalGenFunc(kArcSec, y, s.FuncTab[128].X, 0, dialogs));  // +INF, silently
  EXPECT_EQ(y, std::numeric_limits<Extended>::infinity());

  // Ln fails already at the first point, CoTan only at 0.
  Tabulate(kLn, 257, -kDefaultXe, kDefaultXe);
  EXPECT_EQ(TakeBoxes(), std::vector{Info(FailText("-3,14159265358979"))});
  ExpectEmpty();

  Tabulate(kCoTan, 257, -kDefaultXe, kDefaultXe);
  EXPECT_EQ(TakeBoxes(), std::vector{Info(FailText("0"))});
  ExpectEmpty();

  // Only the successful call touched the panel.
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"Clear", "Plot"}));
}

TEST_F(TabulateTest, InfiniteValueIsAPlainPoint) {
  Tabulate(kArcSec, 3, -2, 2);
  ExpectConsistent(kArcSec, 3);
  EXPECT_EQ(s.FuncY[1], std::numeric_limits<Extended>::infinity());
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"Clear", "Plot"}));
}

TEST_F(TabulateTest, RefusalAfterSuccessEmptiesEverythingQuietly) {
  struct {
    const char* what;
    int sel, n;
    Extended xb, xe;
  } const cases[] = {
      {"no function selected", -1, 10, 0, 1}, {"Xe equal to Xb", kSquare, 10, 1, 1},
      {"Xe below Xb", kSquare, 10, 1, 0},     {"one point", kSquare, 1, 0, 1},
      {"no points", kSquare, 0, 0, 1},        {"negative count", kSquare, -5, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tabulate(kSquare, 5, 0, 4);
    ExpectConsistent(kSquare, 5);
    const TGraphArr shown = panel.plotted.back();
    const auto shownPoints = PointsOf(shown);
    panel.calls.clear();

    s.SelFuncIndex = c.sel;
    TabulateGenFunc(s, c.sel < 0 ? c.sel : kSquare, c.n, c.xb, c.xe, 0, dialogs);
    if (!s.FuncTab.empty()) PlotFunction(s);
    ExpectEmpty();
    EXPECT_TRUE(panel.calls.empty());
    EXPECT_EQ(PointsOf(shown), shownPoints);
  }
}

TEST_F(TabulateTest, FailureAtTheLastPoint) {
  Tabulate(kSquare, 4, 0, 3);
  const auto shownPoints = PointsOf(panel.plotted.back());
  panel.calls.clear();

  // Points 0, 0.5, 1 and 1.5: only the last is outside [-1, 1].
  Tabulate(kArcSin, 4, 0, 1.5L);
  EXPECT_EQ(TakeBoxes(), std::vector{Info(FailText("1,5"))});
  ExpectEmpty();
  EXPECT_TRUE(panel.calls.empty()) << "nothing is plotted after a failure";
  EXPECT_EQ(PointsOf(panel.plotted.back()), shownPoints);
}

// Large tables are evaluated in blocks, several at once, with the flags tested
// per block; a failure deep inside a block must still name the first failing
// X, once, and leave the arrays empty, on one thread or on several.
TEST_F(TabulateTest, FailureDeepInALargeTable) {
  struct {
    const char* what;
    int k, n;
    Extended xb, xe;
  } const cases[] = {
      // X = 0 exactly at the middle point 50,000.
      {"CoTan at 0", kCoTan, 100001, -kDefaultXe, kDefaultXe},
      // First X above 1 at point 20,001 of 30,001.
      {"ArcSin above 1", kArcSin, 30001, 0, 1.5L},
      // Exp(X) beyond the extended range from about X = 11356.5 on.
      {"Exp overflowing", kExp, 10000, 11000, 12000},
  };
  for (const unsigned workers : {1u, 0u}) {
    SetWorkerLimit(workers);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", worker limit " << workers);
      // The first failing X of a point-by-point evaluation.
      const Extended h = (c.xe - c.xb) / static_cast<Extended>(c.n - 1);
      Extended first = 0;
      int failing = -1;
      for (int i = 0; i < c.n && failing < 0; ++i) {
        volatile Extended hi = h * i;
        const Extended x = hi + c.xb;
        try {
          GenFuncValue(c.k, x, 0);
        } catch (const EFloatError&) {
          failing = i;
          first = x;
        }
      }
      ASSERT_GT(failing, 2048) << "the case does not fail inside a later block";

      Tabulate(kSquare, 5, 0, 4);
      panel.calls.clear();
      Tabulate(c.k, c.n, c.xb, c.xe);
      EXPECT_EQ(TakeBoxes(), std::vector{Info(FailText(FloatToGeneral(first)))});
      ExpectEmpty();
      EXPECT_TRUE(panel.calls.empty());
    }
    // A formula goes the same way: ArcSin(X) + 1 fails first at point 20,001.
    TFormulaError err;
    const auto f = TFormula::Compile("ArcSin(X) + 1", err);
    ASSERT_TRUE(f.has_value()) << err.What;
    Tabulate(kSquare, 5, 0, 4);
    TabulateFormula(s, *f, 30001, 0, 1.5L, 0, dialogs);
    if (!s.FuncTab.empty()) PlotFunction(s);
    const Extended h = 1.5L / 30000;
    volatile Extended hi = h * 20001;
    EXPECT_EQ(TakeBoxes(), std::vector{Info(FailText(FloatToGeneral(hi + 0)))});
    ExpectEmpty();
  }
  SetWorkerLimit(0);
}

TEST_F(TabulateTest, LargeTableMatchesPointByPointValues) {
  SetWorkerLimit(0);
  Tabulate(kSin, 20001, -100, 3.5L);
  ExpectConsistent(kSin, 20001);
}

TEST_F(TabulateTest, PanelKeepsThePointsItWasGiven) {
  // Same count twice: the second tabulation must not write into the storage
  // the panel still holds.
  Tabulate(kSquare, 6, 0, 5);
  const TGraphArr first = panel.plotted.at(0);
  const auto firstPoints = PointsOf(first);

  Tabulate(kSin, 6, -1, 1);
  ExpectConsistent(kSin, 6);
  EXPECT_EQ(PointsOf(first), firstPoints);
  EXPECT_FALSE(s.FuncGraph.sharesWith(first));
  ASSERT_EQ(panel.plotted.size(), 2u);
  EXPECT_TRUE(panel.plotted[1].sharesWith(s.FuncGraph));

  // A panel may limit values in place; the computed values stay in FuncTab and FuncY.
  for (auto& p : panel.plotted[1]) p.Y = 0;
  EXPECT_NE(s.FuncTab[0].Y, 0);
  EXPECT_EQ(s.FuncY[0], s.FuncTab[0].Y);
}

// FuncGraph shows FuncTab's points without a copy until a panel writes into
// them; a panel that holds them keeps them whatever happens to FuncTab.
TEST_F(TabulateTest, FuncGraphSharesTheTableUntilWrittenAndOutlivesIt) {
  Tabulate(kSin, 6, -1, 1);
  EXPECT_TRUE(s.FuncGraph.borrows());
  const auto points = PointsOf(s.FuncGraph);
  TGraphArr held = s.FuncGraph;
  {
    TAppState other;
    other.SelFuncIndex = kSquare;
    TabulateGenFunc(other, kSquare, 4, 0, 3, 0, dialogs);
    held = other.FuncGraph;
  }  // the state that owned the table is gone
  EXPECT_EQ(PointsOf(held), (std::vector<TGraphPoint>{{0, 0}, {1, 1}, {2, 4}, {3, 9}}));

  TGraphArr panelCopy = s.FuncGraph;
  Tabulate(kSin, 6, -2, 2);  // FuncTab rewritten in place
  EXPECT_EQ(PointsOf(panelCopy), points);
  ExpectConsistent(kSin, 6);
  // After a failure or refusal nothing is borrowed.
  Tabulate(kSquare, 1, 0, 1);
  EXPECT_FALSE(s.FuncGraph.borrows());
}

TEST_F(TabulateTest, WithoutPanelOnlyTheArraysAreFilled) {
  s.GraphP = nullptr;
  Tabulate(kSquare, 3, -1, 1);
  ExpectConsistent(kSquare, 3);
}

TEST_F(TabulateTest, OverflowOfTheIntervalPropagatesAndLeavesNoTable) {
  Tabulate(kSquare, 3, 0, 1);
  panel.calls.clear();
  s.SelFuncIndex = kSin;
  try {
    TabulateGenFunc(s, kSin, 3, -kMax, kMax, 0, dialogs);
    ADD_FAILURE() << "no failure";
  } catch (const EFloatError& e) {
    EXPECT_EQ(e.kind(), EFloatError::Kind::Overflow);
  }
  ExpectEmpty();
  EXPECT_TRUE(panel.calls.empty());
}

}  // namespace
