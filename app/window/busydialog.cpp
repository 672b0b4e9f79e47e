#include "busydialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

using namespace fa::base;

namespace fa::window {

TBusyDialog::TBusyDialog(QWidget* parent, const QString& label, TProgress* progress, bool studied)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      progress_(progress),
      studied_(studied) {
  setObjectName(QStringLiteral("RunBusyDialog"));
  setWindowTitle(label);
  setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(this);
  text_ = new QLabel(label, this);
  text_->setObjectName(QStringLiteral("RunBusyLabel"));
  text_->setTextFormat(Qt::PlainText);
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("RunBusyBar"));
  bar_->setMinimumWidth(300);
  layout->addWidget(text_);
  layout->addWidget(bar_);
  if (progress_) {
    bar_->setRange(0, 1000);
    bar_->setTextVisible(true);
    cancel_ = new QPushButton(QString::fromUtf8(kCancelButtonText), this);
    cancel_->setObjectName(QStringLiteral("RunCancelButton"));
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] {
      progress_->Cancel();
      cancel_->setEnabled(false);
    });
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel_);
    layout->addLayout(row);
    Update();
  } else {
    bar_->setRange(0, 0);  // no known end: a moving bar
    bar_->setTextVisible(false);
  }
  setFixedSize(sizeHint());
}

void TBusyDialog::Update() {
  if (!progress_) return;
  text_->setText(QString::fromUtf8(RunStageName(progress_->Stage())) + QStringLiteral(" ..."));
  bar_->setValue(static_cast<int>(progress_->Fraction(studied_) * 1000));
}

void TBusyDialog::reject() {
  if (cancel_ && cancel_->isEnabled()) cancel_->click();
}

void TBusyDialog::closeEvent(QCloseEvent* e) { e->ignore(); }

// --- running in the background ---

void RunInBackground(QWidget* parent, const QString& label, const std::function<void()>& body,
                     int delayMs, TProgress* progress, bool studied) {
  std::exception_ptr failure;
  std::atomic<bool> done{false};
  QEventLoop loop;
  TBusyDialog busy(parent, label, progress, studied);
  QTimer updateTimer;
  QObject::connect(&updateTimer, &QTimer::timeout, &busy, [&] { busy.Update(); });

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
    busy.Update();
    busy.show();
    if (progress) updateTimer.start(kProgressUpdateMs);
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
  updateTimer.stop();
  busy.hide();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace fa::window
