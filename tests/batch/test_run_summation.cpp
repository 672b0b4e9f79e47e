// fourier-batch run --summation: the partial sums give today's journal byte
// for byte, the other methods tame the overshoot of a square wave, and the
// option's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/textfile.h"
#include "batch_tool.h"

namespace {

const char* const kApproxHeading = "=== ТАБЛИЦА АППРОКСИМАЦИИ РЯДОМ ФУРЬЕ ===";

// The largest series value (the fourth column) of the approximation table.
long double LargestSeriesValue(const std::string& journal) {
  // The rows start after the first empty line below the heading and end at the next one. If the
  // heading is missing, i runs past the end, no row is read and the row check below fails.
  const std::vector<std::string> lines = SplitLines(journal);
  std::size_t i = 0;
  while (i < lines.size() && lines[i] != kApproxHeading) ++i;
  while (i < lines.size() && !lines[i].empty()) ++i;
  // The start value is also the result when there are no rows, and it lies below every limit the
  // tests compare with.
  long double top = -1;
  std::size_t rows = 0;
  for (++i; i < lines.size() && !lines[i].empty(); ++i, ++rows) {
    // Each strtold call goes on where the previous one stopped, so v[3] is the fourth number of
    // the row. It expects a decimal point in the C locale, which is why kSquareWave asks for the
    // separator ".".
    const char* p = lines[i].c_str();
    char* end = nullptr;
    long double v[4] = {};
    for (long double& x : v) {
      x = std::strtold(p, &end);
      p = end;
    }
    top = std::max(top, v[3]);
  }
  // The count is the --points value of kSquareWave, so this helper only suits journals of runs
  // built from it. A table cut short cannot pass unnoticed.
  EXPECT_EQ(rows, 4097u);
  return top;
}

// The tests copy this list and append their own options. Sign(Sin(X)) jumps between -1 and 1, and
// 64 harmonics cannot follow the jump without ringing.
const std::vector<std::string> kSquareWave = {"run",      "--formula",   "Sign(Sin(X))",
                                              "--points", "4097",        "--harmonics",
                                              "64",       "--separator", "."};

TEST(BatchRunSummation, PartialGivesTodaysJournalByteForByte) {
  ScratchDir dir;
  for (const char* path : {"direct", "spectral"}) {
    SCOPED_TRACE(path);
    std::vector<std::string> plain = kSquareWave, partial = kSquareWave;
    // Each run gets its own file, so a journal left by another run cannot stand in for one that
    // was not written.
    const std::string plainFile = dir / (std::string(path) + "-plain.txt");
    const std::string partialFile = dir / (std::string(path) + "-partial.txt");
    plain.insert(plain.end(), {"--path", path, "--journal", plainFile});
    partial.insert(partial.end(),
                   {"--path", path, "--journal", partialFile, "--summation", "partial"});
    const auto a = RunTool(plain);
    const auto b = RunTool(partial);
    ASSERT_EQ(a.rc, 0) << a.err;
    ASSERT_EQ(b.rc, 0) << b.err;
    EXPECT_EQ(b.err, "");
    EXPECT_EQ(a.out, b.out);
    const std::string bytes = ReadBytes(plainFile);
    // Two missing or empty files could compare equal, so the reference must have content first.
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, ReadBytes(partialFile));
    // Partial sums of a wave of height 1 peak near 1.179 beside a jump (the Gibbs effect), however
    // many harmonics are taken. Passing 1.17 proves that the overshoot the other methods must
    // reduce is there.
    EXPECT_GT(LargestSeriesValue(a.out), 1.17L);
  }
  // Without --harmonics the partial sums are the default as well.
  const auto a = RunTool({"run", "--function", "10"});
  const auto b = RunTool({"run", "--function", "10", "--summation", "partial"});
  EXPECT_EQ(b.rc, 0);
  EXPECT_EQ(a.out, b.out);
}

TEST(BatchRunSummation, FactorsTameTheOvershootOfASquareWave) {
  // Fejer means never exceed the function's maximum, here 1, so that limit only leaves half a unit
  // of the sixth decimal: 1.000000 passes and 1.000001 fails. The other two methods may still
  // overshoot a little.
  const struct {
    const char* method;
    long double high;  // the table shows the series to 6 decimals
  } cases[] = {{"fejer", 1.0000005L}, {"lanczos", 1.03L}, {"hann", 1.02L}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    std::vector<std::string> args = kSquareWave;
    args.insert(args.end(), {"--summation", c.method});
    const auto r = RunTool(args);
    ASSERT_EQ(r.rc, 0) << r.err;
    const long double top = LargestSeriesValue(r.out);
    EXPECT_LE(top, c.high);
    // The lower bound catches a series that was flattened or left at zero, which the upper limit
    // alone would accept.
    EXPECT_GT(top, 0.9L);
  }
}

// A series other than the whole partial sums is named where the window's
// study names it: the heading of its section, an empty line and the heading
// right before the approximation table, in the printed journal and in the
// journal file, whose Windows-1251 spells every name without a loss. The
// partial sums up to NHarm (1024 here) add nothing.
TEST(BatchRunSummation, TheJournalNamesTheTruncationAndTheMethod) {
  const char* const kCoeffHeading = "=== ТАБЛИЦА КОЭФФИЦИЕНТОВ РЯДА ФУРЬЕ ===";
  const struct {
    std::vector<std::string> args;
    const char* heading;  // nullptr: the journal of the whole series
  } cases[] = {
      {{"--harmonics", "64", "--summation", "lanczos"},
       "=== РЯД ФУРЬЕ ДО ГАРМОНИКИ M = 64, СУММИРОВАНИЕ: Ланцош (сигма-множители) ==="},
      {{"--harmonics", "64", "--summation", "fejer"},
       "=== РЯД ФУРЬЕ ДО ГАРМОНИКИ M = 64, СУММИРОВАНИЕ: Фейер ==="},
      {{"--harmonics", "1024", "--summation", "hann"},
       "=== РЯД ФУРЬЕ ДО ГАРМОНИКИ M = 1024, СУММИРОВАНИЕ: Приподнятый косинус ==="},
      {{"--harmonics", "10"}, "=== РЯД ФУРЬЕ ДО ГАРМОНИКИ M = 10 ==="},
      {{"--harmonics", "1024"}, nullptr},
      {{"--harmonics", "1024", "--summation", "partial"}, nullptr},
  };
  ScratchDir dir;
  const std::vector<std::string> base = {"run", "--formula", "Sign(Sin(X))", "--points", "4097"};
  const auto whole = RunTool(base);
  ASSERT_EQ(whole.rc, 0) << whole.err;
  const std::vector<std::string> wholeLines = SplitLines(whole.out);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + (c.args.size() > 2 ? c.args[3] : ""));
    std::vector<std::string> args = base;
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string file = dir / "j.txt";
    args.insert(args.end(), {"--journal", file});
    const auto r = RunTool(args);
    ASSERT_EQ(r.rc, 0) << r.err;
    const std::vector<std::string> lines = SplitLines(r.out);
    if (!c.heading) {
      EXPECT_EQ(r.out, whole.out);
    } else {
      // The whole run's journal up to its approximation table, then the
      // section's empty line and heading, then the table.
      const auto approx = std::find(wholeLines.begin(), wholeLines.end(), kApproxHeading);
      ASSERT_NE(approx, wholeLines.end());
      const auto before = static_cast<std::size_t>(approx - wholeLines.begin()) - 1;
      ASSERT_GT(lines.size(), before + 3);
      const auto coeff = std::find(lines.begin(), lines.end(), kCoeffHeading);
      ASSERT_NE(coeff, lines.end());
      EXPECT_TRUE(std::equal(lines.begin(), coeff + 1, wholeLines.begin()));
      EXPECT_EQ(lines[before], "");
      EXPECT_EQ(lines[before + 1], c.heading);
      EXPECT_EQ(lines[before + 2], "");
      EXPECT_EQ(lines[before + 3], kApproxHeading);
    }
    // The file is the printed journal in Windows-1251, and reads back whole.
    std::string crlf;
    for (const std::string& line : lines) crlf += line + "\r\n";
    const std::string bytes = ReadBytes(file);
    EXPECT_EQ(fa::base::Cp1251ToUtf8(bytes), crlf);
    EXPECT_EQ(bytes.find('?'), std::string::npos);
  }
}

TEST(BatchRunSummation, RefusedUsage) {
  // A repeated option is refused even when both values agree. "fejer" needs --harmonics, whereas
  // "partial" is accepted without it in the test above.
  const struct {
    std::vector<std::string> args;
    const char* why;
  } cases[] = {
      {{"--summation", "fejer"}, "--summation needs --harmonics M"},
      {{"--summation", "cesaro", "--harmonics", "5"}, "unknown summation: cesaro"},
      {{"--summation", "hann", "--summation", "hann", "--harmonics", "5"},
       "--summation given more than once"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args = {"run", "--function", "10"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = RunTool(args);
    EXPECT_EQ(r.rc, 2);
    EXPECT_EQ(r.out, "");
    // Only the start of the error output is compared, so text after the first line may change
    // freely.
    EXPECT_EQ(r.err.rfind(std::string("fourier-batch run: ") + c.why + "\n", 0), 0u) << r.err;
  }
}

}  // namespace
