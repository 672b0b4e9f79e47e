// fourier-batch run --help: the text is the one the tool has always printed
// (run_help.txt, from a build with the window toolkit), on standard output
// for --help and after the reason on standard error for bad usage.
#include "batch_tool.h"

namespace {

// Both tests compare against this text, so a change to the help has to be made in the file behind
// RUN_HELP_TEXT as well as in the tool.
std::string ExpectedHelp() {
  std::string text = ReadBytes(RUN_HELP_TEXT);
#ifndef FA_BATCH_GRAPHS
  // The extra line lands directly before this heading. If the heading were missing, find would
  // give npos and insert would throw std::out_of_range, so the test fails instead of comparing a
  // wrong text.
  const std::size_t exit = text.find("Exit status:");
  text.insert(exit, "This build has no window toolkit: the --graph options are refused.\n");
#endif
  return text;
}

TEST(BatchRunHelp, TextIsTheSameByteForByte) {
  const std::string expected = ExpectedHelp();
  // An empty expected text would equal the output of a tool that printed nothing, so the
  // comparisons below would prove nothing.
  ASSERT_FALSE(expected.empty());
  // --help wins wherever it stands, even after an option given twice.
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"run", "--help"},
                                             {"run", "--function", "3", "--help"},
                                             {"run", "--degrees", "--help", "--bogus"},
                                             {"run", "--help", "--help"}}) {
    const TToolResult r = RunTool(args);
    EXPECT_EQ(r.rc, 0) << args.back();
    EXPECT_EQ(r.out, expected) << args.back();
    EXPECT_EQ(r.err, "") << args.back();
  }
}

// Each row fixes which complaint wins. A lone --bogus is reported as lacking a value, and only
// with a value as unknown. After --function, --help is taken as that option's value, so it gives
// an index error and not the help.
TEST(BatchRunHelp, UsageErrorsPrintTheReasonThenTheText) {
  const std::string expected = ExpectedHelp();
  const struct {
    std::vector<std::string> args;
    // Holds only the middle of the message: the program prefix and the newline are added in the
    // comparison. The last row joins RUN_HELP_TEXT to its neighbours at compile time, so the macro
    // must stay a string literal.
    std::string reason;
  } cases[] = {
      {{"run", "--bogus"}, "missing value after --bogus"},
      {{"run", "--bogus", "1"}, "unknown option: --bogus"},
      {{"run", "--function", "1", "--function", "2"}, "--function given more than once"},
      {{"run", "--degrees", "--degrees"}, "--degrees given more than once"},
      {{"run", "--function", "--help"}, "function index must be 0..29: --help"},
      {{"run", "--function", "1", "--method", "none", "--coeff", "x"},
       "unknown coefficient form: x"},
      {{"run", "--function", "1", "--path", "none"}, "unknown path: none"},
      {{"run", "--function", "1", "--summation", "none"}, "unknown summation: none"},
      {{"run", "--function", "1", "--summation", "hann"}, "--summation needs --harmonics M"},
      {{"run", "--function", "1", "--extension", "Even"}, "unknown extension: Even"},
      {{"run", "--function", "1", "--journal", ""},
       "no file name to write the journal to: --journal \"\""},
      {{"run", "--function", "1", "--csv", ""},
       "no file name to write the tables under: --csv \"\""},
      {{"run", "--function", "1", "--csv", "/dev/null"},
       "--csv \"/dev/null\": names a device or a pipe; the tables can be written only to files"},
      {{"run", "--function", "1", "--csv", "sub/.csv"},
       "--csv \"sub/.csv\": names a folder, not a file"},
      {{"run", "--function", "1", "--convergence-csv", "x/"},
       "--convergence-csv \"x/\": names a folder, not a file"},
      {{"run", "--points", "9"},
       "exactly one of --function K, --formula TEXT, --data FILE is required"},
      {{"run", "--function", "1", "--harmonics-range", "2:10"},
       "--frames DIR and --harmonics-range A:B go together"},
      {{"run", "--function", "1", "--harmonics-range", "10:2"},
       "--harmonics-range \"10:2\": must be A:B, 0 <= A <= B"},
      {{"run", "--function", "1", "--harmonics-range", "-1:2"},
       "--harmonics-range \"-1:2\": must be A:B, 0 <= A <= B"},
      {{"run", "--function", "1", "--harmonics-range", "1:"},
       "--harmonics-range \"1:\": must be A:B, 0 <= A <= B"},
      {{"run", "--function", "1", "--harmonics-range", "12"},
       "--harmonics-range \"12\": must be A:B, 0 <= A <= B"},
      {{"run", "--function", "1", "--frames", ""},
       "no folder to write the frames to: --frames \"\""},
      {{"run", "--function", "1", "--frames", RUN_HELP_TEXT},
       "--frames \"" RUN_HELP_TEXT "\": names a file, not a folder"},
  };
  for (const auto& c : cases) {
    const TToolResult r = RunTool(c.args);
    // Bad usage exits with 2, distinct from the 1 that other batch tests expect when an accepted
    // run fails.
    EXPECT_EQ(r.rc, 2) << c.reason;
    EXPECT_EQ(r.out, "") << c.reason;
    // The whole stream is compared, so one extra warning line fails the row. For a lone --bogus it
    // must be "fourier-batch run: missing value after --bogus", a newline, then the full help.
    EXPECT_EQ(r.err, "fourier-batch run: " + c.reason + "\n" + expected) << c.reason;
  }
}

}  // namespace
