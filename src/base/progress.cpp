/*
 * Keeps a run's stage and unit counts in relaxed atomics, turns them into fractions, and turns a
 * cancel request into ECancelled at the next check. It also runs work on detached threads that a
 * cancelled caller can leave behind. Such a thread and its caller share one task record for the
 * ending and the failure, while a process-wide tally of running threads lets WaitForLeftWork wait
 * for those left.
 */
#include "base/progress.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace fa::base {

namespace {

// Work left running after its run was stopped (RunLeavable).
struct TLeftWork {
  std::mutex mutex;
  std::condition_variable ended;
  // Guarded by mutex; counts work whose caller still waits as well as work already left.
  int running = 0;
};
TLeftWork& LeftWork() {
  static TLeftWork* left = new TLeftWork;  // never destroyed: left threads may outlive statics
  return *left;
}

// Points into the task record, which the thread's own shared_ptr keeps alive after the caller has
// gone.
thread_local const std::atomic<bool>* t_leftStop = nullptr;

// One piece of leavable work and its ending.
struct TLeavable {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::exception_ptr failure;
  std::atomic<bool> stop{false};
  std::function<void()> work;
  std::shared_ptr<void> keep;
};

}  // namespace

const char* RunStageName(TRunStage stage) {
  switch (stage) {
    case TRunStage::Tabulation: return Text(TBaseText::StageTabulation);
    case TRunStage::Coefficients: return Text(TBaseText::StageCoefficients);
    case TRunStage::Series: return Text(TBaseText::StageSeries);
    case TRunStage::Tables: return Text(TBaseText::StageTables);
    case TRunStage::Study: return Text(TBaseText::StageStudy);
  }
  return "";
}

void TProgress::Enter(TRunStage s, std::uint64_t total) {
  Check();
  done_.store(0, std::memory_order_relaxed);
  total_.store(total, std::memory_order_relaxed);
  stage_.store(static_cast<std::uint8_t>(s), std::memory_order_relaxed);
  if (Watch) Watch(s, 0);
  // Watch may have cancelled the run; this stops it before the stage's work begins.
  Check();
}

void TProgress::SetStageTotal(std::uint64_t total) {
  total_.store(total, std::memory_order_relaxed);
  if (Watch) Watch(Stage(), done_.load(std::memory_order_relaxed));
}

void TProgress::Step(std::uint64_t units) {
  Advance(units);
  Check();
}

void TProgress::Advance(std::uint64_t units) {
  // fetch_add returns the old value, so units are added again to give the count right after this
  // report.
  const std::uint64_t done = done_.fetch_add(units, std::memory_order_relaxed) + units;
  if (Watch) Watch(Stage(), done);
}

void TProgress::Check() const {
  if (Cancelled()) throw ECancelled();
}

double TProgress::StageFraction() const {
  const std::uint64_t total = total_.load(std::memory_order_relaxed);
  if (total == 0) return 0;
  // More units than announced may be reported; the cap keeps the fraction at 1.
  const std::uint64_t done = std::min(done_.load(std::memory_order_relaxed), total);
  return static_cast<double>(done) / static_cast<double>(total);
}

double TProgress::Fraction(bool studied) const {
  const int stages = studied ? kRunStageCount : kRunStageCount - 1;
  // Series (index 2) half done gives 2.5/5 = 0.5 with a study and 2.5/4 = 0.625 without.
  const int index = std::min(static_cast<int>(Stage()), stages - 1);
  return (index + StageFraction()) / stages;
}

}  // namespace fa::base

namespace fa::base {

const std::atomic<bool>* LeftWorkStop() { return t_leftStop; }
void SetLeftWorkStop(const std::atomic<bool>* stop) { t_leftStop = stop; }

void WaitForLeftWork(const TProgress* progress) {
  TLeftWork& left = LeftWork();
  std::unique_lock<std::mutex> lock(left.mutex);
  while (left.running != 0) {
    if (progress) progress->Check();
    // Cancel does not signal this condition, so the wait wakes every 5 ms to check for it.
    left.ended.wait_for(lock, std::chrono::milliseconds(5));
  }
}

void RunLeavable(const TProgress* progress, std::function<void()> work,
                 std::shared_ptr<void> keep) {
  if (!progress) {
    work();
    return;
  }
  progress->Check();
  auto task = std::make_shared<TLeavable>();
  task->work = std::move(work);
  task->keep = std::move(keep);
  TLeftWork& left = LeftWork();
  {
    std::lock_guard<std::mutex> lock(left.mutex);
    // Counted before the thread exists, so a waiter cannot see zero while it is starting.
    ++left.running;
  }
  const auto ended = [&left] {
    std::lock_guard<std::mutex> lock(left.mutex);
    --left.running;
    left.ended.notify_all();
  };
  try {
    std::thread([task, ended] {
      t_leftStop = &task->stop;
      std::exception_ptr failure;
      try {
        task->work();
      } catch (...) {
        // An exception leaving the thread's function would end the program; it is kept for the
        // caller instead.
        failure = std::current_exception();
      }
      {
        // What the work held goes before the caller hears it has ended.
        std::lock_guard<std::mutex> lock(task->mutex);
        task->work = nullptr;
        task->keep.reset();
        task->done = true;
        task->failure = failure;
        task->ended.notify_all();
      }
      ended();
    }).detach();
  } catch (const std::system_error&) {
    // No thread will lower the count, so it is taken back before the work runs here.
    ended();
    task->work();
    return;
  }
  std::unique_lock<std::mutex> lock(task->mutex);
  // Finished work is noticed before a cancel, so its result or failure still reaches the caller.
  while (!task->done) {
    if (progress->Cancelled()) {
      task->stop.store(true);
      throw ECancelled();
    }
    task->ended.wait_for(lock, std::chrono::milliseconds(5));
  }
  if (task->failure) std::rethrow_exception(task->failure);
}

}  // namespace fa::base
