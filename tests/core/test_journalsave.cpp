#include <filesystem>
#include <string>
#include <vector>

#include "common/dialog_fixture.h"
#include "core/journalsave.h"
#include "common/scratch_dir.h"

using namespace fa::base;
using namespace fa::core;

namespace {

const std::string kFilter = "Memo string files (*.txt)|*.TXT";
const std::string kReplace = "Указанный Файл уже существует.\r\nЗаменить его на новый?";

std::string SaveErrorText(const std::string& name) {
  return "ОШИБКА СОХРАНЕНИЯ ЖУРНАЛА В ФАЙЛ:\r\n" + name +
         "\r\nВозможно диск переполнен или защищен.\r\nПроверьте также права доступа ...";
}

class JournalSaveTest : public DialogTest {
 protected:
  static TShownBox SaveBox() { return {TShownBox::Kind::SaveDialog, kFilter}; }
  // Saves the text choosing the given name in the dialog.
  void SaveAs(const std::string& chosen, const std::string& text) {
    dialogs.saveAnswers.push_back(chosen);
    SaveJournal(dialog, text, dialogs);
  }
  ScratchDir dir;
  TSaveDialog dialog;
};

TEST_F(JournalSaveTest, EmptyJournalOpensNoDialog) {
  dialog.Filter = "Bitmap (*.bmp)|*.BMP";
  SaveJournal(dialog, "", dialogs);
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_EQ(dialog.Filter, "Bitmap (*.bmp)|*.BMP");
}

TEST_F(JournalSaveTest, CancelWritesNothing) {
  dialogs.saveAnswers.push_back(std::nullopt);
  SaveJournal(dialog, "line\r\n", dialogs);
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{SaveBox()});
  EXPECT_EQ(dialog.Filter, kFilter);
  EXPECT_EQ(dir.EntryCount(), 0u);
}

TEST_F(JournalSaveTest, WritesTheTextIn1251WithCrLfUnderTheTxtRule) {
  // Lines the system wrote end with CR LF; what the user typed may come with
  // bare line feeds from the text widget and is saved with CR LF as well.
  const std::string text = "=== ТАБЛИЦА ===\r\n  0   1,5\r\nпримечание\nконец";
  const std::string bytes =
      "=== \xD2\xC0\xC1\xCB\xC8\xD6\xC0 ===\r\n  0   "
      "1,5\r\n\xEF\xF0\xE8\xEC\xE5\xF7\xE0\xED\xE8\xE5\r\n"
      "\xEA\xEE\xED\xE5\xF6";
  const std::vector<std::pair<std::string, std::string>> names = {
      {"report", "report.txt"},
      {"report.TXT", "report.TXT"},
      {"report.log", "report.log.txt"},
  };
  for (const auto& [chosen, written] : names) {
    SaveAs(dir / chosen, text);
    EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{SaveBox()}) << chosen;
    EXPECT_EQ(ReadBytes(dir / written), bytes) << chosen;
    EXPECT_EQ(dialog.FileName, dir / chosen);  // the dialog keeps the name as chosen
  }
  EXPECT_EQ(dir.EntryCount(), names.size());
}

TEST_F(JournalSaveTest, ExistingFileIsReplacedOnlyAfterYes) {
  SaveAs(dir / "twice", "first\r\n");
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{SaveBox()});

  dialogs.yesNoAnswers.push_back(false);
  SaveAs(dir / "twice", "second\r\n");
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{SaveBox(), Question(kReplace)}));
  EXPECT_EQ(ReadBytes(dir / "twice.txt"), "first\r\n");

  dialogs.yesNoAnswers.push_back(true);
  SaveAs(dir / "twice.txt", "second\r\n");
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{SaveBox(), Question(kReplace)}));
  EXPECT_EQ(ReadBytes(dir / "twice.txt"), "second\r\n");
}

TEST_F(JournalSaveTest, WriteFailureShowsTheErrorBoxNamingTheFile) {
  std::filesystem::create_directory(dir / "folder.txt");
  const std::vector<std::string> bad = {dir / "missing/report.txt", dir / "folder.txt"};
  for (const auto& name : bad) {
    SaveAs(name, "text\r\n");
    EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{SaveBox(), Error(SaveErrorText(name))})) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST_F(JournalSaveTest, SaveJournalFileReportsSuccess) {
  EXPECT_TRUE(SaveJournalFile(dir / "direct.txt", "a\nb", dialogs));
  EXPECT_EQ(ReadBytes(dir / "direct.txt"), "a\r\nb");
  const std::string bad = dir / "no/such.txt";
  EXPECT_FALSE(SaveJournalFile(bad, "a", dialogs));
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{Error(SaveErrorText(bad))});
}

TEST_F(JournalSaveTest, JournalInPiecesIsWrittenAsTheWholeTextWouldBe) {
  // Several megabytes of lines (Cyrillic among them) handed over a line and a
  // break at a time, as the window's journal does: the file is the one the
  // whole text gives. A "\r" that ends one piece and the "\n" that starts the
  // next make one CR LF, as inside a piece.
  std::vector<std::string> pieces;
  for (int i = 0; i < 60000; ++i) {
    pieces.push_back("  " + std::to_string(i) +
                     "   строка журнала с числом 1,2345678901234567E-0012");
    pieces.push_back(i % 1000 == 7 ? "\n" : "\r\n");
  }
  pieces.push_back("конец\r");
  pieces.push_back("\nпосле");
  std::string whole;
  for (const auto& p : pieces) whole += p;
  ASSERT_GT(whole.size(), 3u << 20);

  ASSERT_TRUE(SaveJournalFile(dir / "whole.txt", whole, dialogs));
  ASSERT_TRUE(SaveJournalFile(
      dir / "pieces.txt",
      [&pieces](const TJournalWriter& write) {
        for (const auto& p : pieces) write(p);
      },
      dialogs));
  const std::string bytes = ReadBytes(dir / "pieces.txt");
  EXPECT_EQ(bytes, ReadBytes(dir / "whole.txt"));
  EXPECT_EQ(bytes.substr(bytes.size() - 12), "\xEA\xEE\xED\xE5\xF6\r\n\xEF\xEE\xF1\xEB\xE5");
  EXPECT_EQ(bytes.find("\r\r"), std::string::npos);
  EXPECT_EQ(bytes.find("\xD1\xF2\xF0"), std::string::npos);  // no "Стр": lines are lower case

  // The dialog path takes the same pieces; an empty journal asks nothing.
  dialogs.saveAnswers.push_back(dir / "dialog");
  SaveJournal(
      dialog, false,
      [&pieces](const TJournalWriter& write) {
        for (const auto& p : pieces) write(p);
      },
      dialogs);
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{SaveBox()});
  EXPECT_EQ(ReadBytes(dir / "dialog.txt"), bytes);
  SaveJournal(
      dialog, true, [](const TJournalWriter&) { FAIL() << "an empty journal is not read"; },
      dialogs);
  EXPECT_TRUE(TakeBoxes().empty());
}

}  // namespace
