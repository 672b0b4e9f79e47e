// Text files as the system writes them: Windows-1251, CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/texts.h"

namespace fa::base {

// kFileSaveErrorText: the error box of a file that could not be written
// (spectral export, convergence table, graph image), followed by its name.

// Length of the UTF-8 sequence that starts at s[0] (avail bytes from there)
// when it is well formed (no overlong forms, no surrogates, nothing above
// U+10FFFF), else 0.
std::size_t Utf8SequenceLength(const unsigned char* s, std::size_t avail);
// Every byte of s belongs to a well-formed UTF-8 sequence.
bool IsValidUtf8(std::string_view s);

// UTF-8 to Windows-1251; a character that 1251 lacks becomes '?'.
std::string Utf8ToCp1251(std::string_view utf8);
std::string Cp1251ToUtf8(std::string_view cp1251);

// Writes a file so that a failure never destroys what it held: the bytes go to
// a temporary file in the same folder, which replaces the file only when all
// of them are written (and synced). The replacement keeps the old file's
// permission bits, and its owner and group where the process may set them.
// A symbolic link named as the file (a chain of them, or one whose target does
// not exist yet) keeps pointing where it did: the file it points to is the
// one replaced, and the temporary file stands beside that. A folder, a
// read-only file, a link loop, and a regular file beside which no temporary
// file can be made are refused (a regular file is never written in place).
// Anything that is not a regular file (a device, a pipe), and a name of one of
// the process's own open files (/dev/stdout, /proc/self/fd/N), are written as
// streams: opened without truncating, or the open file itself, never renamed
// over. Until it is committed, the temporary file is removed should a signal
// end the program (base/cleanup.h).
class TFileReplacer {
 public:
  explicit TFileReplacer(std::string fileName);
  ~TFileReplacer();  // removes the temporary file unless Commit went through
  TFileReplacer(const TFileReplacer&) = delete;
  TFileReplacer& operator=(const TFileReplacer&) = delete;

  // Creates the temporary file (or opens the file itself, see above).
  bool Open();
  // Appends bytes (buffered); false once anything has failed.
  bool Write(std::string_view bytes);
  // Writes out the rest and completes the temporary file (its permissions
  // set, synced, closed) without putting it in place yet, so that files
  // written together can all be completed before any of them replaces its old
  // file. False when anything failed.
  bool Finish();
  // Finishes if need be and puts the file in place. False when anything
  // failed: the old file, if any, is then as it was.
  bool Commit();
  // errno of the first failure; 0 while none.
  int Error() const { return error_; }

 private:
  bool Fail(int err);
  bool Flush();

  std::string name_;
  std::string target_;  // the file replaced (name_ with its links followed)
  std::string tmp_;     // the temporary file; empty when writing in place
  std::string buffer_;
  int fd_ = -1;
  int slot_ = -1;  // the temporary file's entry in the signal cleanup list
  unsigned mode_ = 0;
  int error_ = 0;
  bool finished_ = false;
  bool committed_ = false;
};

// Open, Write and Commit of a TFileReplacer in one call. On failure, when
// error is given, it receives the errno.
bool WriteFileBytes(const std::string& fileName, std::string_view bytes, int* error = nullptr);

// Writes every line followed by CR LF, in Windows-1251, replacing the file.
// False when the file cannot be created or written completely.
bool WriteTextLines(const std::string& fileName, const std::vector<std::string>& lines);

bool FileExists(const std::string& fileName);

// The ".txt" rule of the journal save and the spectral export: unless the
// extension (from the last '.' after the last '/') is ".TXT" in any case,
// ".txt" is appended.
std::string WithTxtExtension(const std::string& fileName);

}  // namespace fa::base
