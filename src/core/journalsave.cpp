#include "core/journalsave.h"

#include <exception>

#include "base/textfile.h"

namespace {

constexpr const char* kJournalFilter = "Memo string files (*.txt)|*.TXT";
constexpr const char* kReplaceQuestion = "Указанный Файл уже существует.\r\nЗаменить его на новый?";

// The memo's text with every line break as CR LF: a bare "\n" (as a text
// widget hands it over) becomes "\r\n"; "\r\n" stays as it is.
std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32 + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

void SaveJournal(TSaveDialog& dialog, const std::string& journalText) {
  if (journalText.empty()) return;  // no line at all
  dialog.Filter = kJournalFilter;
  if (!Dialogs().ExecuteSave(dialog)) return;
  const std::string name = WithTxtExtension(dialog.FileName);
  if (FileExists(name) && !Dialogs().AskYesNo(kReplaceQuestion)) return;
  SaveJournalFile(name, journalText);
}

bool SaveJournalFile(const std::string& fileName, const std::string& journalText) {
  bool ok = false;
  try {
    ok = WriteTextRaw(fileName, WithCrLf(journalText));
  } catch (const std::exception&) {
    ok = false;  // no memory for the converted text: the same failure to write
  }
  if (ok) return true;
  Dialogs().Message(MsgKind::Error, "ОШИБКА СОХРАНЕНИЯ ЖУРНАЛА В ФАЙЛ:\r\n" + fileName + "\r\n" +
                                        "Возможно диск переполнен или защищен." + "\r\n" +
                                        "Проверьте также права доступа ...");
  return false;
}
