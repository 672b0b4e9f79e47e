// fourier-batch calc run as a program: output, exit codes and messages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

// rc is the exit status, or -1 when the program did not exit normally, so a crash cannot match any
// status the tests expect.
struct TRun {
  int rc;
  std::string out, err;
};

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs "fourier-batch calc <args>" under the C locale (point separator).
TRun RunCalc(const std::string& args) {
  // The process id in the name keeps test processes that run at the same time from sharing the
  // output files.
  const auto dir =
      std::filesystem::temp_directory_path() / ("batch-calc-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The arguments go to the shell as they stand, so a row may hold several words and must quote
  // its own blanks, as ' 2:5 ' does.
  const std::string cmd = "LC_ALL=C '" FOURIER_BATCH_PATH "' calc " + args + " >'" +
                          (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
  const int status = std::system(cmd.c_str());
  // Both files are read while the result is built, before the folder is removed on the next line.
  TRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(dir / "out"), ReadAll(dir / "err")};
  std::filesystem::remove_all(dir);
  return r;
}

TEST(BatchCalc, PrintsTheResultBoxText) {
  struct Case {
    const char* args;
    const char* out;
  };
  const Case cases[] = {
      {"--op1 1 --op2 3 --div --separator ,", "0,333333333333333\n"},
      {"--op1 2 --op2 10 --function 2", "1024\n"},
      {"--op1 0 --function 19", "INF\n"},
      {"--add", "1\n"},                             // shipped operands 0 and 1
      {"--op1 1.5 --op2 -0.25 --mul", "-0.375\n"},  // the environment's separator
      {"--separator ':' --op1 ' 2:5 ' --sub", "1:5\n"},
  };
  // Success means status 0, the result with one line break on standard output, and nothing on
  // standard error.
  for (const Case& c : cases) {
    const TRun r = RunCalc(c.args);
    EXPECT_EQ(r.rc, 0) << c.args;
    EXPECT_EQ(r.out, c.out) << c.args;
    EXPECT_EQ(r.err, "") << c.args;
  }
}

TEST(BatchCalc, MessageBoxGoesToStderrAndFails) {
  struct Case {
    const char* args;
    const char* err;
  };
  // The [info] rows have readable operands but fail in the calculation, while the [plain] rows
  // fail earlier, at reading a number. "1,5" is one of these because the C locale's separator is
  // the point.
  const Case cases[] = {
      {"--op1 1 --op2 0 --div", "[info] Ошибка вычисления при делении\n"},
      {"--op1 1E4932 --op2 1E4932 --add", "[info] Ошибка вычисления при суммировании\n"},
      {"--op1 -1 --function 1", "[info] Ошибка вычисления функции\n"},
      {"--op1 1,5 --add", "[plain] НЕ МОГУ ПРЕОБРАЗОВАТЬ В ЦИФРУ\n"},
      {"--op2 abc --function 0", "[plain] НЕ МОГУ ПРЕОБРАЗОВАТЬ В ЦИФРУ\n"},
  };
  for (const Case& c : cases) {
    const TRun r = RunCalc(c.args);
    EXPECT_EQ(r.rc, 1) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
  }
}

TEST(BatchCalc, BadUsage) {
  for (const char* args :
       {"", "--op1 1", "--add --sub", "--add --function 1", "--function", "--function x",
        "--function 1.5", "--function -1", "--function 30", "--add --separator ab",
        "--add --separator ''", "--add --op1", "--add --bogus", "--add --op1 1 --op1 2",
        // separators that numbers are made of
        "--add --separator 5", "--add --separator 0", "--add --separator +", "--add --separator -",
        "--add --separator E", "--add --separator e", "--add --separator ' '"}) {
    const TRun r = RunCalc(args);
    // Status 2 marks a wrong command line and 1 a calculation that failed. In both cases standard
    // output stays empty, so a caller cannot take an error text for a result.
    EXPECT_EQ(r.rc, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_NE(r.err.find("usage: fourier-batch calc"), std::string::npos) << args;
  }
}

}  // namespace
