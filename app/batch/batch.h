// The batch tool's subcommands and what they share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/dialogs.h"

// Dialogs of the batch tool: every message box goes to standard error as one
// line, "[info] text", "[error] text" or "[plain] text", each CR LF written as
// the two characters \n. The replace question is answered Yes; no file
// dialog is ever shown.
class BatchDialogs : public fa::base::IDialogs {
 public:
  void Message(fa::base::MsgKind kind, const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  bool ExecuteSave(fa::base::TSaveDialog& dlg) override;
  bool ExecuteOpen(fa::base::TOpenDialog& dlg) override;
  int shown = 0;  // number of message boxes shown
};

// Sets the decimal separator from a --separator value (one character); false
// when the value is not a single printable ASCII character (a blank, a control
// character or a byte above 0x7F), or is one that numbers are made of (a
// digit, a sign, E or e) or that has a meaning of its own in formulas or data
// lines (* / ^ ( ) ; #).
bool ApplySeparatorOption(const std::string& value);
// What a --separator value may be, for the usage texts.
inline constexpr const char* kSeparatorRule =
    "one printable ASCII character other than a blank, a digit, E, e, + - * / ^ ( ) ; #";

// A catalogue item number, "0" .. "29" (one or two digits); nullopt otherwise.
std::optional<int> ParseFunctionIndex(const std::string& text);

// Thrown once standard output can no longer be written (its reader has gone,
// a file size limit): the run stops there, its files are not put in place.
struct EStdoutFailed {};
// errno of the first failed write to standard output; 0 while none.
int StdoutError();
// Writes to standard output; throws EStdoutFailed when that has failed.
void WriteStdout(std::string_view text);
// Hands what standard output holds to the system and checks it; throws
// EStdoutFailed when that has failed. Called before any file of the run is
// put in place: a run whose output is lost leaves the files as they were.
void FlushStdout();

int BatchFunctions(int argc, char** argv);
int BatchCalc(int argc, char** argv);
int BatchRun(int argc, char** argv);

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
