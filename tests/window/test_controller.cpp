// The window's controller: one worker thread for every request, a newer
// request of a kind in place of an older one (whose result never comes), the
// results handed to the window's thread from its event loop; and a study that
// runs while the window's handlers read the run's results (also run under
// ThreadSanitizer).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/progress.h"
#include "controller.h"
#include "convergenceform.h"
#include "core/reports.h"
#include "core/userfunc.h"
#include "dtf/dtf03.h"
#include "graph/studyplot.h"
#include "window_fixture.h"

using namespace fa::base;
using namespace fa::core;
using namespace fa::dtf;
using namespace fa::window;

namespace {

// A kind of request of no use to the window, standing for the kinds to come.
constexpr TRequestKind kDummyRequest = 7;

// Work that runs until it is told to stop (its progress cancelled).
void UntilCancelled(TProgress& progress, std::atomic<bool>& started) {
  started = true;
  for (;;) {
    progress.Check();
    std::this_thread::yield();
  }
}

// Serves the event loop until pred() holds; false after ten seconds.
template <class Pred>
bool Served(Pred pred) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

struct TDelivered {
  std::vector<std::string> names;
  std::vector<bool> failed;
  TWorker::TDone Done(std::string name) {
    return [this, name](const std::exception_ptr& failure) {
      names.push_back(name);
      failed.push_back(failure != nullptr);
    };
  }
};

TEST(Worker, EveryRequestRunsOnOneThreadAndItsDoneComesFromTheEventLoop) {
  TWorker worker;
  TDelivered got;
  std::vector<std::thread::id> threads(3);
  const TRequestKind kinds[] = {kModalRequest, kStudyRequest, kDummyRequest};
  for (int i = 0; i < 3; ++i)
    worker.Submit(
        kinds[i],
        [&threads, i](TProgress&) {
          threads[static_cast<std::size_t>(i)] = std::this_thread::get_id();
        },
        got.Done(std::to_string(i)));
  EXPECT_TRUE(got.names.empty());  // not before the event loop hands it over
  ASSERT_TRUE(Served([&] { return got.names.size() == 3; }));
  EXPECT_EQ(got.names, (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_NE(threads[0], std::this_thread::get_id());
  EXPECT_EQ(threads[1], threads[0]);
  EXPECT_EQ(threads[2], threads[0]);
  // A failure of the work comes with its done.
  worker.Submit(
      kDummyRequest, [](TProgress&) { throw std::runtime_error("x"); }, got.Done("f"));
  ASSERT_TRUE(Served([&] { return got.names.size() == 4; }));
  EXPECT_TRUE(got.failed.back());
}

// A newer request of a kind stops the running one or takes the place of the
// pending one; neither's done ever runs, even from an end already queued.
// Other kinds are left alone.
TEST(Worker, ASupersededRequestIsStoppedAndItsResultNeverDelivered) {
  TWorker worker;
  TDelivered got;
  std::atomic<bool> started{false}, otherRan{false};
  std::atomic<bool> firstStopped{false};
  worker.Submit(
      kDummyRequest,
      [&](TProgress& p) {
        try {
          UntilCancelled(p, started);
        } catch (const ECancelled&) {
          firstStopped = true;
        }
      },
      got.Done("running"));
  ASSERT_TRUE(Served([&] { return started.load(); }));
  // Queued behind the running one; a study of its own kind.
  const TTicket study = worker.Submit(
      kStudyRequest, [](TProgress&) {}, got.Done("study"));
  const TTicket queued = worker.Submit(
      kDummyRequest, [&](TProgress&) { otherRan = true; }, got.Done("queued"));
  EXPECT_FALSE(firstStopped || otherRan);
  const TTicket last = worker.Submit(
      kDummyRequest, [](TProgress&) {}, got.Done("last"));
  EXPECT_FALSE(worker.Pending(queued));
  EXPECT_EQ(worker.Current(kDummyRequest), last);
  EXPECT_EQ(worker.Current(kStudyRequest), study);
  ASSERT_TRUE(Served([&] { return !worker.Pending(last) && !worker.Pending(study); }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(firstStopped);
  EXPECT_FALSE(otherRan);
  EXPECT_EQ(got.names, (std::vector<std::string>{"study", "last"}));

  // Dropped after it has ended, before the event loop came to it: nothing.
  std::atomic<bool> ended{false};
  worker.Submit(
      kDummyRequest, [&](TProgress&) { ended = true; }, got.Done("dropped"));
  while (!ended) std::this_thread::yield();
  worker.Drop(kDummyRequest);
  QCoreApplication::processEvents();
  EXPECT_EQ(got.names.size(), 2u);
}

TEST(Worker, CancelStillDeliversAndFinishWaitsForTheEnd) {
  TWorker worker;
  TDelivered got;
  std::atomic<bool> started{false};
  const TTicket t = worker.Submit(
      kStudyRequest, [&](TProgress& p) { UntilCancelled(p, started); }, got.Done("cancelled"));
  while (!started) std::this_thread::yield();
  ASSERT_NE(worker.Progress(t), nullptr);
  worker.Cancel(t);
  worker.Finish(t);  // no event loop needed
  EXPECT_EQ(got.names, std::vector<std::string>{"cancelled"});
  EXPECT_EQ(got.failed, std::vector<bool>{true});  // ECancelled
  EXPECT_FALSE(worker.Pending(t));
  EXPECT_EQ(worker.Progress(t), nullptr);
  worker.Finish(t);  // nothing pending: nothing
  EXPECT_EQ(got.names.size(), 1u);
}

// The end of a modal request waits for a box open meanwhile (the question
// asked when the window is closed) to go; the busy dialog is gone first.
TEST(ModalRequest, ItsDoneWaitsUntilAnOpenBoxHasGone) {
  TWorker worker;
  TModalRequest modal(worker);
  QDialog box;
  box.setWindowModality(Qt::ApplicationModal);
  box.show();
  QTimer::singleShot(200, &box, &QDialog::accept);
  bool boxOpen = true, busyShown = true, ran = false;
  modal.Run(
      nullptr, QStringLiteral("x"), [](TProgress&) {},
      [&](const std::exception_ptr&) {
        ran = true;
        boxOpen = box.isVisible();
        busyShown = QApplication::activeModalWidget() != nullptr;
      },
      false, 0);
  EXPECT_TRUE(ran);  // outside an event loop Run waits for it
  EXPECT_FALSE(boxOpen);
  EXPECT_FALSE(busyShown);
  EXPECT_FALSE(modal.Pending());
}

// --- the window ---

using WindowController = WindowTest;

// The study reads its own copy of the run's results: the window's handlers
// read the engine and the tables meanwhile, and nothing the study does shows
// in them.
TEST_F(WindowController, StudyRunsWhileTheHandlersReadTheRunsResults) {
  QTemporaryDir dir;
  form->Convergence1->trigger();
  TConvergenceForm* study = form->FormConvergence();
  ASSERT_TRUE(ChooseFormula(form->State(), "Sign(Sin(X))", dialogs));
  SetText("EditNumP", "65537");
  Click("SpButCalcDTF");
  ASSERT_TRUE(form->StudyPending());
  QCoreApplication::processEvents();  // the study starts on the worker
  const TDTF03& engine = *form->State().Dtf;
  const std::size_t harmonics = engine.Harm.size();
  int reads = 0;
  std::vector<std::string> first;
  while (form->StudyPending() || reads < 3) {
    // What the handlers read: the whole engine (its progress hook too), its
    // coefficient table, the spectral export and the function's points.
    const TDTF03 copy = engine;
    EXPECT_EQ(copy.Progress, nullptr);
    EXPECT_EQ(copy.Harm.size(), harmonics);
    TJournal table;
    ReportCoeffTable(&engine, 0, table);
    if (first.empty()) first = table.Lines;
    EXPECT_EQ(table.Lines, first);
    dialogs.saveAnswers.push_back(
        dir.filePath(QStringLiteral("spectrum%1").arg(reads)).toStdString());
    form->Harvex1Click();
    TakeBoxes();  // the save dialog
    EXPECT_EQ(form->State().FuncTab.size(), 65537u);
    ++reads;
    QCoreApplication::processEvents();
  }
  EXPECT_GT(reads, 0);
  EXPECT_EQ(study->GraphA()->graph(1)->data()->size(), 65537);
  EXPECT_EQ(engine.Progress, nullptr);
}

// A run while the study of the run before is under way supersedes it: only
// the new run's study is shown.
TEST_F(WindowController, ARunSupersedesTheStudyUnderWay) {
  form->Convergence1->trigger();
  TConvergenceForm* study = form->FormConvergence();
  ASSERT_TRUE(ChooseFormula(form->State(), "Sign(Sin(X))", dialogs));
  SetText("EditNumP", "65537");
  Click("SpButCalcDTF");
  QCoreApplication::processEvents();  // the study starts on the worker
  ASSERT_TRUE(form->StudyPending());
  SetText("EditNumP", "129");
  Click("SpButCalcDTF");
  form->FinishStudy();
  QCoreApplication::processEvents();
  EXPECT_FALSE(form->StudyPending());
  EXPECT_EQ(study->GraphA()->graph(1)->data()->size(), 129);
  QCoreApplication::processEvents();
  EXPECT_EQ(study->GraphA()->graph(1)->data()->size(), 129);
}

}  // namespace
