// Where the window leaves the user: after a stopped run, with a half-range
// series chosen, when closed during a run, and maximised.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include <xcb/xcb.h>

#include "base/progress.h"
#include "busydialog.h"
#include "closerequest.h"
#include "window_fixture.h"

using namespace fa::window;
using namespace fa::base;

namespace {

// Calls act() once from the window's event loop during the next run, as
// soon as ready() holds (checked every 5 ms).
template <class Ready, class Act>
void DuringRun(QObject* owner, Ready ready, Act act) {
  auto* timer = new QTimer(owner);
  QObject::connect(timer, &QTimer::timeout, owner, [timer, ready, act] {
    if (!ready()) return;
    timer->stop();
    timer->deleteLater();
    act();
  });
  timer->start(5);
}

QPushButton* ShownCancelButton() {
  auto* busy = dynamic_cast<TBusyDialog*>(QApplication::activeModalWidget());
  return busy && busy->isVisible() ? busy->findChild<QPushButton*>("RunCancelButton") : nullptr;
}

// The busy dialog's stage text.
std::string BusyStage() {
  auto* busy = dynamic_cast<TBusyDialog*>(QApplication::activeModalWidget());
  auto* label = busy && busy->isVisible() ? busy->findChild<QLabel*>("RunBusyLabel") : nullptr;
  return label ? label->text().toStdString() : std::string();
}

}  // namespace

using WindowLeaves = WindowTest;

TEST_F(WindowLeaves, StoppedRunShowsTheJournalWithItsLastLineInView) {
  form->show();
  PickFunction(10);
  SetText("EditNumP", "4194305");
  form->PageControl1->setCurrentWidget(form->TabSheet3);  // the graphs the stop leaves blank
  // Stopped once the function table is in the journal: more lines than the
  // journal shows.
  DuringRun(
      form.get(),
      [] {
        return ShownCancelButton() != nullptr &&
               BusyStage().rfind(RunStageName(TRunStage::Tabulation), 0) != 0;
      },
      [] { ShownCancelButton()->click(); });
  Click("SpButCalcDTF");
  ASSERT_EQ(JournalLines().back(), kCancelledText);
  EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
  const QScrollBar* bar = form->MemoReport->verticalScrollBar();
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_GT(bar->maximum(), 0);
  // A whole run leaves the page as it was.
  SetText("EditNumP", "257");
  form->PageControl1->setCurrentWidget(form->TabSheet3);
  Click("SpButCalcDTF");
  EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet3);
}

TEST_F(WindowLeaves, ClosingDuringARunAsksAndYesStopsTheRunAndCloses) {
  struct Case {
    bool yes;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.yes ? "yes" : "no");
    form = std::make_unique<TForm1>(dialogs);
    form->show();
    PickFunction(10);
    SetText("EditNumP", "1048577");
    dialogs.yesNoAnswers.push_back(c.yes);
    bool running = false;
    DuringRun(
        form.get(), [] { return true; },
        [&] {
          running = form->RunInProgress();
          form->close();
        });
    Click("SpButCalcDTF");
    EXPECT_TRUE(running);
    EXPECT_EQ(TakeBoxes(), std::vector{Question(kCloseDuringRunText)});
    EXPECT_FALSE(form->RunInProgress());
    if (c.yes) {
      EXPECT_FALSE(form->isVisible());
      EXPECT_EQ(JournalLines().back(), kCancelledText);
    } else {
      EXPECT_TRUE(form->isVisible());
      // Function table, coefficients, approximation and statistics.
      EXPECT_EQ(JournalLines().size(), (5u + 1048577u) + (5u + 262145u) + (5u + 1048577u + 6u));
    }
  }
  // Between runs the window closes without a question.
  form->close();
  EXPECT_FALSE(form->isVisible());
}

// While the busy dialog is open the toolkit drops the window system's close
// request: the window gets it from the event stream (CloseRequested).
TEST_F(WindowLeaves, CloseRequestedWhileTheBusyDialogIsOpenAsksAndStops) {
  form->show();
  PickFunction(10);
  SetText("EditNumP", "4194305");
  dialogs.yesNoAnswers.push_back(true);
  bool busyShown = false;
  DuringRun(
      form.get(), [] { return ShownCancelButton() != nullptr; },
      [&] {
        busyShown = true;
        form->CloseRequested();
      });
  Click("SpButCalcDTF");
  EXPECT_TRUE(busyShown);
  EXPECT_EQ(TakeBoxes(), std::vector{Question(kCloseDuringRunText)});
  EXPECT_EQ(JournalLines().back(), kCancelledText);
  EXPECT_FALSE(form->isVisible());
}

TEST(CloseRequestFilter, TakesOnlyTheWindowsDeleteRequestWhileWanted) {
  QWidget window, other;
  window.show();
  other.show();
  constexpr std::uint32_t kProtocols = 301, kDelete = 302;
  bool wanted = true;
  int asked = 0;
  TCloseRequestFilter filter(
      window, kProtocols, kDelete, [&] { return wanted; }, [&] { ++asked; });
  struct Case {
    const char* what;
    std::uint8_t responseType, format;
    std::uint32_t type, data0;
    QWidget* target;
    bool wanted, taken;
  };
  const Case cases[] = {
      {"the request", XCB_CLIENT_MESSAGE, 32, kProtocols, kDelete, &window, true, true},
      {"sent by a client", XCB_CLIENT_MESSAGE | 0x80, 32, kProtocols, kDelete, &window, true, true},
      {"not wanted now", XCB_CLIENT_MESSAGE, 32, kProtocols, kDelete, &window, false, false},
      {"another window", XCB_CLIENT_MESSAGE, 32, kProtocols, kDelete, &other, true, false},
      {"another protocol", XCB_CLIENT_MESSAGE, 32, kProtocols, kDelete + 1, &window, true, false},
      {"another message", XCB_CLIENT_MESSAGE, 32, kProtocols + 5, kDelete, &window, true, false},
      {"another format", XCB_CLIENT_MESSAGE, 8, kProtocols, kDelete, &window, true, false},
      {"another event", XCB_KEY_PRESS, 32, kProtocols, kDelete, &window, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    xcb_client_message_event_t event{};
    event.response_type = c.responseType;
    event.format = c.format;
    event.type = c.type;
    event.data.data32[0] = c.data0;
    event.window = static_cast<xcb_window_t>(c.target->winId());
    wanted = c.wanted;
    asked = 0;
    EXPECT_EQ(filter.nativeEventFilter("xcb_generic_event_t", &event, nullptr), c.taken);
    EXPECT_EQ(asked, 0);  // from the event loop, not inside the filter
    QApplication::processEvents();
    EXPECT_EQ(asked, c.taken ? 1 : 0);
  }
  xcb_client_message_event_t event{};
  EXPECT_FALSE(filter.nativeEventFilter("windows_generic_MSG", &event, nullptr));
}

TEST_F(WindowLeaves, HalfRangeSeriesIsShownBesideTheRunControls) {
  form->show();
  struct Case {
    QAction* action;
    const char* text;  // null: no label
  };
  const Case cases[] = {{form->ExtEven1, kEvenExtensionText},
                        {form->ExtOdd1, kOddExtensionText},
                        {form->ExtPeriodic1, nullptr},
                        {form->ExtOdd1, kOddExtensionText}};
  QLabel* label = Ctl<QLabel>("LabelExtension");
  ASSERT_NE(label, nullptr);
  EXPECT_FALSE(label->isVisible());  // the periodic series at start
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action->text().toStdString());
    c.action->trigger();
    EXPECT_EQ(label->isVisible(), c.text != nullptr);
    if (!c.text) continue;
    EXPECT_EQ(label->text().toStdString(), c.text);
    EXPECT_TRUE(label->toolTip().contains(c.action->text()));
    // Whole, on the run controls' panel, clear of the specified controls.
    EXPECT_EQ(label->parentWidget(), form->Panel6);
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    for (QWidget* w : std::initializer_list<QWidget*>{form->EditNumP, form->SpButCalcDTF,
                                                      form->CheckBoxOutDeg, form->Label8})
      EXPECT_FALSE(label->geometry().intersects(w->geometry())) << w->objectName().toStdString();
  }
  // It stays for the runs that follow.
  PickFunction(10);
  Click("SpButCalcDTF");
  EXPECT_TRUE(label->isVisible());
}

TEST_F(WindowLeaves, JournalPageGrowsWithTheWindowAndTheGraphPanelsKeepTheirSize) {
  form->show();
  const QSize base(kForm1OuterWidth - 8, kForm1OuterHeight - 8 - 23);
  struct Case {
    int dw, dh;
  };
  for (const Case c : {Case{372, 339}, Case{0, 200}, Case{0, 0}}) {
    SCOPED_TRACE(std::to_string(c.dw) + " x " + std::to_string(c.dh));
    form->resize(base.width() + c.dw, base.height() + c.dh);
    QApplication::processEvents();
    EXPECT_EQ(form->PageControl1->geometry(), QRect(305, 4, 592 + c.dw, 634 + c.dh));
    EXPECT_EQ(form->Panel1->geometry(), QRect(0, 0, 577 + c.dw, 601 + c.dh));
    EXPECT_EQ(form->MemoReport->geometry(), QRect(8, 58, 561 + c.dw, 535 + c.dh));
    for (QWidget* p : {form->PanelP, form->PanelI, form->PanelD})
      EXPECT_EQ(p->geometry(), QRect(0, 56, 577, 545)) << p->objectName().toStdString();
    // The left-hand panels stay where they are.
    EXPECT_EQ(form->Panel6->geometry(), QRect(8, 293, 289, 169));
  }
}
