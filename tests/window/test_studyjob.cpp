// The study window's background job: its end handed to the event loop, a
// stop that waits and drops it, a cancel that still hands it over, and a new
// start that takes the place of a pending one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <atomic>
#include <stdexcept>

#include "studyjob.h"

using namespace fa::window;
using namespace fa::base;

namespace {

// Work that runs until it is told to stop (progress cancelled).
void UntilCancelled(TProgress& progress, std::atomic<bool>& started, bool& cancelled) {
  started = true;
  try {
    for (;;) progress.Check();
  } catch (const ECancelled&) {
    cancelled = true;
  }
}

TEST(StudyJob, DoneComesFromTheEventLoopAndStopDropsIt) {
  QObject receiver;
  TStudyJob job;
  int done = 0;
  job.Start(
      &receiver, [](TProgress&) {}, [&] { ++done; });
  EXPECT_TRUE(job.Pending());
  EXPECT_NE(job.Progress(), nullptr);
  while (job.Pending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(job.Progress(), nullptr);

  // Stopped: the work is told to stop and waited for; its done never runs,
  // not even from a call already queued.
  std::atomic<bool> started{false};
  bool cancelled = false;
  job.Start(
      &receiver, [&](TProgress& p) { UntilCancelled(p, started, cancelled); }, [&] { ++done; });
  while (!started) QCoreApplication::processEvents();
  job.Stop();
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(job.Pending());
  QCoreApplication::processEvents();
  EXPECT_EQ(done, 1);
}

TEST(StudyJob, CancelStillHandsTheEndOverAndStartReplacesAPendingJob) {
  QObject receiver;
  TStudyJob job;
  std::atomic<bool> started{false};
  bool cancelled = false;
  int first = 0, second = 0;
  job.Start(
      &receiver, [&](TProgress& p) { UntilCancelled(p, started, cancelled); }, [&] { ++first; });
  while (!started) QCoreApplication::processEvents();
  job.Cancel();
  job.Finish();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(first, 1);

  // A start while a job is pending: the old one is stopped and dropped.
  started = false;
  cancelled = false;
  job.Start(
      &receiver, [&](TProgress& p) { UntilCancelled(p, started, cancelled); }, [&] { ++first; });
  while (!started) QCoreApplication::processEvents();
  job.Start(
      &receiver, [](TProgress&) {}, [&] { ++second; });
  EXPECT_TRUE(cancelled);
  job.Finish();
  QCoreApplication::processEvents();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

}  // namespace
