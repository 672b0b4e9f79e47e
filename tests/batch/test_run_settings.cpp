// The batch tool's options fill the run's settings as the window's controls
// do: for each setting, the journal of the option is the journal of the run
// started with that setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/dialogs.h"
#include "base/journal.h"
#include "batch_tool.h"
#include "common/separator_scope.h"
#include "core/appstate.h"
#include "core/run.h"
#include "core/runsettings.h"

using fa::core::TRunSettings;
using fa::dtf::TDTF03;
using fa::dtf::TSummation;

namespace {

std::string JournalOf(const TRunSettings& settings) {
  fa::core::TAppState state;
  fa::core::OpenAppState(state, nullptr, nullptr, nullptr);
  fa::core::SelectCatalogueEntry(state, 2);  // Power(X, Parm)
  fa::base::TJournal journal;
  fa::base::ScriptedDialogs dialogs;
  EXPECT_TRUE(fa::core::RunApproximation(state, settings, journal, dialogs));
  EXPECT_TRUE(dialogs.log.empty());
  fa::core::CloseAppState(state);
  std::string text;
  for (const std::string& line : journal.Lines) text += line + "\n";
  return text;
}

TEST(BatchRunSettings, EachSettingHasItsOption) {
  SeparatorScope dot('.');  // the tool's under the C locale
  struct TCase {
    const char* key;  // the setting's key (ForEachRunSetting)
    std::vector<std::string> args;
    void (*set)(TRunSettings& s);
  };
  const TCase cases[] = {
      {"", {}, [](TRunSettings&) {}},
      {"points", {"--points", "40.5"}, [](TRunSettings& s) { s.Points = "40.5"; }},
      {"xb", {"--xb", "-1"}, [](TRunSettings& s) { s.XB = "-1"; }},
      {"xe", {"--xe", "2.5"}, [](TRunSettings& s) { s.XE = "2.5"; }},
      {"parm", {"--parm", "3"}, [](TRunSettings& s) { s.Parm = "3"; }},
      {"degrees", {"--degrees"}, [](TRunSettings& s) { s.OutDeg = true; }},
      {"method", {"--method", "simpson"}, [](TRunSettings& s) { s.MethodIndex = 1; }},
      {"coeff", {"--coeff", "an-bn"}, [](TRunSettings& s) { s.CoeffStyleIndex = 1; }},
      {"coeff", {"--coeff", "none"}, [](TRunSettings& s) { s.CoeffStyleIndex = -1; }},
      {"report", {"--report", "sums"}, [](TRunSettings& s) { s.ReportStyleIndex = 0; }},
      {"harmonics", {"--harmonics", "7"}, [](TRunSettings& s) { s.Harmonics = "7"; }},
      {"summation",
       {"--harmonics", "7", "--summation", "lanczos"},
       [](TRunSettings& s) {
         s.Harmonics = "7";
         s.Summation = TSummation::Lanczos;
       }},
      {"path",
       {"--path", "spectral"},
       [](TRunSettings& s) { s.Evaluation = TDTF03::TEvaluation::Spectral; }},
      {"extension",
       {"--extension", "odd"},
       [](TRunSettings& s) { s.Extension = TDTF03::TExtension::Odd; }},
  };
  const std::string shipped = JournalOf(fa::core::ShippedRunSettings());
  std::set<std::string> covered;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.key);
    covered.insert(c.key);
    std::vector<std::string> args = {"run", "--function", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const TToolResult r = RunTool(args);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.err, "");
    TRunSettings settings = fa::core::ShippedRunSettings();
    c.set(settings);
    const std::string expected = JournalOf(settings);
    EXPECT_TRUE(r.out == expected);
    // The setting shows in the journal; its option is named by its key.
    if (*c.key != '\0') {
      EXPECT_FALSE(expected == shipped);
      EXPECT_NE(std::find(c.args.begin(), c.args.end(), std::string("--") + c.key), c.args.end());
    }
  }
  // A setting added to the record has its case here.
  fa::core::ForEachRunSetting(
      [&](const char* key, auto) { EXPECT_TRUE(covered.contains(key)) << key; });
}

}  // namespace
