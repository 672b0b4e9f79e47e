// Proxies that carry a computation's calls to edits, graph panels and dialogs
// over to the user-interface thread.
#pragma once

#include <string>

#include "base/dialogs.h"
#include "base/edit.h"
#include "base/graphpanel.h"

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
  bool ExecuteOpen(TOpenDialog& dlg) override;

 private:
  IDialogs& dialogs_;
};
