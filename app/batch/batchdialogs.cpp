/*
 * Turns each message box into one tagged line on standard error and counts it in shown, while
 * questions and file dialogs get fixed answers that are neither printed nor counted.
 */
#include <cstdio>

#include "batch.h"

using namespace fa::base;

void BatchDialogs::Message(MsgKind kind, const std::string& text) {
  const char* tag = kind == MsgKind::Information ? "info"
                    : kind == MsgKind::Error     ? "error"
                                                 : "plain";
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR with no LF after it is copied unchanged.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      line += "\\n";
      ++i;
    } else {
      line += text[i];
    }
  }
  std::fprintf(stderr, "[%s] %s\n", tag, line.c_str());
  ++shown;
}

bool BatchDialogs::AskYesNo(const std::string&) { return true; }

bool BatchDialogs::ExecuteSave(TSaveDialog&) { return false; }

bool BatchDialogs::ExecuteOpen(TOpenDialog&) { return false; }
