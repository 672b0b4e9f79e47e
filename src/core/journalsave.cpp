#include "core/journalsave.h"

#include <exception>

#include "base/textfile.h"

namespace {

constexpr const char* kJournalFilter = "Memo string files (*.txt)|*.TXT";
constexpr const char* kReplaceQuestion = "Указанный Файл уже существует.\r\nЗаменить его на новый?";

// Writes text with every line break as CR LF: a bare "\n" (as a text widget
// hands it over) becomes "\r\n"; "\r\n" stays as it is, also when the "\r"
// ended the previous piece. The text is converted to Windows-1251 and written
// in blocks of about a megabyte, each ending where a piece ends (pieces hold
// whole characters).
class TCrLfWriter {
 public:
  explicit TCrLfWriter(TFileReplacer& file) : file_(file) { pending_.reserve(kBlock + 4096); }

  void Write(std::string_view text) {
    while (!text.empty()) {
      const std::size_t nl = text.find('\n');
      if (nl == std::string_view::npos) {
        pending_.append(text);
        break;
      }
      pending_.append(text.substr(0, nl));
      if (pending_.empty() ? !lastWasCr_ : pending_.back() != '\r') pending_.push_back('\r');
      pending_.push_back('\n');
      text.remove_prefix(nl + 1);
    }
    if (pending_.size() >= kBlock) Flush();
  }

  bool Finish() {
    Flush();
    return file_.Commit();
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 20;

  void Flush() {
    if (pending_.empty()) return;
    lastWasCr_ = pending_.back() == '\r';
    file_.Write(Utf8ToCp1251(pending_));
    pending_.clear();
  }

  TFileReplacer& file_;
  std::string pending_;
  bool lastWasCr_ = false;
};

bool WriteJournal(const std::string& fileName, const TJournalPieces& pieces) {
  TFileReplacer file(fileName);
  if (!file.Open()) return false;
  TCrLfWriter out(file);
  pieces([&out](std::string_view piece) { out.Write(piece); });
  return out.Finish();
}

TJournalPieces WholeText(const std::string& text) {
  return [&text](const TJournalWriter& write) { write(text); };
}

}  // namespace

void SaveJournal(TSaveDialog& dialog, const std::string& journalText, IDialogs& dialogs) {
  SaveJournal(dialog, journalText.empty(), WholeText(journalText), dialogs);
}

void SaveJournal(TSaveDialog& dialog, bool empty, const TJournalPieces& pieces, IDialogs& dialogs) {
  if (empty) return;  // no line at all
  dialog.Filter = kJournalFilter;
  if (!dialogs.ExecuteSave(dialog)) return;
  const std::string name = WithTxtExtension(dialog.FileName);
  if (FileExists(name) && !dialogs.AskYesNo(kReplaceQuestion)) return;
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
  dialogs.Message(MsgKind::Error, "ОШИБКА СОХРАНЕНИЯ ЖУРНАЛА В ФАЙЛ:\r\n" + fileName + "\r\n" +
                                      "Возможно диск переполнен или защищен." + "\r\n" +
                                      "Проверьте также права доступа ...");
  return false;
}
