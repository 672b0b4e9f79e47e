// The one seam through which the system talks to the user: message boxes of four
// kinds, the yes/no question before replacing a file, and the file dialogs.
// The window implements it with Qt; tests and the batch tool use ScriptedDialogs.
// It is handed to whatever shows a box: there is no process-wide one.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fa::base {

// Texts are UTF-8; a line break inside a text is "\r\n".
enum class MsgKind {
  Information,  // information icon, OK
  Error,        // error icon, OK
  Plain,        // no icon, OK
};

// A file-save dialog: its filter ("Description (*.ext)|*.EXT") and the file name
// it shows when opened, which is also the name the user chose last.
struct TSaveDialog {
  std::string Filter;
  std::string FileName;
  // The filter entry chosen (from 0): set by the dialog on OK, shown first
  // the next time.
  int FilterIndex = 0;
};

// A file-open dialog: its filter (as for TSaveDialog) and the file name it
// shows when opened, which is also the name the user chose last.
struct TOpenDialog {
  std::string Filter;
  std::string FileName;
};

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  // A modal message box of the given kind with one OK button.
  virtual void Message(MsgKind kind, const std::string& text) = 0;
  // A modal information box with the buttons Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  // Shows the save dialog with dlg.Filter, starting at dlg.FileName. On OK stores
  // the chosen name in dlg.FileName and returns true; false when cancelled.
  virtual bool ExecuteSave(TSaveDialog& dlg) = 0;
  // Shows the open dialog with dlg.Filter, starting at dlg.FileName. On OK stores
  // the chosen (existing) file's name in dlg.FileName and returns true; false
  // when cancelled.
  virtual bool ExecuteOpen(TOpenDialog& dlg) = 0;
  // A modal box about the program: its caption and a rich text (names,
  // versions, licences), with one OK button. By default shown as an
  // information box with that text.
  virtual void About(const std::string& caption, const std::string& richText) {
    (void)caption;
    Message(MsgKind::Information, richText);
  }
};

// Every box shown, as recorded by ScriptedDialogs.
struct TShownBox {
  enum class Kind { Information, Error, Plain, Question, SaveDialog, OpenDialog };
  Kind kind;
  std::string text;  // for SaveDialog and OpenDialog: the filter
  friend bool operator==(const TShownBox&, const TShownBox&) = default;
};
const char* KindName(TShownBox::Kind k);  // "info", "error", "plain", "question", "save", "open"

// Scripted answers and a log of what was shown. A question or a file dialog with
// no scripted answer left calls onFault (by default: throws std::logic_error).
class ScriptedDialogs : public IDialogs {
 public:
  void Message(MsgKind kind, const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  bool ExecuteSave(TSaveDialog& dlg) override;
  bool ExecuteOpen(TOpenDialog& dlg) override;

  std::vector<TShownBox> log;
  std::deque<bool> yesNoAnswers;                       // true = Yes
  std::deque<std::optional<std::string>> saveAnswers;  // nullopt = Cancel
  std::deque<std::optional<std::string>> openAnswers;  // nullopt = Cancel
  // Called for every box as it is shown, after it was logged (for example to
  // look at the state of the caller while the box is "on screen").
  std::function<void(const TShownBox&)> onShow;
  std::function<void(const std::string&)> onFault;
};

}  // namespace fa::base
