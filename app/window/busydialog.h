// The busy dialog of a long computation, and running a computation behind it
// from outside the event loop.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "base/progress.h"

class QCloseEvent;
class QLabel;
class QProgressBar;
class QPushButton;

namespace fa::window {

// The label of the busy dialog of a run.
inline constexpr const char* kRunBusyText = "Вычисление ...";
// How long a computation runs before the busy dialog appears.
inline constexpr int kBusyDelayMs = 300;

// The modal window of a long computation, captioned with its label. Without
// a progress: a label and a busy bar; it cannot be closed or cancelled. With
// one: the stage in the label, a bar that follows the run (a few times a
// second) and the button "Отмена" (or Esc), which asks the computation to
// stop. It goes when the computation ends.
class TBusyDialog : public QDialog {
 public:
  TBusyDialog(QWidget* parent, const QString& label, base::TProgress* progress = nullptr,
              bool studied = false);
  void reject() override;  // Escape: the cancel button when there is one
  // Reads the progress into the label and the bar.
  void Update();
  bool FollowsProgress() const { return progress_ != nullptr; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  base::TProgress* progress_;
  bool studied_;
  QLabel* text_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
};
// The cancel button's text.
inline constexpr const char* kCancelButtonText = "Отмена";
// How often the dialog reads the progress.
inline constexpr int kProgressUpdateMs = 200;

// Runs body on a worker of its own behind a TBusyDialog (after delayMs) and
// returns once it has ended, serving events meanwhile (painting, calls from
// RunOnUiThread); an exception body throws is rethrown here. When no thread
// can be started, body runs on this thread instead. For callers outside the
// window's event loop (tests, tools): the window's own requests go through
// its controller (controller.h) and never wait.
void RunInBackground(QWidget* parent, const QString& label, const std::function<void()>& body,
                     int delayMs = kBusyDelayMs);

}  // namespace fa::window
