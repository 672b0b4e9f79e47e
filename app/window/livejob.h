// Work the study window asks for again and again while its slider moves: one
// long-lived thread, and only the newest request counts. A request takes the
// place of the one waiting and asks the one running to stop; its result is
// handed to the user-interface thread, from its event loop, unless a newer
// request came in the meantime.
#pragma once

#include <QObject>

#include <condition_variable>
#include <cstdint>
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
  // unless Request or Stop comes first.
  void Request(QObject* receiver, TWork work, std::function<void()> done);
  // Drops the request waiting and the done of the one running (asked to stop).
  void Stop();
  // A request whose done has not run yet.
  bool Pending() const { return static_cast<bool>(done_); }
  // Waits for the newest request and runs its done now (tests, benchmarks).
  void Finish();

 private:
  struct TTask {
    std::uint64_t Generation = 0;
    TWork Work;
  };
  void Loop();
  void Deliver(std::uint64_t generation);

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::unique_ptr<TTask> next_;
  std::shared_ptr<base::TProgress> running_;
  std::uint64_t finished_ = 0;  // the generation of the last work that ended
  bool busy_ = false, quit_ = false;
  std::thread thread_;
  // Owns the job, so outlives the thread.
  QObject* receiver_ = nullptr;
  // On the user-interface thread only.
  std::uint64_t generation_ = 0;
  std::function<void()> done_;
};

}  // namespace fa::window
