// fourier-batch run --harmonics and --convergence: the truncated series in the
// journal against a series summed here from the tabulated values, the whole
// series byte for byte, the convergence table and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "batch_tool.h"
#include "common/processor_scope.h"

namespace {

constexpr long double kPi = 3.14159265358979323846264338327950288L;

// The numbers of a table row: "  12   0.5   ..." -> {12, 0.5, ...}.
std::vector<long double> Numbers(const std::string& line) {
  std::vector<long double> v;
  const char* p = line.c_str();
  char* end = nullptr;
  for (;;) {
    const long double x = std::strtold(p, &end);
    if (end == p) break;
    v.push_back(x);
    p = end;
  }
  return v;
}

// The rows of the table whose heading line is `heading`: from the line after
// the first empty line below it to the next empty line.
std::vector<std::vector<long double>> TableAfter(const std::vector<std::string>& lines,
                                                 const std::string& heading) {
  std::vector<std::vector<long double>> rows;
  std::size_t i = 0;
  while (i < lines.size() && lines[i] != heading) ++i;
  while (i < lines.size() && !lines[i].empty()) ++i;
  for (++i; i < lines.size() && !lines[i].empty(); ++i) rows.push_back(Numbers(lines[i]));
  return rows;
}

const char* const kFuncHeading = "=== ТАБЛИЦА ЗНАЧЕНИЙ ПОРОЖДАЮЩЕЙ ФУНКЦИИ ===";
const char* const kApproxHeading = "=== ТАБЛИЦА АППРОКСИМАЦИИ РЯДОМ ФУРЬЕ ===";

std::string LineStarting(const std::vector<std::string>& lines, const std::string& head) {
  for (const auto& l : lines)
    if (l.rfind(head, 0) == 0) return l.substr(head.size());
  return "";
}

TEST(BatchRunStudy, TruncationAtTheLastHarmonicGivesTheNormalJournal) {
  for (const char* sep : {",", ":"}) {
    for (const char* method : {"trapezoid", "simpson"}) {
      SCOPED_TRACE(std::string(sep) + method);
      const auto whole =
          RunTool({"run", "--function", "10", "--separator", sep, "--method", method});
      const auto cut = RunTool(
          {"run", "--function", "10", "--separator", sep, "--method", method, "--harmonics", "64"});
      EXPECT_EQ(cut.rc, 0);
      EXPECT_EQ(cut.err, "");
      EXPECT_EQ(cut.out, whole.out);
    }
  }
}

TEST(BatchRunStudy, TruncatedApproximationIsTheSumOfHarmonicsZeroToM) {
  // Sin(X) on [0, 1]: its periodic extension jumps, so every harmonic counts.
  const auto r = RunTool(
      {"run", "--function", "10", "--xb", "0", "--xe", "1", "--points", "201", "--harmonics", "7"});
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::vector<std::string> lines = SplitLines(r.out);
  const auto func = TableAfter(lines, kFuncHeading);
  const auto approx = TableAfter(lines, kApproxHeading);
  ASSERT_EQ(func.size(), 201u);
  ASSERT_EQ(approx.size(), 201u);

  // Trapezoid coefficients of the tabulated values, then the series of
  // harmonics 0..7, all written out here.
  const std::size_t a = func.size() - 1;
  const long double w = 2 * kPi / (func[a][1] - func[0][1]);
  auto coefficient = [&](int n, bool sine) {
    long double s = 0;
    for (std::size_t j = 0; j <= a; ++j) {
      const long double t = n * w * func[j][1];
      const long double term = func[j][2] * (sine ? sinl(t) : cosl(t));
      s += (j == 0 || j == a) ? term / 2 : term;
    }
    return (n == 0 ? 1.0L : 2.0L) * s / static_cast<long double>(a);
  };
  std::vector<long double> an(8), bn(8);
  for (int n = 0; n <= 7; ++n) {
    an[n] = n == 0 ? 0 : coefficient(n, true);
    bn[n] = coefficient(n, false);
  }
  for (std::size_t i = 0; i < approx.size(); ++i) {
    const long double x = func[i][1];
    long double s = bn[0];
    for (int n = 1; n <= 7; ++n) s += an[n] * sinl(n * w * x) + bn[n] * cosl(n * w * x);
    ASSERT_EQ(approx[i].size(), 5u);
    EXPECT_NEAR(double(approx[i][3]), double(s), 6e-7) << i;                // "%12.6f"
    EXPECT_NEAR(double(approx[i][4]), double(s - func[i][2]), 1e-14) << i;  // "%22.16f"
  }
  // Seven harmonics leave an error of the size of the jump at the ends.
  EXPECT_GT(std::stold(LineStarting(lines, "Макс.абс.ошибка       = ")), 0.4L);
}

TEST(BatchRunStudy, HarmonicCountIsTypedAsTheOtherNumbers) {
  const auto two = RunTool({"run", "--function", "10", "--separator", ",", "--harmonics", "2"});
  const auto half = RunTool({"run", "--function", "10", "--separator", ",", "--harmonics", "2,5"});
  EXPECT_EQ(half.rc, 0);
  EXPECT_EQ(half.out, two.out);  // rounded half to even, as the point count

  struct Refusal {
    const char* text;
    const char* box;
  };
  for (const Refusal c :
       {Refusal{"65", "[plain] Недопустимое число гармоник ... \\nДопустимо от 0 до 64\n"},
        Refusal{"-1", "[plain] Недопустимое число гармоник ... \\nДопустимо от 0 до 64\n"},
        Refusal{"пять", "[plain] НЕ МОГУ ПРЕОБРАЗОВАТЬ В ЦИФРУ\n"}}) {
    SCOPED_TRACE(c.text);
    ScratchDir tmp;
    const auto r = RunTool(
        {"run", "--function", "10", "--harmonics", c.text, "--convergence", tmp / "conv.txt"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, c.box);
    EXPECT_EQ(SplitLines(r.out).size(), 5u + 257u);  // the function table, then the run ended
    EXPECT_FALSE(std::filesystem::exists(tmp / "conv.txt"));
  }
}

TEST(BatchRunStudy, ConvergenceTableEndsWithTheRunsLargestError) {
  struct Case {
    const char* points;
    std::size_t rows;
    const char* lastM;
  };
  for (const Case c : {Case{"257", 65, "64"}, Case{"4097", 256, "1024"}}) {
    SCOPED_TRACE(c.points);
    ScratchDir tmp;
    const auto r = RunTool({"run", "--function", "0", "--points", c.points, "--separator", ":",
                            "--convergence", tmp / "conv.txt"});
    ASSERT_EQ(r.rc, 0) << r.err;
    const std::string bytes = ReadBytes(tmp / "conv.txt");
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    std::vector<std::string> table = SplitLines(bytes);
    for (auto& l : table) l.pop_back();  // the CR
    ASSERT_EQ(table.size(), c.rows + 1);
    EXPECT_EQ(table[0], "M\tEmax\tErms");
    EXPECT_EQ(table[1].substr(0, 2), "0\t");
    const std::string& last = table.back();
    const std::size_t tab1 = last.find('\t'), tab2 = last.rfind('\t');
    EXPECT_EQ(last.substr(0, tab1), c.lastM);
    const std::string emax = last.substr(tab1 + 1, tab2 - tab1 - 1);
    EXPECT_NE(emax.find(':'), std::string::npos);  // the separator in use
    EXPECT_EQ(emax, LineStarting(SplitLines(r.out), "Макс.абс.ошибка       = "));
  }
}

TEST(BatchRunStudy, ConvergenceTableFailuresAndEarlyEnd) {
  ScratchDir tmp;
  const std::string missing = tmp / "no-such-folder/conv.txt";
  const auto r = RunTool({"run", "--function", "10", "--report", "none", "--convergence", missing});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "[error] Ошибка при сохранении файла: \\n" + missing + "\n");

  // A run that ends early writes no table.
  const auto early =
      RunTool({"run", "--function", "10", "--points", "1", "--convergence", tmp / "conv.txt"});
  EXPECT_EQ(early.rc, 1);
  EXPECT_FALSE(std::filesystem::exists(tmp / "conv.txt"));
}

TEST(BatchRunStudy, StudyFailsWhereTheRunsStatisticsFail) {
  // Without sums the series is 0 and the errors are the function's values:
  // an infinite one (ArcSec at 0) makes Emax / Ymax of two infinities, a huge
  // one overflows Emax * 100. The statistics of "--report errors" end the run
  // there; the study of the same run must not print INF rows and succeed.
  ScratchDir tmp;
  const std::vector<std::vector<std::string>> runs = {
      {"--function", "19", "--xb", "-3", "--xe", "3", "--points", "7", "--method", "none"},
      {"--formula", "1E4931*Sign(Sin(X))", "--points", "33", "--method", "none"},
  };
  for (const auto& base : runs) {
    SCOPED_TRACE(base[1]);
    std::vector<std::string> withErrors = {"run"};
    withErrors.insert(withErrors.end(), base.begin(), base.end());
    withErrors.insert(withErrors.end(), {"--report", "errors"});
    const auto reference = RunTool(withErrors);
    ASSERT_EQ(reference.rc, 1);
    ASSERT_TRUE(reference.err.starts_with("[error] Invalid") ||
                reference.err.starts_with("[error] Floating point overflow"))
        << reference.err;
    for (const char* report : {"none", "sums"}) {
      SCOPED_TRACE(report);
      std::vector<std::string> args = {"run"};
      args.insert(args.end(), base.begin(), base.end());
      args.insert(args.end(), {"--report", report, "--convergence", tmp / "conv.txt"});
      const auto r = RunTool(args);
      EXPECT_EQ(r.rc, 1);
      EXPECT_EQ(r.err, reference.err);
      EXPECT_FALSE(std::filesystem::exists(tmp / "conv.txt"));
    }
  }
}

TEST(BatchRunStudy, StudyThatCannotFitIsRefusedBeforeItStarts) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "address-space limits do not hold under a sanitizer's runtime";
#endif
  // 600 MB of address space: room for the run of 1,048,577 points, not for
  // its study on top of it (its arrays are counted before it starts).
  // On two processors, as the room was chosen for (each more worker thread
  // is counted with its stack and heap arena).
  const ProcessorScope two(2);
  ScratchDir tmp;
  const std::string limit = "ulimit -v 614400; ";
  const auto run =
      RunTool({"run", "--function", "10", "--points", "1048577", "--report", "none"}, limit);
  EXPECT_EQ(run.rc, 0) << run.err;
  const auto study = RunTool({"run", "--function", "10", "--points", "1048577", "--report", "none",
                              "--convergence", tmp / "conv.txt"},
                             limit);
  EXPECT_EQ(study.rc, 1);
  EXPECT_EQ(study.out, run.out);
  EXPECT_EQ(study.err, "[error] Недостаточно памяти для выполнения операции\n");
  EXPECT_FALSE(std::filesystem::exists(tmp / "conv.txt"));
}

TEST(BatchRunStudy, HelpNamesTheStudyOptions) {
  const auto help = RunTool({"run", "--help"});
  for (const char* opt : {"--harmonics TEXT", "--convergence FILE", "--graph-spectrum FILE",
                          "--graph-convergence FILE"})
    EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
}

}  // namespace
