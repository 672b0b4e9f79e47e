// Files and folders that the program makes for a while (a replacing writer's
// temporary file, a private runtime folder) and that must not outlive it when
// a signal ends it. The list is read by a signal handler, so it is a fixed
// table of plain paths.
#pragma once

#include <string>

#include "base/texts.h"

namespace fa::base {

// Remembers a temporary path; gives its slot, or -1 when the table is full
// (the path is then simply not removed on a signal).
int RegisterTempPath(const std::string& path, bool folder = false);
// Forgets the slot (the path is in place or gone); -1 is ignored.
void UnregisterTempPath(int slot);
// Removes every remembered path (a folder with the files directly in it).
// Safe in a signal handler.
void RemoveTempPaths();

// On SIGINT, SIGTERM and SIGHUP: removes the temporary paths, writes
// "[error] <text> <SIGNAME>" to standard error (when errorLines) and ends the
// program with 128 + the signal's number; on SIGABRT (an abort) it removes
// them and the program still ends by the signal. SIGPIPE and SIGXFSZ are
// ignored, so that a closed pipe or a file size limit is a write that fails
// (and is reported as such) instead of an end without a word.
void InstallCleanupOnSignals(bool errorLines);

// Holds the end that such a signal brings while it lives: a signal that comes
// meanwhile ends the program (as above) once the last hold is released, so
// that steps taken under the hold (the renames that put files written
// together in place) are all taken or none. Without the handlers installed it
// holds nothing. Holds may overlap (threads of their own).
class TSignalHold {
 public:
  TSignalHold();
  ~TSignalHold();
  TSignalHold(const TSignalHold&) = delete;
  TSignalHold& operator=(const TSignalHold&) = delete;
};

// Descriptors 0, 1 and 2 that are closed when the program starts are opened
// on /dev/null, standard input for writing only and standard output and error
// for reading only: using them still fails as on a closed descriptor (EBADF),
// but no file that the program opens can get their number, so nothing meant
// for a standard stream lands in one of its files. Called first thing, before
// anything opens a file.
void HoldClosedStandardDescriptors();

// kStoppedBySignalText (base/texts.h): the text of the line written on such a
// signal, before the signal's name.

}  // namespace fa::base
