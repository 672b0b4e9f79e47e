/*
 * Runs work on one thread, started by the first request, with a single waiting slot that a newer
 * request overwrites. Request queues the callback and wakes Loop, which runs the task and posts
 * Deliver to the receiver's event loop. Deliver matches callbacks to finished work by generation
 * number. The mutex guards the state both threads touch; the generation counter and the callback
 * queue stay on the user-interface thread and go without it.
 */
#include "livejob.h"

#include <system_error>

using namespace fa::base;

namespace fa::window {

TLatestJob::~TLatestJob() {
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
    next_.reset();
    if (running_) running_->Cancel();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TLatestJob::Request(QObject* receiver, TWork work, std::function<void()> done, bool givesWay) {
  const std::uint64_t generation = ++generation_;
  dones_.emplace_back(generation, std::move(done));
  {
    const std::lock_guard lock(mutex_);
    receiver_ = receiver;
    next_ = std::make_unique<TTask>(TTask{generation, std::move(work), givesWay});
    if (running_ && runningGivesWay_) running_->Cancel();
  }
  wake_.notify_one();
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
      // No thread to be had: the work runs here.
      std::unique_ptr<TTask> task;
      {
        const std::lock_guard lock(mutex_);
        task = std::move(next_);
      }
      TProgress progress;
      task->Work(progress);
      {
        const std::lock_guard lock(mutex_);
        finished_ = task->Generation;
      }
      Deliver(task->Generation);
    }
  }
}

void TLatestJob::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || next_; });
    if (quit_) return;
    std::unique_ptr<TTask> task = std::move(next_);
    running_ = std::make_shared<TProgress>();
    runningGivesWay_ = task->GivesWay;
    const std::shared_ptr<TProgress> progress = running_;
    busy_ = true;
    // The lock is open while the work runs, so that Request and Stop can replace the waiting task
    // or cancel this one meanwhile.
    lock.unlock();
    task->Work(*progress);
    lock.lock();
    busy_ = false;
    running_.reset();
    finished_ = task->Generation;
    const std::uint64_t generation = task->Generation;
    QObject* receiver = receiver_;
    idle_.notify_all();
    if (receiver)
      QMetaObject::invokeMethod(
          receiver, [this, generation] { Deliver(generation); }, Qt::QueuedConnection);
  }
}

void TLatestJob::Deliver(std::uint64_t generation) {
  {
    // The worker's writes are seen here through the lock.
    const std::lock_guard lock(mutex_);
    if (finished_ < generation) return;
  }
  std::function<void()> done;
  // With 1, 2 and 3 queued and 3 delivered, 1 and 2 are dropped uncalled and only 3 is kept to
  // run.
  while (!dones_.empty() && dones_.front().first <= generation) {
    if (dones_.front().first == generation) done = std::move(dones_.front().second);
    dones_.pop_front();
  }
  // Its entry is already out of the queue and the lock is released, so the callback may itself
  // call Request.
  if (done) done();
}

void TLatestJob::Stop() {
  ++generation_;
  dones_.clear();
  const std::lock_guard lock(mutex_);
  next_.reset();
  if (running_) running_->Cancel();
}

void TLatestJob::Finish() {
  if (!Pending()) return;
  const std::uint64_t generation = generation_;
  {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return finished_ >= generation && !busy_ && !next_; });
  }
  Deliver(generation);
}

}  // namespace fa::window
