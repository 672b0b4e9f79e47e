// fourier-batch calc: the minimal calculator on operands given on the command
// line, read and written exactly as the window's calculator boxes.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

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

// What the command line asks for.
struct TCalcArgs {
  std::optional<std::string> op1Text, op2Text, separator;
  std::optional<TCalcCmd> cmd;
  int funcIndex = -1;
};

// The operation an argument names, if it names one of the four.
std::optional<TCalcCmd> OperationOf(const std::string& arg) {
  static constexpr std::pair<const char*, TCalcCmd> kOperations[] = {{"--add", TCalcCmd::Add},
                                                                     {"--sub", TCalcCmd::Sub},
                                                                     {"--mul", TCalcCmd::Mul},
                                                                     {"--div", TCalcCmd::Div}};
  for (const auto& [name, cmd] : kOperations)
    if (arg == name) return cmd;
  return std::nullopt;
}

// Reads argv[i] and, when it takes one, its value (i then moves on to it).
// What is wrong, for the usage text; empty when nothing is.
std::string ReadCalcArg(int argc, char** argv, int& i, TCalcArgs& a) {
  const std::string arg = argv[i];
  auto value = [&](std::optional<std::string>& into, const char* fault) -> std::string {
    if (i + 1 >= argc || into) return fault;
    into = argv[++i];
    return {};
  };
  if (arg == "--op1") return value(a.op1Text, "--op1 needs one value");
  if (arg == "--op2") return value(a.op2Text, "--op2 needs one value");
  if (arg == "--separator") return value(a.separator, "--separator needs one value");
  const std::optional<TCalcCmd> operation = OperationOf(arg);
  if (!operation && arg != "--function") return "unknown argument " + arg;
  if (a.cmd) return "give exactly one operation";
  a.cmd = operation.value_or(TCalcCmd::Function);
  if (operation) return {};
  if (i + 1 >= argc) return "--function needs an item number";
  const std::optional<int> k = ParseFunctionIndex(argv[++i]);
  if (!k) return "the function's item must be an integer from 0 to 29";
  a.funcIndex = *k;
  return {};
}

}  // namespace

int BatchCalc(int argc, char** argv) {
  TCalcArgs a;
  for (int i = 1; i < argc; ++i) {
    const std::string fault = ReadCalcArg(argc, argv, i, a);
    if (!fault.empty()) return CalcUsage(fault.c_str());
  }
  if (!a.cmd) return CalcUsage("no operation given");
  if (a.separator && !ApplySeparatorOption(*a.separator))
    return CalcUsage(("--separator \"" + *a.separator + "\": must be " + kSeparatorRule).c_str());

  // The calculator's boxes with their shipped texts.
  TPlainEdit op1(a.op1Text.value_or("0"));
  TPlainEdit op2(a.op2Text.value_or("1"));
  TPlainEdit res;

  BatchDialogs dialogs;
  switch (*a.cmd) {
    case TCalcCmd::Add: CalcAdd(op1, op2, res, dialogs); break;
    case TCalcCmd::Sub: CalcSubtract(op1, op2, res, dialogs); break;
    case TCalcCmd::Mul: CalcMultiply(op1, op2, res, dialogs); break;
    case TCalcCmd::Div: CalcDivide(op1, op2, res, dialogs); break;
    case TCalcCmd::Function: CalcFunction(a.funcIndex, op1, op2, res, dialogs); break;
  }
  if (dialogs.shown > 0) return kExitFailed;
  std::printf("%s\n", res.Text().c_str());
  return kExitOk;
}
