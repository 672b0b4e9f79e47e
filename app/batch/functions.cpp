/*
 * Prints one catalogue text per line; any argument after the subcommand's name is a usage error.
 */
#include <cstdio>

#include "batch.h"
#include "genfunc/genfunc.h"

using namespace fa::genfunc;

int BatchFunctions(int argc, char**) {
  if (argc != 1) {
    std::fputs("usage: fourier-batch functions\n", stderr);
    return kExitUsage;
  }
  for (const char* t : kGenFuncListTexts) std::printf("%s\n", t);
  return kExitOk;
}
