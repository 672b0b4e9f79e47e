#include "core/run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <new>
#include <regex>
#include <string>
#include <vector>

#include "common/dialog_fixture.h"
#include "common/processor_scope.h"
#include "common/vm_size.h"
#include "common/scratch_dir.h"
#include "core/recording_panel.h"
#include "core/appstate.h"
#include "dtf/spectral.h"
#include "core/study.h"
#include "base/fp.h"
#include "genfunc/genfunc.h"
#include "genfunc/texts.h"
#include "numtext/texts.h"

using namespace fa::base;
using namespace fa::core;
using namespace fa::dtf;

namespace {

constexpr int kSin = 10, kArcSec = 19;

class RunTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    OpenAppState(s, &gp, &gi, &gd);
    log.clear();
  }
  void TearDown() override {
    CloseAppState(s);
    DialogTest::TearDown();
  }

  bool Run(int k = kSin) {
    s.SelFuncIndex = k;
    log.clear();
    return RunApproximation(s, Settings(), journal, dialogs, edits);
  }
  // The settings with the texts the edits show, as the window reads them.
  TRunSettings Settings(const TRunEdits& shown) const {
    TRunSettings settings = in;
    TakeEditTexts(shown, settings);
    return settings;
  }
  TRunSettings Settings() const { return Settings(edits); }
  void SetInputs(const char* n, const char* b, const char* e, const char* p = "1") {
    numP.SetText(n);
    xb.SetText(b);
    xe.SetText(e);
    parm.SetText(p);
  }

  std::vector<TCall> log;
  RecordingPanel gp{"P", log}, gi{"I", log}, gd{"D", log};
  TAppState s;
  TPlainEdit numP{"257"}, xb{"-3,14159265358979"}, xe{"3,14159265358979"}, parm{"1"};
  TRunSettings in;  // the choices; the texts are the edits'
  TRunEdits edits{&numP, &xb, &xe, &parm};
  TJournal journal;
};

// At a length the chirp's convolution transforms (16,411 intervals, a prime)
// the sums and the series of a run make the chirp once, and neither it nor
// a plan stays after the run.
TEST_F(RunTest, ABluesteinLengthMakesItsChirpOnceARun) {
  numP.SetText("16412");
  const std::uint64_t made = fa::dtf::TransformChirpsMade();
  const std::size_t plans = fa::dtf::LiveTransformPlans();
  const std::size_t chirps = fa::dtf::LiveTransformChirps();
  ASSERT_TRUE(Run());
  EXPECT_EQ(fa::dtf::TransformChirpsMade(), made + 1);
  EXPECT_EQ(fa::dtf::LiveTransformPlans(), plans);
  EXPECT_EQ(fa::dtf::LiveTransformChirps(), chirps);
}

TEST_F(RunTest, FormCreateAndDestroy) {
  log.clear();
  TAppState t;
  t.SelFuncIndex = 7;
  OpenAppState(t, &gp, &gi, &gd);
  EXPECT_EQ(t.SelFuncIndex, -1);
  ASSERT_NE(t.Dtf, nullptr);
  EXPECT_EQ(t.Dtf->NHarm, 0);
  EXPECT_EQ(t.Dtf->XB, 0);
  EXPECT_EQ(t.Dtf->XE, 0);
  EXPECT_TRUE(t.Dtf->Harm.empty());
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(Names(log),
            (std::vector<std::string>{"P:SetTitle", "I:SetTitle", "D:SetTitle", "D:SetYFormat"}));
  EXPECT_EQ(log[0].text, "График полинома Y = P(X)");
  EXPECT_EQ(log[1].text, "График DTF");
  EXPECT_EQ(log[2].text, "График Y = Abs-ошибка аппроксимации");
  EXPECT_EQ(log[3].text, "%18.17f");
  CloseAppState(t);
  EXPECT_EQ(t.Dtf, nullptr);
  EXPECT_EQ(t.GraphP, nullptr);

  // Without panels (the batch tool) the run still goes through.
  TAppState bare;
  OpenAppState(bare, nullptr, nullptr, nullptr);
  bare.SelFuncIndex = kSin;
  TJournal j;
  EXPECT_TRUE(RunApproximation(bare, Settings(), j, dialogs, edits));
  EXPECT_EQ(bare.FuncTab.size(), 257u);
  EXPECT_EQ(bare.ApproxTab.size(), 257u);
  CloseAppState(bare);
}

TEST_F(RunTest, NoFunctionEmptiesJournalClearsGraphsAndReadsNothing) {
  journal.Lines = {"left from before"};
  numP.SetText("not a number");  // would give a box of its own if read
  EXPECT_FALSE(Run(-1));
  EXPECT_EQ(TakeBoxes(),
            (std::vector<TShownBox>{Info("Вначале выберите порождающую функцию ... ")}));
  EXPECT_TRUE(journal.Lines.empty());
  EXPECT_EQ(Names(log), (std::vector<std::string>{"P:Clear", "I:Clear", "D:Clear"}));
  EXPECT_EQ(numP.Color(), TEditColor::Window);
}

TEST_F(RunTest, UnreadableEditEndsRunSilentlyAtThatEdit) {
  ASSERT_TRUE(Run());
  const std::int32_t harm = s.Dtf->NHarm;
  TPlainEdit* plain[] = {&numP, &xb, &xe, &parm};
  for (int bad = 0; bad < 4; ++bad) {
    SCOPED_TRACE(bad);
    SetInputs("257", "-3,14159265358979", "3,14159265358979", "1");
    for (auto* e : plain) e->SetColor(TEditColor::Window);
    // The failing edit and every edit after it hold no number: only the first
    // of them may be read.
    for (int i = bad; i < 4; ++i) plain[i]->SetText("abc");
    journal.Lines = {"old"};
    EXPECT_FALSE(Run());
    EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{Plain("НЕ МОГУ ПРЕОБРАЗОВАТЬ В ЦИФРУ")}));
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(plain[i]->Color(), i == bad ? TEditColor::Cream : TEditColor::Window) << i;
    EXPECT_TRUE(journal.Lines.empty());
    EXPECT_EQ(Names(log), (std::vector<std::string>{"P:Clear", "I:Clear", "D:Clear"}));
    // Arrays and engine as the previous run left them.
    EXPECT_EQ(s.FuncTab.size(), 257u);
    EXPECT_EQ(s.ApproxTab.size(), 257u);
    EXPECT_EQ(s.Dtf->NHarm, harm);
  }
}

TEST_F(RunTest, PointCountRoundsHalfToEven) {
  const struct {
    const char* text;
    std::size_t n;
  } cases[] = {{"256,5", 256}, {"257,5", 258}, {"2,5", 2}, {"3,5", 4}, {"6,49", 6}, {"6,5", 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    numP.SetText(c.text);
    EXPECT_TRUE(Run());
    EXPECT_EQ(s.FuncTab.size(), c.n);
    EXPECT_EQ(s.FuncY.size(), c.n);
  }
  for (const char* few : {"1,4", "1", "0", "-5"}) {
    SCOPED_TRACE(few);
    numP.SetText(few);
    EXPECT_FALSE(Run());
    EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{Info(kSingularPointText)}));
    EXPECT_TRUE(s.FuncTab.empty());
  }
}

TEST_F(RunTest, EmptyIntervalAfterSuccessfulRunEmptiesTabulationOnly) {
  ASSERT_TRUE(Run());
  const TGraphArr approx = s.ApproxTab;
  const Extended c1 = s.Dtf->GetCn(1);
  for (const char* end : {"-3,14159265358979", "-4"}) {
    SCOPED_TRACE(end);
    xe.SetText(end);
    EXPECT_FALSE(Run());
    EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{Info(kSingularPointText)}));
    EXPECT_TRUE(s.FuncY.empty());
    EXPECT_TRUE(s.FuncTab.empty());
    EXPECT_TRUE(s.FuncGraph.empty());
    EXPECT_TRUE(s.ApproxTab.sharesWith(approx));
    EXPECT_EQ(s.ErrorTab.size(), 257u);
    EXPECT_EQ(s.Dtf->NHarm, 64);
    EXPECT_EQ(s.Dtf->GetCn(1), c1);
    EXPECT_TRUE(journal.Lines.empty());
  }
}

TEST_F(RunTest, JournalShapeFollowsReportStyle) {
  const std::regex sumLine(R"(^(SSn|MSn|SCs|MCs)\d+=.+$)");
  in.ReportStyleIndex = 0;
  ASSERT_TRUE(Run());
  ASSERT_EQ(journal.Lines.size(), 65u * 5);
  for (std::size_t i = 0; i < journal.Lines.size(); ++i) {
    if (i % 5 == 4)
      EXPECT_EQ(journal.Lines[i], "") << i;
    else
      EXPECT_TRUE(std::regex_match(journal.Lines[i], sumLine)) << journal.Lines[i];
  }
  EXPECT_EQ(journal.Lines[0].substr(0, 5), "SSn0=");
  EXPECT_EQ(journal.Lines[320].substr(0, 6), "SSn64=");

  // Function table (5 + 257), coefficient table (5 + 65), then the
  // approximation table (5 + 257) and its statistics (6).
  in.ReportStyleIndex = 1;
  ASSERT_TRUE(Run());
  ASSERT_EQ(journal.Lines.size(), 262u + 70u + 268u);
  EXPECT_EQ(journal.Lines[0], "=== ТАБЛИЦА ЗНАЧЕНИЙ ПОРОЖДАЮЩЕЙ ФУНКЦИИ ===");
  EXPECT_EQ(journal.Lines[263], "=== ТАБЛИЦА КОЭФФИЦИЕНТОВ РЯДА ФУРЬЕ ===");
  EXPECT_EQ(journal.Lines[333], "=== ТАБЛИЦА АППРОКСИМАЦИИ РЯДОМ ФУРЬЕ ===");
  EXPECT_EQ(journal.Lines.back().substr(0, std::string("Прив.относит.ошибка").size()),
            "Прив.относит.ошибка");

  for (int other : {-1, 2}) {
    in.ReportStyleIndex = other;
    ASSERT_TRUE(Run());
    ASSERT_EQ(journal.Lines.size(), 262u + 70u);
    EXPECT_EQ(journal.Lines[263], "=== ТАБЛИЦА КОЭФФИЦИЕНТОВ РЯДА ФУРЬЕ ===");
    EXPECT_EQ(journal.Lines.back().substr(0, 4), "  64");
  }
}

TEST_F(RunTest, EngineSettingsCopiedFromControls) {
  in.MethodIndex = -1;
  in.OutDeg = true;
  in.ReportStyleIndex = -1;
  ASSERT_TRUE(Run());
  EXPECT_EQ(s.Dtf->Method, 255);
  EXPECT_TRUE(s.Dtf->OutDeg);
  in.MethodIndex = 1;
  in.OutDeg = false;
  ASSERT_TRUE(Run());
  EXPECT_EQ(s.Dtf->Method, 1);
  EXPECT_FALSE(s.Dtf->OutDeg);
}

// The interval reaches the engine without a refusal box whatever the engine
// held before, and ends exactly at [Xb, Xe].
TEST_F(RunTest, IntervalReachesEngineWithoutRefusal) {
  const struct {
    const char* xb;
    const char* xe;
    Extended b, e;
  } seq[] = {
      {"5", "10", 5, 10},         // first run wholly above 0 (engine at [0, 0])
      {"-3,5", "-1", -3.5L, -1},  // wholly below the previous interval
      {"-1", "20", -1, 20},       // start at the previous end
      {"20", "30", 20, 30},       // start at the previous end again
      {"-3,14159265358979", "3,14159265358979", -3.14159265358979L, 3.14159265358979L},
      {"5", "10", 5, 10},  // after the default run
  };
  for (const auto& c : seq) {
    SCOPED_TRACE(std::string(c.xb) + " .. " + c.xe);
    SetInputs("257", c.xb, c.xe);
    EXPECT_TRUE(Run());
    EXPECT_EQ(s.Dtf->XB, c.b);
    EXPECT_EQ(s.Dtf->XE, c.e);
  }
}

TEST_F(RunTest, GraphsClearedThenPlottedInOrder) {
  ASSERT_TRUE(Run());
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(Names({log.begin(), log.begin() + 3}),
            (std::vector<std::string>{"P:Clear", "I:Clear", "D:Clear"}));
  std::vector<TCall> id;
  for (auto it = log.begin() + 3; it != log.end(); ++it)
    if (it->panel != "P") id.push_back(*it);
  ASSERT_EQ(Names(id), (std::vector<std::string>{"I:Plot", "I:AddPlot", "D:Plot"}));
  EXPECT_TRUE(id[0].points.sharesWith(s.FuncGraph));
  EXPECT_EQ(id[0].color, DarkGreen);
  EXPECT_TRUE(id[1].points.sharesWith(s.ApproxTab));
  EXPECT_EQ(id[1].color, DarkBlue);
  EXPECT_TRUE(id[2].points.sharesWith(s.ErrorTab));
  EXPECT_EQ(id[2].color, DarkGreen);
  // The function was plotted on GraphP by the tabulation.
  bool plottedP = false;
  for (const auto& c : log) plottedP |= c.panel == "P" && c.what == "Plot";
  EXPECT_TRUE(plottedP);
}

// ArcSec gives +∞ at X = 0 without a message; with a grid that reaches 0 but
// no point of (-1, 0) or (0, 1), the tabulation succeeds and the engine's
// quadrature meets ∞·0. The failure leaves the run after the function table.
TEST_F(RunTest, FloatErrorInEnginePropagatesAndKeepsJournal) {
  SetInputs("7", "-3", "3");
  s.SelFuncIndex = kArcSec;
  log.clear();
  try {
    RunApproximation(s, Settings(), journal, dialogs, edits);
    ADD_FAILURE() << "no EFloatError";
  } catch (const EFloatError& e) {
    EXPECT_EQ(e.kind(), EFloatError::Kind::Invalid);
    EXPECT_STREQ(e.what(), "Invalid floating point operation");
  }
  ASSERT_EQ(journal.Lines.size(), 5u + 7u);
  EXPECT_EQ(journal.Lines[0], "=== ТАБЛИЦА ЗНАЧЕНИЙ ПОРОЖДАЮЩЕЙ ФУНКЦИИ ===");
  EXPECT_NE(journal.Lines[8].find("INF"), std::string::npos) << journal.Lines[8];
  EXPECT_EQ(s.FuncTab.size(), 7u);
  // Nothing reached the approximation graphs beyond their clearing.
  for (const auto& c : log) {
    if (c.panel != "P") {
      EXPECT_EQ(c.what, "Clear") << c.panel;
    }
  }
}

TEST_F(RunTest, PointCountBeyondIntegerRangeRefusedBeforeAllocating) {
  ASSERT_TRUE(Run());
  for (const char* huge : {"2147483648", "3e9", "1e4000"}) {
    SCOPED_TRACE(huge);
    numP.SetText(huge);
    EXPECT_FALSE(Run());
    EXPECT_EQ(TakeBoxes(),
              (std::vector<TShownBox>{
                  Info("Слишком большое число точек ... \r\nДопустимо не более 2147483647")}));
    EXPECT_EQ(s.FuncTab.size(), 257u);  // nothing tabulated
  }
  // Far below the range it is just a count below two.
  numP.SetText("-3e9");
  EXPECT_FALSE(Run());
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{Info(kSingularPointText)}));
}

TEST_F(RunTest, RunTooLargeForMemoryFailsUpFront) {
  // The largest count: hundreds of gigabytes, more than any machine here has.
  numP.SetText("2147483647");
  ASSERT_GT(AvailableMemoryBytes(), 0u);
  EXPECT_THROW(Run(), std::bad_alloc);
  EXPECT_TRUE(s.FuncTab.empty());
  EXPECT_TRUE(s.FuncY.empty());
}

TEST(RunMemory, EstimateAndCheck) {
  EXPECT_EQ(RunMemoryEstimate(1), 0u);
  EXPECT_EQ(RunMemoryEstimate(-7), 0u);
  // The arrays alone take 144 bytes a point; the journal more.
  EXPECT_GT(RunMemoryEstimate(1000), 144u * 1000);
  EXPECT_LT(RunMemoryEstimate(1000), 2000u * 1000);
  // No overflow at the top of the range.
  EXPECT_GT(RunMemoryEstimate(2147483647), 144ULL * 2147483647ULL);
  // (Not monotonic: FFTW's workspace follows the largest prime factor of N - 1,
  // 2147483645 = 5*19*22605091 here against 2147483646 = 2*3*3*7*11*31*151*331.)
  EXPECT_GT(RunMemoryEstimate(2147483646), 144ULL * 2147483646ULL);

  EXPECT_NO_THROW(EnsureRunMemory(257, RunMemoryEstimate(257)));
  EXPECT_THROW(EnsureRunMemory(257, RunMemoryEstimate(257) - 1), std::bad_alloc);
  EXPECT_NO_THROW(EnsureRunMemory(2147483647, 0));  // unknown: no check
  EXPECT_NO_THROW(EnsureRunMemory(1, 1));
}

// Simpson's two transforms in one call take FFTW's buffers for each: its
// estimate is above the trapezoids' by at least one more workspace, on both
// kinds of series.
TEST(RunMemory, SimpsonCountsTheWorkspaceOfBothTransforms) {
  for (const bool half : {false, true})
    for (const std::int32_t n : {65537, 1048576, 4194304}) {
      SCOPED_TRACE(testing::Message() << "N = " << n << (half ? ", half-range" : ""));
      TRunMemoryShape trapezoids;
      trapezoids.Simpson = false;
      trapezoids.HalfRange = half;
      TRunMemoryShape simpson = trapezoids;
      simpson.Simpson = true;
      const auto a = static_cast<std::uint64_t>(n) - 1;
      const std::uint64_t workspace = half ? HalfRangeWorkspaceBytes(a) : SpectralWorkspaceBytes(a);
      // (Two transforms' arrays fall a few bytes short of ApproxTab and
      // ErrorTab: a point's worth is allowed for.)
      EXPECT_GE(RunMemoryEstimate(n, simpson) + 64, RunMemoryEstimate(n, trapezoids) + workspace);
    }
}

TEST(RunMemory, ControlGroupLimitsOfTheGroupAndItsAncestors) {
  ScratchDir root;
  const auto put = [&](const std::string& rel, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(root / rel).parent_path());
    PutBytes(root / rel, text);
  };
  const std::string self = "12:pids:/\n4:memory:/jobs/job7\n3:cpu,cpuacct:/\n0::/user.slice/app\n";
  const std::string v1 = "memory/jobs/job7/", v1up = "memory/jobs/";
  // Nothing mounted: no limit.
  EXPECT_EQ(CgroupMemoryRoom(root.path().string(), self), kNoMemoryLimit);

  // cgroup v1: 1000 MB with 700 MB charged, of which 100 MB is inactive file
  // cache: 400 MB of room. "Unlimited" is a huge number, which changes nothing.
  put(v1 + "memory.limit_in_bytes", "1000000000\n");
  put(v1 + "memory.usage_in_bytes", "700000000\n");
  put(v1 + "memory.stat", "cache 5\ntotal_inactive_file 100000000\n");
  put("memory/memory.limit_in_bytes", "9223372036854771712\n");
  put("memory/memory.usage_in_bytes", "4000000000\n");
  EXPECT_EQ(CgroupMemoryRoom(root.path().string(), self), 400000000u);
  // A tighter group above it.
  put(v1up + "memory.limit_in_bytes", "300000000\n");
  put(v1up + "memory.usage_in_bytes", "0\n");
  EXPECT_EQ(CgroupMemoryRoom(root.path().string(), self), 300000000u);

  // cgroup v2 ("max" is no limit), mounted at the root or under "unified".
  put("user.slice/app/memory.max", "max\n");
  put("user.slice/memory.max", "250000000\n");
  put("user.slice/memory.current", "50000000\n");
  EXPECT_EQ(CgroupMemoryRoom(root.path().string(), self), 200000000u);
  put("unified/user.slice/app/memory.max", "100000000\n");
  put("unified/user.slice/app/memory.current", "150000000\n");  // over the limit: no room
  EXPECT_EQ(CgroupMemoryRoom(root.path().string(), self), 0u);
}

TEST(RunMemory, AddressSpaceLimitRefusesTheRunBeforeAnythingIsComputed) {
  // In a child process: the limit stays there.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (AddressSpaceRoom() != kNoMemoryLimit) _exit(10);
    // Two processors, as the room below was chosen for: each more worker
    // thread is counted with its stack and heap arena.
    const ProcessorScope two(2);
    const std::uint64_t before = AvailableMemoryBytes();
    // Room for 800 MB more than the process holds now.
    rlimit lim{};
    lim.rlim_cur = lim.rlim_max = VmSizeBytes() + (800ULL << 20);
    if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(11);
    const std::uint64_t room = AddressSpaceRoom();
    if (room == 0 || room > (800ULL << 20)) _exit(12);
    if (AvailableMemoryBytes() > room || (before != 0 && AvailableMemoryBytes() > before))
      _exit(13);
    // 4,000,000 points need gigabytes: refused before the tabulation.
    EnsureRunMemory(257, AvailableMemoryBytes());
    try {
      EnsureRunMemory(4000000, AvailableMemoryBytes());
    } catch (const std::bad_alloc&) {
      _exit(0);
    }
    _exit(14);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Threads are counted with their stacks and heap arenas only when the run
// starts them: a small run (and its study) stays on the calling thread, so an
// address-space limit with room for the run but not for a worker's arena does
// not refuse it; a large one is refused all the same.
TEST_F(RunTest, AddressSpaceCheckCountsOnlyTheThreadsTheRunStarts) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer maps memory of its own as the run allocates";
#endif
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const ProcessorScope two(2);
    // 40 MB above what the process holds: less than one arena of 64 MB.
    rlimit lim{};
    lim.rlim_cur = lim.rlim_max = VmSizeBytes() + (40ULL << 20);
    if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(11);
    try {
      for (const char* few : {"9", "64"}) {
        numP.SetText(few);
        if (!Run()) _exit(12);
        if (StudyConvergence(s).empty()) _exit(13);
      }
    } catch (const std::bad_alloc&) {
      _exit(14);
    }
    try {
      numP.SetText("4000000");
      Run();
    } catch (const std::bad_alloc&) {
      _exit(0);
    }
    _exit(15);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Two to five points: the engine computes nothing for fewer than six values
// and the approximation is not rebuilt for fewer than five points. Such a run
// reports what it reports as the first run, whatever ran before: never the
// earlier run's coefficients, series or statistics as its own.
TEST_F(RunTest, FewPointsRunReportsWhatAFreshRunReports) {
  for (const char* few : {"2", "3", "4", "5"}) {
    SCOPED_TRACE(few);
    // The same run on a fresh state.
    TAppState fresh;
    std::vector<TCall> freshLog;
    RecordingPanel fp{"P", freshLog}, fi{"I", freshLog}, fd{"D", freshLog};
    OpenAppState(fresh, &fp, &fi, &fd);
    fresh.SelFuncIndex = kSin;
    numP.SetText(few);
    TJournal freshJournal;
    ASSERT_TRUE(RunApproximation(fresh, Settings(), freshJournal, dialogs, edits));

    numP.SetText("257");
    ASSERT_TRUE(Run());
    numP.SetText(few);
    ASSERT_TRUE(Run());
    EXPECT_EQ(journal.Lines, freshJournal.Lines);
    EXPECT_EQ(s.Dtf->NHarm, fresh.Dtf->NHarm);
    EXPECT_EQ(s.ApproxTab.size(), fresh.ApproxTab.size());
    EXPECT_EQ(s.ErrorTab.size(), fresh.ErrorTab.size());
    EXPECT_EQ(s.SeriesReady, fresh.SeriesReady);
    CloseAppState(fresh);
  }
  // Fresh engine: one coefficient row of zeros, no approximation table.
  numP.SetText("3");
  ASSERT_TRUE(Run());
  ASSERT_EQ(journal.Lines.size(), 5u + 3u + 5u + 1u);
  EXPECT_EQ(journal.Lines.back(), "   0      0,0000000000000000       0,0000000000000000");
  EXPECT_TRUE(s.ApproxTab.empty());
}

// The computation works on the request alone: edits changed after it was
// read change nothing; boxes are recorded, not shown, each with where in the
// journal it came; the caller shows them there when it presents the outcome.
TEST_F(RunTest, ComputationTakesTheRequestAndRecordsItsBoxesWhereTheyCame) {
  s.SelFuncIndex = kSin;
  TPlainEdit harmonics("99");
  TRunEdits withM = edits;
  withM.Harmonics = &harmonics;
  TApproximationRun run(s, journal, dialogs);
  ASSERT_TRUE(run.Start(Settings(withM), withM));
  EXPECT_EQ(run.Request().Points, 257);
  EXPECT_EQ(run.Request().Settings.Harmonics, "99");
  for (TPlainEdit* e : {&numP, &xb, &xe, &parm, &harmonics}) e->SetText("abc");

  run.Compute();
  TRunOutcome& out = run.Outcome();
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_EQ(out.End, TRunEnd::HarmonicsRefused);
  EXPECT_TRUE(out.Tabulated);
  EXPECT_FALSE(out.Approximated);
  EXPECT_EQ(out.Tables.FuncTab.size(), 257u);
  ASSERT_EQ(out.Messages.size(), 1u);
  EXPECT_EQ(out.Messages[0].Kind, MsgKind::Plain);
  // A value: the identifier and the largest allowed count; the text is made
  // where the box is shown.
  EXPECT_EQ(out.Messages[0].Id, MessageId(TCoreText::HarmonicCountRange));
  EXPECT_EQ(out.Messages[0].Args, std::vector<std::string>{"64"});
  EXPECT_EQ(MessageText(out.Messages[0].Message()),
            "Недопустимое число гармоник ... \r\nДопустимо от 0 до 64");
  EXPECT_EQ(out.Messages[0].JournalMark, out.Journal.Size());  // after the function table

  std::vector<std::size_t> linesAtBox;
  dialogs.onShow = [&](const TShownBox&) { linesAtBox.push_back(journal.Lines.size()); };
  EXPECT_FALSE(run.Present());
  EXPECT_EQ(
      TakeBoxes(),
      (std::vector<TShownBox>{Plain("Недопустимое число гармоник ... \r\nДопустимо от 0 до 64")}));
  EXPECT_EQ(linesAtBox, std::vector<std::size_t>{5u + 257u});
  EXPECT_EQ(journal.Lines.size(), 5u + 257u);
  EXPECT_EQ(harmonics.Color(), TEditColor::Window);  // read; refused by its range
  EXPECT_EQ(s.FuncTab.size(), 257u);
  EXPECT_FALSE(s.SeriesReady);
}

// Every layer's box reaches the outcome as a value: the identifier of its
// catalogue text and its arguments (the X of the failing point); its text is
// made only when the outcome is shown.
TEST_F(RunTest, BoxesOfEveryLayerAreRecordedAsValues) {
  struct TCase {
    const char* name;
    int function;
    const char *xb, *xe;
    const char* harmonics;              // null: every harmonic
    std::vector<TRunMessage> expected;  // JournalMark not compared
  };
  const TCase cases[] = {
      {"a failed evaluation, then no table",
       4,
       "-1",
       "1",
       nullptr,
       {{MsgKind::Information, MessageId(fa::genfunc::TGenFuncText::EvalFailure), {"-1"}},
        {MsgKind::Information, MessageId(TCoreText::SingularPoint), {}}}},
      {"an inverted interval",
       kSin,
       "2",
       "1",
       nullptr,
       {{MsgKind::Information, MessageId(TCoreText::SingularPoint), {}}}},
      {"M no number",
       kSin,
       "-1",
       "1",
       "abc",
       {{MsgKind::Plain, MessageId(fa::numtext::TNumText::NotANumber), {}}}},
      {"M out of range",
       kSin,
       "-1",
       "1",
       "65",
       {{MsgKind::Plain, MessageId(TCoreText::HarmonicCountRange), {"64"}}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TAppState t;
    OpenAppState(t, nullptr, nullptr, nullptr);
    t.SelFuncIndex = c.function;
    TRunSettings settings = ShippedRunSettings();
    settings.XB = c.xb;
    settings.XE = c.xe;
    if (c.harmonics) settings.Harmonics = c.harmonics;
    TJournal j;
    TApproximationRun run(t, j, dialogs);
    ASSERT_TRUE(run.Start(settings));
    run.Compute();
    TRunOutcome& out = run.Outcome();
    for (TRunMessage& msg : out.Messages) msg.JournalMark = 0;
    EXPECT_EQ(out.Messages, c.expected);
    // Shown, each is its catalogue text completed with its arguments.
    std::vector<std::string> texts;
    for (const TRunMessage& msg : c.expected) texts.push_back(MessageText(msg.Message()));
    run.Present();
    std::vector<std::string> shown;
    for (const TShownBox& box : TakeBoxes()) shown.push_back(box.text);
    EXPECT_EQ(shown, texts);
    CloseAppState(t);
  }
}

// The run reads the settings' texts: the edits that show them are only
// coloured. A run whose computation never started (no worker to run it) gives
// the state back the tables it took, as a refused run leaves them.
TEST_F(RunTest, RunReadsTheSettingsAndGivesBackTablesItNeverComputed) {
  ASSERT_TRUE(Run());
  numP.SetText("abc");
  numP.SetColor(TEditColor::Cream);
  TRunSettings settings = in;
  settings.Points = "33";
  settings.XB = "-1";
  settings.XE = "1";
  settings.Parm = "1";
  {
    TApproximationRun run(s, journal, dialogs);
    ASSERT_TRUE(run.Start(settings, edits));
    EXPECT_EQ(numP.Color(), TEditColor::Window);
    EXPECT_TRUE(s.FuncTab.empty());  // taken for the computation
    EXPECT_FALSE(run.Computed());
    EXPECT_FALSE(run.Present());
  }
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_TRUE(journal.Lines.empty());
  EXPECT_EQ(s.FuncTab.size(), 257u);
  EXPECT_EQ(s.ApproxTab.size(), 257u);
  EXPECT_FALSE(s.SeriesReady);

  ASSERT_TRUE(RunApproximation(s, settings, journal, dialogs, edits));
  EXPECT_EQ(s.FuncTab.size(), 33u);
  EXPECT_EQ(s.FuncTab.front().X, -1);
  EXPECT_EQ(numP.Text(), "abc");
}

// The typed M is checked against the NHarm that N gives before the
// coefficients are computed: a count out of range (or no number) is refused
// with nothing computed, and a floating-point failure of the coefficients
// (Exp near the top of the extended range: C0 = B0 overflows when squared)
// cannot replace its box. A count in range still meets that failure.
TEST_F(RunTest, HarmonicCountIsRefusedBeforeTheCoefficientsAreComputed) {
  constexpr int kExp = 3;
  struct Case {
    const char* m;
    const char* points;
    TRunEnd end;
    std::vector<TShownBox> boxes;
  };
  const std::vector<Case> cases = {
      {"65",
       "257",
       TRunEnd::HarmonicsRefused,
       {Plain("Недопустимое число гармоник ... \r\nДопустимо от 0 до 64")}},
      {"-1",
       "4097",
       TRunEnd::HarmonicsRefused,
       {Plain("Недопустимое число гармоник ... \r\nДопустимо от 0 до 1024")}},
      {"abc", "257", TRunEnd::HarmonicsRefused, {Plain("НЕ МОГУ ПРЕОБРАЗОВАТЬ В ЦИФРУ")}},
      {"64", "257", TRunEnd::Failed, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.m) + " of " + c.points);
    TAppState fresh;
    std::vector<TCall> freshLog;
    RecordingPanel fp{"P", freshLog}, fi{"I", freshLog}, fd{"D", freshLog};
    OpenAppState(fresh, &fp, &fi, &fd);
    SetInputs(c.points, "11345", "11345,01");
    fresh.SelFuncIndex = kExp;
    TPlainEdit harmonics(c.m);
    TRunEdits withM = edits;
    withM.Harmonics = &harmonics;
    TApproximationRun run(fresh, journal, dialogs);
    ASSERT_TRUE(run.Start(Settings(withM), withM));
    run.Compute();
    const TRunOutcome& out = run.Outcome();
    EXPECT_EQ(out.End, c.end);
    EXPECT_EQ(out.Failure != nullptr, c.end == TRunEnd::Failed);
    ASSERT_TRUE(out.Tables.Dtf);
    // Refused: the fresh engine sized no table, so nothing was computed.
    EXPECT_EQ(out.Tables.Dtf->Harm.empty(), c.end == TRunEnd::HarmonicsRefused);
    if (c.end == TRunEnd::Failed) {
      EXPECT_THROW(run.Present(), EFloatError);
    } else {
      EXPECT_FALSE(run.Present());
    }
    EXPECT_EQ(TakeBoxes(), c.boxes);
    CloseAppState(fresh);
  }
}

// A failure ends the computation with the failure held, not thrown; showing
// the outcome fills the journal and then throws it.
TEST_F(RunTest, FailureIsHeldByTheOutcomeAndThrownWhenShown) {
  SetInputs("7", "-3", "3");
  s.SelFuncIndex = kArcSec;
  TApproximationRun run(s, journal, dialogs);
  ASSERT_TRUE(run.Start(Settings(), edits));
  run.Compute();
  TRunOutcome& out = run.Outcome();
  EXPECT_EQ(out.End, TRunEnd::Failed);
  ASSERT_TRUE(out.Failure);
  KeepJournal(out);  // the journal no longer reads the outcome's arrays
  out.Tables.FuncTab.assign(7, TGraphPoint{1, 1});
  EXPECT_THROW(run.Present(), EFloatError);
  ASSERT_EQ(journal.Lines.size(), 5u + 7u);
  EXPECT_NE(journal.Lines[8].find("INF"), std::string::npos) << journal.Lines[8];
}

}  // namespace

namespace {

// A run stopped at every stage, at its start and part-way: it ends as a run
// that ended early, with the lines written so far and the cancel line, no
// box, nothing drawn, no table or engine left that "Применить" or an export
// could take for a result; the next run goes through as a first run would.
// A journal that keeps the tables' rows, as the window's does: the run keeps
// each table as it writes it, in blocks the user can stop.
struct TKeepingJournal : TJournal {
  std::uint64_t HeldLineBytes() const override { return kKeptRowBytes; }
};

TEST_F(RunTest, RunStoppedAtAnyStageLeavesNothingHalfComputed) {
  struct Case {
    TRunStage stage;
    std::uint64_t after;  // units done in the stage when the user stops
    int report;           // ... at this report of the stage from then on
    bool keeps;           // the journal keeps the tables' rows
    std::size_t lines;    // journal lines before the cancel line
  };
  // A keeping journal reports each block of a table it keeps: stopped there,
  // the table is not written (the function table after the last tabulation
  // step, the coefficient table after the stage's start, the approximation
  // table after that).
  const Case cases[] = {
      {TRunStage::Tabulation, 0, 1, false, 0},
      {TRunStage::Tabulation, 4096, 1, false, 0},
      {TRunStage::Coefficients, 0, 1, false, 5 + 16385},
      {TRunStage::Coefficients, 100, 1, false, 5 + 16385},
      {TRunStage::Series, 0, 1, false, 5 + 16385},
      {TRunStage::Series, 4096, 1, false, 5 + 16385},
      {TRunStage::Tables, 0, 1, false, 5 + 16385},
      {TRunStage::Tabulation, 4096, 1, true, 0},
      {TRunStage::Tabulation, 16385, 2, true, 5},
      {TRunStage::Coefficients, 100, 1, true, 5 + 16385},
      {TRunStage::Series, 4096, 1, true, 5 + 16385},
      {TRunStage::Tables, 0, 2, true, 5 + 16385 + 5},
      {TRunStage::Tables, 0, 3, true, 5 + 16385 + 5 + 4097 + 5},
  };
  numP.SetText("16385");
  ASSERT_TRUE(Run());  // an earlier run's results, which a stopped run must not keep
  TKeepingJournal keeping;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(RunStageName(c.stage)) + " after " + std::to_string(c.after) +
                 ", report " + std::to_string(c.report) + (c.keeps ? ", rows kept" : ""));
    TJournal& target = c.keeps ? keeping : journal;
    target.Lines.clear();
    s.SelFuncIndex = kSin;
    TApproximationRun run(s, target, dialogs);
    ASSERT_TRUE(run.Start(Settings(), edits));
    TProgress progress;
    std::atomic<int> reports{0};
    progress.Watch = [&](TRunStage stage, std::uint64_t done) {
      if (stage == c.stage && done >= c.after && ++reports >= c.report) progress.Cancel();
    };
    log.clear();
    run.Compute(&progress);
    EXPECT_EQ(run.Outcome().End, TRunEnd::Cancelled);
    EXPECT_FALSE(run.Present());
    EXPECT_TRUE(TakeBoxes().empty());
    ASSERT_EQ(target.Lines.size(), c.lines + 1);
    EXPECT_EQ(target.Lines.back(), kCancelledText);
    for (const auto& call : log) EXPECT_EQ(call.what, "Clear") << call.panel;
    EXPECT_FALSE(s.SeriesReady);
    EXPECT_TRUE(s.FuncTab.empty());
    EXPECT_TRUE(s.ApproxTab.empty());
    ASSERT_TRUE(s.Dtf);
    EXPECT_TRUE(s.Dtf->Harm.empty());  // no spectrum to export
    TPlainEdit m("3");
    EXPECT_FALSE(ApplyHarmonicCount(s, m, target, dialogs));
    EXPECT_EQ(TakeBoxes(), std::vector{Info(kNoSeriesText)});
  }
  // The next run is a whole one, and writes the same whether the journal
  // keeps the rows or not.
  journal.Lines.clear();
  ASSERT_TRUE(Run());
  EXPECT_TRUE(s.SeriesReady);
  // Function table, coefficient table, approximation table and statistics.
  EXPECT_EQ(journal.Lines.size(), (5u + 16385u) + (5u + 4097u) + (5u + 16385u) + 6u);
  keeping.Lines.clear();
  ASSERT_TRUE(RunApproximation(s, Settings(), keeping, dialogs, edits));
  EXPECT_EQ(keeping.Lines, journal.Lines);
}

// The progress moves through the stages in order, and within each stage by
// the work done: it never goes back, passes through several shares between
// the stage's start and its end (blocks of rows tabulated, of values weighed
// into the transforms, of harmonics stored, of points of the series, of rows
// of the journal's tables kept or made, the transforms' parallel jobs), with
// no step of more than a quarter of a stage (the one-threaded transforms of
// a half-range series aside), and reaches the end of every stage.
TEST_F(RunTest, ProgressMovesWithinEveryStageByTheWorkDone) {
  struct Case {
    const char* points;
    int method, report;
    TDTF03::TExtension extension;
    bool keeps;  // the journal keeps the tables' rows (the window's)
  };
  const Case cases[] = {
      {"262145", 0, 1, TDTF03::TExtension::Periodic, true},
      {"262145", 0, 1, TDTF03::TExtension::Periodic, false},
      {"262146", 1, 1, TDTF03::TExtension::Periodic, true},
      {"262145", 0, 0, TDTF03::TExtension::Even, true},
      {"262145", 1, 1, TDTF03::TExtension::Odd, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.points) + " points, method " + std::to_string(c.method) +
                 ", report " + std::to_string(c.report) + ", extension " +
                 std::to_string(static_cast<int>(c.extension)) + (c.keeps ? ", rows kept" : ""));
    TKeepingJournal keeping;
    TJournal plain;
    IJournal& target = c.keeps ? static_cast<IJournal&>(keeping) : plain;
    numP.SetText(c.points);
    s.SelFuncIndex = kSin;
    TRunSettings settings = Settings();
    settings.MethodIndex = c.method;
    settings.ReportStyleIndex = c.report;
    settings.Extension = c.extension;
    TApproximationRun run(s, target, dialogs);
    ASSERT_TRUE(run.Start(settings, edits));
    TProgress progress;
    std::vector<TRunStage> stages;
    std::vector<std::set<double>> shares(kRunStageCount);
    std::vector<double> last(kRunStageCount, 0.0);
    // The units done after each report (each its own, whichever thread
    // reads the share first) and the stage's total when last seen.
    std::vector<std::set<std::uint64_t>> dones(kRunStageCount);
    std::vector<std::uint64_t> totals(kRunStageCount, 0);
    bool backwards = false;
    std::mutex seen;  // reports come from every thread of a stage
    progress.Watch = [&](TRunStage stage, std::uint64_t done) {
      const std::lock_guard<std::mutex> lock(seen);
      if (stages.empty() || stages.back() != stage) stages.push_back(stage);
      const auto k = static_cast<std::size_t>(stage);
      const double f = progress.StageFraction();
      if (f < last[k]) backwards = true;
      last[k] = f;
      if (f > 0 && f < 1) shares[k].insert(f);
      dones[k].insert(done);
      totals[k] = progress.StageTotal();
    };
    run.Compute(&progress);
    ASSERT_TRUE(run.Present(&progress));
    EXPECT_EQ(stages, (std::vector{TRunStage::Tabulation, TRunStage::Coefficients,
                                   TRunStage::Series, TRunStage::Tables}));
    EXPECT_FALSE(backwards);
    for (const TRunStage st :
         {TRunStage::Tabulation, TRunStage::Coefficients, TRunStage::Series, TRunStage::Tables}) {
      const auto k = static_cast<std::size_t>(st);
      EXPECT_EQ(last[k], 1.0) << RunStageName(st);
      EXPECT_GE(shares[k].size(), 3u) << RunStageName(st);
      // No part of a stage (a table, a transform) is one step, but for the
      // half-range series' transforms, which FFTW does on one thread.
      const bool oneStep = c.extension != TDTF03::TExtension::Periodic &&
                           (st == TRunStage::Coefficients || st == TRunStage::Series);
      std::uint64_t before = 0, step = 0;
      for (const std::uint64_t done : dones[k]) {
        step = std::max(step, done - before);
        before = done;
      }
      ASSERT_GT(totals[k], 0u) << RunStageName(st);
      EXPECT_LE(static_cast<double>(step) / static_cast<double>(totals[k]), oneStep ? 0.5 : 0.25)
          << RunStageName(st);
    }
    EXPECT_EQ(progress.Fraction(false), 1.0);
  }
}

}  // namespace
