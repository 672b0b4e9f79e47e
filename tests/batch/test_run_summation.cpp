// fourier-batch run --summation: the partial sums give today's journal byte
// for byte, the other methods tame the overshoot of a square wave, and the
// option's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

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
