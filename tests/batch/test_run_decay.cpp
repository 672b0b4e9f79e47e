// fourier-batch run --decay and the study of a summation method: the decay
// lines right after the coefficient table with every report and nothing else
// changed, one study shared with the table files, the table of the method
// chosen, and a run without coefficients.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/textfile.h"
#include "batch_tool.h"

namespace {

const char* const kCoeffHeading = "=== ТАБЛИЦА КОЭФФИЦИЕНТОВ РЯДА ФУРЬЕ ===";
const char* const kReading =
    "Скачок продолженной функции даёт p около 1 (q около 0), скачок её производной — p около 2 "
    "(q около 1)";

// The index of the line after the coefficient table: its heading, three more
// lines, an empty one, then the rows up to the next empty line or the end.
std::size_t AfterCoeffTable(const std::vector<std::string>& lines) {
  std::size_t i = 0;
  while (i < lines.size() && lines[i] != kCoeffHeading) ++i;
  for (i += 4; i < lines.size() && !lines[i].empty(); ++i) {
  }
  return i;
}

// x^2 on the window's interval, 257 points: the lines as a student reads them,
// inserted and nothing else changed, with the approximation table after them
// (errors), at the end (none), or not at all (sums: the journal is the sums
// alone); the journal file holds what standard output shows.
TEST(BatchRunDecay, LinesFollowTheCoefficientTableWithEveryReport) {
  const std::vector<std::string> lines{"Спад амплитуд: Cn ~ n^(-p), p = 1:98",
                                       "Спад ошибки: Emax ~ M^(-q), q = 0:97", kReading};
  for (const char* report : {"errors", "none", "sums"}) {
    SCOPED_TRACE(report);
    ScratchDir tmp;
    const std::vector<std::string> args{"run", "--formula", "X*X",        "--points",
                                        "257", "--report",  report,       "--separator",
                                        ":",   "--journal", tmp / "j.txt"};
    const TToolResult plain = RunTool(args);
    std::vector<std::string> withDecay = args;
    withDecay.push_back("--decay");
    const TToolResult decay = RunTool(withDecay);
    ASSERT_EQ(plain.rc, 0) << plain.err;
    ASSERT_EQ(decay.rc, 0) << decay.err;
    EXPECT_EQ(decay.err, "");
    std::vector<std::string> expected = SplitLines(plain.out);
    if (std::string(report) != "sums") {
      const std::size_t at = AfterCoeffTable(expected);
      ASSERT_EQ(at, 5 + 257 + 5 + 65u);
      expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), lines.begin(),
                      lines.end());
    }
    EXPECT_EQ(SplitLines(decay.out), expected);
    std::string crlf;
    for (const std::string& l : expected) crlf += l + "\r\n";
    EXPECT_EQ(ReadBytes(tmp / "j.txt"), fa::base::Utf8ToCp1251(crlf));
  }
}

// One study for the lines and the files: the table files are today's with or
// without --decay; with a method, the table is the weighted series' (its row
// of M = 64 is the largest error of the run truncated there with that method),
// and --decay reads the errors of that table.
TEST(BatchRunDecay, TablesOfTheMethodChosenAndSharedWithTheLines) {
  ScratchDir tmp;
  const std::vector<std::string> base{"run", "--formula", "X*X", "--points", "4097"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> a = base;
    a.insert(a.end(), extra.begin(), extra.end());
    return RunTool(a);
  };
  ASSERT_EQ(with({"--convergence", tmp / "p.txt", "--convergence-csv", tmp / "p.csv"}).rc, 0);
  const TToolResult partial = with({"--decay", "--convergence", tmp / "pd.txt", "--convergence-csv",
                                    tmp / "pd.csv", "--report", "none"});
  ASSERT_EQ(partial.rc, 0) << partial.err;
  EXPECT_EQ(ReadBytes(tmp / "pd.txt"), ReadBytes(tmp / "p.txt"));
  EXPECT_EQ(ReadBytes(tmp / "pd.csv"), ReadBytes(tmp / "p.csv"));
  const std::vector<std::string> out = SplitLines(partial.out);
  EXPECT_EQ(out[AfterCoeffTable(out) - 3], "Спад амплитуд: Cn ~ n^(-p), p = 1.99");
  EXPECT_EQ(out[AfterCoeffTable(out) - 2], "Спад ошибки: Emax ~ M^(-q), q = 1.01");

  const TToolResult fejer =
      with({"--harmonics", "64", "--summation", "fejer", "--decay", "--convergence", tmp / "f.txt",
            "--convergence-csv", tmp / "f.csv"});
  ASSERT_EQ(fejer.rc, 0) << fejer.err;
  std::vector<std::string> table = SplitLines(ReadBytes(tmp / "f.txt"));
  ASSERT_EQ(table.size(), SplitLines(ReadBytes(tmp / "p.txt")).size());
  EXPECT_NE(ReadBytes(tmp / "f.txt"), ReadBytes(tmp / "p.txt"));
  std::string emax64;
  for (std::string& row : table) {
    row.pop_back();  // the CR
    if (row.rfind("64\t", 0) == 0) emax64 = row.substr(3, row.rfind('\t') - 3);
  }
  const std::vector<std::string> lines = SplitLines(fejer.out);
  std::string journalEmax;
  for (const std::string& l : lines)
    if (l.rfind("Макс.абс.ошибка       = ", 0) == 0) journalEmax = l.substr(l.find("= ") + 2);
  ASSERT_FALSE(emax64.empty());
  EXPECT_EQ(emax64, journalEmax);
  // Fejer's means of x^2 converge as 1/M too, more slowly at first.
  const std::string qLine = lines[AfterCoeffTable(lines) - 2];
  EXPECT_EQ(qLine.rfind("Спад ошибки: Emax ~ M^(-q), q = 0.", 0), 0u) << qLine;
  const std::vector<std::string> csv = SplitLines(ReadBytes(tmp / "f.csv"));
  EXPECT_EQ(csv.size(), table.size());
}

// A run of five points computes no coefficients: nothing to estimate, and
// the table files are refused as before.
TEST(BatchRunDecay, RunWithoutCoefficientsEstimatesNothing) {
  const TToolResult r = RunTool({"run", "--formula", "X*X", "--points", "5", "--decay"});
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::vector<std::string> lines = SplitLines(r.out);
  const std::size_t at = AfterCoeffTable(lines);
  ASSERT_GE(at, 3u);
  EXPECT_EQ(lines[at - 3], "Спад амплитуд: Cn ~ n^(-p), p не оценивается");
  EXPECT_EQ(lines[at - 2], "Спад ошибки: Emax ~ M^(-q), q не оценивается");
  EXPECT_EQ(lines[at - 1], kReading);
  EXPECT_NE(RunTool({"run", "--help"}).out.find("--decay"), std::string::npos);
}

// A study that fails (Emax * 100 overflows) shows its box once: the journal
// goes without the lines, no table is written, and the run ends with 1.
TEST(BatchRunDecay, FailingStudyLeavesTheJournalAsItWas) {
  ScratchDir tmp;
  const std::vector<std::string> args{"run",      "--formula", "1E4931*Sign(Sin(X))",
                                      "--points", "33",        "--method",
                                      "none",     "--report",  "none"};
  const TToolResult plain = RunTool(args);
  ASSERT_EQ(plain.rc, 0) << plain.err;
  std::vector<std::string> withDecay = args;
  withDecay.insert(withDecay.end(), {"--decay", "--convergence", tmp / "conv.txt"});
  const TToolResult r = RunTool(withDecay);
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "[error] Floating point overflow\n");
  EXPECT_EQ(r.out, plain.out);
  EXPECT_FALSE(std::filesystem::exists(tmp / "conv.txt"));
}

}  // namespace
