// Long computations off the user-interface thread: the computation runs on a
// worker thread behind a modal busy dialog while the window keeps painting, and
// everything it does to widgets and boxes is carried out on the user-interface
// thread, in the order the computation asks for it.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/edit.h"
#include "base/dialogs.h"
#include "base/graphpanel.h"

class QCloseEvent;

// True on the thread of the application object (or when there is none).
bool IsUiThread();

// Runs f on the user-interface thread and waits until it has finished. Called
// there, runs f directly. An exception f throws is rethrown to the caller, and
// the floating-point exception flags travel with the call both ways, so the
// caller sees what a direct call would have left.
void RunOnUiThread(const std::function<void()>& f);

template <class F>
auto OnUiThread(F&& f) -> std::invoke_result_t<F&> {
  using R = std::invoke_result_t<F&>;
  if constexpr (std::is_void_v<R>) {
    RunOnUiThread([&f] { f(); });
  } else {
    std::optional<R> result;
    RunOnUiThread([&f, &result] { result.emplace(f()); });
    return std::move(*result);
  }
}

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
// is rethrown here. Must be called on the user-interface thread.
void RunInBackground(QWidget* parent, const QString& label, const std::function<void()>& body,
                     int delayMs = kBusyDelayMs);

// --- proxies that carry a computation's calls over to the user-interface thread ---

class TMarshalledEdit final : public IEdit {
 public:
  explicit TMarshalledEdit(IEdit& edit) : edit_(edit) {}
  std::string Text() const override;
  void SetText(const std::string& text) override;
  void SetColor(TEditColor color) override;

 private:
  IEdit& edit_;
};

// Does not own the panel.
class TMarshalledGraphPanel final : public IGraphPanel {
 public:
  explicit TMarshalledGraphPanel(IGraphPanel* panel) : panel_(panel) {}
  void SetTitle(const std::string& title) override;
  void SetYFormat(const std::string& format) override;
  void Clear() override;
  void Plot(TGraphArr points, TColor color) override;
  void AddPlot(TGraphArr points, TColor color) override;

 private:
  IGraphPanel* panel_;
};

// Shows every box and dialog through `dialogs` on the user-interface thread.
class TMarshalledDialogs final : public IDialogs {
 public:
  explicit TMarshalledDialogs(IDialogs& dialogs) : dialogs_(dialogs) {}
  void Message(MsgKind kind, const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  bool ExecuteSave(TSaveDialog& dlg) override;

 private:
  IDialogs& dialogs_;
};
