/*
 * Carries work from the window's thread to one worker thread and brings its end back. Submit files
 * a job in pending_ and queue_; Loop takes it from queue_, RunJob puts it in done_, and
 * DeliverEnded, reached by the queued WorkEnded signal or from Finish, runs its done if pending_
 * still holds it. pending_ belongs to the window's thread and needs no lock; queue_, done_ and
 * quit_ are guarded by mutex_. TModalRequest wraps one such request in a busy dialog, and
 * TController caches the copy of the results that studies read.
 */
#include "controller.h"

#include <QApplication>
#include <QCoreApplication>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <system_error>

#include "busydialog.h"

using namespace fa::base;
using namespace fa::core;

namespace fa::window {

// --- the worker ---

struct TWorker::TJob : std::enable_shared_from_this<TJob> {
  TTicket Ticket = 0;
  TRequestKind Kind = 0;
  TWork Work;
  TDone Done;  // the window's thread only
  TProgress Progress;
  // Guarded by the worker's mutex.
  bool Ended = false;
  std::exception_ptr Failure;
};

TWorker::TWorker(QObject* parent) : QObject(parent) {
  connect(this, &TWorker::WorkEnded, this, &TWorker::DeliverEnded, Qt::QueuedConnection);
}

// Set under the lock, quit_ cannot slip in between the worker's test and its wait. Queued jobs
// never start; a running one is cancelled and waited for, and its done does not run.
TWorker::~TWorker() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
    for (const auto& job : pending_) job->Progress.Cancel();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TWorker::StartThread() {
  // Set before the attempt, so a failed start is not tried again by each later Submit.
  threadTried_ = true;
  try {
    thread_ = std::thread([this] { Loop(); });
  } catch (const std::system_error&) {
    // No thread to be had (a limit on processes or address space): the
    // requests run on the caller's thread.
  }
}

void TWorker::RunJob(TJob& job) {
  std::exception_ptr failure;
  try {
    job.Work(job.Progress);
  } catch (...) {
    failure = std::current_exception();
  }
  // Frees what the work captured before Ended can be seen, so this job's hold on it is gone by the
  // time done runs.
  job.Work = nullptr;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    job.Ended = true;
    job.Failure = failure;
    done_.push_back(job.shared_from_this());
  }
  ended_.notify_all();
}

void TWorker::Loop() {
  for (;;) {
    std::shared_ptr<TJob> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The condition is tested before sleeping, so a job queued while the worker was busy is not
      // missed; quit_ wins over waiting jobs.
      wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
      if (quit_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    RunJob(*job);
    emit WorkEnded();
  }
}

TWorker::TJob* TWorker::Find(TTicket ticket) const {
  for (const auto& job : pending_)
    if (job->Ticket == ticket) return job.get();
  return nullptr;
}

TTicket TWorker::Submit(TRequestKind kind, TWork work, TDone done) {
  // Keeps at most one pending job of a kind, which is why Drop and Current may stop at the first
  // match.
  Drop(kind);
  auto job = std::make_shared<TJob>();
  job->Ticket = ++last_;
  job->Kind = kind;
  job->Work = std::move(work);
  job->Done = std::move(done);
  pending_.push_back(job);
  if (!threadTried_) StartThread();
  if (!thread_.joinable()) {
    RunJob(*job);
    // Queued, so the caller has its ticket before done runs, just as with a thread.
    QMetaObject::invokeMethod(this, &TWorker::DeliverEnded, Qt::QueuedConnection);
    return job->Ticket;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(job);
  }
  wake_.notify_one();
  return job->Ticket;
}

void TWorker::Cancel(TTicket ticket) {
  if (TJob* job = Find(ticket)) job->Progress.Cancel();
}

void TWorker::Drop(TRequestKind kind) {
  const auto it = std::find_if(pending_.begin(), pending_.end(),
                               [kind](const auto& job) { return job->Kind == kind; });
  if (it == pending_.end()) return;
  const std::shared_ptr<TJob> job = *it;
  pending_.erase(it);
  job->Done = nullptr;
  job->Progress.Cancel();
  const std::lock_guard<std::mutex> lock(mutex_);
  // A job the worker has already taken is not in queue_; it still reaches done_, where
  // DeliverEnded passes over it.
  queue_.erase(std::remove(queue_.begin(), queue_.end(), job), queue_.end());
}

bool TWorker::Pending(TTicket ticket) const { return ticket != 0 && Find(ticket) != nullptr; }

TTicket TWorker::Current(TRequestKind kind) const {
  for (const auto& job : pending_)
    if (job->Kind == kind) return job->Ticket;
  return 0;
}

TProgress* TWorker::Progress(TTicket ticket) const {
  TJob* job = Find(ticket);
  return job ? &job->Progress : nullptr;
}

void TWorker::Finish(TTicket ticket) {
  const std::shared_ptr<TJob> job = [&]() -> std::shared_ptr<TJob> {
    for (const auto& j : pending_)
      if (j->Ticket == ticket) return j;
    return nullptr;
  }();
  if (!job) return;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Ended and the entry in done_ are set under one lock, so DeliverEnded finds the job there.
    // The lock is released first because DeliverEnded takes it again.
    ended_.wait(lock, [&] { return job->Ended; });
  }
  DeliverEnded();
}

void TWorker::DeliverEnded() {
  for (;;) {
    std::shared_ptr<TJob> job;
    std::exception_ptr failure;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (done_.empty()) return;
      job = std::move(done_.front());
      done_.pop_front();
      failure = job->Failure;
    }
    const auto it = std::find(pending_.begin(), pending_.end(), job);
    if (it == pending_.end()) continue;  // superseded: its done never runs
    // The job leaves pending_, with the lock released, before done runs, so done may submit a new
    // request of the same kind without superseding itself.
    pending_.erase(it);
    const TDone done = std::move(job->Done);
    if (done) done(failure);
  }
}

// --- the modal request ---

TModalRequest::TModalRequest(TWorker& worker, QObject* parent) : QObject(parent), worker_(worker) {
  showTimer_.setSingleShot(true);
  connect(&showTimer_, &QTimer::timeout, this, [this] {
    if (!busy_ || !Pending()) return;
    // A box is open: showing now would put the busy dialog above it and
    // block it. Show it once the box has gone.
    if (QApplication::activeModalWidget()) {
      showTimer_.start(50);
      return;
    }
    busy_->Update();
    busy_->show();
    if (busy_->FollowsProgress()) updateTimer_.start(kProgressUpdateMs);
  });
  connect(&updateTimer_, &QTimer::timeout, this, [this] {
    if (busy_) busy_->Update();
  });
}

TModalRequest::~TModalRequest() = default;

void TModalRequest::Run(QWidget* parent, const QString& label, TWorker::TWork work,
                        TWorker::TDone done, bool withProgress, int delayMs) {
  ticket_ = worker_.Submit(
      kModalRequest, std::move(work),
      [this, done = std::move(done)](const std::exception_ptr& failure) { End(done, failure); });
  busy_ = std::make_unique<TBusyDialog>(parent, label,
                                        withProgress ? worker_.Progress(ticket_) : nullptr);
  showTimer_.start(delayMs);
  // Nothing would bring the done outside an event loop: serve events here
  // until it has come.
  const TTicket ticket = ticket_;
  if (QThread::currentThread()->loopLevel() == 0)
    while (ticket_ == ticket && Pending())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TModalRequest::End(const TWorker::TDone& done, const std::exception_ptr& failure) {
  QWidget* open = QApplication::activeModalWidget();
  if (open && open != busy_.get()) {
    // The worker has already forgotten the ticket here, so held_ keeps Pending() true while End
    // tries again every 50 ms.
    held_ = true;
    QTimer::singleShot(50, this, [this, done, failure] { End(done, failure); });
    return;
  }
  held_ = false;
  showTimer_.stop();
  updateTimer_.stop();
  if (busy_) busy_->hide();
  // Gone before done is called, since done may start the next Run with a dialog of its own.
  busy_.reset();
  done(failure);
}

// --- the controller ---

TController::TController(QObject* parent) : QObject(parent) {}

TController::~TController() = default;

std::shared_ptr<const TRunSnapshot> TController::Snapshot() {
  if (!snapshot_) {
    auto s = std::make_shared<TRunSnapshot>();
    s->SeriesReady = app_.SeriesReady;
    if (app_.Dtf) {
      s->Tables.Dtf = std::make_unique<dtf::TDTF03>(*app_.Dtf);
      // The copy must not report to the progress of the run it was copied from.
      s->Tables.Dtf->Progress = nullptr;
    }
    s->Tables.FuncTab = app_.FuncTab;
    snapshot_ = std::move(s);
  }
  return snapshot_;
}

}  // namespace fa::window
