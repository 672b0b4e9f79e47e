#include "uithread.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <cfenv>
#include <exception>
#include <thread>

bool IsUiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

void RunOnUiThread(const std::function<void()>& f) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    f();
    return;
  }
  // The flags are per thread: hand the caller's over, run, hand them back, and
  // leave the user-interface thread's own flags as they were.
  fexcept_t callerFlags{}, resultFlags{};
  std::fegetexceptflag(&callerFlags, FE_ALL_EXCEPT);
  resultFlags = callerFlags;
  std::exception_ptr failure;
  QMetaObject::invokeMethod(
      app,
      [&] {
        fexcept_t own{};
        std::fegetexceptflag(&own, FE_ALL_EXCEPT);
        std::fesetexceptflag(&callerFlags, FE_ALL_EXCEPT);
        try {
          f();
        } catch (...) {
          failure = std::current_exception();
        }
        std::fegetexceptflag(&resultFlags, FE_ALL_EXCEPT);
        std::fesetexceptflag(&own, FE_ALL_EXCEPT);
      },
      Qt::BlockingQueuedConnection);
  std::fesetexceptflag(&resultFlags, FE_ALL_EXCEPT);
  if (failure) std::rethrow_exception(failure);
}

// --- busy dialog ---

TBusyDialog::TBusyDialog(QWidget* parent, const QString& label)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("RunBusyDialog"));
  setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(label, this);
  text->setObjectName(QStringLiteral("RunBusyLabel"));
  text->setTextFormat(Qt::PlainText);
  auto* bar = new QProgressBar(this);
  bar->setObjectName(QStringLiteral("RunBusyBar"));
  bar->setRange(0, 0);  // no known end: a moving bar
  bar->setTextVisible(false);
  bar->setMinimumWidth(240);
  layout->addWidget(text);
  layout->addWidget(bar);
  setFixedSize(sizeHint());
}

void TBusyDialog::reject() {}

void TBusyDialog::closeEvent(QCloseEvent* e) { e->ignore(); }

// --- running in the background ---

void RunInBackground(QWidget* parent, const QString& label, const std::function<void()>& body,
                     int delayMs) {
  std::exception_ptr failure;
  std::atomic<bool> done{false};
  QEventLoop loop;
  TBusyDialog busy(parent, label);

  QTimer showTimer;
  showTimer.setSingleShot(true);
  QObject::connect(&showTimer, &QTimer::timeout, &busy, [&] {
    if (done.load()) return;
    // A box of the computation is open: showing now would put the busy dialog
    // above it and block it. Show it once the box has gone.
    if (QApplication::activeModalWidget()) {
      showTimer.start(50);
      return;
    }
    busy.show();
  });

  std::thread worker([&] {
    try {
      body();
    } catch (...) {
      failure = std::current_exception();
    }
    done.store(true);
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  showTimer.start(delayMs);
  // The loop also ends when the application is told to quit; the worker may
  // still need this thread, so keep serving it until it is done.
  while (!done.load()) loop.exec();
  worker.join();
  showTimer.stop();
  busy.hide();
  if (failure) std::rethrow_exception(failure);
}

// --- proxies ---

std::string TMarshalledEdit::Text() const {
  return OnUiThread([this] { return edit_.Text(); });
}

void TMarshalledEdit::SetText(const std::string& text) {
  OnUiThread([this, &text] { edit_.SetText(text); });
}

void TMarshalledEdit::SetColor(TEditColor color) {
  OnUiThread([this, color] { edit_.SetColor(color); });
}

void TMarshalledGraphPanel::SetTitle(const std::string& title) {
  OnUiThread([this, &title] { panel_->SetTitle(title); });
}

void TMarshalledGraphPanel::SetYFormat(const std::string& format) {
  OnUiThread([this, &format] { panel_->SetYFormat(format); });
}

void TMarshalledGraphPanel::Clear() {
  OnUiThread([this] { panel_->Clear(); });
}

void TMarshalledGraphPanel::Plot(TGraphArr points, TColor color) {
  OnUiThread([this, &points, color] { panel_->Plot(std::move(points), color); });
}

void TMarshalledGraphPanel::AddPlot(TGraphArr points, TColor color) {
  OnUiThread([this, &points, color] { panel_->AddPlot(std::move(points), color); });
}

void TMarshalledDialogs::Message(MsgKind kind, const std::string& text) {
  OnUiThread([this, kind, &text] { dialogs_.Message(kind, text); });
}

bool TMarshalledDialogs::AskYesNo(const std::string& text) {
  return OnUiThread([this, &text] { return dialogs_.AskYesNo(text); });
}

bool TMarshalledDialogs::ExecuteSave(TSaveDialog& dlg) {
  return OnUiThread([this, &dlg] { return dialogs_.ExecuteSave(dlg); });
}
