// fourier-batch run --extension: the periodic series is today's journal byte
// for byte; the even and odd extensions name themselves in the journal's first
// heading, hold (N - 1) div 2 harmonics and agree on both paths.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "batch_tool.h"

namespace {

const std::filesystem::path kGolden =
    std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "bench" / "golden";

TEST(BatchRunExtension, PeriodicIsTodaysJournalByteForByte) {
  const struct {
    std::vector<std::string> args;
    const char* golden;
  } cases[] = {
      {{"--separator", ","}, "run-function10.txt"},
      {{"--separator", ",", "--extension", "periodic"}, "run-function10.txt"},
      {{"--separator", ",", "--method", "simpson", "--report", "sums"},
       "run-function10-simpson-sums.txt"},
      {{"--separator", ",", "--method", "simpson", "--report", "sums", "--extension", "periodic"},
       "run-function10-simpson-sums.txt"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"run", "--function", "10"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args.back());
    const auto r = RunTool(args);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string golden = ReadBytes(kGolden / c.golden);
    ASSERT_FALSE(golden.empty());
    EXPECT_TRUE(r.out == golden);
  }
}

// The coefficient rows (n, An, Bn) of an "--coeff an-bn" journal.
std::vector<std::vector<double>> CoefficientRows(const std::string& journal) {
  const std::vector<std::string> lines = SplitLines(journal);
  std::size_t i = 0;
  while (i < lines.size() && lines[i] != "=== ТАБЛИЦА КОЭФФИЦИЕНТОВ РЯДА ФУРЬЕ ===") ++i;
  std::vector<std::vector<double>> rows;
  for (i += 4; i < lines.size() && !lines[i].empty(); ++i) {
    double n = 0, a = 0, b = 0;
    EXPECT_EQ(std::sscanf(lines[i].c_str(), "%lf %lf %lf", &n, &a, &b), 3) << lines[i];
    rows.push_back({n, a, b});
  }
  return rows;
}

TEST(BatchRunExtension, HalfRangeRunsNameTheirExtensionAndAgreeOnBothPaths) {
  const struct {
    const char* extension;
    const char* heading;
    int column;  // the coefficient column the series fills (1 An, 2 Bn)
  } cases[] = {
      {"even",
       "=== ТАБЛИЦА ЗНАЧЕНИЙ ПОРОЖДАЮЩЕЙ ФУНКЦИИ, ПРОДОЛЖЕНИЕ: чётное (ряд по косинусам) ===", 2},
      {"odd",
       "=== ТАБЛИЦА ЗНАЧЕНИЙ ПОРОЖДАЮЩЕЙ ФУНКЦИИ, ПРОДОЛЖЕНИЕ: нечётное (ряд по синусам) ===", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension);
    std::vector<std::vector<double>> rows[2];
    int k = 0;
    for (const char* path : {"direct", "spectral"}) {
      const auto r =
          RunTool({"run", "--function", "0", "--xb", "0", "--xe", "2", "--points", "1001",
                   "--coeff", "an-bn", "--extension", c.extension, "--path", path});
      ASSERT_EQ(r.rc, 0) << r.err;
      const std::vector<std::string> lines = SplitLines(r.out);
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines[0], c.heading);
      EXPECT_EQ(lines[1], "    Шаг (по X) вычислений функции = 0.002");
      rows[k] = CoefficientRows(r.out);
      ASSERT_EQ(rows[k].size(), 501u);  // NHarm = 1000 div 2
      ++k;
    }
    for (std::size_t n = 0; n < rows[0].size(); ++n) {
      EXPECT_EQ(rows[0][n][3 - c.column], 0) << n;  // the other column
      EXPECT_NEAR(rows[0][n][c.column], rows[1][n][c.column], 2e-16) << n;
    }
  }
}

TEST(BatchRunExtension, HelpNamesTheOption) {
  const auto help = RunTool({"run", "--help"});
  EXPECT_NE(help.out.find("--extension periodic|even|odd"), std::string::npos);
}

// X on [0, 1]: its periodic extension jumps (amplitudes fall as 1/n), its
// even extension only bends (as 1/n^2), and the largest error then falls as
// 1/M; what --decay states for each, on both paths.
TEST(BatchRunExtension, DecayTellsTheJumpFromTheKink) {
  const struct {
    const char* extension;
    const char* path;
    const char* p;
    const char* q;
  } cases[] = {
      {"periodic", "direct", "p = 1.01", "q = 0.00"},
      {"periodic", "spectral", "p = 1.01", "q = 0.00"},
      {"even", "direct", "p = 1.99", "q = 1.00"},
      {"even", "spectral", "p = 1.99", "q = 1.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.extension) + " " + c.path);
    const auto r = RunTool({"run", "--formula", "X", "--xb", "0", "--xe", "1", "--points", "4097",
                            "--report", "none", "--coeff", "none", "--decay", "--extension",
                            c.extension, "--path", c.path});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.out.find(std::string("Спад амплитуд: Cn ~ n^(-p), ") + c.p + "\n"),
              std::string::npos)
        << r.out.substr(r.out.size() > 600 ? r.out.size() - 600 : 0);
    EXPECT_NE(r.out.find(std::string("Спад ошибки: Emax ~ M^(-q), ") + c.q + "\n"),
              std::string::npos);
  }
}

}  // namespace
