// How far a long computation has got, and the user's request to stop it. The
// computation reports and checks between blocks of work, on any of its
// threads; the user interface reads and cancels from its own thread. Nothing
// here waits or locks: a report is one atomic addition.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "base/texts.h"  // kCancelledText, the journal's last line after a run the user stopped

namespace fa::base {

// The stages of a run, in order.
enum class TRunStage : std::uint8_t { Tabulation, Coefficients, Series, Tables, Study };
inline constexpr int kRunStageCount = 5;
// The stage as the progress dialog and the batch tool name it.
const char* RunStageName(TRunStage stage);

// Thrown at the next check once the user asked to stop.
struct ECancelled : std::exception {
  const char* what() const noexcept override { return kCancelledText; }
};

class TProgress {
 public:
  // Starts stage s with `total` units of work to do (0: no known amount).
  void Enter(TRunStage s, std::uint64_t total);
  // The current stage's amount of work once it is known better than when it
  // was entered (the way the work is done chosen), before any is reported.
  void SetStageTotal(std::uint64_t total);
  std::uint64_t StageTotal() const { return total_.load(std::memory_order_relaxed); }
  std::uint64_t StageDone() const { return done_.load(std::memory_order_relaxed); }
  // `units` more done; throws ECancelled when the user asked to stop.
  void Step(std::uint64_t units = 1);
  // `units` more done, with no check: for threads that must not throw.
  void Advance(std::uint64_t units);
  // Throws ECancelled when the user asked to stop.
  void Check() const;

  // From any thread: the computation stops at its next check.
  void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

  TRunStage Stage() const { return static_cast<TRunStage>(stage_.load(std::memory_order_relaxed)); }
  // The share of the current stage done, 0..1.
  double StageFraction() const;
  // The share of the whole run done, 0..1: the stages count equally, the
  // study only when a run has one (studied).
  double Fraction(bool studied) const;

  // Called after every report (and change of the total) with the stage and
  // the units done in it, on the reporting thread (tests stop a run at a
  // chosen point with it).
  std::function<void(TRunStage stage, std::uint64_t done)> Watch;

 private:
  std::atomic<std::uint8_t> stage_{0};
  std::atomic<std::uint64_t> total_{0};
  std::atomic<std::uint64_t> done_{0};
  std::atomic<bool> cancelled_{false};
};

// Runs work() so that a run the user stops need not wait for it. With a
// progress, work() runs on a thread of its own while the calling thread
// waits and watches for the user's Cancel: once that comes, the thread is
// told to stop (LeftWorkStop) and left to end on its own, holding `keep`,
// and ECancelled is thrown here at once. So work() must write nothing but
// memory that keep holds, and read nothing the caller may free. Without a
// progress, or when no thread can be started, work() runs here.
void RunLeavable(const TProgress* progress, std::function<void()> work, std::shared_ptr<void> keep);
// On the thread of such work, and on the threads it hands work to: the
// flag set once it was left; null elsewhere.
const std::atomic<bool>* LeftWorkStop();
// The same flag passed to a helper thread of that work.
void SetLeftWorkStop(const std::atomic<bool>* stop);
// Waits until all work left running has ended (before a new run starts, and
// before the program's libraries go at exit). With a progress, a stopped run
// stops waiting (ECancelled).
void WaitForLeftWork(const TProgress* progress = nullptr);

// Progress of an optional reporter: nothing without one.
inline void ProgressStep(TProgress* p, std::uint64_t units = 1) {
  if (p) p->Step(units);
}

}  // namespace fa::base
