// The busy dialog of a long computation, and running the computation on a
// worker thread behind it.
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

// Runs body on a worker thread and returns when it has finished; meanwhile this
// thread handles events (painting, calls from RunOnUiThread), and after delayMs
// a TBusyDialog modal to the whole application shows. An exception body throws
// is rethrown here. When no thread can be started, body runs on this thread
// instead, without the dialog. Must be called on the user-interface thread.
// With progress, the dialog follows it and can cancel the computation.
void RunInBackground(QWidget* parent, const QString& label, const std::function<void()>& body,
                     int delayMs = kBusyDelayMs, base::TProgress* progress = nullptr,
                     bool studied = false);

}  // namespace fa::window
