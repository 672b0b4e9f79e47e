// fourier-batch run --setup and --save-setup, through the built binary: a
// setup written from options runs as those options did, byte for byte; the
// options given with a setup override it; hostile setups are refused with
// the key and the line, and nothing is computed or written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "batch_tool.h"

namespace {

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Compared whole, shown by their first difference.
void ExpectSameResult(const TToolResult& want, const TToolResult& got, const std::string& what) {
  EXPECT_EQ(want.rc, got.rc) << what;
  EXPECT_TRUE(want.out == got.out)
      << what << ": standard output differs at byte "
      << std::mismatch(want.out.begin(), want.out.end(), got.out.begin(), got.out.end()).first -
             want.out.begin();
  EXPECT_EQ(want.err, got.err) << what;
}

TEST(BatchRunSetup, ASavedSetupRunsAsItsOptionsDid) {
  ScratchDir tmp;
  PutBytes(tmp / "xy.txt", "X Y\n0 1\n0.5 2\n1 0.25\n1.5 -1\n2 3\n2.5 0\n3 1\n3.5 2\n4 1\n");
  const std::vector<std::vector<std::string>> runs = {
      {"--function", "10"},
      {"--function", "2", "--points", "129", "--xb", "0,5", "--xe", "7", "--parm", "1,5",
       "--separator", ",", "--method", "simpson", "--coeff", "an-bn", "--degrees"},
      {"--formula", "Sign(Sin(X))", "--points", "200", "--harmonics", "12", "--summation",
       "lanczos", "--extension", "odd", "--path", "direct"},
      {"--formula", "X*X", "--method", "none", "--report", "sums"},
      {"--data", tmp / "xy.txt", "--harmonics", "2", "--decay"},
  };
  for (const auto& run : runs) {
    const std::string what = run[1];
    // The separator the journal is written with and --decay are no settings
    // of a run: they are given again, as the journal file would be.
    const bool decay = run.back() == "--decay";
    const bool comma = std::find(run.begin(), run.end(), ",") != run.end();
    const std::string fas = tmp / "run.fas";
    const TToolResult saved = RunTool(Concat(Concat({"run"}, run), {"--save-setup", fas}));
    ASSERT_EQ(saved.rc, 0) << saved.err;
    EXPECT_EQ(saved.out + saved.err, "") << what;
    const TToolResult want = RunTool(Concat({"run"}, run));
    std::vector<std::string> again = {"run", "--setup", fas};
    if (decay) again.push_back("--decay");
    if (comma) again.insert(again.end(), {"--separator", ","});
    ExpectSameResult(want, RunTool(again), what);
  }
}

TEST(BatchRunSetup, ATableSavedWithItsValuesNeedsNoFile) {
  ScratchDir tmp;
  PutBytes(tmp / "y.txt", "1\n2.5\n-3\n4e-3\n0.1\n7\n");
  const std::vector<std::string> run = {"run", "--data", tmp / "y.txt", "--xb", "1", "--xe", "2"};
  const TToolResult want = RunTool(run);
  ASSERT_EQ(want.rc, 0) << want.err;
  ASSERT_EQ(RunTool(Concat(run, {"--save-setup", tmp / "v.fas", "--save-setup-values"})).rc, 0);
  ASSERT_EQ(RunTool(Concat(run, {"--save-setup", tmp / "f.fas"})).rc, 0);
  const std::string text = ReadBytes(tmp / "v.fas");
  EXPECT_NE(text.find("\nvalue = 2.5\nvalue = -3\nvalue = 0.004\n"), std::string::npos) << text;
  std::filesystem::remove(tmp / "y.txt");
  ExpectSameResult(want, RunTool({"run", "--setup", tmp / "v.fas"}), "values");
  // Without its values the setup names the file it cannot read, and its line.
  const TToolResult missing = RunTool({"run", "--setup", tmp / "f.fas"});
  EXPECT_EQ(missing.rc, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "[error] Ошибка в задании " + (tmp / "f.fas") +
                             "\\nстрока 4: ключ \"data\": Не удалось прочитать файл " +
                             (tmp / "y.txt") + "\n");
  // A data file named relative to the setup is read from the setup's folder.
  PutBytes(tmp / "y.txt", "1\n2.5\n-3\n4e-3\n0.1\n7\n");
  PutBytes(tmp / "rel.fas", "fourier-approx setup 1\ndata = y.txt\nxb = 1\nxe = 2\n");
  ExpectSameResult(want, RunTool({"run", "--setup", tmp / "rel.fas"}), "relative");
}

TEST(BatchRunSetup, OptionsGivenWithASetupOverrideIt) {
  ScratchDir tmp;
  const std::string fas = tmp / "s.fas";
  PutBytes(fas,
           "fourier-approx setup 1\nfunction = 10\npoints = 65\nmethod = simpson\n"
           "harmonics = 5\nsummation = fejer\nsize = big\n");
  const std::string warning =
      "[info] Задание " + fas + "\\nстрока 7: неизвестный ключ \"size\" пропущен\n";
  const struct {
    std::vector<std::string> setupRun, plainRun;
  } cases[] = {
      {{"--setup", fas},
       {"--function", "10", "--points", "65", "--method", "simpson", "--harmonics", "5",
        "--summation", "fejer"}},
      // Before or after it, an option wins; a function option replaces the setup's.
      {{"--points", "33", "--setup", fas, "--formula", "Cos(X)", "--summation", "partial"},
       {"--formula", "Cos(X)", "--points", "33", "--method", "simpson", "--harmonics", "5"}},
  };
  for (const auto& c : cases) {
    const TToolResult want = RunTool(Concat({"run"}, c.plainRun));
    const TToolResult got = RunTool(Concat({"run"}, c.setupRun));
    EXPECT_EQ(got.rc, want.rc);
    EXPECT_TRUE(got.out == want.out);
    EXPECT_EQ(got.err, warning + want.err);
  }
  // A setup typed with another separator than the one in use.
  PutBytes(fas, "fourier-approx setup 1\nfunction = 3\nxb = 0,5\nxe = 2\nseparator = ,\n");
  ExpectSameResult(RunTool({"run", "--function", "3", "--xb", "0.5", "--xe", "2"}),
                   RunTool({"run", "--setup", fas}), "separator");
}

TEST(BatchRunSetup, HostileSetupsAreRefusedAndNothingIsWritten) {
  ScratchDir tmp;
  const std::string fas = tmp / "bad.fas";
  const std::string e = "[error] Ошибка в задании " + fas + "\\n";
  const struct {
    std::string text, err;
  } cases[] = {
      {"", e + "строка 1: ожидается \"fourier-approx setup 1\""},
      {"fourier-approx setup 1\nfunction = 3\nmethod = fast\n",
       e + "строка 3: ключ \"method\": недопустимое значение \"fast\" (допустимо: trapezoid, "
           "simpson, none)"},
      {"fourier-approx setup 1\nformula = (X\n",
       e + "строка 2: ключ \"formula\": Ошибка в формуле, позиция 3: ожидается ')'"},
      {std::string("fourier-approx setup 1\nxb = \xFF\n"),
       e + "строка 2: текст не в кодировке UTF-8"},
  };
  for (const auto& c : cases) {
    PutBytes(fas, c.text);
    const TToolResult r =
        RunTool({"run", "--setup", fas, "--journal", tmp / "j.txt", "--save-setup", tmp / "o.fas"});
    EXPECT_EQ(r.rc, 1) << c.text;
    EXPECT_EQ(r.out, "") << c.text;
    EXPECT_EQ(r.err, c.err + "\n") << c.text;
  }
  EXPECT_EQ(tmp.EntryCount(), 1u);
  // A setup without a function runs nothing.
  PutBytes(fas, "fourier-approx setup 1\npoints = 9\n");
  const TToolResult none = RunTool({"run", "--setup", fas});
  EXPECT_EQ(none.rc, 2);
  EXPECT_EQ(none.err.substr(0, none.err.find('\n')),
            "fourier-batch run: exactly one of --function K, --formula TEXT, --data FILE is "
            "required");
  const TToolResult values = RunTool({"run", "--function", "1", "--save-setup-values"});
  EXPECT_EQ(values.rc, 2);
  EXPECT_EQ(values.err.substr(0, values.err.find('\n')),
            "fourier-batch run: --save-setup-values needs --save-setup FILE and a table (--data)");
  // A setup that cannot be written leaves nothing behind, and says so.
  const TToolResult unwritable =
      RunTool({"run", "--function", "1", "--save-setup", tmp / "no/such.fas"});
  EXPECT_EQ(unwritable.rc, 1);
  EXPECT_EQ(unwritable.err,
            "[error] Ошибка при сохранении файла: \\n" + (tmp / "no/such.fas") + "\n");
}

}  // namespace
