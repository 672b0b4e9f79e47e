/*
 * Shows a modal dialog while a computation runs, and lets a caller outside the event loop wait for
 * one. With a progress object the dialog reads the stage and fraction at each Update and passes a
 * cancel request back through the same object; without one it only shows movement. The waiting
 * function hands its body to a worker and serves events until the end callback has run.
 */
#include "busydialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "controller.h"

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
    // Thousandths of the run, matching Update: a fraction of 0.4567 sets the bar to 456.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(true);
    cancel_ = new QPushButton(QString::fromUtf8(kCancelButtonText), this);
    cancel_->setObjectName(QStringLiteral("RunCancelButton"));
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] {
      // This only asks the computation to stop, so the dialog stays open; the disabled button
      // keeps the request from being repeated.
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
  // The base class's reject is not called, so Escape by itself never closes the dialog. With no
  // cancel button, or one already pressed, it does nothing.
  if (cancel_ && cancel_->isEnabled()) cancel_->click();
}

void TBusyDialog::closeEvent(QCloseEvent* e) { e->ignore(); }

// --- running in the background ---

void RunInBackground(QWidget* parent, const QString& label, const std::function<void()>& body,
                     int delayMs) {
  TWorker worker;
  TModalRequest modal(worker);
  std::exception_ptr failure;
  bool ended = false;
  modal.Run(
      parent, label, [&](TProgress&) { body(); },
      [&](std::exception_ptr f) {
        // The callbacks hold references to these locals, so the function must not return before
        // ended is set.
        failure = std::move(f);
        ended = true;
      },
      false, delayMs);
  while (!ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // Rethrown only after the loop, so the exception reaches the caller and does not pass through
  // the event handling.
  if (failure) std::rethrow_exception(failure);
}

}  // namespace fa::window
