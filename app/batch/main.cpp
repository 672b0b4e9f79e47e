// fourier-batch: the system's computations without a window, for scripting.
#include <clocale>
#include <cstdio>
#include <cstring>

#include "batch.h"
#include "numtext/numtext.h"

namespace {
void Usage() {
  std::fputs(
      "usage: fourier-batch functions\n"
      "       fourier-batch calc [--op1 TEXT] [--op2 TEXT] (--add | --sub | --mul | --div | --function K)"
      " [--separator C]\n"
      "       fourier-batch run (--function K | --formula TEXT | --data FILE) [options]\n"
      "                                          (fourier-batch run --help)\n",
      stderr);
}
}  // namespace

int main(int argc, char** argv) {
  // Dates and times follow the user's regional settings; numbers are written by
  // the system's own number texts with the separator read below.
  std::setlocale(LC_ALL, "");
  SetDecimalSeparator(DecimalSeparatorFromEnvironment());
  std::setlocale(LC_NUMERIC, "C");

  if (argc < 2) {
    Usage();
    return kExitUsage;
  }
  const char* cmd = argv[1];
  if (std::strcmp(cmd, "functions") == 0) return BatchFunctions(argc - 1, argv + 1);
  if (std::strcmp(cmd, "calc") == 0) return BatchCalc(argc - 1, argv + 1);
  if (std::strcmp(cmd, "run") == 0) return BatchRun(argc - 1, argv + 1);
  Usage();
  return kExitUsage;
}
