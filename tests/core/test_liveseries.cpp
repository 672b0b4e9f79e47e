// The series of one M from a snapshot of a run, as the study window's slider
// asks for it: the very tables "Применить" makes, the method's series beside
// the partial sums' on a thread of its own, the snapshot untouched by later
// runs, and a request stopped from another thread.
#include "core/liveseries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "common/formula_run_fixture.h"
#include "core/run.h"
#include "core/study.h"
#include "core/userfunc.h"

using namespace fa::base;
using namespace fa::dtf;
using namespace fa::core;

namespace {

class LiveSeriesTest : public FormulaRunTest {
 protected:
  void Run(const char* formula, const char* points) { RunFormula(formula, points); }
  static bool Same(const TGraphArr& a, const TGraphArr& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::memcmp(&a[i].Y, &b[i].Y, 10) != 0 || std::memcmp(&a[i].X, &b[i].X, 10) != 0)
        return false;
    return true;
  }
};

// Each method at a few M, on both paths: the tables of "Применить" bit for
// bit (the series and the errors), also after a later run changed the engine.
TEST_F(LiveSeriesTest, SeriesAreTheTablesOfApplyFromTheSnapshot) {
  for (const char* points : {"257", "4097"}) {
    SCOPED_TRACE(points);
    Run("Sign(Sin(X))", points);
    const std::shared_ptr<TSeriesSnapshot> snapshot = SnapshotSeries(s, s.SeriesReady);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->Dtf.Progress, nullptr);
    EXPECT_EQ(SnapshotSeries(s, false), nullptr);
    struct Want {
      std::int32_t m;
      TSummation method;
      TGraphArr approx, error;
    };
    std::vector<Want> wants;
    for (const std::int32_t m : {0, 3, 64})
      for (const TSummation method : {TSummation::Partial, TSummation::Fejer, TSummation::Hann}) {
        editM.SetText(std::to_string(m));
        ASSERT_TRUE(ApplyHarmonicCount(s, editM, journal, dialogs, method));
        wants.push_back({m, method, s.ApproxTab, s.ErrorTab});
      }
    // Another run of the same state: the snapshot keeps the first one.
    Run("Sin(X)", "101");
    for (const Want& w : wants) {
      SCOPED_TRACE(std::to_string(w.m) + " " + SummationName(w.method));
      const TLiveSeries live = LiveSeries(*snapshot, w.m, w.method);
      EXPECT_EQ(live.M, w.m);
      if (w.method == TSummation::Partial) {
        EXPECT_TRUE(Same(live.Partial, w.approx));
        EXPECT_TRUE(Same(live.PartialError, w.error));
        EXPECT_EQ(live.Summed.size(), 0u);
      } else {
        EXPECT_TRUE(Same(live.Summed, w.approx));
        EXPECT_TRUE(Same(live.SummedError, w.error));
      }
    }
  }
}

// A request stopped from another thread ends with ECancelled (both series
// under way), and the snapshot serves the next one as before.
TEST_F(LiveSeriesTest, StoppedFromAnotherThread) {
  Run("Sign(Sin(X))", "65537");
  const std::shared_ptr<TSeriesSnapshot> snapshot = SnapshotSeries(s, s.SeriesReady);
  const TLiveSeries before = LiveSeries(*snapshot, 5000, TSummation::Lanczos);
  for (int round = 0; round < 3; ++round) {
    TProgress progress;
    std::atomic<bool> started{false};
    std::thread stopper([&] {
      while (!started.load()) std::this_thread::yield();
      progress.Cancel();
    });
    started = true;
    try {
      (void)LiveSeries(*snapshot, 5000, TSummation::Lanczos, &progress);
    } catch (const ECancelled&) {
    }
    stopper.join();
  }
  EXPECT_EQ(snapshot->Dtf.Progress, nullptr);
  const TLiveSeries after = LiveSeries(*snapshot, 5000, TSummation::Lanczos);
  EXPECT_TRUE(Same(after.Partial, before.Partial));
  EXPECT_TRUE(Same(after.Summed, before.Summed));
}

}  // namespace
