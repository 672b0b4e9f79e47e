// fourier-batch run --formula and --data, through the built binary.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "batch_tool.h"
#include "common/fifo_writer.h"
#include "common/separator_scope.h"
#include "base/dialogs.h"
#include "core/appstate.h"
#include "core/tabulate.h"
#include "numtext/numtext.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::core;

namespace {

// The box that follows the one naming the failing X. Both failure tests append it to that first
// box, so they also check the order of the two. The doubled backslash is deliberate: the tool
// prints a line break inside a box as the two characters \n, which keeps each box on one line of
// stderr.
const char* const kSingularLine =
    "[info] Обнаружена особая точка ... \\nПостроение табличной функции невозможно\n";

// Takes its first list by value, so the caller's list stays as it was and can be used again. The
// order is kept, so the list holding "run" must come first.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Checks that two runs agree, not that they succeeded: two identical failures pass. A caller that
// needs a successful run has to check rc itself.
void ExpectSameResult(const TToolResult& want, const TToolResult& got) {
  EXPECT_EQ(want.rc, got.rc);
  EXPECT_EQ(want.out, got.out);
  EXPECT_EQ(want.err, got.err);
}

// Every catalogue entry written as a formula gives the entry's journal, byte
// for byte: on the window's interval (where several fail at a point) and on
// an interval inside the entry's domain.
TEST(BatchRunFormula, EveryCatalogueEntryAsAFormula) {
  // The intervals are typed with a comma because these runs use --separator ",", while a formula
  // separates its arguments with ";". The spellings vary on purpose, as in "Exp (X)" and "cos(x)",
  // so spaces and letter case are covered too.
  const struct {
    int k;
    const char* formula;
    const char* xb;
    const char* xe;
  } cases[] = {
      {0, "Квадрат(X)", "-2", "3"},      {1, "Корень(X)", "0", "4"},
      {2, "Power(X; Parm)", "0,5", "3"}, {3, "Exp (X)", "-2", "3"},
      {4, "Ln(X)", "0,1", "5"},          {5, "LOG2(X)", "0,1", "5"},
      {6, "Log10(X)", "0,1", "5"},       {7, "20 * Log10(X)", "0,1", "5"},
      {8, "DegToRad(X)", "-180", "180"}, {9, "RadToDeg(X)", "-1", "1"},
      {10, "Sin(X)", "-1", "7"},         {11, "ArcSin(X)", "-1", "1"},
      {12, "cos(x)", "-1", "7"},         {13, "ArcCos(X)", "-1", "1"},
      {14, "Tan(X)", "-1,5", "1,5"},     {15, "ArcTan(X)", "-10", "10"},
      {16, "CoTan(X)", "0,1", "3"},      {17, "ArcCoTan(X)", "-2", "2"},
      {18, "Sec(X)", "-1,5", "1,5"},     {19, "ArcSec(X)", "1", "9"},
      {20, "SinH(X)", "-3", "3"},        {21, "ArcSinH(X)", "-3", "3"},
      {22, "CosH(X)", "-3", "3"},        {23, "ArcCosH(X)", "1", "9"},
      {24, "TanH(X)", "-3", "3"},        {25, "ArcTanH(X)", "-0,9", "0,9"},
      {26, "CoTanH(X)", "0,5", "3"},     {27, "ArcCoTanH(X)", "1,1", "3"},
      {28, "SecH(X)", "-3", "3"},        {29, "ArcSecH(X)", "0,1", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    const std::vector<std::string> common = {"--separator", ",", "--points", "129"};
    // Parm is passed for every entry, though only the formula of entry 2 reads it. A value other
    // than 1 shows that it reaches the formula.
    const std::vector<std::string> own = {"--xb", c.xb, "--xe", c.xe, "--parm", "2,5"};
    const std::string k = std::to_string(c.k);
    const auto entry = RunTool(Concat({"run", "--function", k}, Concat(common, own)));
    // Without this check an entry failing inside its own domain would go unnoticed, since the
    // formula would fail in the same way.
    EXPECT_EQ(entry.rc, 0) << entry.err;
    ExpectSameResult(entry, RunTool(Concat({"run", "--formula", c.formula}, Concat(common, own))));
    // The window's interval and Parm.
    ExpectSameResult(RunTool({"run", "--function", k, "--separator", ","}),
                     RunTool({"run", "--formula", c.formula, "--separator", ","}));
  }
}

TEST(BatchRunFormula, AFailingPointAndRefusedFormulas) {
  // The default grid has 257 points placed symmetrically about 0, so the point with index 128 is
  // exactly 0 and the division fails there.
  const auto r = RunTool({"run", "--formula", "1 / X"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, std::string("[info] Ошибка вычисления функции\\nпри X = 0\n") + kSingularLine);

  // Positions count characters from 1, not UTF-8 bytes. "Квадрат(X" has 9 characters in 16 bytes,
  // and the missing bracket is reported at 10, one past the end.
  const struct {
    const char* formula;
    const char* err;
  } refused[] = {
      {"Sign(Sin(X)", "[plain] Ошибка в формуле, позиция 12: ожидается ')'\n"},
      {"Квадрат(X", "[plain] Ошибка в формуле, позиция 10: ожидается ')'\n"},
      {"", "[plain] Формула не задана\n"},
      {"1,5 * X", "[plain] Ошибка в формуле, позиция 2: десятичный разделитель — точка\n"},
      {"Sqrt(X)", "[plain] Ошибка в формуле, позиция 1: неизвестное имя «Sqrt»\n"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.formula);
    const auto f = RunTool({"run", "--formula", c.formula});
    EXPECT_EQ(f.rc, 1);
    EXPECT_EQ(f.out, "");
    EXPECT_EQ(f.err, c.err);
  }
}

// ArcSec gives +inf at 0 without a failure; SecH of it takes the exponential
// of +inf, which overflows as every argument from about 11356.5 on does.
TEST(BatchRunFormula, AnInfiniteInnerValueFailsTheExponential) {
  // X-X is 0 at every point, so the very first one, X = -2, already fails and is the one named in
  // the box.
  const auto r = RunTool(
      {"run", "--formula", "SecH(ArcSec(X-X))", "--xb", "-2", "--xe", "2", "--points", "9"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, std::string("[info] Ошибка вычисления функции\\nпри X = -2\n") + kSingularLine);
}

TEST(BatchRunFormula, ExactlyOneFunctionSourceIsUsage) {
  ScratchDir tmp;
  PutBytes(tmp / "y.txt", "1\n2\n");
  // The data file really exists, so the refusals come from the choice of sources and not from
  // reading. The last case names a source but leaves out its value.
  const std::vector<std::vector<std::string>> bad = {
      {"run"},
      {"run", "--function", "10", "--formula", "X"},
      {"run", "--formula", "X", "--data", tmp / "y.txt"},
      {"run", "--function", "1", "--data", tmp / "y.txt"},
      {"run", "--formula"},
  };
  for (const auto& args : bad) {
    const auto r = RunTool(args);
    EXPECT_EQ(r.rc, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: fourier-batch run (--function K | --formula TEXT | --data FILE)"),
              std::string::npos);
  }
}

// The points of a default run of Sin(X), tabulated as the run does.
TAppState TabulatedSin() {
  TAppState s;
  ScriptedDialogs none;
  SelectCatalogueEntry(s, 10);
  TabulateGenFunc(s, 10, 257, -3.14159265358979L, 3.14159265358979L, 1, none);
  // An ASSERT would not compile here, because it returns without a value and this function returns
  // the state.
  EXPECT_EQ(s.FuncTab.size(), 257u);
  return s;
}

// Both values are always passed; a format with one conversion ignores the second. The formats need
// the L modifier, as the values are long double. Two %.20Le fields take at most 29 characters
// each, well within the buffer.
std::string Line(const char* fmt, Extended a, Extended b = 0) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

TEST(BatchRunData, ARunsPointsWith21DigitsGiveItsJournal) {
  ScratchDir tmp;
  const TAppState s = TabulatedSin();
  // %.20Le writes 21 significant digits, enough for an 80-bit extended value to read back
  // unchanged. The two files also differ in form: one has a comment, a heading and CRLF ends, the
  // other bare numbers with LF. Both use a decimal point, whichever separator the run is given.
  std::string xy = "# X and Y of a run\nX\tY\n", y;
  for (const TGraphPoint& p : s.FuncTab) {
    xy += Line("%.20Le\t%.20Le\r\n", p.X, p.Y);
    y += Line("%.20Le\n", p.Y);
  }
  PutBytes(tmp / "xy.txt", xy);
  PutBytes(tmp / "y.txt", y);

  for (const char* sep : {".", ",", ":"}) {
    SCOPED_TRACE(sep);
    const auto entry = RunTool({"run", "--function", "10", "--separator", sep});
    ASSERT_EQ(entry.rc, 0);
    // Two columns bring their interval; --xb, --xe, --points and --parm give way.
    ExpectSameResult(entry, RunTool({"run", "--data", tmp / "xy.txt", "--separator", sep, "--xb",
                                     "5", "--points", "points?", "--parm", "parm?"}));
    // One column lies on the interval of the edits.
    const std::string xb = std::string("-3") + sep + "14159265358979";
    // With ":" this becomes 3:14159265358979, since the edits are read with the separator in use.
    const std::string xe = std::string("3") + sep + "14159265358979";
    ExpectSameResult(entry, RunTool({"run", "--data", tmp / "y.txt", "--separator", sep, "--xb", xb,
                                     "--xe", xe}));
  }
}

// Narrow grids away from 0 whose last X, h*(N-1) + Xb as the run computes
// it, is Xe as typed: the file of the run's X and Y (21 significant digits)
// has the run's interval and points, and gives its journal byte for byte.
TEST(BatchRunData, ARunsOwnNarrowGridGivesItsJournal) {
  ScratchDir tmp;
  // TextToFloat below reads the grid's texts with this process's separator. The tool runs as a
  // process of its own and gets the comma through --separator.
  SeparatorScope comma(',');
  ScriptedDialogs none;
  // The steps are tiny beside X. For 1234,5 the step is about 1e-12 and neighbouring extended
  // values lie about 1.1e-16 apart, so rounding shifts a point by a visible fraction of a step,
  // which the check for a constant step has to tolerate.
  const struct {
    const char* xb;
    const char* xe;
    std::int32_t n;
  } grids[] = {
      {"1", "1,000000000001", 10},
      {"-7", "-6,99999999993", 33},
      {"1234,5", "1234,5000000001", 100},
      {"0,5", "0,500000000003", 12},
  };
  for (const auto& g : grids) {
    SCOPED_TRACE(std::string(g.xb) + " .. " + g.xe);
    Extended xb = 0, xe = 0;
    ASSERT_TRUE(TextToFloat(g.xb, xb) && TextToFloat(g.xe, xe));
    TAppState s;
    SelectCatalogueEntry(s, 0);
    TabulateGenFunc(s, 0, g.n, xb, xe, 1, none);
    ASSERT_EQ(s.FuncTab.size(), static_cast<std::size_t>(g.n));
    // The premise of the test, compared exactly: if the last X differed from the typed Xe, the
    // file would bring another interval and the journals could differ for that reason alone.
    ASSERT_EQ(s.FuncTab[s.FuncTab.size() - 1].X, xe);
    std::string xy;
    for (const TGraphPoint& p : s.FuncTab) xy += Line("%.20Le\t%.20Le\n", p.X, p.Y);
    PutBytes(tmp / "xy.txt", xy);
    const std::string n = std::to_string(g.n);
    const auto entry = RunTool(
        {"run", "--function", "0", "--points", n, "--xb", g.xb, "--xe", g.xe, "--separator", ","});
    ASSERT_EQ(entry.rc, 0) << entry.err;
    ExpectSameResult(entry, RunTool({"run", "--data", tmp / "xy.txt", "--separator", ","}));
  }
}

TEST(BatchRunData, RefusedFiles) {
  ScratchDir tmp;
  PutBytes(tmp / "word.txt", "0\n1\n2,5\n1,2,3\n");
  PutBytes(tmp / "step.txt", "0 1\n1 2\n2 3\n3,5 4\n");
  PutBytes(tmp / "empty.txt", "# nothing\n");
  PutBytes(tmp / "down.txt", "0 1\n-1 2\n");
  PutBytes(tmp / "one.txt", "X Y\n1 2\n");
  const struct {
    std::string file;
    std::string err;
  } cases[] = {
      {tmp / "word.txt",
       "[error] Строка 4: не число «1,2,3»; десятичный разделитель — запятая, числа в строке "
       "разделяются знаком «;», табуляцией или пробелами\n"},
      {tmp / "step.txt", "[error] Строка 4: шаг по X не постоянен\n"},
      {tmp / "empty.txt", "[error] В файле нет чисел\n"},
      {tmp / "down.txt", "[error] Строка 2: X не возрастает\n"},
      {tmp / "one.txt", "[error] В файле меньше двух точек\n"},
      {tmp / "missing.txt", "[error] Не удалось прочитать файл " + tmp / "missing.txt" + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto r =
        RunTool({"run", "--data", c.file, "--separator", ",", "--journal", tmp / "j.txt"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    // The cases share one journal path, so this must hold after each of them: a refused file
    // leaves no journal behind.
    EXPECT_FALSE(std::filesystem::exists(tmp / "j.txt"));
  }
}

// A FIFO is opened once: its table gives the journal of the same file, and a
// refusal names its line.
TEST(BatchRunData, AFifoIsReadAsItsFile) {
  ScratchDir tmp;
  std::string text = "t;U\n";
  // X runs from 0.000 to 1.000 in steps of 0.025, which three decimals write exactly. With fewer,
  // the rounded steps would no longer be equal.
  for (int i = 0; i <= 40; ++i) text += Line("%.3Lf;%.4Lf\n", i * 0.025L, (i % 7) * 0.125L - 0.3L);
  PutBytes(tmp / "xy.txt", text);
  const auto file = RunTool({"run", "--data", tmp / "xy.txt"});
  ASSERT_EQ(file.rc, 0) << file.err;
  {
    // A FIFO's bytes can be read only once, and opening it again could wait forever for a writer.
    // The timeout turns such a hang into a failed comparison.
    TFifoWriter writer(tmp / "xy.fifo", text);
    ExpectSameResult(file, RunTool({"run", "--data", tmp / "xy.fifo"}, "timeout 30 env "));
  }
  // The step is 1 up to X = 4 and 1.5 at the sixth line, the one the box must name, even though
  // the step after it is 1 again.
  TFifoWriter writer(tmp / "step.fifo", "0 1\n1 2\n2 3\n3 4\n4 5\n5.5 6\n6.5 7\n");
  const auto r = RunTool({"run", "--data", tmp / "step.fifo"}, "timeout 30 env ");
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "[error] Строка 6: шаг по X не постоянен\n");
}

// A stream without end is refused when its line outgrows the room under the
// address-space limit, with one box.
TEST(BatchRunData, DevZeroIsRefusedForMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "address-space limits do not hold under a sanitizer's runtime";
#endif
  // The zeros contain no line end, so the first line grows until memory runs out. prlimit takes
  // its limit in bytes, here about 1.5 GB, and the timeout ends a run that would read on.
  const auto r = RunTool({"run", "--data", "/dev/zero"}, "timeout 60 prlimit --as=1500000000 env ");
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "[error] Недостаточно памяти для выполнения операции\n");
}

}  // namespace
