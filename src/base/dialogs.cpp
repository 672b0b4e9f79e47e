/*
 * Turns catalogue messages into text and plays the user's part from scripted answers. A message's
 * entry is looked up in its catalogue, then completed with its arguments. Each scripted box is
 * logged first, then shown to onShow, and a question or file dialog next takes the front answer of
 * its own queue. Answers must therefore be queued in the order the boxes of that kind appear.
 */
#include "base/dialogs.h"

#include <stdexcept>

namespace fa::base {

namespace {
TShownBox::Kind KindOf(MsgKind k) {
  switch (k) {
    case MsgKind::Information: return TShownBox::Kind::Information;
    case MsgKind::Error: return TShownBox::Kind::Error;
    case MsgKind::Plain: return TShownBox::Kind::Plain;
  }
  return TShownBox::Kind::Plain;
}
}  // namespace

std::string FormatText(std::string_view text, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(text.size());
  std::vector<bool> named(args.size(), false);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const auto n = static_cast<std::size_t>(text[i + 1] - '1');
      // With two arguments, %3 fails this test and is copied as plain text, one character at a
      // time.
      if (n < args.size()) {
        // Inserted text is not scanned again, so a file name containing %1 stays intact.
        out += args[n];
        named[n] = true;
        ++i;
        continue;
      }
    }
    out += c;
  }
  // For example, "%2 of %1: " with a, b and c gives "b of a: c".
  for (std::size_t n = 0; n < args.size(); ++n)
    if (!named[n]) out += args[n];
  return out;
}

std::string MessageText(const TMessageId& id, const std::vector<std::string>& args) {
  if (!id.Catalogue) return {};
  return FormatText(id.Catalogue->Text(id.Entry), args);
}

std::string MessageText(const TMessage& m) { return MessageText(m.Id, m.Args); }

const char* KindName(TShownBox::Kind k) {
  switch (k) {
    case TShownBox::Kind::Information: return "info";
    case TShownBox::Kind::Error: return "error";
    case TShownBox::Kind::Plain: return "plain";
    case TShownBox::Kind::Question: return "question";
    case TShownBox::Kind::SaveDialog: return "save";
    case TShownBox::Kind::OpenDialog: return "open";
  }
  return "?";
}

void ScriptedDialogs::Message(MsgKind kind, const std::string& text) {
  log.push_back({KindOf(kind), text});
  if (onShow) onShow(log.back());
}

bool ScriptedDialogs::AskYesNo(const std::string& text) {
  log.push_back({TShownBox::Kind::Question, text});
  if (onShow) onShow(log.back());
  // Tested after onShow has run, so that callback can still queue the answer. If onFault returns,
  // the question counts as answered No.
  if (yesNoAnswers.empty()) {
    const std::string why = "unanswered question: " + text;
    if (onFault) {
      onFault(why);
      return false;
    }
    throw std::logic_error(why);
  }
  const bool a = yesNoAnswers.front();
  yesNoAnswers.pop_front();
  return a;
}

namespace {
// The next scripted file name of a file dialog; false for Cancel.
bool NextFileAnswer(ScriptedDialogs& d, std::deque<std::optional<std::string>>& answers,
                    TShownBox::Kind kind, const std::string& filter, std::string& fileName) {
  d.log.push_back({kind, filter});
  if (d.onShow) d.onShow(d.log.back());
  if (answers.empty()) {
    const std::string why = std::string("unanswered ") + KindName(kind) + " dialog: " + filter;
    if (d.onFault) {
      d.onFault(why);
      return false;
    }
    throw std::logic_error(why);
  }
  auto a = answers.front();
  answers.pop_front();
  // Cancel uses up its entry but leaves fileName unchanged, so the dialog keeps its earlier name.
  if (!a) return false;
  fileName = *a;
  return true;
}
}  // namespace

bool ScriptedDialogs::ExecuteSave(TSaveDialog& dlg) {
  return NextFileAnswer(*this, saveAnswers, TShownBox::Kind::SaveDialog, dlg.Filter, dlg.FileName);
}

bool ScriptedDialogs::ExecuteOpen(TOpenDialog& dlg) {
  return NextFileAnswer(*this, openAnswers, TShownBox::Kind::OpenDialog, dlg.Filter, dlg.FileName);
}

}  // namespace fa::base
