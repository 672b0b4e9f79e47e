// fourier-batch run, through the built binary.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "batch_tool.h"
#include "base/textfile.h"

using namespace fa::base;

namespace {

// The doubled backslash stands for two characters, a backslash and an n: the tool prints a line
// break inside a message that way, so one message takes one line of standard error. Only the last
// \n is a real line end.
const char* const kSingularLine =
    "[info] Обнаружена особая точка ... \\nПостроение табличной функции невозможно\n";

// Index of the first line equal to text, or -1.
long Find(const std::vector<std::string>& lines, const std::string& text) {
  // Whole lines are compared, so a title with extra blanks is not found. Callers assert on the
  // result before casting it to an unsigned index, since -1 would become a huge number.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == text) return static_cast<long>(i);
  return -1;
}

// Number of consecutive lines from `from` that match re.
std::size_t CountRows(const std::vector<std::string>& lines, std::size_t from,
                      const std::regex& re) {
  // The bound is tested before the line is read, so a start past the end gives 0. regex_match must
  // cover the whole line, which makes a blank line or a title end the count.
  std::size_t n = 0;
  while (from + n < lines.size() && std::regex_match(lines[from + n], re)) ++n;
  return n;
}

// The row patterns expect a decimal comma, so the tests that use them pass --separator ",":
// without it the tool, run under the C locale, prints a point. A row holding INF does not match.
const std::regex kFuncRow(R"( *\d+   +-?\d+,\d{16}   +-?\d+,\d{16})");
// Differs from the function row in the gap after the index: at least two blanks here, at least
// three there.
const std::regex kCoeffRow(R"( *\d+  +-?\d+,\d{16}   +-?\d+,\d{16})");
// Three columns with 6 decimals, then one with 16.
const std::regex kApproxRow(
    R"( *\d+   +-?\d+,\d{6}   +-?\d+,\d{6}   +-?\d+,\d{6}   +-?\d+,\d{16})");

TEST(BatchRun, DefaultRunPrintsFunctionCoefficientAndApproximationTables) {
  const auto r = RunTool({"run", "--function", "10", "--separator", ","});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.err, "");
  const auto lines = SplitLines(r.out);
  ASSERT_EQ(Find(lines, "=== ТАБЛИЦА ЗНАЧЕНИЙ ПОРОЖДАЮЩЕЙ ФУНКЦИИ ==="), 0);
  // The step shows the defaults: an interval 6,28318530717958 long cut into 256 parts by 257
  // points gives 0,0245436926061702.
  EXPECT_EQ(lines[1], "    Шаг (по X) вычислений функции = 0,0245436926061702");
  // Five lines come before the first row, so row i of this table is lines[5 + i]; other tests here
  // rely on the same offset.
  EXPECT_EQ(CountRows(lines, 5, kFuncRow), 257u);
  EXPECT_EQ(lines[5].substr(0, 30), "  0        -3,1415926535897900");

  const long coeff = Find(lines, "=== ТАБЛИЦА КОЭФФИЦИЕНТОВ РЯДА ФУРЬЕ ===");
  ASSERT_GT(coeff, 0);
  // Rows start four lines below the title. 256 intervals give harmonics 0 to 64, a quarter of the
  // intervals, hence 65 rows with the last at c0 + 64.
  const auto c0 = static_cast<std::size_t>(coeff) + 4;
  EXPECT_EQ(CountRows(lines, c0, kCoeffRow), 65u);
  EXPECT_EQ(lines[c0].substr(0, 4), "   0");
  EXPECT_EQ(lines[c0 + 64].substr(0, 4), "  64");

  const long approx = Find(lines, "=== ТАБЛИЦА АППРОКСИМАЦИИ РЯДОМ ФУРЬЕ ===");
  ASSERT_GT(approx, coeff);
  EXPECT_EQ(CountRows(lines, static_cast<std::size_t>(approx) + 4, kApproxRow), 257u);

  // Keeps the unsigned subtraction in the loop below from wrapping round. With the expected 600
  // lines it reads indices 595 to 599.
  ASSERT_GE(lines.size(), 5u);
  const char* const labels[] = {
      "Индекс макс.абс.ошиб. = ", "Макс.абс.ошибка       = ", "Средняя абс.ошибка    = ",
      "Дисперсия абс.ошибки  = ", "Прив.относит.ошибка   = "};
  for (std::size_t i = 0; i < 5; ++i) {
    const std::string& line = lines[lines.size() - 5 + i];
    EXPECT_EQ(line.rfind(labels[i], 0), 0u) << line;
  }
  // 262 is 5 heading lines and 257 rows; 70 is 65 coefficient rows and 5 other lines; 268 is 257
  // rows, 5 statistics and 6 other lines. The sum catches a stray line that the checks above would
  // pass over.
  EXPECT_EQ(lines.size(), 262u + 70u + 268u);
}

TEST(BatchRun, ReportStyles) {
  // One line of the sums report: the sum's name joined to the harmonic's number, then its value,
  // as in SSn0=...
  const std::regex sumLine(R"((SSn|MSn|SCs|MCs)\d+=.+)");
  const auto sums = RunTool({"run", "--function", "10", "--report", "sums"});
  EXPECT_EQ(sums.rc, 0);
  const auto lines = SplitLines(sums.out);
  ASSERT_EQ(lines.size(), 65u * 5);
  // Each harmonic takes five lines, four sums and a blank one: index 4 is the blank after n = 0,
  // and index 5 starts n = 1.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i % 5 == 4)
      EXPECT_EQ(lines[i], "");
    else
      EXPECT_TRUE(std::regex_match(lines[i], sumLine)) << lines[i];
  }

  // Leaves out the approximation table but not the other two: 262 + 70 = 332 lines. The second
  // title stands at 263, because one line parts the tables, and the rows fill 267 to 331, so the
  // last line of the output is a coefficient row.
  const auto none = RunTool({"run", "--function", "10", "--report", "none", "--separator", ","});
  EXPECT_EQ(none.rc, 0);
  const auto nl = SplitLines(none.out);
  ASSERT_EQ(nl.size(), 262u + 70u);
  EXPECT_EQ(nl[263], "=== ТАБЛИЦА КОЭФФИЦИЕНТОВ РЯДА ФУРЬЕ ===");
  EXPECT_TRUE(std::regex_match(nl.back(), kCoeffRow)) << nl.back();
}

TEST(BatchRun, PointCountIsRoundedHalfToEven) {
  // 256,5 lies halfway between two whole numbers and goes to the even one, 256. Rounding halves up
  // would give 257 points and a last harmonic of 64.
  const auto r = RunTool(
      {"run", "--function", "10", "--points", "256,5", "--separator", ",", "--report", "none"});
  EXPECT_EQ(r.rc, 0);
  const auto lines = SplitLines(r.out);
  EXPECT_EQ(CountRows(lines, 5, kFuncRow), 256u);
  // 255 intervals: the highest harmonic is 63.
  EXPECT_EQ(lines.back().substr(0, 4), "  63");

  // 1,4 becomes a single point, which is not a usage error (status 2) but a run that fails with
  // status 1 and prints no table.
  const auto few = RunTool({"run", "--function", "10", "--points", "1,4", "--separator", ","});
  EXPECT_EQ(few.rc, 1);
  EXPECT_EQ(few.out, "");
  EXPECT_EQ(few.err, kSingularLine);
}

TEST(BatchRun, FailingFirstPointNamesXbThenSingularPoint) {
  ScratchDir tmp;
  // Both output files are asked for so that their absence afterwards means something.
  const auto r = RunTool({"run", "--function", "4", "--separator", ",", "--journal", tmp / "j.txt",
                          "--harvex", tmp / "h.txt"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "");
  // The whole of standard error is compared, so the order counts: first the message naming the
  // point, then the general one, and nothing after them.
  EXPECT_EQ(r.err, std::string("[info] Ошибка вычисления функции\\nпри X = -3,14159265358979\n") +
                       kSingularLine);
  // Nothing to save: no journal, no spectrum.
  EXPECT_FALSE(std::filesystem::exists(tmp / "j.txt"));
  EXPECT_FALSE(std::filesystem::exists(tmp / "h.txt"));
}

TEST(BatchRun, ConstantMeanPhaseInRadiansOrDegrees) {
  // Row 0 has the mean 1 in the amplitude column and π/2, or 90 degrees, as its phase. Columns are
  // aligned on the right: 90,... is one character longer than 1,57..., so it has one blank less
  // before it.
  const struct {
    bool degrees;
    const char* row0;
  } cases[] = {{false, "   0      1,0000000000000000       1,5707963267948966"},
               {true, "   0      1,0000000000000000      90,0000000000000000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    // --degrees takes no value, so the two cases differ in whether the option is there at all.
    const auto r = c.degrees ? RunTool({"run", "--function", "2", "--parm", "0", "--separator", ",",
                                        "--report", "none", "--degrees"})
                             : RunTool({"run", "--function", "2", "--parm", "0", "--separator", ",",
                                        "--report", "none"});
    EXPECT_EQ(r.rc, 0);
    const auto lines = SplitLines(r.out);
    const long coeff = Find(lines, "=== ТАБЛИЦА КОЭФФИЦИЕНТОВ РЯДА ФУРЬЕ ===");
    ASSERT_GT(coeff, 0);
    EXPECT_EQ(lines[static_cast<std::size_t>(coeff) + 4], c.row0);
  }
}

TEST(BatchRun, EngineFailureEndsRunAfterFunctionTable) {
  // ArcSec is +∞ at 0; with points only at whole numbers no other point fails.
  const auto r = RunTool({"run", "--function", "19", "--xb", "-3", "--xe", "3", "--points", "7"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "[error] Invalid floating point operation\n");
  const auto lines = SplitLines(r.out);
  // Five heading lines and seven rows, with nothing of the coefficient table after them: the
  // function table is already out when the failure ends the run.
  ASSERT_EQ(lines.size(), 5u + 7u);
  // The points are -3, -2 ... 3, so X = 0 is row 3, at index 5 + 3 = 8.
  EXPECT_NE(lines[8].find("INF"), std::string::npos) << lines[8];
}

TEST(BatchRun, FloatingPointFailuresEndTheRunWithTheFirstFailuresText) {
  struct Case {
    std::vector<std::string> args;
    const char* err;
  };
  // The intervals reach far outside the range of a double (about 1E-324 to 1,8E308), so these
  // cases need the tool to read and calculate in a wider type.
  const std::vector<Case> cases = {
      // n*Omega overflows; the sine of the infinite angle comes after it.
      {{"--function", "0", "--xb", "0", "--xe", "1E-4931", "--points", "9"},
       "[error] Floating point overflow\n"},
      {{"--function", "24", "--points", "1680", "--xb", "1E-4940", "--xe", "1E-4930"},
       "[error] Floating point overflow\n"},
      // The statistics: inf / inf for Erel, and a sum of |e| beyond the range.
      {{"--function", "25", "--points", "5", "--xb", "0", "--xe", "1"},
       "[error] Invalid floating point operation\n"},
      {{"--function", "19", "--points", "7", "--method", "none"},
       "[error] Invalid floating point operation\n"},
      {{"--function", "0", "--points", "5", "--xb", "-1E2466", "--xe", "1E2466"},
       "[error] Floating point overflow\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"run"};
    std::string shown;
    for (const auto& a : c.args) {
      args.push_back(a);
      shown += a + " ";
    }
    SCOPED_TRACE(shown);
    const auto r = RunTool(args);
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, c.err);
    // The failed value must not show up as a number: neither a NAN nor the line of the relative
    // error may be printed.
    EXPECT_EQ(r.out.find("NAN"), std::string::npos);
    EXPECT_EQ(r.out.find("Прив.относит.ошибка"), std::string::npos);
  }
}

TEST(BatchRun, OversizedPointCounts) {
  // 3e9 is above the limit named in the message, so the count itself is refused.
  const auto big = RunTool({"run", "--function", "10", "--points", "3e9"});
  EXPECT_EQ(big.rc, 1);
  EXPECT_EQ(big.out, "");
  EXPECT_EQ(big.err, "[info] Слишком большое число точек ... \\nДопустимо не более 2147483647\n");

  // Exactly the largest count the limit admits: it passes that check, and the run ends at the
  // memory it would need, with another kind of message.
  const auto mem = RunTool({"run", "--function", "10", "--points", "2147483647"});
  EXPECT_EQ(mem.rc, 1);
  EXPECT_EQ(mem.out, "");
  EXPECT_EQ(mem.err, "[error] Недостаточно памяти для выполнения операции\n");
}

TEST(BatchRun, AddressSpaceLimitRefusesTheRunInsteadOfAborting) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "address-space and thread limits do not hold under a sanitizer's runtime";
#endif
  // 800 MB of address space (ulimit -v counts kilobytes): far too little for
  // 4,000,000 points.
  const auto r = RunTool({"run", "--function", "10", "--points", "4000000", "--report", "none"},
                         "ulimit -v 819200; ");
  // Status 1 means the tool ended by itself. Had a signal killed it, RunTool would report -1, or
  // the shell's 128 plus the signal's number.
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "[error] Недостаточно памяти для выполнения операции\n");
}

TEST(BatchRun, SpectrumFileNamesItselfInFull) {
  ScratchDir tmp;
  // The prefix makes the scratch folder the working directory, and the && keeps the tool from
  // running elsewhere if the change fails. rel.txt is then resolved against that folder.
  const auto r = RunTool({"run", "--function", "10", "--separator", ",", "--harvex", "rel.txt"},
                         "cd " + ShellQuote(tmp / "") + " && ");
  EXPECT_EQ(r.rc, 0);
  // SplitLines cuts at LF only, so the CR of each CR LF stays at the end of the line and is part
  // of the expected text below.
  const auto lines = SplitLines(ReadBytes(tmp / "rel.txt"));
  ASSERT_GT(lines.size(), 2u);
  // "// ФАЙЛ : " in Windows-1251, then the absolute name.
  EXPECT_EQ(lines[1], "// \xD4\xC0\xC9\xCB : " + std::filesystem::canonical(tmp / "").string() +
                          "/rel.txt\r");
}

TEST(BatchRun, WritesSpectrumAndJournalFiles) {
  ScratchDir tmp;
  const std::string harvex = tmp / "h.txt", lumivar = tmp / "l.txt", journal = tmp / "j.txt";
  {
    // The file exists beforehand with other content. The check that the new heading stands at
    // offset 0 would fail if the tool appended to it.
    std::ofstream old(harvex, std::ios::binary);
    old << "old content that must go\n";
  }
  const auto r = RunTool({"run", "--function", "10", "--separator", ",", "--harvex", harvex,
                          "--lumivar", lumivar, "--journal", journal});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.err, "");

  const std::string h = ReadBytes(harvex);
  EXPECT_EQ(h.rfind("// \xD1\xCF\xC5\xCA\xD2\xD0(Cn,Pn) Harvex\r\n", 0),
            0u);  // "// СПЕКТР(Cn,Pn) Harvex"
  EXPECT_NE(h.find("\r\n// XB -3,14159265358979\r\n"), std::string::npos);
  // SplitLines adds no empty line after a final line end, so 75 counts the lines actually written.
  // The Lumivar file must have as many.
  EXPECT_EQ(SplitLines(h).size(), 75u);
  const std::string l = ReadBytes(lumivar);
  EXPECT_EQ(l.rfind("// \xD1\xCF\xC5\xCA\xD2\xD0(Cn,Pn) Lumivar\r\n", 0), 0u);
  EXPECT_EQ(SplitLines(l).size(), 75u);

  // The journal file: the printed journal in Windows-1251 with CR LF.
  const std::string j = ReadBytes(journal);
  // "=== ТАБЛИЦА ЗНАЧЕНИЙ ПОРОЖДАЮЩЕЙ ФУНКЦИИ ===" in Windows-1251.
  EXPECT_EQ(
      j.rfind("=== \xD2\xC0\xC1\xCB\xC8\xD6\xC0 \xC7\xCD\xC0\xD7\xC5\xCD\xC8\xC9 "
              "\xCF\xCE\xD0\xCE\xC6\xC4\xc0\xde\xd9\xc5\xc9 \xd4\xd3\xcd\xca\xd6\xc8\xc8 ===\r\n",
              0),
      0u);
  // The expected file is rebuilt from standard output, line by line: converted to Windows-1251,
  // with the LF that SplitLines removed replaced by CR LF. File and screen thus have to agree byte
  // for byte.
  std::string expected;
  for (const auto& line : SplitLines(r.out)) expected += Utf8ToCp1251(line) + "\r\n";
  EXPECT_EQ(j, expected);
}

TEST(BatchRun, JournalFileOfSumsReportHoldsOnlyTheSums) {
  ScratchDir tmp;
  const auto r =
      RunTool({"run", "--function", "10", "--report", "sums", "--journal", tmp / "j.txt"});
  EXPECT_EQ(r.rc, 0);
  const std::string j = ReadBytes(tmp / "j.txt");
  EXPECT_EQ(j.rfind("SSn0=", 0), 0u);
  // No conversion to Windows-1251 here, unlike the test above: the lines of sums are plain ASCII,
  // the same in both encodings.
  std::string expected;
  for (const auto& line : SplitLines(r.out)) expected += line + "\r\n";
  EXPECT_EQ(j, expected);
}

TEST(BatchRun, UnwritableJournalFileIsReported) {
  ScratchDir tmp;
  const std::string name = tmp / "missing-folder/j.txt";
  const auto r = RunTool({"run", "--function", "10", "--report", "none", "--journal", name});
  EXPECT_EQ(r.rc, 1);
  // The failure to save takes nothing back from the screen: both tables are there in full, and
  // only the status and the message tell of it.
  EXPECT_EQ(SplitLines(r.out).size(), 262u + 70u);
  EXPECT_EQ(r.err,
            "[error] ОШИБКА СОХРАНЕНИЯ ЖУРНАЛА В ФАЙЛ:\\n" + name +
                "\\nВозможно диск переполнен или защищен.\\nПроверьте также права доступа ...\n");
}

TEST(BatchRun, JournalFileThatCannotBeWrittenWholeKeepsTheOldOne) {
  // A file size limit makes the write fail part way, as a full disk does.
  ScratchDir tmp;
  const std::string name = tmp / "j.txt";
  PutBytes(name, "old journal\r\n");
  // An ignored signal stays ignored in the programs a shell starts. Without the trap, the write
  // past the size limit would kill the tool with SIGXFSZ; with it the write fails with an error
  // the tool can report. Standard output is a pipe, which the limit does not touch, so the 600
  // lines still arrive.
  const auto r =
      RunTool({"run", "--function", "10", "--journal", name}, "trap '' XFSZ; ulimit -f 8; ");
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(SplitLines(r.out).size(), 262u + 70u + 268u);
  EXPECT_EQ(r.err,
            "[error] ОШИБКА СОХРАНЕНИЯ ЖУРНАЛА В ФАЙЛ:\\n" + name +
                "\\nВозможно диск переполнен или защищен.\\nПроверьте также права доступа ...\n");
  // The old content is intact, and the count below shows that j.txt is the only entry in the
  // folder: no half-written file stays beside it.
  EXPECT_EQ(ReadBytes(name), "old journal\r\n");
  EXPECT_EQ(tmp.EntryCount(), 1u);
}

TEST(BatchRun, EverySubcommandFailsWhenStandardOutputCannotBeWritten) {
  const std::vector<std::vector<std::string>> commands = {
      {"functions"},     {"calc", "--op1", "2", "--add"}, {"calc", "--op1", "2", "--function", "0"},
      {"run", "--help"}, {"run", "--function", "10"},
  };
  for (const auto& args : commands) {
    // The remainder keeps the index in range: for {"functions"}, 1 % 1 is 0 and the name is shown
    // twice; for longer commands it is 1.
    SCOPED_TRACE(args[0] + " " + args[1 % args.size()]);
    // exec without a command redirects the shell's own standard output, which the tool then
    // inherits. Writes to /dev/full fail as on a full disk, while standard error still goes to its
    // file.
    const auto r = RunTool(args, "exec >/dev/full; ");
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "[error] standard output: No space left on device\n");
  }
}

TEST(BatchRun, SpectrumAskedOfARunWithoutCoefficientsIsAFailure) {
  ScratchDir tmp;
  for (const char* opt : {"--harvex", "--lumivar", "--convergence"}) {
    SCOPED_TRACE(opt);
    const std::string name = tmp / "s.txt";
    const auto r = RunTool({"run", "--function", "10", "--points", "5", opt, name});
    EXPECT_EQ(r.rc, 1);
    // One side is a std::string so that the characters are compared; two const char* would compare
    // addresses.
    const std::string what = opt == std::string("--convergence") ? "convergence table" : "spectrum";
    EXPECT_EQ(r.err, "fourier-batch run: no " + what + " to write to " + name +
                         ": the run computed no coefficients (fewer than 6 points)\n");
    EXPECT_FALSE(std::filesystem::exists(name));
    // The same command with one point more, 6 instead of 5, succeeds and writes the file, which
    // fixes the boundary from both sides.
    EXPECT_EQ(RunTool({"run", "--function", "10", "--points", "6", opt, name}).rc, 0);
    EXPECT_TRUE(std::filesystem::exists(name));
    // The name is used again for the next option, whose first check is that no such file exists.
    std::filesystem::remove(name);
  }
}

TEST(BatchRun, UnreadableNumberEndsRun) {
  const auto r = RunTool({"run", "--function", "10", "--xe", "abc"});
  // Status 1, not 2: the command line is well formed and the run starts, but it ends at the number
  // it cannot read.
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "[plain] НЕ МОГУ ПРЕОБРАЗОВАТЬ В ЦИФРУ\n");
}

TEST(BatchRun, UnselectedMethodComputesNoSums) {
  // Method byte 255: every sum stays 0.
  const auto r = RunTool({"run", "--function", "10", "--method", "none", "--report", "sums"});
  EXPECT_EQ(r.rc, 0);
  for (const auto& line : SplitLines(r.out)) {
    // The blank line after each group of sums has no '=', and substr would throw if given the npos
    // that find returns for it.
    if (!line.empty()) {
      EXPECT_EQ(line.substr(line.find('=')), "=0") << line;
    }
  }
}

// --path: auto is direct for small runs and spectral above 512 points; the two
// paths agree to the digits the sums report shows, not always to the last.
TEST(BatchRun, PathChoosesHowTheSumsAreComputed) {
  // A null path leaves the option out altogether, so the default can be compared with each path
  // named explicitly.
  const auto run = [](const char* points, const char* path) {
    std::vector<std::string> args = {"run",      "--function", "3",        "--points", points,
                                     "--report", "sums",       "--method", "simpson"};
    if (path) {
      args.push_back("--path");
      args.push_back(path);
    }
    const auto r = RunTool(args);
    EXPECT_EQ(r.rc, 0) << points << " " << (path ? path : "");
    EXPECT_EQ(r.err, "");
    return r.out;
  };
  // The outputs are compared whole. 257 points are below the threshold and 1025 above it, so the
  // default has to match a different path each time; "auto" must do the same as no option.
  EXPECT_EQ(run("257", nullptr), run("257", "direct"));
  EXPECT_EQ(run("1025", nullptr), run("1025", "spectral"));
  EXPECT_EQ(run("1025", "auto"), run("1025", nullptr));
  const auto direct = SplitLines(run("1025", "direct"));
  const auto spectral = SplitLines(run("1025", "spectral"));
  ASSERT_EQ(direct.size(), spectral.size());
  // 1024 intervals give harmonics 0 to 256, five lines for each.
  ASSERT_EQ(direct.size(), 257u * 5);
  int differing = 0;
  for (std::size_t i = 0; i < direct.size(); ++i) {
    // Equal lines, the blank ones among them, are skipped here, so the lines that go on are
    // expected to hold an '='.
    if (direct[i] == spectral[i]) continue;
    ++differing;
    const auto eq = direct[i].find('=');
    // Only the value may differ: the name and number of the sum have to be the same on both sides.
    ASSERT_EQ(direct[i].substr(0, eq), spectral[i].substr(0, eq));
    const double d = std::stod(direct[i].substr(eq + 1)), s = std::stod(spectral[i].substr(eq + 1));
    // An absolute tolerance of about 1E-8: 1E-11 for each of the 1024 intervals.
    EXPECT_NEAR(d, s, 1e-11 * 1024) << direct[i] << " / " << spectral[i];
  }
  // If no line differed, the option might have been ignored and one path run twice, and the
  // comparison above would prove nothing.
  EXPECT_GT(differing, 0) << "the two paths were not both taken";
}

TEST(BatchRun, Usage) {
  const auto help = RunTool({"run", "--help"});
  // Help that was asked for is a success and goes to standard output. The same usage text after a
  // wrong command line goes to standard error, with status 2.
  EXPECT_EQ(help.rc, 0);
  EXPECT_EQ(help.out.rfind("usage: fourier-batch run", 0), 0u);
  EXPECT_EQ(help.err, "");

  const std::vector<std::vector<std::string>> bad = {
      {"run"},
      {"run", "--function", "30"},
      {"run", "--function", "-1"},
      {"run", "--function", "x"},
      {"run", "--function"},
      {"run", "--function", "10", "--method", "euler"},
      {"run", "--function", "10", "--coeff", "xy"},
      {"run", "--function", "10", "--report", "all"},
      {"run", "--function", "10", "--path", "fast"},
      {"run", "--function", "10", "--extension", "cosine"},
      {"run", "--function", "10", "--extension"},
      {"run", "--function", "10", "--separator", ",,"},
      {"run", "--function", "10", "--points"},
      {"run", "--function", "10", "--frobnicate"},
      // Separators that numbers are made of: --separator 5 would read the
      // default interval as 3514159265358979, E would read 1E5 as 1.5.
      {"run", "--function", "10", "--separator", "5"},
      {"run", "--function", "10", "--separator", "+"},
      {"run", "--function", "10", "--separator", "-"},
      {"run", "--function", "10", "--separator", "E"},
      {"run", "--function", "10", "--separator", "e"},
      {"run", "--function", "10", "--separator", " "},
      {"run", "--function", "10", "--separator", "\t"},
      // Each option once.
      {"run", "--function", "10", "--function", "10"},
      {"run", "--function", "10", "--xb", "0", "--xb", "1"},
      {"run", "--function", "10", "--degrees", "--degrees"},
      {"run", "--function", "10", "--separator", ",", "--separator", ","},
      {"run", "--function", "10", "--journal", "a.txt", "--journal", "b.txt"},
      {"run", "--function", "10", "--extension", "even", "--extension", "even"},
  };
  for (const auto& args : bad) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    const auto r = RunTool(args);
    // 2 is kept apart from the 1 of a run that started and failed, so a script can tell a wrong
    // command from a failed calculation.
    EXPECT_EQ(r.rc, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: fourier-batch run"), std::string::npos);
  }
}

// A separator that a number is made of, or that has a meaning of its own in
// formulas or data lines, would change what a text says (with '/' the formula
// 1/2 would read 1.5, with ';' a data line "1;5" one number): it is refused,
// as is anything but a printable ASCII character.
TEST(BatchRun, SeparatorsWithAMeaningOfTheirOwnAreUsage) {
  for (const std::string sep : {"0", "7", "E", "e", "+", "-", "*", "/", "^", "(", ")", ";", "#",
                                " ", "\t", "\n", "\x01", "\x7f", "\xe9"}) {
    // Traced as a code because several of these characters do not print. Going through unsigned
    // char shows \xe9 as 233 and not as a negative number.
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(sep[0])));
    const auto r = RunTool({"run", "--formula", "1/2", "--separator", sep});
    EXPECT_EQ(r.rc, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: fourier-batch run"), std::string::npos);
  }
  // Characters without a meaning there serve; the comma then stops parting
  // the arguments of a formula.
  for (const std::string sep : {".", ",", ":", "_", "'", "\""}) {
    SCOPED_TRACE(sep);
    // The arguments are parted by ';', which is refused as a separator and so keeps its meaning
    // with each of these. Max(0.5; 1.5) is 1.5 at each point, and the output has to show it with
    // the separator it was read with.
    const auto r = RunTool({"run", "--formula", "Max(1/2; 1" + sep + "5)", "--separator", sep,
                            "--points", "6", "--report", "none"});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.out.find("1" + sep + "5"), std::string::npos);
  }
}

}  // namespace

// --progress writes the stages, in order and rising, to standard error only:
// standard output is the same byte for byte, and the run's own messages stay.
// Also when no thread can be started for the reporter (one process for the
// user; root is not held to the limit, so the tool runs as nobody then): the
// run's own reports print it.
TEST(BatchRunProgress, StagesOnStandardErrorOnlyAndOutputUnchanged) {
  const std::vector<std::string> run = {"run",    "--function", "10",    "--points",
                                        "262145", "--report",   "errors"};
  std::vector<std::string> withProgress = run;
  withProgress.push_back("--progress");
  // One run without the option or a prefix is the reference for both ways of running below.
  const auto quiet = RunTool(run);
  EXPECT_EQ(quiet.err, "");
  std::vector<std::string> prefixes = {""};
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // (A sanitizer's runtime starts threads of its own and is not held to limits.)
  prefixes.push_back(std::string("timeout 120 ") +
                     (geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") +
                     "prlimit --nproc=1 env ");
#endif
  // The second prefix is a chain of programs, not shell commands. It ends in env because RunTool
  // puts LC_ALL=C right after it: env takes that as an assignment, where prlimit would take it for
  // the name of a program to start. The timeout turns a hang into a failure.
  for (const std::string& prefix : prefixes) {
    SCOPED_TRACE(prefix);
    const auto shown = RunTool(withProgress, prefix);
    EXPECT_EQ(shown.rc, 0) << shown.err;
    // Compared inside EXPECT_TRUE, so a difference does not print both outputs in full.
    EXPECT_TRUE(shown.out == quiet.out);
    const std::regex line(R"(\[progress\] ([^:]+): (\d+) %)");
    std::vector<std::string> stages;
    // Starts below 0 so that a first report of 0 % passes. It is not reset when the stage changes:
    // the percentage belongs to the whole run and may stand still but not fall.
    int last = -1;
    std::istringstream lines(shown.err);
    for (std::string l; std::getline(lines, l);) {
      std::smatch m;
      // Each line must be a progress line, so any other message on standard error fails the test
      // here.
      ASSERT_TRUE(std::regex_match(l, m, line)) << l;
      const int percent = std::stoi(m[2]);
      EXPECT_GE(percent, last) << l;
      last = percent;
      // Repeated reports of one stage are kept as a single entry; a stage that came back after
      // another would be entered again.
      if (stages.empty() || stages.back() != m[1]) stages.push_back(m[1]);
    }
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.front(), "Табулирование функции");
    EXPECT_EQ(stages.back(), "Таблицы журнала");
  }
}
