// The study of the last run: the harmonic count M and its refusals, the
// series truncated after M (graphs and journal), the run's truncation, the
// convergence table against the run's statistics, the curves and the table
// file, the study of a summation method, and the decay estimates and their
// journal lines.
#include "core/study.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <optional>
#include <limits>
#include <string>
#include <vector>

#include "base/constants.h"
#include "base/fp.h"
#include "base/parallel.h"
#include "base/textfile.h"
#include "common/edited_run.h"
#include "common/dialog_fixture.h"
#include "common/scratch_dir.h"
#include "common/separator_scope.h"
#include "core/overshoot.h"
#include "core/recording_panel.h"
#include "core/reports.h"
#include "core/run.h"
#include "core/userfunc.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::dtf;
using namespace fa::core;

namespace {

// Drives a whole run through an application state with three recording panels, then checks what
// can be studied of it afterwards. A run fills the state s with the function table, the engine's
// coefficients, the series and error tables and the SeriesReady flag, and writes the journal. The
// later steps read that state, so a test has to run before it can apply a count or ask for
// convergence. Expected values come from a sum written out here or from the run's own journal
// lines.
constexpr int kSquare = 0, kSin = 10;

class StudyTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    OpenAppState(s, &gp, &gi, &gd);
  }
  void TearDown() override {
    CloseAppState(s);
    DialogTest::TearDown();
  }
  bool Run(int k = kSin) {
    s.SelFuncIndex = k;
    const bool ok = RunEdited(s, in, edits, journal, dialogs);
    log.clear();
    return ok;
  }
  bool RunFormula(const char* formula, const char* points) {
    numP.SetText(points);
    if (!ChooseFormula(s, formula, dialogs)) return false;
    const bool ok = RunEdited(s, in, edits, journal, dialogs);
    log.clear();
    return ok;
  }
  // The settings with the texts the edits show, as the window reads them.
  TRunSettings Settings() const {
    TRunSettings settings = in;
    TakeEditTexts(edits, settings);
    return settings;
  }
  bool Apply(const char* m) {
    editM.SetText(m);
    return ApplyHarmonicCount(s, editM, journal, dialogs);
  }
  // S_M(X_i) summed here from the engine's amplitudes and phases (those at or
  // below 1e-12 are 0, Pn's form of the series).
  Extended SumTo(std::int32_t m, Extended x) const {
    const TDTF03& d = *s.Dtf;
    const Extended w = 2 * kPi / (d.XE - d.XB);
    Extended sum = 0;
    for (std::int32_t n = 0; n <= m; ++n) sum += d.Harm[n].Cn * sinl(n * w * x + d.Harm[n].Pn);
    return sum;
  }
  std::vector<std::string> ApproxTableLines() const {
    TJournal j;
    ReportApproxTable(s.FuncTab, s.ApproxTab, j);
    return j.Lines;
  }

  std::vector<TCall> log;
  RecordingPanel gp{"P", log}, gi{"I", log}, gd{"D", log};
  TAppState s;
  TPlainEdit numP{"257"}, xb{"-3,14159265358979"}, xe{"3,14159265358979"}, parm{"1"}, editM;
  TRunSettings in;  // the choices; the texts are the edits'
  TRunEdits edits{&numP, &xb, &xe, &parm};
  TJournal journal;
};

// Rounding comes before the range check, and halves go to the even number: 2,5 gives 2 and 3,5
// gives 4. So -0,4 becomes 0 and passes, while -0,6 becomes -1 and 64,6 becomes 65, and both are
// refused.
TEST_F(StudyTest, HarmonicCountIsReadRoundedAndRangeChecked) {
  const struct {
    const char* text;
    std::int32_t m;
  } accepted[] = {{"3", 3}, {"2,5", 2}, {"3,5", 4}, {"-0,4", 0}, {"64", 64}, {" 7 ", 7}};
  for (const auto& c : accepted) {
    SCOPED_TRACE(c.text);
    TPlainEdit e(c.text);
    std::int32_t m = -1;
    EXPECT_TRUE(ReadHarmonicCount(e, 64, m, dialogs));
    EXPECT_EQ(m, c.m);
  }
  for (const char* out : {"65", "64,6", "-1", "1E10", "-0,6"}) {
    SCOPED_TRACE(out);
    TPlainEdit e(out);
    std::int32_t m = -1;
    EXPECT_FALSE(ReadHarmonicCount(e, 64, m, dialogs));
    EXPECT_EQ(m, -1);
    EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{
                               Plain("Недопустимое число гармоник ... \r\nДопустимо от 0 до 64")}));
    EXPECT_EQ(e.Color(), TEditColor::Window);
  }
  TPlainEdit bad("пять");
  std::int32_t m = -1;
  EXPECT_FALSE(ReadHarmonicCount(bad, 64, m, dialogs));
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{Plain(kNotANumberText)}));
  // Text that is not a number turns the edit cream; a number out of range, as above, leaves it in
  // the window colour.
  EXPECT_EQ(bad.Color(), TEditColor::Cream);
}

TEST_F(StudyTest, ApplyRebuildsGraphsAndAppendsTheTruncatedTable) {
  ASSERT_TRUE(Run());
  ASSERT_TRUE(s.SeriesReady);
  const std::vector<std::string> before = journal.Lines;
  ASSERT_TRUE(Apply("3"));
  EXPECT_EQ(Names(log),
            (std::vector<std::string>{"I:Clear", "D:Clear", "I:Plot", "I:AddPlot", "D:Plot"}));
  EXPECT_TRUE(log[2].points.sharesWith(s.FuncGraph));
  EXPECT_TRUE(log[3].points.sharesWith(s.ApproxTab));
  EXPECT_EQ(log[3].color, DarkBlue);
  EXPECT_TRUE(log[4].points.sharesWith(s.ErrorTab));

  for (std::size_t i = 0; i < s.FuncTab.size(); ++i) {
    const TGraphPoint p = s.FuncTab[i];
    EXPECT_NEAR(double(s.ApproxTab[i].Y), double(SumTo(3, p.X)), 1e-15) << i;
    EXPECT_EQ(s.ErrorTab[i].Y, s.ApproxTab[i].Y - p.Y) << i;
  }
  std::vector<std::string> expected = before;
  expected.push_back("");
  expected.push_back("=== РЯД ФУРЬЕ ДО ГАРМОНИКИ M = 3 ===");
  for (const std::string& l : ApproxTableLines()) expected.push_back(l);
  for (const std::string& l : TruncationOvershootLines(s, 3, TSummation::Partial))
    expected.push_back(l);
  EXPECT_EQ(journal.Lines, expected);

  // M = NHarm brings back the run's own table, line for line.
  const std::size_t tableSize = ApproxTableLines().size();
  ASSERT_TRUE(Apply("64"));
  // (before the overshoot's lines that end the section)
  const auto end = journal.Lines.end() -
                   static_cast<long>(TruncationOvershootLines(s, 64, TSummation::Partial).size());
  const std::vector<std::string> last(end - static_cast<long>(tableSize), end);
  const std::vector<std::string> run(before.end() - static_cast<long>(tableSize), before.end());
  EXPECT_EQ(last, run);
}

TEST_F(StudyTest, ApplyNeedsARunThatComputedCoefficients) {
  EXPECT_FALSE(Apply("3"));
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{Info(kNoSeriesText)}));

  ASSERT_TRUE(Run());
  // A run that ends early, for any reason, leaves nothing to study.
  numP.SetText("5");  // tabulated, but too few values for coefficients
  // Five points still give a successful run with a function table, so the return value alone does
  // not promise a series.
  EXPECT_TRUE(Run());
  EXPECT_FALSE(s.SeriesReady);
  numP.SetText("257");
  EXPECT_FALSE(Run(-1));
  EXPECT_FALSE(s.SeriesReady);
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{Info(kNoFunctionText)}));
  // A marker line in place of the journal shows that a refused Apply neither appends nor clears.
  journal.Lines = {"kept"};
  EXPECT_FALSE(Apply("3"));
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{Info(kNoSeriesText)}));
  EXPECT_EQ(journal.Lines, (std::vector<std::string>{"kept"}));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(StudyConvergence(s).empty());

  // A refused count changes nothing either.
  ASSERT_TRUE(Run());
  journal.Lines = {"kept"};
  EXPECT_FALSE(Apply("65"));
  EXPECT_EQ(TakeBoxes().size(), 1u);
  EXPECT_EQ(journal.Lines, (std::vector<std::string>{"kept"}));
  EXPECT_TRUE(log.empty());
}

TEST_F(StudyTest, RunTruncatesAfterTheHarmonicsItIsGiven) {
  ASSERT_TRUE(Run());
  ASSERT_TRUE(Apply("10"));
  const std::vector<std::string> applied = ApproxTableLines();

  edits.Harmonics = &editM;
  editM.SetText("10");
  ASSERT_TRUE(Run());
  EXPECT_TRUE(s.SeriesReady);
  const std::vector<std::string> tail(journal.Lines.end() - static_cast<long>(applied.size()),
                                      journal.Lines.end());
  EXPECT_EQ(tail, applied);

  editM.SetText("65");
  EXPECT_FALSE(Run());
  EXPECT_EQ(
      TakeBoxes(),
      (std::vector<TShownBox>{Plain("Недопустимое число гармоник ... \r\nДопустимо от 0 до 64")}));
  EXPECT_FALSE(s.SeriesReady);
  // The run ended after the coefficients: the function table alone.
  EXPECT_EQ(journal.Lines.size(), 5u + 257u);
}

TEST(TruncationLine, NamesTheMethodUnlessPartialSums) {
  const struct {
    TSummation method;
    const char* line;
  } cases[] = {
      {TSummation::Partial, "=== РЯД ФУРЬЕ ДО ГАРМОНИКИ M = 10 ==="},
      {TSummation::Fejer, "=== РЯД ФУРЬЕ ДО ГАРМОНИКИ M = 10, СУММИРОВАНИЕ: Фейер ==="},
      {TSummation::Lanczos,
       "=== РЯД ФУРЬЕ ДО ГАРМОНИКИ M = 10, СУММИРОВАНИЕ: Ланцош (сигма-множители) ==="},
      {TSummation::Hann,
       "=== РЯД ФУРЬЕ ДО ГАРМОНИКИ M = 10, СУММИРОВАНИЕ: Приподнятый косинус ==="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TruncationLine(10, c.method), c.line);
    // The journal is saved in Windows-1251: the line loses no character.
    EXPECT_EQ(Cp1251ToUtf8(Utf8ToCp1251(c.line)), c.line);
  }
}

// Sin(X) on [-pi, pi] has the one harmonic C1 (every other amplitude is below
// the floor and so 0): Fejer's series after M = 3 is 3/4 of the partial sum,
// and the journal names the method in the section's heading.
TEST_F(StudyTest, ApplyWithFactorsWeightsTheSeriesAndNamesTheMethod) {
  ASSERT_TRUE(Run());
  ASSERT_TRUE(Apply("3"));
  const TGraphArr partial = s.ApproxTab;
  const std::vector<std::string> before = journal.Lines;
  ASSERT_TRUE(ApplyHarmonicCount(s, editM, journal, dialogs, TSummation::Fejer));
  for (std::size_t i = 0; i < s.FuncTab.size(); ++i) {
    const TGraphPoint p = s.FuncTab[i];
    EXPECT_NEAR(double(s.ApproxTab[i].Y), double(0.75L * partial[i].Y), 1e-18) << i;
    EXPECT_EQ(s.ErrorTab[i].Y, s.ApproxTab[i].Y - p.Y) << i;
  }
  std::vector<std::string> expected = before;
  expected.push_back("");
  expected.push_back("=== РЯД ФУРЬЕ ДО ГАРМОНИКИ M = 3, СУММИРОВАНИЕ: Фейер ===");
  for (const std::string& l : ApproxTableLines()) expected.push_back(l);
  for (const std::string& l : TruncationOvershootLines(s, 3, TSummation::Fejer))
    expected.push_back(l);
  EXPECT_EQ(journal.Lines, expected);

  // The run's own truncation takes the method as well.
  edits.Harmonics = &editM;
  in.Summation = TSummation::Fejer;
  ASSERT_TRUE(Run());
  for (std::size_t i = 0; i < s.FuncTab.size(); ++i)
    EXPECT_NEAR(double(s.ApproxTab[i].Y), double(0.75L * partial[i].Y), 1e-18) << i;
}

// The journal's table sums no plain squares (it prints no ERms): its ERms is
// 0 and is not compared.
bool SameStatistics(const TErrorStatistics& study, const TErrorStatistics& journal) {
  const auto same = [](Extended x, Extended y) { return std::memcmp(&x, &y, 10) == 0; };
  return study.Count == journal.Count && study.IMax == journal.IMax &&
         same(study.EMax, journal.EMax) && same(study.EMean, journal.EMean) &&
         same(study.Spread, journal.Spread) && journal.ERms == 0 &&
         same(study.YMax, journal.YMax) && same(study.ERel, journal.ERel);
}

// The journal's statistics lines and the study's rows are one computation:
// the run's table and the study's row of M = NHarm, and a truncation after M
// summed by a method and that method's row of M, hold the same values bit
// for bit; the journal's lines are those values written.
TEST_F(StudyTest, JournalAndStudyStatisticsAreTheSameValues) {
  const struct {
    int func;
    const char* points;
    int method;  // 0 trapezoids, 1 Simpson
    TDTF03::TExtension extension;
  } cases[] = {
      {kSquare, "257", 0, TDTF03::TExtension::Periodic},
      {kSquare, "4097", 1, TDTF03::TExtension::Periodic},
      {kSin, "257", 1, TDTF03::TExtension::Periodic},
      {kSin, "1000", 0, TDTF03::TExtension::Odd},
      {3, "513", 0, TDTF03::TExtension::Even},    // Exp(X)
      {22, "257", 1, TDTF03::TExtension::Odd},    // CosH(X)
      {24, "4097", 0, TDTF03::TExtension::Even},  // TanH(X)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.func) + " on " + c.points + " points, method " +
                 std::to_string(c.method) + ", extension " +
                 std::to_string(static_cast<int>(c.extension)));
    numP.SetText(c.points);
    in.MethodIndex = c.method;
    in.Extension = c.extension;
    s.SelFuncIndex = c.func;
    TApproximationRun approximation(s, journal, dialogs);
    ASSERT_TRUE(approximation.Start(Settings(), edits));
    approximation.Compute();
    const TRunOutcome& outcome = approximation.Outcome();
    ASSERT_EQ(outcome.End, TRunEnd::Completed);
    ASSERT_TRUE(outcome.Statistics);
    const TErrorStatistics run = *outcome.Statistics;
    ASSERT_TRUE(approximation.Present());
    // The journal's last lines are the run's values written.
    const std::vector<std::string> lines = ErrorStatisticsLines(run);
    ASSERT_GE(journal.Lines.size(), lines.size());
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), journal.Lines.end() - 6));

    const TStudyOutcome study = StudyRun(s, s.SeriesReady, nullptr);
    ASSERT_FALSE(study.Rows.empty());
    const TConvergenceRow& last = study.Rows.back();
    EXPECT_EQ(last.M, s.Dtf->NHarm);
    EXPECT_TRUE(SameStatistics(last.Statistics, run));
    EXPECT_TRUE(std::memcmp(&last.EMax, &run.EMax, 10) == 0 &&
                std::memcmp(&last.ERms, &last.Statistics.ERms, 10) == 0);
    EXPECT_EQ(study.Decay, DecayFitsOf(*s.Dtf, study.Rows));

    // A truncation after an order of the study, summed by Fejér's method.
    const std::vector<TConvergenceRow> fejer =
        StudyConvergence(s, s.SeriesReady, nullptr, TSummation::Fejer);
    const TConvergenceRow& row = fejer[fejer.size() / 3];
    TJournal section;
    const std::optional<TErrorStatistics> truncated =
        ComputeTruncation(s, row.M, section, TSummation::Fejer);
    ASSERT_TRUE(truncated);
    EXPECT_TRUE(SameStatistics(row.Statistics, *truncated)) << "M = " << row.M;
    // The statistics lines close the table, before the overshoot's blocks.
    const std::size_t tail = TruncationOvershootLines(s, row.M, TSummation::Fejer).size();
    ASSERT_GE(section.Lines.size(), tail + 6);
    const auto end = section.Lines.end() - static_cast<std::ptrdiff_t>(tail);
    EXPECT_EQ(std::vector<std::string>(end - 6, end), ErrorStatisticsLines(*truncated));
  }
}

// The decay fits go into the run's outcome as numbers and their lines after
// its coefficient table; a run that wrote no coefficient table takes neither.
TEST_F(StudyTest, DecayFitsGoIntoTheOutcomeAfterTheCoefficientTable) {
  const struct {
    int func;
    const char* points;
  } cases[] = {{kSquare, "257"}, {kSquare, "5"}, {4, "257"}};  // 4: Ln(X), refused at X <= 0
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    numP.SetText(c.points);
    s.SelFuncIndex = c.func;
    TApproximationRun run(s, journal, dialogs);
    ASSERT_TRUE(run.Start(Settings(), edits));
    run.Compute();
    TRunOutcome& outcome = run.Outcome();
    const TStudyOutcome study = StudyRun(outcome.Tables, outcome.SeriesReady, nullptr);
    AddDecay(outcome, study.Decay);
    TJournal shown;
    outcome.Journal.Replay(shown);
    if (!outcome.CoeffTableEnd) {
      EXPECT_FALSE(outcome.Decay);
      EXPECT_TRUE(std::none_of(shown.Lines.begin(), shown.Lines.end(),
                               [](const std::string& l) { return l.starts_with("Спад"); }));
      run.Present();
      TakeBoxes();
      continue;
    }
    ASSERT_TRUE(outcome.Decay);
    EXPECT_EQ(*outcome.Decay, study.Decay);
    EXPECT_EQ(study.Decay.Amplitudes.Estimated, outcome.SeriesReady);
    const std::vector<std::string> lines = DecayLines(study.Decay);
    const auto at = std::find(shown.Lines.begin(), shown.Lines.end(), lines[0]);
    ASSERT_NE(at, shown.Lines.end());
    EXPECT_EQ(std::vector<std::string>(at, at + 3), lines);
    // Right after the coefficient table: the approximation table follows.
    EXPECT_EQ(at[4], "=== ТАБЛИЦА АППРОКСИМАЦИИ РЯДОМ ФУРЬЕ ===");
    run.Present();
  }
}

TEST_F(StudyTest, ConvergenceTableFile) {
  // An unusual separator proves that the table follows the program's setting and not a fixed point
  // or comma.
  SetDecimalSeparator('#');
  const std::vector<TConvergenceRow> rows{{0, 1, 0.5L}, {12, 0.25L, 1e-20L}};
  EXPECT_EQ(ConvergenceTableLines(rows),
            (std::vector<std::string>{"M\tEmax\tErms", "0\t1\t0#5", "12\t0#25\t1E-20"}));
  ScratchDir dir;
  const std::string name = dir / "conv.txt";
  EXPECT_TRUE(WriteConvergenceTable(name, rows, dialogs));
  EXPECT_EQ(ReadBytes(name), "M\tEmax\tErms\r\n0\t1\t0#5\r\n12\t0#25\t1E-20\r\n");

  // The folder does not exist, so the file cannot be created; the failure comes back as false with
  // one box naming the path.
  const std::string missing = dir / "no-such-folder/conv.txt";
  EXPECT_FALSE(WriteConvergenceTable(missing, rows, dialogs));
  EXPECT_EQ(TakeBoxes(),
            (std::vector<TShownBox>{Error("Ошибка при сохранении файла: \r\n" + missing)}));
}

// p and q on [-pi, pi]: a square wave (its periodic extension jumps: Cn ~ 1/n,
// and Emax stays at the jump), x^2 and |x| (continuous extensions with a
// kink: Cn ~ 1/n^2, Emax ~ 1/M), and Sin(X), one harmonic and an error at
// rounding level from M = 1 on: nothing to fit. The harmonics and orders near
// NHarm, which feel the grid (1.27 and 1.77 for the upper half of all the
// harmonics, q = 1.07 for the upper half of all the rows), are left out.
TEST_F(StudyTest, DecayOfAmplitudesAndErrors) {
  constexpr double kNone = -1;
  const struct {
    const char* formula;
    const char* points;
    double p, q, tolerance;
  } cases[] = {
      {"Sign(Sin(X))", "4097", 1, 0, 0.03},  {"X*X", "4097", 2, 1, 0.03},
      {"Abs(X)", "4097", 2, 1, 0.03},        {"X*X", "257", 2, 1, 0.05},
      {"Sign(Sin(X))", "65537", 1, 0, 0.03}, {"Sin(X)", "4097", kNone, kNone, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.formula) + ", " + c.points + " points");
    ASSERT_TRUE(RunFormula(c.formula, c.points));
    const std::vector<TConvergenceRow> rows = StudyConvergence(s);
    const TDecay p = AmplitudeDecay(*s.Dtf), q = ErrorDecay(rows);
    EXPECT_EQ(p.Estimated, c.p != kNone);
    EXPECT_EQ(q.Estimated, c.q != kNone);
    if (p.Estimated) {
      EXPECT_NEAR(double(p.Exponent), c.p, c.tolerance);
    }
    if (q.Estimated) {
      EXPECT_NEAR(double(q.Exponent), c.q, c.tolerance);
    }
  }
  // Fewer than four values to fit.
  EXPECT_FALSE(ErrorDecay({}).Estimated);
  EXPECT_FALSE(ErrorDecay({{0, 1, 1}, {1, 0.5L, 0}, {2, 0.25L, 0}, {3, 0.125L, 0}, {16, 0.01L, 0}})
                   .Estimated);  // only M = 1..4 of 16 count, and Emax = 0 never
  const TDecay exact = ErrorDecay(
      {{0, 8, 0}, {1, 1, 0}, {2, 0.25L, 0}, {3, 1.0L / 9, 0}, {4, 0.0625L, 0}, {16, 0, 0}});
  ASSERT_TRUE(exact.Estimated);
  EXPECT_NEAR(double(exact.Exponent), 2, 1e-15);
}

TEST(DecayLines, TwoDecimalsWithTheSeparatorInUse) {
  const SeparatorScope sep('#');
  const std::string reading =
      "Скачок продолженной функции даёт p около 1 (q около 0), скачок её производной — p около 2 "
      "(q около 1)";
  EXPECT_EQ(DecayLines({{true, 2}, {true, 1}}),
            (std::vector<std::string>{"Спад амплитуд: Cn ~ n^(-p), p = 2#00",
                                      "Спад ошибки: Emax ~ M^(-q), q = 1#00", reading}));
  EXPECT_EQ(DecayLines({{false, 0}, {true, -0.004L}}),
            (std::vector<std::string>{"Спад амплитуд: Cn ~ n^(-p), p не оценивается",
                                      "Спад ошибки: Emax ~ M^(-q), q = 0#00", reading}));
  const std::vector<std::string> lines = DecayLines({{true, 1.006L}, {false, 3}});
  EXPECT_EQ(lines[0], "Спад амплитуд: Cn ~ n^(-p), p = 1#01");
  EXPECT_EQ(lines[1], "Спад ошибки: Emax ~ M^(-q), q не оценивается");
  EXPECT_EQ(DecayLines({{true, -0.5L}, {true, 12.345L}})[1],
            "Спад ошибки: Emax ~ M^(-q), q = 12#35");
}

// The study of a method: the partial sums give the plain table; a study
// reports its stage through to the end; one the user stops ends at its next
// report, in the orders summed point by point and in those by transform
// alike, and leaves the engine reporting to nobody.
TEST_F(StudyTest, MethodStudyAndItsStop) {
  numP.SetText("4097");
  ASSERT_TRUE(Run(kSquare));
  EXPECT_EQ(StudyConvergence(s, s.SeriesReady, nullptr, TSummation::Partial), StudyConvergence(s));
  EXPECT_TRUE(StudyConvergence(s, false, nullptr, TSummation::Fejer).empty());
  for (const TSummation method : {TSummation::Partial, TSummation::Fejer}) {
    TProgress progress;
    EXPECT_EQ(StudyConvergence(s, s.SeriesReady, &progress, method).size(), 256u);
    EXPECT_EQ(progress.Stage(), TRunStage::Study);
    EXPECT_EQ(progress.StageFraction(), 1.0) << SummationName(method);
  }
  const std::uint64_t total = StudyWork(s.FuncTab.size(), s.Dtf->NHarm);
  for (const std::uint64_t after : {std::uint64_t{0}, total / 8}) {
    SCOPED_TRACE(after);
    TProgress progress;
    std::atomic<std::uint64_t> last{0};
    std::atomic<int> afterCancel{0};
    progress.Watch = [&](TRunStage stage, std::uint64_t done) {
      EXPECT_EQ(stage, TRunStage::Study);
      last = done;
      if (progress.Cancelled()) ++afterCancel;
      if (done >= after) progress.Cancel();
    };
    EXPECT_THROW(StudyConvergence(s, s.SeriesReady, &progress, TSummation::Fejer), ECancelled);
    EXPECT_LT(last.load(), total / 4);
    // At most one more report per thread.
    EXPECT_LE(afterCancel.load(),
              static_cast<int>(WorkerCount(std::numeric_limits<std::uint64_t>::max())));
    EXPECT_EQ(s.Dtf->Progress, nullptr);
  }
}

// The study holds no full-grid array per thread: its memory does not grow
// with the threads it runs on (12 orders of a 1,048,577-point grid on 16
// threads took 64 bytes a point a thread, 770 MB), and its rows are the same
// on any number of them. In a child: the peak of resident memory is its own.
TEST_F(StudyTest, StudyMemoryDoesNotGrowWithTheThreads) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's own memory hides the study's";
#endif
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const auto status = [](const char* key) {
      std::FILE* f = std::fopen("/proc/self/status", "r");
      char line[256];
      unsigned long long kb = 0;
      const std::string prefix = std::string(key) + ": %llu";
      while (f && std::fgets(line, sizeof line, f))
        if (std::sscanf(line, prefix.c_str(), &kb) == 1) break;
      if (f) std::fclose(f);
      return static_cast<std::int64_t>(kb) * 1024;
    };
    const auto resetPeak = [] {
      std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
      const bool ok = f && std::fputs("5", f) >= 0;
      if (f) std::fclose(f);
      return ok;
    };
    numP.SetText("1048577");
    if (!Run()) _exit(10);
    std::vector<TConvergenceRow> first;
    std::int64_t grown[2] = {0, 0};
    const unsigned limits[2] = {4, 16};
    for (int i = 0; i < 2; ++i) {
      SetWorkerLimit(limits[i]);
      if (!resetPeak()) _exit(0);  // no way to read a peak of its own: nothing to compare
      const std::int64_t before = status("VmRSS");
      const std::vector<TConvergenceRow> rows = StudyConvergence(s);
      grown[i] = status("VmHWM") - before;
      if (i == 0) first = rows;
      if (rows.size() != 12 || rows != first) _exit(11);
    }
    std::fprintf(stderr, "study grew %lld MB on 4 threads, %lld MB on 16\n",
                 static_cast<long long>(grown[0] >> 20), static_cast<long long>(grown[1] >> 20));
    if (grown[1] > grown[0] + (std::int64_t{48} << 20)) _exit(12);
    if (grown[1] > std::int64_t{300} << 20) _exit(13);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
