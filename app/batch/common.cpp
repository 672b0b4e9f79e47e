/*
 * Answers dialogs without a user, sets the decimal separator and prints the catalogue texts.
 */
#include <cstdio>

#include "batch.h"
#include "calc/numtext.h"
#include "core/genfunc.h"

void BatchDialogs::Message(MsgKind kind, const std::string& text) {
  const char* tag = kind == MsgKind::Information ? "info" : kind == MsgKind::Error ? "error" : "plain";
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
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

bool ApplySeparatorOption(const std::string& value) {
  // The size is in bytes, so a UTF-8 character beyond ASCII is refused, as is an empty value; the
  // separator in use then stays.
  if (value.size() != 1) return false;
  SetDecimalSeparator(value[0]);
  return true;
}

int BatchFunctions(int argc, char**) {
  // argv starts at the subcommand's name, so 1 means no arguments.
  if (argc != 1) {
    std::fputs("usage: fourier-batch functions\n", stderr);
    return kExitUsage;
  }
  for (const char* t : kGenFuncListTexts) std::printf("%s\n", t);
  return kExitOk;
}
