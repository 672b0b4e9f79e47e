#include "busydialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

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

  std::thread worker;
  try {
    worker = std::thread([&] {
      try {
        body();
      } catch (...) {
        failure = std::current_exception();
      }
      done.store(true);
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
  } catch (const std::system_error&) {
    // No thread can be started (a limit on processes or address space): the
    // computation runs here instead, the window unpainted until it ends. Its
    // calls to this thread are then plain calls.
    body();
    return;
  }
  showTimer.start(delayMs);
  // The loop also ends when the application is told to quit; the worker may
  // still need this thread, so keep serving it until it is done.
  while (!done.load()) loop.exec();
  worker.join();
  showTimer.stop();
  busy.hide();
  if (failure) std::rethrow_exception(failure);
}
