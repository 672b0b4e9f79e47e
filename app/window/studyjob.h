// Work of the study window done on a thread of its own while the window goes
// on (no modal dialog): started, stopped when something else needs the run's
// tables, and its end handed to the user-interface thread.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <thread>

#include "base/progress.h"

namespace fa::window {

class TStudyJob {
 public:
  TStudyJob() = default;
  TStudyJob(const TStudyJob&) = delete;
  TStudyJob& operator=(const TStudyJob&) = delete;
  ~TStudyJob() { Stop(); }

  // Stops the job running, then runs work(progress) on a thread of its own
  // (here, when no thread can be started). Once it has ended, done runs on
  // receiver's thread, from its event loop, unless Stop or Start came first.
  void Start(QObject* receiver, const std::function<void(base::TProgress&)>& work,
             std::function<void()> done);
  // Asks the work to stop, waits for it (a few hundredths of a second) and
  // drops its done. Nothing when no job is pending.
  void Stop();
  // Waits for the work and runs its done now (tests; nothing when none is
  // pending).
  void Finish();
  // Started and its done not yet run.
  bool Pending() const { return static_cast<bool>(done_); }
  // The progress of the pending job (null when none).
  const base::TProgress* Progress() const { return Pending() ? progress_.get() : nullptr; }
  // Asks the pending job to stop; its done still runs.
  void Cancel() {
    if (Pending()) progress_->Cancel();
  }

 private:
  void Deliver();

  std::thread thread_;
  std::unique_ptr<base::TProgress> progress_;
  std::function<void()> done_;
  std::uint64_t generation_ = 0;
};

}  // namespace fa::window
