/*
 * Saves journal text to a file chosen in a save dialog, with CR LF line ends and in Windows-1251.
 * The text arrives as pieces pushed into a writer callback, so a long journal need not be one
 * string; a plain string is wrapped as a single piece. The writer must be opened first, then fed,
 * then committed. Failures along the way, exceptions included, end in one error box.
 */
#include "core/journalsave.h"

#include <exception>

#include "base/textfile.h"
#include "core/texts.h"

namespace fa::core {

using namespace fa::base;

namespace {

constexpr const char* kJournalFilter = "Memo string files (*.txt)|*.TXT";

bool WriteJournal(const std::string& fileName, const TJournalPieces& pieces) {
  TJournalFileWriter out(fileName);
  if (!out.Open()) return false;
  pieces([&out](std::string_view piece) { out.Write(piece); });
  return out.Commit();
}

TJournalPieces WholeText(const std::string& text) {
  // Holds a reference, so text must outlive the returned function; both callers use it up before
  // they return.
  return [&text](const TJournalWriter& write) { write(text); };
}

}  // namespace

std::string JournalSaveErrorText(const std::string& fileName) {
  return MessageText(MessageId(TCoreText::JournalSaveError), {fileName});
}

TJournalFileWriter::TJournalFileWriter(const std::string& fileName) : file_(fileName) {
  pending_.reserve(kBlock + 4096);
}

bool TJournalFileWriter::Open() { return file_.Open(); }

void TJournalFileWriter::Write(std::string_view text) {
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) {
      pending_.append(text);
      break;
    }
    pending_.append(text.substr(0, nl));
    // A CR is added only where none precedes the LF: "a\nb" becomes "a\r\nb", while "a\r\n" stays
    // as it is. With pending_ empty, the preceding byte may have gone out in the last flush, so
    // lastWasCr_ answers for it.
    if (pending_.empty() ? !lastWasCr_ : pending_.back() != '\r') pending_.push_back('\r');
    pending_.push_back('\n');
    text.remove_prefix(nl + 1);
  }
  // Tested once a piece, so pending_ can outgrow kBlock by a long piece, and blocks end only where
  // pieces end.
  if (pending_.size() >= kBlock) Flush();
}

bool TJournalFileWriter::Commit() {
  Flush();
  // After a failed block the file is not committed, even if later blocks were written.
  return !failed_ && file_.Commit();
}

void TJournalFileWriter::Flush() {
  if (pending_.empty()) return;
  // Must be taken before pending_ is cleared; an empty flush leaves the earlier value standing.
  lastWasCr_ = pending_.back() == '\r';
  if (!file_.Write(Utf8ToCp1251(pending_))) failed_ = true;
  pending_.clear();
}

void SaveJournal(TSaveDialog& dialog, const std::string& journalText, IDialogs& dialogs) {
  SaveJournal(dialog, journalText.empty(), WholeText(journalText), dialogs);
}

void SaveJournal(TSaveDialog& dialog, bool empty, const TJournalPieces& pieces, IDialogs& dialogs) {
  if (empty) return;  // no line at all
  dialog.Filter = kJournalFilter;
  if (!dialogs.ExecuteSave(dialog)) return;
  const std::string name = WithTxtExtension(dialog.FileName);
  if (FileExists(name) && !dialogs.AskYesNo(Text(TCoreText::JournalReplace))) return;
  SaveJournalFile(name, pieces, dialogs);
}

bool SaveJournalFile(const std::string& fileName, const std::string& journalText,
                     IDialogs& dialogs) {
  return SaveJournalFile(fileName, WholeText(journalText), dialogs);
}

bool SaveJournalFile(const std::string& fileName, const TJournalPieces& pieces, IDialogs& dialogs) {
  bool ok = false;
  try {
    ok = WriteJournal(fileName, pieces);
  } catch (const std::exception&) {
    ok = false;  // no memory for the file's buffer: the same failure to write
  }
  if (ok) return true;
  dialogs.Raise(MakeMessage(MsgKind::Error, TCoreText::JournalSaveError, {fileName}));
  return false;
}

}  // namespace fa::core
