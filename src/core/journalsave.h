#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/dialogs.h"
#include "base/textfile.h"

namespace fa::core {

// The journal's text handed over piece by piece: the source calls write with
// each piece in order (lines and their breaks), so a large journal is written
// out without first being joined into one string.
using TJournalWriter = std::function<void(std::string_view)>;
using TJournalPieces = std::function<void(const TJournalWriter& write)>;

// The journal file as its text comes: pieces of UTF-8 text whose line breaks
// ("\n" or "\r\n", also split between pieces) are written as CR LF, the text
// in Windows-1251, in blocks of about a megabyte (each ending where a piece
// ends: pieces hold whole characters), through a temporary file that replaces
// the file only when complete.
class TJournalFileWriter {
 public:
  explicit TJournalFileWriter(const std::string& fileName);
  // False when the file cannot be written at all (an older file stays).
  bool Open();
  void Write(std::string_view text);
  // Puts the file in place; false when anything failed (the older file stays).
  bool Commit();

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 20;
  void Flush();

  base::TFileReplacer file_;
  std::string pending_;
  bool lastWasCr_ = false;
  bool failed_ = false;
};

// The error box's text when the journal could not be saved in fileName.
std::string JournalSaveErrorText(const std::string& fileName);

// Saves the journal text (lines separated by CR LF, as the memo holds it):
// nothing for an empty journal; otherwise the dialog (filter
// "Memo string files (*.txt)|*.TXT"), the ".txt" rule, the replace question and
// the error box when writing fails, all shown through dialogs.
void SaveJournal(base::TSaveDialog& dialog, const std::string& journalText,
                 base::IDialogs& dialogs);
// The same for a journal given in pieces; empty says that it has no text.
void SaveJournal(base::TSaveDialog& dialog, bool empty, const TJournalPieces& pieces,
                 base::IDialogs& dialogs);
// The writing half: true on success, the error box otherwise.
bool SaveJournalFile(const std::string& fileName, const std::string& journalText,
                     base::IDialogs& dialogs);
bool SaveJournalFile(const std::string& fileName, const TJournalPieces& pieces,
                     base::IDialogs& dialogs);

}  // namespace fa::core
