// The study window's worker for the slider: one long-lived thread, the
// newest request winning over those still waiting, work that gives way
// stopped by the next request, each result handed over unless a newer one
// came before it, and nothing after Stop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "livejob.h"

using namespace fa::base;
using namespace fa::window;

namespace {

// A gate the work waits at until the test opens it.
struct TGate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false, reached = false;
  void Wait() {
    std::unique_lock lock(m);
    reached = true;
    cv.notify_all();
    cv.wait(lock, [this] { return open; });
  }
  void UntilReached() {
    std::unique_lock lock(m);
    cv.wait(lock, [this] { return reached; });
  }
  void Open() {
    const std::lock_guard lock(m);
    open = true;
    cv.notify_all();
  }
};

void Serve(TLatestJob& job) {
  QElapsedTimer clock;
  clock.start();
  while (job.Pending() && clock.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

TEST(LatestJob, NewestWaitingRequestWinsAndEachResultIsHandedOver) {
  QObject receiver;
  TLatestJob job;
  TGate gate;
  std::vector<int> ran, done;
  std::mutex ranMutex;
  const auto request = [&](int k, bool wait) {
    job.Request(
        &receiver,
        [&, k, wait](TProgress&) {
          if (wait) gate.Wait();
          const std::lock_guard lock(ranMutex);
          ran.push_back(k);
        },
        [&, k] { done.push_back(k); });
  };
  request(1, true);
  gate.UntilReached();
  request(2, false);  // waits, then gives its place to 3
  request(3, false);
  EXPECT_TRUE(job.Pending());
  gate.Open();
  Serve(job);
  EXPECT_FALSE(job.Pending());
  {
    const std::lock_guard lock(ranMutex);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  }
  EXPECT_EQ(done, (std::vector<int>{1, 3}));
}

TEST(LatestJob, WorkThatGivesWayIsStoppedByTheNextRequest) {
  QObject receiver;
  TLatestJob job;
  std::atomic<bool> stopped{false}, running{false};
  std::vector<int> done;
  job.Request(
      &receiver,
      [&](TProgress& progress) {
        running = true;
        while (!progress.Cancelled()) std::this_thread::yield();
        stopped = true;
      },
      [&] { done.push_back(1); }, true);
  while (!running) std::this_thread::yield();
  job.Request(
      &receiver, [](TProgress&) {}, [&] { done.push_back(2); });
  Serve(job);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(done.back(), 2);
}

TEST(LatestJob, StopDropsEveryDoneAndFinishDeliversNow) {
  QObject receiver;
  TLatestJob job;
  std::vector<int> done;
  job.Request(
      &receiver, [](TProgress&) {}, [&] { done.push_back(1); });
  job.Stop();
  EXPECT_FALSE(job.Pending());
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(done.empty());
  job.Request(
      &receiver, [](TProgress&) {}, [&] { done.push_back(2); });
  job.Finish();
  EXPECT_EQ(done, (std::vector<int>{2}));
  EXPECT_FALSE(job.Pending());
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(done, (std::vector<int>{2}));  // not twice
}

}  // namespace
