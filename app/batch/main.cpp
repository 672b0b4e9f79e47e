// fourier-batch: the system's computations without a window, for scripting.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "base/cleanup.h"
#include "batch.h"
#include "numtext/numtext.h"

using namespace fa::base;
using namespace fa::numtext;

namespace {
void Usage() {
  std::fputs(
      "usage: fourier-batch functions\n"
      "       fourier-batch calc [--op1 TEXT] [--op2 TEXT] (--add | --sub | --mul | --div | "
      "--function K)"
      " [--separator C]\n"
      "       fourier-batch run (--function K | --formula TEXT | --data FILE) [options]\n"
      "       fourier-batch run --setup FILE [options]\n"
      "                                          (fourier-batch run --help)\n",
      stderr);
}
}  // namespace

int main(int argc, char** argv) {
  // A standard stream closed by the caller (">&-") stays closed to the tool's
  // writes, and none of its files can take its place.
  HoldClosedStandardDescriptors();
  // Dates and times follow the user's regional settings; numbers are written by
  // the system's own number texts with the separator read below.
  std::setlocale(LC_ALL, "");
  SetDecimalSeparator(DecimalSeparatorFromEnvironment());
  std::setlocale(LC_NUMERIC, "C");
  // Stopped by a signal, the tool removes the temporary files it made and
  // says so; a closed pipe or a file size limit becomes a failed write.
  InstallCleanupOnSignals(true);

  if (argc < 2) {
    Usage();
    return kExitUsage;
  }
  const char* cmd = argv[1];
  int rc;
  if (std::strcmp(cmd, "functions") == 0) {
    rc = BatchFunctions(argc - 1, argv + 1);
  } else if (std::strcmp(cmd, "calc") == 0) {
    rc = BatchCalc(argc - 1, argv + 1);
  } else if (std::strcmp(cmd, "run") == 0) {
    rc = BatchRun(argc - 1, argv + 1);
  } else {
    Usage();
    return kExitUsage;
  }
  // Whatever a subcommand printed must have reached standard output (a full
  // disk, a closed pipe): otherwise the caller gets no result and is told so.
  const bool flushed = std::fflush(stdout) == 0;
  if (!flushed || std::ferror(stdout)) {
    const int err = StdoutError() != 0 ? StdoutError() : errno;
    std::fprintf(stderr, "[error] standard output: %s\n", std::strerror(err));
    return rc == kExitOk ? kExitFailed : rc;
  }
  return rc;
}
