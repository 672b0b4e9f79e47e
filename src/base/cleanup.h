// Files and folders that the program makes for a while (a replacing writer's
// temporary file, a private runtime folder) and that must not outlive it when
// a signal ends it. The list is read by a signal handler, so it is a fixed
// table of plain paths.
#pragma once

#include <string>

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

// The text of the line written on such a signal, before the signal's name.
inline constexpr const char* kStoppedBySignalText = "Выполнение прервано сигналом";

}  // namespace fa::base
