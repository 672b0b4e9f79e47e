// The system's message boxes and file dialogs on Qt.
#pragma once

#include <QString>
#include <string>

#include "base/dialogs.h"

class QWidget;

namespace fa::window {

class TQtDialogs : public base::IDialogs {
 public:
  // parentProvider: the window the boxes are modal to (may give nullptr).
  explicit TQtDialogs(QWidget* (*parentProvider)() = nullptr) : parent_(parentProvider) {}
  void Message(base::MsgKind kind, const std::string& text) override;
  void About(const std::string& caption, const std::string& richText) override;
  bool AskYesNo(const std::string& text) override;
  bool ExecuteSave(base::TSaveDialog& dlg) override;
  bool ExecuteOpen(base::TOpenDialog& dlg) override;

 private:
  QWidget* Parent() const;
  QWidget* (*parent_)();
};

// "\r\n" (and a lone "\r") as Qt's line break.
QString BoxText(const std::string& text);
// A filter "Description (*.ext)|*.EXT[|Description2|mask2...]" in Qt's form
// "Description (*.ext *.EXT)[;;...]": the masks of each pair, in both the
// description's brackets and the mask part, each once, ';'-separated masks split.
QString QtFilterFromDialogFilter(const std::string& filter);
// The application's name as message box captions show it.
QString AppTitle();

}  // namespace fa::window
