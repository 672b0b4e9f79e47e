// Work the study window asks for again and again while its slider moves: one
// long-lived thread, and only the newest request counts. A request takes the
// place of the one waiting, and asks the one running to stop when that one
// said it would give way (long work; short work runs to its end, so that a
// slider dragged faster than the work goes still shows its steps). Each
// result is handed to the user-interface thread, from its event loop, unless
// a newer one was handed over before it.
#pragma once

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "base/progress.h"

namespace fa::window {

class TLatestJob {
 public:
  // Runs on the worker; what it leaves for done is its own business (it
  // holds it in what both capture). Must not throw.
  using TWork = std::function<void(base::TProgress&)>;

  TLatestJob() = default;
  TLatestJob(const TLatestJob&) = delete;
  TLatestJob& operator=(const TLatestJob&) = delete;
  ~TLatestJob();

  // work on the worker, then done on receiver's thread from its event loop,
  // unless Stop comes first or a newer request's done came before it.
  // givesWay: stopped by the next request.
  void Request(QObject* receiver, TWork work, std::function<void()> done, bool givesWay = false);
  // Drops the request waiting and the done of the one running (asked to stop).
  void Stop();
  // The newest request's done has not run yet.
  bool Pending() const { return !dones_.empty(); }
  // Waits for the newest request and runs its done now (tests, benchmarks).
  void Finish();

 private:
  struct TTask {
    std::uint64_t Generation = 0;
    TWork Work;
    bool GivesWay = false;
  };
  void Loop();
  void Deliver(std::uint64_t generation);

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::unique_ptr<TTask> next_;
  std::shared_ptr<base::TProgress> running_;
  bool runningGivesWay_ = false;
  std::uint64_t finished_ = 0;  // the generation of the last work that ended
  bool busy_ = false, quit_ = false;
  std::thread thread_;
  // Owns the job, so outlives the thread.
  QObject* receiver_ = nullptr;
  // On the user-interface thread only: the dones of the requests not yet
  // handed over, oldest first.
  std::uint64_t generation_ = 0;
  std::deque<std::pair<std::uint64_t, std::function<void()>>> dones_;
};

}  // namespace fa::window
