// fourier-batch calc: the minimal calculator on operands given on the command
// line, read and written exactly as the window's calculator boxes.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "batch.h"
#include "calc/minicalc.h"
#include "numtext/numtext.h"

using namespace fa::base;
using namespace fa::calc;

namespace {

// Returns kExitUsage, so a caller can report and leave in one statement; with a null why only the
// usage text is printed.
int CalcUsage(const char* why) {
  if (why != nullptr) std::fprintf(stderr, "fourier-batch calc: %s\n", why);
  std::fputs(
      "usage: fourier-batch calc [--op1 TEXT] [--op2 TEXT] (--add | --sub | --mul | --div | "
      "--function K)"
      " [--separator C]\n"
      "  TEXT  a number with the decimal separator in use (defaults: op1 \"0\", op2 \"1\")\n"
      "  K     the function's item, 0..29 (see fourier-batch functions)\n"
      "  C     the decimal separator (default: the regional settings),\n"
      "        ",
      stderr);
  std::fputs(kSeparatorRule, stderr);
  std::fputs("\n", stderr);
  return kExitUsage;
}

enum class TCalcCmd { Add, Sub, Mul, Div, Function };

}  // namespace

int BatchCalc(int argc, char** argv) {
  std::optional<std::string> op1Text, op2Text, separator;
  std::optional<TCalcCmd> cmd;
  int funcIndex = -1;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument and moves i past it, so the loop does not read it as an option.
    // Whatever stands there is taken: "--op1 -5" gives "-5", and "--op1 --add" gives the text
    // "--add". False at the end of the line or when the option was already given.
    auto value = [&](std::optional<std::string>& into) -> bool {
      if (i + 1 >= argc || into) return false;
      into = argv[++i];
      return true;
    };
    // A second operation is refused even when it repeats the first, as in "--add --add".
    auto setCmd = [&](TCalcCmd c) -> bool {
      if (cmd) return false;
      cmd = c;
      return true;
    };
    if (arg == "--op1") {
      if (!value(op1Text)) return CalcUsage("--op1 needs one value");
    } else if (arg == "--op2") {
      if (!value(op2Text)) return CalcUsage("--op2 needs one value");
    } else if (arg == "--separator") {
      if (!value(separator)) return CalcUsage("--separator needs one value");
    } else if (arg == "--add" || arg == "--sub" || arg == "--mul" || arg == "--div") {
      const TCalcCmd c = arg == "--add"   ? TCalcCmd::Add
                         : arg == "--sub" ? TCalcCmd::Sub
                         : arg == "--mul" ? TCalcCmd::Mul
                                          : TCalcCmd::Div;
      if (!setCmd(c)) return CalcUsage("give exactly one operation");
    } else if (arg == "--function") {
      if (!setCmd(TCalcCmd::Function)) return CalcUsage("give exactly one operation");
      if (i + 1 >= argc) return CalcUsage("--function needs an item number");
      const std::optional<int> k = ParseFunctionIndex(argv[++i]);
      if (!k) return CalcUsage("the function's item must be an integer from 0 to 29");
      funcIndex = *k;
    } else {
      return CalcUsage(("unknown argument " + arg).c_str());
    }
  }
  if (!cmd) return CalcUsage("no operation given");
  // Applied only after the whole line is parsed and before the operands are read, so --separator
  // may stand before or after them.
  if (separator && !ApplySeparatorOption(*separator))
    return CalcUsage(("--separator \"" + *separator + "\": must be " + kSeparatorRule).c_str());

  // The calculator's boxes with their shipped texts.
  TPlainEdit op1(op1Text.value_or("0"));
  TPlainEdit op2(op2Text.value_or("1"));
  TPlainEdit res;

  BatchDialogs dialogs;
  // The calculator's functions return no status here: a failure is known only by the box it shows,
  // which dialogs counts.
  switch (*cmd) {
    case TCalcCmd::Add: CalcAdd(op1, op2, res, dialogs); break;
    case TCalcCmd::Sub: CalcSubtract(op1, op2, res, dialogs); break;
    case TCalcCmd::Mul: CalcMultiply(op1, op2, res, dialogs); break;
    case TCalcCmd::Div: CalcDivide(op1, op2, res, dialogs); break;
    case TCalcCmd::Function: CalcFunction(funcIndex, op1, op2, res, dialogs); break;
  }
  // After any box no result is printed, so a script finds standard output empty and exit code 1.
  if (dialogs.shown > 0) return kExitFailed;
  // The text may still be in the stdio buffer on return; main flushes it and turns a failed write
  // into kExitFailed.
  std::printf("%s\n", res.Text().c_str());
  return kExitOk;
}
