/*
 * Runs one job at a time on its own thread and queues its end to the receiver's event loop. Stop
 * joins the thread and raises generation_, so an end already queued finds another number and is
 * dropped.
 */
#include "studyjob.h"

#include <system_error>

using namespace fa::base;

namespace fa::window {

void TStudyJob::Start(QObject* receiver, const std::function<void(TProgress&)>& work,
                      std::function<void()> done) {
  Stop();
  progress_ = std::make_unique<TProgress>();
  done_ = std::move(done);
  const std::uint64_t generation = ++generation_;
  TProgress* progress = progress_.get();
  auto finished = [this, receiver, generation] {
    QMetaObject::invokeMethod(
        receiver,
        [this, generation] {
          if (generation == generation_) Deliver();
        },
        Qt::QueuedConnection);
  };
  try {
    thread_ = std::thread([work, progress, finished] {
      work(*progress);
      finished();
    });
  } catch (const std::system_error&) {
    work(*progress);  // no thread to be had: the window waits for it
    finished();
  }
}

void TStudyJob::Deliver() {
  if (thread_.joinable()) thread_.join();
  std::function<void()> done = std::move(done_);
  // done_ is emptied before done runs, so Pending() is already false and done may start the next
  // job. After Finish, the end still queued finds nothing to call.
  done_ = nullptr;
  if (done) done();
}

void TStudyJob::Stop() {
  if (progress_) progress_->Cancel();
  if (thread_.joinable()) thread_.join();
  done_ = nullptr;
  ++generation_;
}

void TStudyJob::Finish() {
  if (Pending()) Deliver();
}

}  // namespace fa::window
