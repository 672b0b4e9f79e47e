// The graph panel on a host widget: construction, scales and axes, curves and
// limiting, point inspection. Pixels are read from the field's bitmap.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWidget>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "common/dialog_fixture.h"
#include "graph/graphxy.h"

using namespace fa::base;
using namespace fa::graph;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kGrid = 0xFF808080u;
constexpr QRgb kBlack = 0xFF000000u;
const std::string kTitle = "График DTF";

TGraphArr Arr(const std::vector<std::pair<Extended, Extended>>& pts) {
  TGraphArr a(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) a[i] = TGraphPoint{pts[i].first, pts[i].second};
  return a;
}

// Black pixels in the rectangle [x0, x1) x [y0, y1).
int CountBlack(const QImage& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
      if (img.pixel(x, y) == kBlack) ++n;
  return n;
}

bool ColumnIs(const QImage& img, int x, QRgb c) {
  for (int y = 0; y < img.height(); ++y)
    if (img.pixel(x, y) != c) return false;
  return true;
}

class GraphTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    host = std::make_unique<QWidget>();
    host->resize(577, 545);
    graph = TGraphXY::Create(host.get(), dialogs);
    graph->SetTitle(kTitle);
  }
  void TearDown() override {
    if (graph) graph->Release();
    host.reset();
    DialogTest::TearDown();
  }
  // A second graph on a host of its own (its boxes to the fixture's dialogs
  // unless others are given).
  std::pair<std::unique_ptr<QWidget>, TGraphXY*> Another(int w = 577, int h = 545,
                                                         IDialogs* boxes = nullptr) {
    auto h2 = std::make_unique<QWidget>();
    h2->resize(w, h);
    TGraphXY* g = TGraphXY::Create(h2.get(), boxes ? *boxes : dialogs);
    return {std::move(h2), g};
  }
  QImage Field() const { return graph->FieldImage(); }

  std::unique_ptr<QWidget> host;
  TGraphXY* graph = nullptr;
};

}  // namespace

// ---------------------------------------------------------------------------
// Construction and look.

TEST_F(GraphTest, ChildrenTakeTheirPlacesOnTheHost) {
  auto [h2, g] = Another();
  auto* bevel = h2->findChild<QFrame*>("BevelWImgXY");
  auto* field = h2->findChild<QWidget*>("WImgXY");
  auto* swatch = h2->findChild<QLabel*>("StTxtWImgXY");
  auto* label = h2->findChild<QLabel*>("LabelWImgXY");
  ASSERT_TRUE(bevel && field && swatch && label);
  EXPECT_EQ(bevel->geometry(), QRect(6, 30, 565, 509));
  EXPECT_EQ(field->geometry(), QRect(10, 34, 557, 501));
  EXPECT_EQ(swatch->geometry(), QRect(6, 7, 12, 12));
  EXPECT_EQ(label->pos(), QPoint(22, 6));
  EXPECT_EQ(label->text().toStdString(), "Панель GraphXYv1 для отображения табличных функций");
  // Stacking order: frame, field, swatch, label.
  const auto kids = h2->children();
  ASSERT_EQ(kids.size(), 4);
  EXPECT_EQ(kids[0], bevel);
  EXPECT_EQ(kids[1], field);
  EXPECT_EQ(kids[2], swatch);
  EXPECT_EQ(kids[3], label);
  const QImage img = g->FieldImage();
  EXPECT_EQ(img.size(), QSize(557, 501));
  const TColor bc = g->GetBackColor();
  for (int y = 0; y < 501; y += 25)
    for (int x = 0; x < 557; x += 25) ASSERT_EQ(img.pixel(x, y), qRgb(bc.R, bc.G, bc.B));
  EXPECT_EQ(g->GetXFormat(), "%-0.2f");
  EXPECT_EQ(g->GetYFormat(), "%-0.2f");
  g->SetTitle("График полинома Y = P(X)");
  EXPECT_EQ(label->text().toStdString(), "График полинома Y = P(X)");
  g->Release();
  EXPECT_TRUE(h2->children().isEmpty());
}

TEST_F(GraphTest, SmallHostsGetNoChildrenAndTheGraphStaysInert) {
  struct Case {
    int w, h;
    bool field;
  };
  for (const Case c : {Case{62, 100, false}, Case{100, 66, false}, Case{63, 67, true}}) {
    auto [h2, g] = Another(c.w, c.h);
    EXPECT_EQ(g->HasField(), c.field) << c.w << "x" << c.h;
    if (c.field) {
      EXPECT_EQ(g->FieldImage().size(), QSize(43, 23));
      EXPECT_EQ(h2->children().size(), 4);
    } else {
      EXPECT_TRUE(h2->children().isEmpty());
      // Nothing draws, reports, saves or inspects.
      g->Clear();
      g->Plot(Arr({{0, 0}, {1, 1}}), DarkGreen);
      g->AddPlot(TGraphArr(), DarkGreen);
      g->SetYFormat("%2.1e");
      g->SaveToFile("/nonexistent-dir/x", 'J');
      g->ImageMouseDown(5);
      g->ImageMouseUp(5);
      EXPECT_EQ(g->GetXScale(), 0);
    }
    g->Release();
  }
}

TEST_F(GraphTest, SetYFormatLeavesOnlyGridAndAxes) {
  graph->Plot(Arr({{0, -2}, {5, 8}, {10, 3}}), DarkBlue);
  const QImage withCurve = Field();
  EXPECT_EQ(withCurve.pixel(0, 500), qRgb(0, 0, 127));  // the curve starts at (0, -2)
  graph->SetYFormat("%18.17f");
  const QImage after = Field();
  for (int y = 0; y < 501; ++y)
    for (int x = 0; x < 557; ++x) ASSERT_NE(after.pixel(x, y), qRgb(0, 0, 127)) << x << "," << y;
  EXPECT_EQ(after.pixel(540, 400), kBlack);  // the horizontal axis
  EXPECT_EQ(graph->GetYFormat(), "%18.17f");
}

// ---------------------------------------------------------------------------
// Scales and axes.

TEST_F(GraphTest, WindowFitsTheDataWithGridOutwardsFromTheAxes) {
  // The curve crosses the axis at X = 0.8 and X = 4.6, away from the ticks.
  graph->Plot(Arr({{0, 8}, {1, -2}, {10, 3}}), DarkGreen);
  EXPECT_EQ(graph->GetXScale(), 55.6L);
  EXPECT_EQ(graph->GetYScale(), 50.0L);
  EXPECT_EQ(graph->GetXAxis(), 0);
  EXPECT_EQ(graph->GetYAxis(), 0);
  const QImage img = Field();
  // Horizontal axis on row 400, vertical axis on column 0.
  for (int x = 100; x < 557; x += 50) EXPECT_EQ(img.pixel(x, 400), kBlack) << x;
  for (int y : {75, 225, 425, 475}) EXPECT_EQ(img.pixel(0, y), kBlack) << y;
  // Vertical grid lines at X = 1 .. 9, none on the bounds.
  for (int c : {56, 111, 167, 222, 278, 334, 389, 445, 500}) {
    EXPECT_EQ(img.pixel(c, 5), kGrid) << c;
    EXPECT_EQ(img.pixel(c, 480), kGrid) << c;
    // The tick crosses the axis on rows 397 .. 402; row 403 is grid again.
    for (int r = 397; r <= 402; ++r) EXPECT_EQ(img.pixel(c, r), kBlack) << c << "," << r;
    EXPECT_EQ(img.pixel(c, 403), kGrid) << c;
    // Its label lies below the axis.
    EXPECT_GT(CountBlack(img, c + 2, 406, c + 40, 425), 0) << c;
  }
  EXPECT_EQ(img.pixel(556, 5), kWhite);
  // Horizontal grid lines at Y = -1 and 1 .. 7, labels right of the vertical axis.
  for (int r : {450, 350, 300, 250, 200, 150, 100, 50}) {
    EXPECT_EQ(img.pixel(540, r), kGrid) << r;
    for (int c = 0; c <= 2; ++c) EXPECT_EQ(img.pixel(c, r), kBlack) << c << "," << r;
    EXPECT_GT(CountBlack(img, 10, r + 2, 60, r + 20), 0) << r;
    EXPECT_EQ(CountBlack(img, 3, r - 8, 10, r + 8), 0) << r;
  }
  EXPECT_EQ(img.pixel(540, 0), kWhite);
  EXPECT_EQ(img.pixel(540, 500), kWhite);
}

TEST_F(GraphTest, AxisOnTheBottomRowPutsTheXLabelsAbove) {
  graph->Plot(Arr({{0, 3}, {10, 7}}), DarkGreen);
  EXPECT_EQ(graph->GetYAxis(), 3);
  const QImage img = Field();
  EXPECT_EQ(img.pixel(300, 500), kBlack);
  // Grid column of X = 5 at 278: label just above the bottom row, tick up to it.
  EXPECT_GT(CountBlack(img, 280, 470, 320, 498), 0);
  for (int r = 497; r <= 500; ++r) EXPECT_EQ(img.pixel(278, r), kBlack);
}

TEST_F(GraphTest, AxisOnTheRightEdgePutsTheYLabelsLeftOfIt) {
  graph->Plot(Arr({{-10, -2}, {0, 8}}), DarkGreen);
  EXPECT_EQ(graph->GetXAxis(), 0);
  const QImage img = Field();
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  const QFontMetrics fm(font);
  const int tw = fm.horizontalAdvance(QStringLiteral("1,00"));
  // Y = 1 on row 350: no room right of column 556, so the label ends at
  // 556 - 8 + 2; the tick covers columns 553 .. 555 of that row.
  EXPECT_GT(CountBlack(img, 550 - tw, 352, 550, 352 + fm.height()), 0);
  EXPECT_EQ(CountBlack(img, 551, 351, 556, 352 + fm.height()), 0);
  for (int c = 553; c <= 556; ++c) EXPECT_EQ(img.pixel(c, 350), kBlack) << c;
}

TEST_F(GraphTest, FlatDataGetsAWindowFromZero) {
  graph->Plot(Arr({{0, 5}, {10, 5}}), DarkGreen);
  EXPECT_EQ(graph->GetYLow(), 0);
  EXPECT_EQ(graph->GetYHigh(), 1.1L * 5);
  EXPECT_EQ(Field().pixel(300, 500), kBlack);          // axis at the bottom
  EXPECT_EQ(Field().pixel(300, 45), qRgb(0, 127, 0));  // 500 - round(5 * 500 / 5.5)

  graph->Clear();
  graph->Plot(Arr({{0, -5}, {10, -5}}), DarkGreen);
  EXPECT_EQ(graph->GetYLow(), 1.1L * -5);
  EXPECT_EQ(graph->GetYHigh(), 0);
  EXPECT_EQ(Field().pixel(300, 0), kBlack);
  EXPECT_EQ(Field().pixel(300, 455), qRgb(0, 127, 0));

  graph->Clear();
  graph->Plot(Arr({{0, 0}, {10, 0}}), DarkGreen);
  EXPECT_EQ(graph->GetYLow(), -1e-99L);
  EXPECT_EQ(graph->GetYHigh(), 1e-99L);
  EXPECT_EQ(graph->GetYAxis(), 0);
  EXPECT_EQ(graph->GetYFormat(), "%2.1e");
  EXPECT_EQ(Field().pixel(300, 250), qRgb(0, 127, 0));
  // Labels such as -2,0E-100 sit right of the axis at Y = -2e-100 (row 300).
  EXPECT_GT(CountBlack(Field(), 10, 302, 80, 320), 0);
  // The exponent format stays for later plots.
  graph->Clear();
  graph->Plot(Arr({{0, -2}, {10, 8}}), DarkGreen);
  EXPECT_EQ(graph->GetYFormat(), "%2.1e");
}

TEST_F(GraphTest, TooNarrowXRangeIsRefused) {
  graph->Plot(Arr({{0, 1}, {1e-101L, 2}}), DarkGreen);
  EXPECT_EQ(TakeBoxes(),
            (std::vector<TShownBox>{
                Error("TGraphXY : Функция с инверсным\r\nили очень малым диапазоном по X."),
                Plain("TGraphXY : По одной из осей нулевой масштаб")}));
  EXPECT_EQ(graph->GetXScale(), 0);
  const QImage img = Field();
  for (int y = 0; y < 501; y += 10)
    for (int x = 0; x < 557; x += 10) ASSERT_EQ(img.pixel(x, y), kWhite);
}

TEST_F(GraphTest, LabelCrossingTheRightEdgeIsLeftOut) {
  // Labels of 15 characters: the one at column 500 (X = 9E11) would cross W - 2.
  graph->Plot(Arr({{0, -2}, {1e12L, 8}}), DarkGreen);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  const QFontMetrics fm(font);
  const int w8 = fm.horizontalAdvance(QStringLiteral("800000000000,00"));
  const int w9 = fm.horizontalAdvance(QStringLiteral("900000000000,00"));
  ASSERT_LE(447 + w8, 557);  // X = 8E11 fits
  ASSERT_GT(502 + w9, 557);  // X = 9E11 does not
  const QImage img = Field();
  EXPECT_GT(CountBlack(img, 447, 406, 447 + w8, 425), 0);
  EXPECT_EQ(CountBlack(img, 447 + w8 + 1, 404, 557, 425), 0);
}

// ---------------------------------------------------------------------------
// Curves and limiting.

TEST_F(GraphTest, HugeValuesAreLimitedInTheCallersArray) {
  TGraphArr pts = Arr({{0, 1}, {1, 1E4500L}, {2, 3}});
  graph->Plot(pts, DarkGreen);
  EXPECT_EQ(TakeBoxes(),
            (std::vector<TShownBox>{Info(kTitle + ":\r\nВыполено ограничение диапозона по Y"
                                                  "\r\nВсе значения вне диапозона показаны"
                                                  "\r\nограничены до 1E4000")}));
  EXPECT_EQ(pts[1].Y, 1E4000L);
  EXPECT_EQ(graph->GetYHigh(), 1E4000L);
  EXPECT_TRUE(graph->GetPoints().sharesWith(pts));
  // The small values lie flat along the bottom edge.
  EXPECT_EQ(Field().pixel(0, 500), qRgb(0, 127, 0));
  // The same array on a second graph: nothing left to limit.
  auto [h2, g2] = Another();
  g2->Plot(pts, DarkGreen);
  EXPECT_TRUE(TakeBoxes().empty());
  g2->Release();

  volatile Extended zero = 0;
  const Extended inf = 1 / zero;
  TGraphArr xs = Arr({{-1E4500L, 0}, {0, 1}, {1, inf}});
  graph->Clear();
  graph->Plot(xs, DarkGreen);
  EXPECT_EQ(TakeBoxes(),
            (std::vector<TShownBox>{
                Info(kTitle + ":\r\nВыполено ограничение диапозона по Х"
                              "\r\nВсе значения вне диапозона показаны\r\nв граничных точках."),
                Info(kTitle + ":\r\nВыполено ограничение диапозона по Y"
                              "\r\nВсе значения вне диапозона показаны\r\nограничены до 1E4000")}));
  EXPECT_EQ(xs[0].X, -1E4000L);
  EXPECT_EQ(xs[2].Y, 1E4000L);
  EXPECT_EQ(graph->GetXLow(), -1E4000L);
}

TEST_F(GraphTest, RefusedPlotsReportInOrderAndLeaveTheFieldBlank) {
  const QImage blank = Field();
  const std::string cancelled = "\r\nПостроение графика отменено...";
  struct Case {
    TGraphArr pts;
    std::string why;
  };
  const Case cases[] = {
      {Arr({{1, 1}}), "Чило точек графика меньше двух"},
      {Arr({{2, 1}, {3, 5}, {1, 2}}), "График с инверсным диапазоном по X"},
      {Arr({{2, 1}, {2, 5}}), "График с инверсным диапазоном по X"},
  };
  for (const auto& c : cases) {
    graph->Clear();
    graph->Plot(c.pts, DarkGreen);
    EXPECT_EQ(TakeBoxes(),
              (std::vector<TShownBox>{Error(kTitle + ":\r\n" + c.why + cancelled),
                                      Plain("TGraphXY : По одной из осей нулевой масштаб")}));
    EXPECT_EQ(Field(), blank);
    // The run then adds the approximation: refused, but it is what a click inspects.
    TGraphArr approx = Arr({{0, 10}, {1, 20}, {2, 30}});
    graph->AddPlot(approx, DarkBlue);
    EXPECT_EQ(TakeBoxes(),
              (std::vector<TShownBox>{Plain("TGraphXY : Неправильные масштабы по осям")}));
    EXPECT_TRUE(graph->GetPoints().sharesWith(approx));
  }
  graph->Plot(TGraphArr(), DarkGreen);
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{Plain("TGraphXY : Массив функции не задан")}));
  graph->Plot(Arr({{0, 0}, {1, 1}}), DarkGreen);
  graph->AddPlot(Arr({{0, 0}}), DarkBlue);
  EXPECT_EQ(TakeBoxes(),
            (std::vector<TShownBox>{Plain("TGraphXY : Чило точек функции меньше двух")}));
}

// Two graphs at once, as the window has them: each shows its boxes through the
// dialogs it was made with, whichever step of the drawing refuses.
TEST_F(GraphTest, EachGraphReportsThroughItsOwnDialogs) {
  ScriptedDialogs own;
  auto [h2, g2] = Another(577, 545, &own);
  g2->SetTitle("Сходимость");
  g2->Plot(Arr({{1, 1}}), DarkGreen);
  g2->AddPlot(TGraphArr(), DarkBlue);
  EXPECT_EQ(own.log, (std::vector<TShownBox>{Error("Сходимость:\r\nЧило точек графика меньше двух"
                                                   "\r\nПостроение графика отменено..."),
                                             Plain("TGraphXY : По одной из осей нулевой масштаб"),
                                             Plain("TGraphXY : Массив функции не задан")}));
  EXPECT_TRUE(TakeBoxes().empty());
  own.log.clear();
  graph->Plot(TGraphArr(), DarkGreen);
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{Plain("TGraphXY : Массив функции не задан")}));
  EXPECT_TRUE(own.log.empty());
  g2->Release();
}

TEST_F(GraphTest, AddPlotStopsAtAPointItCannotPlace) {
  graph->Plot(Arr({{0, -2}, {10, 8}}), DarkGreen);
  const QImage before = Field();
  const QPalette swatchBefore = graph->SwatchWidget()->palette();
  graph->AddPlot(Arr({{0, 0}, {5, 1E4500L}, {10, 0}}), DarkBlue);
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{Plain("TGraphXY : не могу прорисовать график")}));
  EXPECT_EQ(Field(), before);
  EXPECT_EQ(graph->SwatchWidget()->palette().color(QPalette::Window),
            swatchBefore.color(QPalette::Window));
}

TEST_F(GraphTest, CurvesFarBeyondTheWindowAreClippedQuickly) {
  graph->Plot(Arr({{0, 0}, {10, 10}}), DarkGreen);  // 55.6 px per unit in X, 50 in Y
  const auto t0 = std::chrono::steady_clock::now();
  // Y = 1E17 is some 5E18 pixels above the field: the segment from (0, 5) climbs
  // almost vertically, so it leaves the field within a column of its start.
  graph->AddPlot(Arr({{0, 5}, {10, 1E17L}, {10, 5}, {5, -1E17L}}), DarkBlue);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  EXPECT_EQ(graph->SwatchWidget()->palette().color(QPalette::Window), QColor(0, 0, 127));
  const QImage img = Field();
  for (int r = 0; r <= 250; r += 10) EXPECT_EQ(img.pixel(0, r), qRgb(0, 0, 127)) << r;
  // The last segment runs down from (556, 250) towards column 278 far below.
  for (int r = 251; r <= 500; r += 10) EXPECT_EQ(img.pixel(556, r), qRgb(0, 0, 127)) << r;
}

TEST_F(GraphTest, CurvesPlottedTogetherShareScalesThatHoldThemAll) {
  // The second curve reaches below and to the right of the first, whose first
  // X is not the smallest: the window spans all the points.
  const TGraphArr upper = Arr({{1, 0}, {0, 8}, {8, 1}});
  const TGraphArr lower = Arr({{2, -2}, {10, -1}});
  graph->PlotCurves({{upper, DarkGreen}, {TGraphArr{}, DarkGreen}, {lower, DarkBlue}});
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{});
  const auto [host2, alone] = Another();
  alone->Plot(Arr({{0, 8}, {1, -2}, {10, 3}}), DarkGreen);  // the same extents
  EXPECT_EQ(graph->GetXScale(), alone->GetXScale());
  EXPECT_EQ(graph->GetYScale(), alone->GetYScale());
  EXPECT_EQ(graph->GetYLow(), -2);
  EXPECT_EQ(graph->GetXHigh(), 10);
  // Both drawn, the last one inspected and shown in the swatch.
  const QImage img = Field();
  int green = 0, blue = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      green += img.pixel(x, y) == qRgb(0, 127, 0);
      blue += img.pixel(x, y) == qRgb(0, 0, 127);
    }
  EXPECT_GT(green, 100);
  EXPECT_GT(blue, 100);
  EXPECT_TRUE(graph->GetPoints().sharesWith(lower));
  EXPECT_EQ(graph->SwatchWidget()->palette().color(QPalette::Window), QColor(0, 0, 127));
  alone->Release();

  // Nothing to draw: the graph stays as it was, without a box.
  graph->Clear();
  const QImage blank = Field();
  graph->PlotCurves({{TGraphArr{}, DarkGreen}});
  graph->PlotCurves({});
  EXPECT_EQ(Field(), blank);
  EXPECT_EQ(graph->GetXScale(), 0);
}

// ---------------------------------------------------------------------------
// Point inspection.

TEST_F(GraphTest, MarkerIsOrangeOnWhiteAndErasesItselfExactly) {
  const QImage blank = Field();
  graph->ImageMouseDown(300);  // no curve yet: line drawn, caption unchanged
  EXPECT_TRUE(ColumnIs(Field(), 300, qRgb(255, 127, 0)));
  EXPECT_EQ(graph->TitleCaption(), kTitle);
  graph->ImageMouseUp(300);
  graph->Clear();
  EXPECT_EQ(Field(), blank);

  graph->Plot(Arr({{0, -2}, {5, 8}, {10, 3}}), DarkGreen);
  const QImage plotted = Field();
  graph->ImageMouseDown(278);  // over the grid line, the axis tick and the curve
  graph->ImageMouseMove(278);
  for (int c : {290, 56, 400}) graph->ImageMouseMove(c);
  graph->ImageMouseUp(400);
  const QImage marked = Field();
  for (int x = 0; x < 557; ++x) {
    if (x != 400) {
      ASSERT_TRUE(marked.copy(x, 0, 1, 501) == plotted.copy(x, 0, 1, 501)) << x;
    }
  }
  for (int y = 0; y < 501; ++y)
    ASSERT_EQ(marked.pixel(400, y),
              0xFF000000u | (~(0xFF7F00u ^ plotted.pixel(400, y)) & 0xFFFFFFu));
  EXPECT_EQ(graph->GetMarkerX(), 400);
  // A redraw takes it away.
  graph->SetYFormat("%-0.2f");
  EXPECT_FALSE(graph->IsMarkerShown());
  EXPECT_EQ(graph->TitleCaption(), kTitle);
}

TEST_F(GraphTest, ClickShowsThePointAtTheColumnsShare) {
  std::vector<std::pair<Extended, Extended>> v;
  for (int i = 0; i < 100; ++i) v.push_back({i * 0.5L, static_cast<Extended>(i * i)});
  TGraphArr pts = Arr(v);
  graph->Plot(pts, DarkGreen);
  EXPECT_EQ(graph->PointIndexAt(300, pts), 53);
  EXPECT_EQ(graph->PointIndexAt(556, pts), 99);
  graph->ImageMouseDown(300);
  EXPECT_EQ(graph->TitleCaption(), kTitle + "  ( X = 26,5; Y = 2809 )");
  // A second press elsewhere keeps the line; the release reports its own column.
  graph->ImageMouseUp(300);
  graph->ImageMouseDown(10);
  EXPECT_EQ(graph->GetMarkerX(), 300);
  graph->ImageMouseUp(600);
  EXPECT_EQ(graph->TitleCaption(), kTitle + "  ( X = 49,5; Y = 9801 )");
  // Moves without a held button do nothing; left of the field: the plain title.
  graph->ImageMouseMove(100);
  EXPECT_EQ(graph->GetMarkerX(), 300);
  graph->ImageMouseDown(300);
  graph->ImageMouseMove(-5);
  EXPECT_EQ(graph->TitleCaption(), kTitle);
  graph->ImageMouseUp(-5);
  // AddPlot removes the marker and the read-out; Clear keeps the inspected array.
  graph->AddPlot(pts, DarkBlue);
  EXPECT_FALSE(graph->IsMarkerShown());
  EXPECT_EQ(graph->TitleCaption(), kTitle);
  graph->Clear();
  graph->ImageMouseDown(0);
  graph->ImageMouseUp(0);
  EXPECT_EQ(graph->TitleCaption(), kTitle + "  ( X = 0; Y = 0 )");
}

TEST_F(GraphTest, MouseEventsOfTheFieldReachTheHandlers) {
  graph->Plot(Arr({{0, 1}, {1, 2}, {2, 3}, {3, 4}}), DarkGreen);
  QWidget* field = graph->FieldWidget();
  auto send = [&](QEvent::Type t, int x, Qt::MouseButton b, Qt::MouseButtons bs) {
    QMouseEvent e(t, QPointF(x, 20), field->mapToGlobal(QPointF(x, 20)), b, bs, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &e);
  };
  send(QEvent::MouseButtonPress, 140, Qt::RightButton, Qt::RightButton);
  EXPECT_TRUE(graph->IsMarkerShown());
  send(QEvent::MouseMove, 420, Qt::NoButton, Qt::RightButton);
  EXPECT_EQ(graph->GetMarkerX(), 420);
  send(QEvent::MouseButtonRelease, 420, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(graph->TitleCaption(), kTitle + "  ( X = 3; Y = 4 )");
}
