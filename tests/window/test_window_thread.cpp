// A run computes on a worker thread while the window keeps handling events:
// the worker's calls reach widgets and boxes on the window's thread in their
// order, failures come back to the window's thread, a busy dialog shows while
// it works, and no other command starts meanwhile.
#include <QApplication>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <new>
#include <functional>
#include <system_error>
#include <thread>

#include "core/appstate.h"
#include "base/fp.h"
#include "core/run.h"
#include "graph/graphxy.h"
#include "busydialog.h"
#include "uithread.h"
#include "window_fixture.h"

using namespace fa::base;
using namespace fa::core;
using namespace fa::window;

namespace {

// Waits on the worker, without blocking the window's thread, until pred() seen
// from the window's thread holds; false after ten seconds.
template <class Pred>
bool WorkerAwaits(Pred pred) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    bool holds = false;
    RunOnUiThread([&] { holds = pred(); });
    if (holds) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TBusyDialog* ShownBusyDialog() {
  auto* d = dynamic_cast<TBusyDialog*>(QApplication::activeModalWidget());
  return d && d->isVisible() ? d : nullptr;
}

// True on the thread of the application object.
bool IsUiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

bool InRunLoop() { return QThread::currentThread()->loopLevel() > 0; }

}  // namespace

// --- the building blocks ---

TEST(BackgroundRun, BodyRunsOnAWorkerWhileTheWindowThreadServesEventsBehindTheBusyDialog) {
  QWidget parent;
  std::atomic<bool> ticked{false};
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ticked = true; });
  tick.start(1);

  bool onWorker = false, sawTick = false, sawBusy = false;
  std::string busyText;
  RunInBackground(&parent, QString::fromUtf8(kRunBusyText), [&] {
    onWorker = !IsUiThread();
    // The window's thread goes on: its timer fires and the busy dialog shows.
    sawTick = WorkerAwaits([&] { return ticked.load(); });
    sawBusy = WorkerAwaits([] { return ShownBusyDialog() != nullptr; });
    RunOnUiThread([&] {
      TBusyDialog* busy = ShownBusyDialog();
      auto* label = busy ? busy->findChild<QLabel*>("RunBusyLabel") : nullptr;
      busyText = label ? label->text().toStdString() : std::string();
    });
  });
  EXPECT_TRUE(onWorker);
  EXPECT_TRUE(sawTick);
  EXPECT_TRUE(sawBusy);
  EXPECT_EQ(busyText, "Вычисление ...");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // gone with the run
}

TEST(BackgroundRun, CallsToTheWindowThreadKeepTheirOrderAndBringFailuresAndFlagsBack) {
  QWidget parent;
  std::feclearexcept(FE_ALL_EXCEPT);
  std::vector<int> order;
  bool allOnUi = true, floatErrorCaught = false, flagsCameBack = false;
  RunInBackground(&parent, "x", [&] {
    for (int i = 0; i < 3; ++i)
      RunOnUiThread([&, i] {
        allOnUi = allOnUi && IsUiThread();
        order.push_back(i);
      });
    try {
      RunOnUiThread([] { throw EFloatError(EFloatError::Kind::Overflow); });
    } catch (const EFloatError& e) {
      floatErrorCaught = e.kind() == EFloatError::Kind::Overflow;
    }
    // A division by zero on the window's thread is seen by the caller's FpCheck.
    FpClear();
    RunOnUiThread([] {
      volatile Extended zero = 0, one = 1;
      volatile Extended q = one / zero;
      (void)q;
    });
    flagsCameBack = std::fetestexcept(FE_DIVBYZERO) != 0;
  });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(allOnUi);
  EXPECT_TRUE(floatErrorCaught);
  EXPECT_TRUE(flagsCameBack);
  EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO), 0);  // the window's thread keeps its own

  // What the body throws comes out of the run on the window's thread.
  EXPECT_THROW(RunInBackground(&parent, "x", [] { throw std::bad_alloc(); }), std::bad_alloc);
  EXPECT_THROW(RunInBackground(&parent, "x", [] { throw EFloatError(EFloatError::Kind::Invalid); }),
               EFloatError);
}

TEST(BackgroundRun, BusyDialogWaitsUntilAnOpenBoxHasGone) {
  QWidget parent;
  bool busyWhileBoxOpen = true, busyAfterBox = false;
  RunInBackground(
      &parent, "x",
      [&] {
        // A modal box open longer than the delay of the busy dialog.
        RunOnUiThread([&] {
          QDialog box;
          box.setWindowModality(Qt::ApplicationModal);
          QTimer::singleShot(250, &box, [&] {
            busyWhileBoxOpen = ShownBusyDialog() != nullptr;
            box.accept();
          });
          box.exec();
        });
        busyAfterBox = WorkerAwaits([] { return ShownBusyDialog() != nullptr; });
      },
      50);
  EXPECT_FALSE(busyWhileBoxOpen);
  EXPECT_TRUE(busyAfterBox);
}

// --- the window's run ---

using WindowThreadedRun = WindowTest;

TEST_F(WindowThreadedRun, BoxesOfAFailingRunComeInOrderOnTheWindowThreadAndBlockOtherCommands) {
  PickFunction(4);  // Ln on the shipped interval: X = -pi fails at once
  SetText("EditRes", "");
  struct Seen {
    bool onUi, inRunLoop, running;
  };
  std::vector<Seen> seen;
  dialogs.onShow = [&](const TShownBox&) {
    seen.push_back({IsUiThread(), InRunLoop(), form->RunInProgress()});
    // Commands given while the run's box is open do nothing.
    Click("SpButCalcDTF");
    Click("SpButPlus");
    form->CBoxReportCmd->setCurrentIndex(0);
    form->MemoReport->setPlainText("x");
    Click("SpButRunReportFunc");
  };
  Click("SpButCalcDTF");
  EXPECT_EQ(TakeBoxes(),
            (std::vector<TShownBox>{Info("Ошибка вычисления функции\r\nпри X = -3,14159265358979"),
                                    Info(kSingularPointText)}));
  ASSERT_EQ(seen.size(), 2u);
  // The computation raises them; they are shown once it is over and the busy
  // dialog has gone, while the run still holds the window.
  for (const auto& s : seen) {
    EXPECT_TRUE(s.onUi);
    EXPECT_FALSE(s.inRunLoop);
    EXPECT_TRUE(s.running);
  }
  EXPECT_EQ(Text("EditRes"), "");
  EXPECT_EQ(form->MemoReport->toPlainText().toStdString(), "x");  // not cleared by the command
  EXPECT_FALSE(form->RunInProgress());

  // The window runs again afterwards.
  dialogs.onShow = nullptr;
  PickFunction(10);
  Click("SpButCalcDTF");
  EXPECT_EQ(JournalLines().size(), 600u);
}

TEST_F(WindowThreadedRun, EngineFailureShowsTheErrorBoxAfterTheRunWithTheJournalKept) {
  PickFunction(3);  // Exp near the top of the range: the quadrature sums overflow
  SetText("EditXB", "11000");
  SetText("EditXE", "11356");
  std::vector<bool> inRunLoop;
  std::vector<std::size_t> journalSize;
  dialogs.onShow = [&](const TShownBox&) {
    inRunLoop.push_back(InRunLoop());
    journalSize.push_back(JournalLines().size());
  };
  Click("SpButCalcDTF");
  const auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].kind, TShownBox::Kind::Information);  // the function graph's range limit
  EXPECT_EQ(boxes[1], Error("Floating point overflow"));
  // Both show after the computation: the limit box as the function is drawn,
  // before the journal is filled; the error box last, over the journal the
  // run had written.
  EXPECT_EQ(inRunLoop, (std::vector<bool>{false, false}));
  EXPECT_EQ(journalSize[0], 0u);
  EXPECT_EQ(journalSize[1], 262u);
  EXPECT_EQ(JournalLines()[0], "=== ТАБЛИЦА ЗНАЧЕНИЙ ПОРОЖДАЮЩЕЙ ФУНКЦИИ ===");
  EXPECT_EQ(form->GraphP()->GetPoints().size(), 257u);
}

// Runs body in a child process that can start no thread (at most one process
// for its user; root is not held to that, so the child becomes nobody), and
// gives body's exit code (-1 when the child did not exit by itself).
int WithoutThreads(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    const rlimit one{1, 1};
    if (setrlimit(RLIMIT_NPROC, &one) != 0) _exit(91);
    try {
      std::thread probe([] {});
      probe.join();
      _exit(92);  // a thread started: the limit does not bite here
    } catch (const std::system_error&) {
    }
    _exit(body());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(WindowThreadedRun, WithoutAWorkerThreadTheRunComputesOnTheWindowThread) {
  EXPECT_EQ(WithoutThreads([] {
              const std::thread::id caller = std::this_thread::get_id();
              bool here = false;
              try {
                RunInBackground(nullptr, QString::fromUtf8(kRunBusyText), [&] {
                  here = std::this_thread::get_id() == caller && IsUiThread();
                });
              } catch (...) {
                return 1;
              }
              return here ? 0 : 2;
            }),
            0);
  PickFunction(10);
  EXPECT_EQ(WithoutThreads([&] {
              Click("SpButCalcDTF");
              if (!TakeBoxes().empty())
                return 1;  // no box: neither the system's text nor any other
              if (JournalLines().size() != 600u) return 2;
              if (form->GraphI()->GetPoints().size() != 257u) return 3;
              return 0;
            }),
            0);
}

TEST_F(WindowThreadedRun, LargeRunKeepsTheWindowServingEventsAndFillsJournalAndGraphs) {
  PickFunction(10);
  SetText("EditNumP", "262144");
  int ticksWhileRunning = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (form->RunInProgress()) ++ticksWhileRunning;
  });
  tick.start(20);
  Click("SpButCalcDTF");
  tick.stop();
  EXPECT_GT(ticksWhileRunning, 0);
  // 5 + N lines of the function table, 5 + (N - 1) / 4 + 1 of the
  // coefficients, 5 + N + 6 of the approximation and its statistics.
  const auto lines = JournalLines();
  ASSERT_EQ(lines.size(), 262149u + 65541u + 262155u);
  EXPECT_EQ(lines[0], "=== ТАБЛИЦА ЗНАЧЕНИЙ ПОРОЖДАЮЩЕЙ ФУНКЦИИ ===");
  EXPECT_EQ(lines[262149 + 65541 + 1], "=== ТАБЛИЦА АППРОКСИМАЦИИ РЯДОМ ФУРЬЕ ===");
  EXPECT_EQ(form->GraphP()->GetPoints().size(), 262144u);
  EXPECT_EQ(form->GraphI()->GetPoints().size(), 262144u);
  EXPECT_EQ(form->GraphD()->GetPoints().size(), 262144u);
}
