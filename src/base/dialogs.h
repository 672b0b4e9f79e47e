// The one seam through which the system talks to the user: message boxes of four
// kinds, the yes/no question before replacing a file, and the file dialogs.
// The window implements it with Qt; tests and the batch tool use ScriptedDialogs.
// It is handed to whatever shows a box: there is no process-wide one.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fa::base {

// Texts are UTF-8; a line break inside a text is "\r\n".
enum class MsgKind {
  Information,  // information icon, OK
  Error,        // error icon, OK
  Plain,        // no icon, OK
};

// A library's catalogue of user-visible texts: each looked up by the number
// of its entry (the value of the library's enum of texts).
struct TCatalogue {
  const char* (*Text)(std::uint16_t entry);
};

// The catalogue of the texts of enum E, whose lookup Text(E) is found beside E.
template <class E>
const char* CatalogueEntry(std::uint16_t entry) {
  return Text(static_cast<E>(entry));
}
template <class E>
inline constexpr TCatalogue kCatalogueOf{&CatalogueEntry<E>};

// Which text a message is: its catalogue and the entry there.
struct TMessageId {
  const TCatalogue* Catalogue = nullptr;
  std::uint16_t Entry = 0;
  friend bool operator==(const TMessageId&, const TMessageId&) = default;
};
template <class E>
constexpr TMessageId MessageId(E entry) {
  return {&kCatalogueOf<E>, static_cast<std::uint16_t>(entry)};
}

// A message as a value: its box kind, its text's identifier and the
// arguments the text is completed with (a file name, the text of a number).
struct TMessage {
  MsgKind Kind = MsgKind::Information;
  TMessageId Id;
  std::vector<std::string> Args;
  friend bool operator==(const TMessage&, const TMessage&) = default;
};
template <class E>
TMessage MakeMessage(MsgKind kind, E entry, std::vector<std::string> args = {}) {
  return {kind, MessageId(entry), std::move(args)};
}

// A catalogue text completed with its arguments: %1 to %9 stand for the
// first to the ninth (a % before anything else is itself), and the arguments
// the text does not name follow it in order (a text that ends in its one
// argument, a file name, is written without the %1).
std::string FormatText(std::string_view text, const std::vector<std::string>& args);
// The text of message id with args (empty for no catalogue).
std::string MessageText(const TMessageId& id, const std::vector<std::string>& args = {});
// The message's text, as its box shows it.
std::string MessageText(const TMessage& m);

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
  // The box of a message value: by default, its text as Message shows it.
  virtual void Raise(const TMessage& m) { Message(m.Kind, MessageText(m)); }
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
