// The window's requests and the one worker thread they run on: a request of a
// kind takes the place of an older one of the same kind, and what it computed
// comes back to the window's thread as a queued signal. The window's state
// (the application state, and the immutable copy of the last run's results
// that studies read) is owned by the controller.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/progress.h"
#include "core/appstate.h"

class QWidget;

namespace fa::window {

class TBusyDialog;

// What a request is for. Requests of one kind replace each other; requests
// of different kinds queue behind each other on the one worker.
using TRequestKind = std::uint32_t;
// The window's kinds; further ones take the next numbers.
inline constexpr TRequestKind kModalRequest = 0;  // run, table, CSV, "apply M"
inline constexpr TRequestKind kStudyRequest = 1;  // the study window's study
// Names one request from its submission to its end.
using TTicket = std::uint64_t;

// One long-lived thread (started with the first request) that runs requests
// in the order they came. A request's work gets a progress of its own; its
// done runs on the thread of this object (the window's), from the event
// loop, with what the work threw (null when it ended normally).
class TWorker : public QObject {
  Q_OBJECT

 public:
  using TWork = std::function<void(base::TProgress& progress)>;
  using TDone = std::function<void(std::exception_ptr failure)>;

  explicit TWorker(QObject* parent = nullptr);
  ~TWorker() override;  // asks every request to stop, waits for the thread
  TWorker(const TWorker&) = delete;
  TWorker& operator=(const TWorker&) = delete;

  // Queues work. A request of the same kind still pending is superseded:
  // dropped when it has not started, asked to stop when it runs; its done
  // never runs. When no thread can be started the work runs here and now
  // (its done still comes from the event loop).
  TTicket Submit(TRequestKind kind, TWork work, TDone done);
  // Asks the request to stop (its progress cancelled); its done still runs.
  void Cancel(TTicket ticket);
  // Supersedes the pending request of kind with none (nothing when there is
  // none).
  void Drop(TRequestKind kind);
  // Submitted, and its done neither run nor dropped.
  bool Pending(TTicket ticket) const;
  // The pending request of kind (0: none).
  TTicket Current(TRequestKind kind) const;
  // The progress of a pending request (null when it is not pending).
  base::TProgress* Progress(TTicket ticket) const;
  // Waits until the request's work has ended and runs the dones of the
  // requests that have ended so far, its own included, now. Nothing when it
  // is not pending. Its work must not wait for the window's thread.
  void Finish(TTicket ticket);

 signals:
  // A work has ended (emitted on the worker; delivered queued).
  void WorkEnded();

 private:
  struct TJob;
  void Loop();
  void StartThread();
  void RunJob(TJob& job);
  // Runs the dones of the ended requests, in the order they ended.
  void DeliverEnded();
  TJob* Find(TTicket ticket) const;

  // The jobs whose done is still to run (the window's thread only).
  std::vector<std::shared_ptr<TJob>> pending_;
  TTicket last_ = 0;
  // Shared with the worker.
  mutable std::mutex mutex_;
  std::condition_variable wake_, ended_;
  std::deque<std::shared_ptr<TJob>> queue_, done_;
  bool quit_ = false;
  bool threadTried_ = false;
  std::thread thread_;
};

// The results of a run as a study reads them: copies of the engine and of the
// tabulated points, made once the run has been shown and never changed
// afterwards by the window. The engine's progress hook is set by the study
// that reads it, on the worker, the one thread that uses the copy.
struct TRunSnapshot {
  core::TRunTables Tables;  // Dtf and FuncTab
  bool SeriesReady = false;
};

// The modal request of a worker: the busy dialog over its parent after a
// delay, kept until the request's done. One at a time. Called outside a
// running event loop (tests, benchmarks), Run serves events itself until the
// done has run; in the window, handlers return at once and the done comes
// from the event loop.
class TModalRequest : public QObject {
  Q_OBJECT

 public:
  explicit TModalRequest(TWorker& worker, QObject* parent = nullptr);
  ~TModalRequest() override;
  TModalRequest(const TModalRequest&) = delete;
  TModalRequest& operator=(const TModalRequest&) = delete;

  // Starts work: the busy dialog captioned label over parent after delayMs
  // (with withProgress: following the request's progress, with "Отмена"),
  // gone before done runs.
  void Run(QWidget* parent, const QString& label, TWorker::TWork work, TWorker::TDone done,
           bool withProgress, int delayMs);
  bool Pending() const { return worker_.Pending(ticket_) || held_; }
  // Asks the request to stop (a run; the others do not look).
  void Cancel() { worker_.Cancel(ticket_); }

 private:
  // Hides the busy dialog and runs done, once no other modal window (the
  // question asked when the window is closed) is open.
  void End(const TWorker::TDone& done, const std::exception_ptr& failure);

  TWorker& worker_;
  TTicket ticket_ = 0;
  // Ended, its done waiting for a box to go.
  bool held_ = false;
  std::unique_ptr<TBusyDialog> busy_;
  QTimer showTimer_, updateTimer_;
};

// The window's state and its requests: modal ones (a run, a table read, the
// CSV export, "apply M") behind the busy dialog, and the others (the study)
// with nothing shown.
class TController : public QObject {
  Q_OBJECT

 public:
  explicit TController(QObject* parent = nullptr);
  ~TController() override;
  TController(const TController&) = delete;
  TController& operator=(const TController&) = delete;

  core::TAppState& State() { return app_; }
  TWorker& Worker() { return worker_; }
  TModalRequest& Modal() { return modal_; }

  // The last run's results as the next study reads them; made from the
  // state on the first call after ResultsChanged.
  std::shared_ptr<const TRunSnapshot> Snapshot();
  // The state's tables changed (a run, a table, "apply M").
  void ResultsChanged() { snapshot_.reset(); }

 private:
  core::TAppState app_;
  std::shared_ptr<const TRunSnapshot> snapshot_;
  // Declared after the state: the worker has stopped before it goes.
  TWorker worker_;
  TModalRequest modal_{worker_};
};

}  // namespace fa::window
