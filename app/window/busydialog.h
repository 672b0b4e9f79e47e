// The busy dialog of a long computation, and running the computation on a
// worker thread behind it.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QCloseEvent;

// The label of the busy dialog of a run.
inline constexpr const char* kRunBusyText = "Вычисление ...";
// How long a computation runs before the busy dialog appears.
inline constexpr int kBusyDelayMs = 300;

// The modal "please wait" window of a long computation: a label and a busy
// bar. It cannot be closed or cancelled by the user; it goes when the
// computation ends.
class TBusyDialog : public QDialog {
 public:
  TBusyDialog(QWidget* parent, const QString& label);
  void reject() override;  // Escape does not close it

 protected:
  void closeEvent(QCloseEvent* e) override;
};

// Runs body on a worker thread and returns when it has finished; meanwhile this
// thread handles events (painting, calls from RunOnUiThread), and after delayMs
// a TBusyDialog modal to the whole application shows. An exception body throws
// is rethrown here. When no thread can be started, body runs on this thread
// instead, without the dialog. Must be called on the user-interface thread.
void RunInBackground(QWidget* parent, const QString& label, const std::function<void()>& body,
                     int delayMs = kBusyDelayMs);
