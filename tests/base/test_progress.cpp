// Work a stopped run leaves running: the run returns at once, the work ends
// on its own with the memory it was given, and a new run waits for it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "base/progress.h"

using namespace fa::base;

namespace {

// A gate the work waits at until the test opens it.
struct TGate {
  std::mutex mutex;
  std::condition_variable changed;
  bool reached = false, open = false;
  void Reach() {
    std::unique_lock<std::mutex> lock(mutex);
    reached = true;
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
  }
  void AwaitReached() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return reached; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    changed.notify_all();
  }
};

}  // namespace

TEST(LeavableWork, CancelReturnsAtOnceAndTheWorkEndsWithItsMemory) {
  TProgress progress;
  TGate gate;
  auto memory = std::make_shared<int>(0);
  const std::weak_ptr<int> watched = memory;
  std::atomic<bool> toldToStop{false};
  std::thread user([&] {
    gate.AwaitReached();
    progress.Cancel();
  });
  int* const out = memory.get();
  EXPECT_THROW(RunLeavable(
                   &progress,
                   [&gate, &toldToStop, out] {
                     const std::atomic<bool>* stop = LeftWorkStop();
                     ASSERT_NE(stop, nullptr);
                     gate.Reach();
                     // Left by now: the flag says so.
                     toldToStop = stop->load();
                     *out = 42;
                   },
                   std::move(memory)),
               ECancelled);
  user.join();
  EXPECT_FALSE(watched.expired());  // the work still holds its memory
  // A new run waiting for it can be stopped too.
  EXPECT_THROW(WaitForLeftWork(&progress), ECancelled);
  gate.Open();
  WaitForLeftWork();
  EXPECT_TRUE(watched.expired());  // given back once the work ended
  EXPECT_TRUE(toldToStop);
  EXPECT_EQ(LeftWorkStop(), nullptr);  // the caller's thread has no flag
}

TEST(LeavableWork, RunsToItsEndWhenNotStoppedAndPassesItsFailureOn) {
  TProgress progress;
  int value = 0;
  RunLeavable(
      &progress, [&value] { value = 7; }, nullptr);
  EXPECT_EQ(value, 7);
  EXPECT_THROW(RunLeavable(
                   &progress, [] { throw std::runtime_error("x"); }, nullptr),
               std::runtime_error);
  // Without a progress the work runs on the calling thread.
  std::thread::id where;
  RunLeavable(
      nullptr, [&where] { where = std::this_thread::get_id(); }, nullptr);
  EXPECT_EQ(where, std::this_thread::get_id());
  // Stopped before it starts, nothing runs.
  progress.Cancel();
  bool ran = false;
  EXPECT_THROW(RunLeavable(
                   &progress, [&ran] { ran = true; }, nullptr),
               ECancelled);
  WaitForLeftWork();
  EXPECT_FALSE(ran);
}
