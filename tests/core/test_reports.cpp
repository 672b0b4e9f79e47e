/*
 * Checks the text that the function, coefficient and approximation reports append to a journal,
 * compared line by line, down to the column padding. Each test builds small tables or an engine by
 * hand, calls one report and reads the journal lines back. A filled table is a five-line heading
 * followed by one row per point or harmonic; the approximation report adds a blank line and five
 * statistics. Reports append and never empty the journal, so a test that calls one repeatedly
 * clears the journal between the checks. Floating-point failures arrive as EFloatError, and the
 * rows already in the journal then show where the report stopped.
 */
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "common/dialog_fixture.h"
#include "base/fp.h"
#include "base/parallel.h"
#include "core/reports.h"

using namespace fa::base;
using namespace fa::dtf;
using namespace fa::core;

namespace {

using Lines = std::vector<std::string>;

Lines Tail(const TJournal& j, std::size_t n) {
  // n must not exceed the number of lines, or the iterator would start before the beginning;
  // callers check the size first where a report may have stopped short. The cast keeps the
  // iterator arithmetic signed.
  return Lines(j.Lines.end() - static_cast<std::ptrdiff_t>(n), j.Lines.end());
}

// The reports show no boxes; the fixture gives the comma separator.
class ReportsTest : public DialogTest {
 protected:
  // GoogleTest builds a new fixture object for each test, so the journal starts empty in each of
  // them.
  TJournal journal;
};

TEST_F(ReportsTest, FuncTableLayout) {
  const TD1ArrT tab = {{-1, 1}, {0, 0}, {1, 0.5L}};
  // The last two arguments are the bounds: (1 - (-1)) / (3 - 1) gives the step 1 shown in the
  // second line.
  ReportFuncTable(tab, journal, -1, 1);
  const Lines expected = {
      "=== ТАБЛИЦА ЗНАЧЕНИЙ ПОРОЖДАЮЩЕЙ ФУНКЦИИ ===",
      "    Шаг (по X) вычислений функции = 1",
      "    i - номер точки  функции",
      "    Столбцы: i, Xi, Yi",
      "",
      "  0        -1,0000000000000000         1,0000000000000000",
      "  1         0,0000000000000000         0,0000000000000000",
      "  2         1,0000000000000000         0,5000000000000000",
  };
  EXPECT_EQ(journal.Lines, expected);
}

TEST_F(ReportsTest, FuncTableStepComesFromTheBoundsAndLargeValuesWiden) {
  // The step is (Xe - Xb)/(N - 1) of the arguments, whatever the X values.
  // Values of 10^18 and more take the exponent form; a wider text pushes the
  // column to its right.
  const TD1ArrT tab = {{0, 1e18L}, {1e17L, -2.5e20L}};
  // Bounds 0 and 0.5 over two points give the step 0,5 although the X values lie 1e17 apart. That
  // X is still below 10^18 and so prints in full, overrunning its column.
  ReportFuncTable(tab, journal, 0, 0.5L);
  const Lines expected = {
      "    Шаг (по X) вычислений функции = 0,5",
      "",
      "  0         0,0000000000000000                       1E18",
      "  1   100000000000000000,0000000000000000                    -2,5E20",
  };
  // Five heading lines and two rows. The check is fatal because the indexing and Tail below need
  // these lines to exist.
  ASSERT_EQ(journal.Lines.size(), 7u);
  EXPECT_EQ(journal.Lines[1], expected[0]);
  EXPECT_EQ(Tail(journal, 3), Lines(expected.begin() + 1, expected.end()));
}

// An empty table gives a single message in place of the heading, and the line already in the
// journal stays ahead of it.
TEST_F(ReportsTest, FuncTableWithoutPoints) {
  journal.Add("earlier");
  ReportFuncTable({}, journal, 0, 1);
  EXPECT_EQ(journal.Lines, (Lines{"earlier", "Полином не задан"}));
}

// An engine filled by hand, with no computation behind it. NHarm is the highest harmonic number,
// so Harm needs NHarm + 1 = 3 records, numbered 0 to 2. Fields not set here stay zero through
// THarmonic{}.
TDTF03 SmallEngine() {
  TDTF03 d;
  d.NHarm = 2;
  d.HarmCount = 3;
  d.Harm.resize(3, THarmonic{});
  d.Harm[0].Bn = 2;  // mean 2: C0 = 2, P0 = pi/2
  d.Harm[0].Cn = 2;
  d.Harm[0].Pn = std::numbers::pi_v<long double> / 2;
  d.Harm[1].An = -0.25L;
  // Too small for 16 decimals: the An, Bn table must show it as plain zero.
  d.Harm[1].Bn = 1e-17L;
  d.Harm[1].Cn = 0.25L;
  // The long double constant matters: pi rounded to double would print ...7931 in the last places
  // instead of the expected ...7932.
  d.Harm[1].Pn = std::numbers::pi_v<long double>;
  d.Harm[2].An = 12345.5L;
  d.Harm[2].Cn = 12345.5L;
  return d;
}

// The second argument picks the pair of columns: 0 for Cn and Pn, 1 for An and Bn. The number
// column is four characters wide in the first form and three in the second.
TEST_F(ReportsTest, CoeffTableBothFormsAndDegrees) {
  TDTF03 d = SmallEngine();
  ReportCoeffTable(&d, 0, journal);
  const Lines cnPn = {
      "",
      "=== ТАБЛИЦА КОЭФФИЦИЕНТОВ РЯДА ФУРЬЕ ===",
      "    n - номер гармоники",
      "    Столбцы: n, Cn, Pn",
      "",
      "   0      2,0000000000000000       1,5707963267948966",
      "   1      0,2500000000000000       3,1415926535897932",
      "   2  12345,5000000000000000       0,0000000000000000",
  };
  EXPECT_EQ(journal.Lines, cnPn);

  journal.Clear();
  // Degrees change only the phase: pi/2 becomes 90 and pi becomes 180, while Cn stays as it was.
  d.OutDeg = true;
  ReportCoeffTable(&d, 0, journal);
  EXPECT_EQ(Tail(journal, 3), (Lines{
                                  "   0      2,0000000000000000      90,0000000000000000",
                                  "   1      0,2500000000000000     180,0000000000000000",
                                  "   2  12345,5000000000000000       0,0000000000000000",
                              }));

  journal.Clear();
  // OutDeg is still set here, and An and Bn must come out unconverted.
  ReportCoeffTable(&d, 1, journal);
  EXPECT_EQ(journal.Lines[3], "    Столбцы: n, An, Bn");
  EXPECT_EQ(Tail(journal, 3), (Lines{
                                  "  0      0,0000000000000000       2,0000000000000000",
                                  "  1     -0,2500000000000000       0,0000000000000000",
                                  "  2  12345,5000000000000000       0,0000000000000000",
                              }));
}

TEST_F(ReportsTest, CoeffTableOddCases) {
  TDTF03 d = SmallEngine();
  ReportCoeffTable(&d, -1, journal);  // no item selected: empty header and rows
  EXPECT_EQ(journal.Lines, (Lines{"", "=== ТАБЛИЦА КОЭФФИЦИЕНТОВ РЯДА ФУРЬЕ ===",
                                  "    n - номер гармоники", "", "", "", "", ""}));

  journal.Clear();
  ReportCoeffTable(nullptr, 0, journal);
  // Neither a null engine nor a negative NHarm may write even a heading, so one check for an empty
  // journal covers both calls.
  d.NHarm = -1;
  ReportCoeffTable(&d, 0, journal);
  EXPECT_TRUE(journal.Lines.empty());

  const TDTF03 fresh;  // nothing computed yet: one row of zeros
  ReportCoeffTable(&fresh, 0, journal);
  ASSERT_EQ(journal.Lines.size(), 6u);
  EXPECT_EQ(journal.Lines[5], "   0      0,0000000000000000       0,0000000000000000");
}

// A record index cut to 16 bits would turn 65536 into 0 and 65537 into 1. Record 0 therefore holds
// Cn = 1 against 7 in record 65536, and record 1 has a zero phase against pi in record 65537, so a
// wrapped index would show up in the last two rows.
TEST_F(ReportsTest, CoeffTableRowsPastHarmonic65535ShowTheirOwnRecords) {
  TDTF03 d;
  d.NHarm = 65537;
  d.HarmCount = 65538;
  d.Harm.resize(65538, THarmonic{});
  d.Harm[0].Cn = 1;
  d.Harm[65536].Cn = 7;
  d.Harm[65537].Pn = std::numbers::pi_v<long double>;
  d.OutDeg = true;
  ReportCoeffTable(&d, 0, journal);
  ASSERT_EQ(journal.Lines.size(), 5u + 65538u);
  EXPECT_EQ(journal.Lines[5], "   0      1,0000000000000000       0,0000000000000000");
  // Five-digit numbers overrun the four-character column and push the rest of the row one place to
  // the right.
  EXPECT_EQ(Tail(journal, 2), (Lines{
                                  "65536      7,0000000000000000       0,0000000000000000",
                                  "65537      0,0000000000000000     180,0000000000000000",
                              }));
}

// The error is series minus function: 0.5, 0 and -0.5. The mean takes absolute values, (0.5 + 0 +
// 0.5) / 3, and the last line is the largest error over the largest absolute function value, 0.5 /
// |-2| = 25%.
TEST_F(ReportsTest, ApproxTableLayoutAndStatistics) {
  const TD1ArrT tab = {{0, 1}, {0.5L, -2}, {1, 0.5L}};
  TGraphArr approx(3);
  approx[0] = {0, 1.5L};
  approx[1] = {0.5L, -2};
  approx[2] = {1, 0};
  ReportApproxTable(tab, approx, journal);
  const Lines expected = {
      "",
      "=== ТАБЛИЦА АППРОКСИМАЦИИ РЯДОМ ФУРЬЕ ===",
      "    i - номер точки табличной функции",
      "    Столбцы: i, Xi, Yi, DTF-Yi, AbsError",
      "",
      "   0       0,000000       1,000000       1,500000       0,5000000000000000",
      "   1       0,500000      -2,000000      -2,000000       0,0000000000000000",
      "   2       1,000000       0,500000       0,000000      -0,5000000000000000",
      "",
      "Индекс макс.абс.ошиб. = 0",  // the tie with point 2 keeps the lower index
      "Макс.абс.ошибка       = 0,5",
      "Средняя абс.ошибка    = 0,333333333333333",
      "Дисперсия абс.ошибки  = 0,5",  // sqrt((0.25 + 0 + 0.25) / (3 - 1))
      "Прив.относит.ошибка   = 25(%)",
  };
  EXPECT_EQ(journal.Lines, expected);
}

struct TStatsCase {
  const char* what;
  TD1ArrT tab;
  std::vector<Extended> series;  // the approximation's Y at the same X
  Lines stats;                   // the five statistics lines, values only
};

TEST_F(ReportsTest, ApproxStatistics) {
  // In the tied case the errors are 0.5, -1, 1, -1: the first of the largest is at index 1, the
  // mean is 3.5 / 4 = 0,875 and the dispersion sqrt(3.25 / 3). A zero function gives 0% when the
  // errors are zero too and INF otherwise. With one point N - 1 would be 0, yet the dispersion
  // must be the error itself, 2. The square of 1e3000 exceeds the long double range, so the last
  // case requires a dispersion formed without overflowing: sqrt(2) * 1e3000.
  const std::vector<TStatsCase> cases = {
      {"exact fit", {{0, 1}, {1, -3}, {2, 2}}, {1, -3, 2}, {"0", "0", "0", "0", "0(%)"}},
      {"zero function, zero errors", {{0, 0}, {1, 0}}, {0, 0}, {"0", "0", "0", "0", "0(%)"}},
      {"zero function with errors",
       {{0, 0}, {1, 0}, {2, 0}},
       {0, 3, -3},
       {"1", "3", "2", "3", "INF(%)"}},
      {"largest error tied later",
       {{0, 4}, {1, 4}, {2, 4}, {3, 4}},
       {4.5L, 3, 5, 3},
       {"1", "1", "0,875", "1,04083299973307", "25(%)"}},
      {"one point", {{0, 2}}, {4}, {"0", "2", "2", "2", "100(%)"}},
      {"errors beyond the range of their squares",
       {{0, 0}, {1, 0}},
       {1e3000L, -1e3000L},
       {"0", "1E3000", "1E3000", "1,4142135623731E3000", "INF(%)"}},
  };
  const char* labels[] = {
      "Индекс макс.абс.ошиб. = ", "Макс.абс.ошибка       = ", "Средняя абс.ошибка    = ",
      "Дисперсия абс.ошибки  = ", "Прив.относит.ошибка   = "};
  for (const auto& c : cases) {
    TGraphArr approx(c.series.size());
    for (std::size_t i = 0; i < c.series.size(); ++i) approx[i] = {c.tab[i].X, c.series[i]};
    journal.Clear();
    ReportApproxTable(c.tab, approx, journal);
    Lines expected;
    for (std::size_t k = 0; k < 5; ++k) expected.push_back(labels[k] + c.stats[k]);
    // Five heading lines, the rows, a blank line and five statistics. The check is fatal so that
    // Tail never reaches before the start of a short journal.
    ASSERT_EQ(journal.Lines.size(), 5 + c.tab.size() + 6) << c.what;
    EXPECT_EQ(Tail(journal, 5), expected) << c.what;
  }
}

TEST_F(ReportsTest, ApproxStatisticsFailuresEndTheReportWithTheirText) {
  const Extended inf = std::numeric_limits<Extended>::infinity();
  struct TFailCase {
    const char* what;
    TD1ArrT tab;
    std::vector<Extended> series;
    std::size_t rows;  // table rows written before the failure
    const char* text;
  };
  // The row count tells where the failure arose. 1e4932 + 2.5e4931 passes the largest long double,
  // about 1.19e4932, at point 1, so only row 0 is written. An infinite value or Emax * 100 fails
  // in the closing statistics, after all the rows. In the Emax case Emax / Ymax is just 1, so the
  // overflow expected there depends on multiplying before dividing.
  const std::vector<TFailCase> cases = {
      {"infinite function value: Emax / Ymax is inf / inf",
       {{0, 0}, {0.5L, 0.5L}, {1, inf}},
       {0, 0.5L, 0},
       3,
       "Invalid floating point operation"},
      {"sum of |e| overflows at point 1",
       {{0, 1e4932L}, {1, 2.5e4931L}, {2, 0}},
       {0, 0, 0},
       1,
       "Floating point overflow"},
      {"Emax * 100 overflows", {{0, 1e4931L}, {1, 2e4931L}}, {0, 0}, 2, "Floating point overflow"},
      {"an error that is not a number",
       {{0, 1}, {1, 1}},
       {0, std::numeric_limits<Extended>::quiet_NaN()},
       1,
       "Invalid floating point operation"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TGraphArr approx(c.series.size());
    for (std::size_t i = 0; i < c.series.size(); ++i) approx[i] = {c.tab[i].X, c.series[i]};
    journal.Clear();
    try {
      ReportApproxTable(c.tab, approx, journal);
      ADD_FAILURE() << "no failure";
    } catch (const EFloatError& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
    EXPECT_EQ(journal.Lines.size(), 5 + c.rows);
    // The row of the failing point must not be written, so no NAN may appear in the text.
    for (const auto& line : journal.Lines) EXPECT_EQ(line.find("NAN"), std::string::npos) << line;
  }
}

// Large tables are made in blocks on several threads: a failure deep inside a
// later block still leaves exactly the rows before it, and the lines are those
// of one row at a time.
TEST_F(ReportsTest, LargeApproxTableFailsAtItsPointOnAnyNumberOfThreads) {
  const std::size_t n = 20000, failing = 13001;
  TD1ArrT tab(n);
  TGraphArr approx(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<Extended>(i) / 7;
    tab[i] = {x, x * x};
    // Errors cycle through 0 to 0.004 and stay finite, leaving the one planted below as the only
    // cause of failure.
    approx[i] = {x, x * x + 1e-3L * static_cast<Extended>(i % 5)};
  }
  approx[failing].Y = std::numeric_limits<Extended>::quiet_NaN();
  Lines first;
  // The limit of 1 goes first, because its lines are the reference for the second pass.
  for (const unsigned limit : {1u, 0u}) {
    SetWorkerLimit(limit);
    journal.Clear();
    try {
      ReportApproxTable(tab, approx, journal);
      ADD_FAILURE() << "no failure";
    } catch (const EFloatError& e) {
      EXPECT_STREQ(e.what(), "Invalid floating point operation");
    }
    ASSERT_EQ(journal.Lines.size(), 5 + failing);
    // Rows count from 0, so the last one written is failing - 1 = 13000.
    EXPECT_EQ(journal.Lines.back().substr(0, 8), "13000   ");
    if (limit == 1)
      first = journal.Lines;
    else
      EXPECT_EQ(journal.Lines, first);
  }
  SetWorkerLimit(0);
}

// The statistics are summed in blocks of points with one test of the flags
// each: a failure anywhere, at a block's edges too, ends the table at its own
// point with its own text, and an earlier point that fails nothing (an
// infinite error, a sum that comes near the top of the range) does not move it.
TEST_F(ReportsTest, StatisticsFailAtTheirPointInAnyBlock) {
  const Extended inf = std::numeric_limits<Extended>::infinity();
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  struct TPoint {
    std::size_t i;
    Extended y, s;  // the function's and the series' value there
  };
  struct TBlockCase {
    const char* what;
    std::vector<TPoint> points;
    std::size_t rows;  // table rows before the failure
    const char* text;
  };
  const char* invalid = "Invalid floating point operation";
  const char* overflow = "Floating point overflow";
  // Points 4095, 4096 and 8192 sit on the edges of blocks of 4096. A quiet NaN passes through
  // subtraction and addition without raising the invalid flag, so it has to be noticed in some
  // other way. Two errors of 1e4932 overflow the sum only when the second is added, at 9000. An
  // infinite error merely makes the sum infinite, which raises no flag, so the failure waits for
  // point 6000.
  const std::vector<TBlockCase> cases = {
      {"an error that is not a number, last of a block", {{4095, 1, nan}}, 4095, invalid},
      {"an error that is not a number, first of a block", {{4096, 1, nan}}, 4096, invalid},
      {"an infinite series minus an infinite function", {{8192, inf, inf}}, 8192, invalid},
      {"an error beyond the range", {{4097, -1e4932L, 1e4932L}}, 4097, overflow},
      {"the sum of |e| overflows in a later block",
       {{100, 0, 1e4932L}, {9000, 0, 1e4932L}},
       9000,
       overflow},
      {"an infinite error fails nothing; a later not-a-number does",
       {{4500, 0, inf}, {6000, nan, 0}},
       6000,
       invalid},
  };
  const std::size_t n = 10000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TD1ArrT tab(n);
    TGraphArr approx(n);
    for (std::size_t i = 0; i < n; ++i) {
      const auto x = static_cast<Extended>(i) / 64;
      tab[i] = {x, std::sin(x)};
      approx[i] = {x, std::sin(x) + 1e-17L * static_cast<Extended>(i % 3)};
    }
    // The planted values replace an ordinary sine whose errors are at most about 2e-17, so no
    // other point can fail.
    for (const TPoint& p : c.points) {
      tab[p.i].Y = p.y;
      approx[p.i].Y = p.s;
    }
    journal.Clear();
    try {
      ReportApproxTable(tab, approx, journal);
      ADD_FAILURE() << "no failure";
    } catch (const EFloatError& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
    ASSERT_EQ(journal.Lines.size(), 5 + c.rows);
    // Comparing four characters works only while the last row's number has four digits, so a new
    // case needs rows between 1001 and 10000.
    EXPECT_EQ(journal.Lines.back().substr(0, 4), std::to_string(c.rows - 1));
  }
}

TEST_F(ReportsTest, ApproxTableWalksTheShorterArray) {
  const TD1ArrT tab = {{0, 1}, {1, 1}, {2, 1}};
  TGraphArr approx(2);
  approx[0] = {0, 1};
  approx[1] = {1, 3};
  // Only the two common points count: the mean divides by 2, not by the three points of the
  // function table.
  ReportApproxTable(tab, approx, journal);
  ASSERT_EQ(journal.Lines.size(), 5u + 2u + 6u);
  EXPECT_EQ(Tail(journal, 3)[0], "Средняя абс.ошибка    = 1");  // (0 + 2) / 2

  journal.Clear();
  // With either array empty nothing is written, not even the message that the function table gives
  // for no points.
  ReportApproxTable(tab, TGraphArr(), journal);
  ReportApproxTable({}, approx, journal);
  EXPECT_TRUE(journal.Lines.empty());
}

}  // namespace
