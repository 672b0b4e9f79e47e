// "Файлы" -> "Отчёт (PDF)..." and "Печать...": the report of the last run,
// enabled by a run, saved through its own dialog with the replace question
// and the error box of the other saves; the text of the file holds the
// journal's statistics as the window shows them.
#include <QKeySequence>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/textfile.h"
#include "common/pdf_text.h"
#include "common/scratch_dir.h"
#include "report/reportdata.h"
#include "window_fixture.h"

using namespace fa::base;
using namespace fa::window;

namespace {

class WindowReport : public WindowTest {
 protected:
  std::string Path(const char* name) { return dir.filePath(QString::fromUtf8(name)).toStdString(); }
  QTemporaryDir dir;
};

TShownBox SaveBox() { return {TShownBox::Kind::SaveDialog, fa::report::kReportFilter}; }

}  // namespace

TEST_F(WindowReport, ReportOfTheLastRunIsSavedAsPdfWithItsQuestionAndBoxes) {
  EXPECT_FALSE(form->Report1->isEnabled());
  EXPECT_FALSE(form->Print1->isEnabled());
  EXPECT_EQ(form->Print1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  form->Report1->trigger();  // disabled: nothing
  EXPECT_TRUE(TakeBoxes().empty());

  PickFunction(10);
  SetText("EditNumP", "301");
  Click("SpButCalcDTF");
  ASSERT_TRUE(form->Report1->isEnabled());
  EXPECT_TRUE(form->Print1->isEnabled());

  // ".pdf" is appended; the statistics as the journal shows them (with the
  // window's comma), the settings of the run.
  dialogs.saveAnswers.push_back(Path("r"));
  form->Report1->trigger();
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{SaveBox()});
  const std::string first = ReadBytes(Path("r.pdf"));
  ASSERT_EQ(first.rfind("%PDF-", 0), 0u);
  const std::string text = Words(PdfText(Path("r.pdf")));
  const std::vector<std::string> journal = JournalLines();
  std::size_t found = 0;
  for (const std::string& line : journal) {
    if (line.rfind("Макс.абс.ошибка", 0) != 0 && line.rfind("Средняя абс.ошибка", 0) != 0 &&
        line.rfind("Прив.относит.ошибка", 0) != 0 && line.rfind("Индекс макс.абс.ошиб.", 0) != 0 &&
        line.rfind("Дисперсия абс.ошибки", 0) != 0)
      continue;
    ++found;
    EXPECT_NE(text.find(Words(line)), std::string::npos) << line;
  }
  EXPECT_EQ(found, 5u);
  EXPECT_NE(text.find("Число точек N: 301"), std::string::npos);
  EXPECT_NE(text.find("Интервал: [-3,14159265358979; 3,14159265358979]"), std::string::npos);

  // The file is there: No leaves it as it was, Yes replaces it.
  const std::string question =
      "Уже существует файл с именем:\r\n" + Path("r.pdf") + "\r\nЗаменить его на новый?";
  SetText("EditNumP", "101");
  Click("SpButCalcDTF");
  dialogs.saveAnswers.push_back(Path("r.pdf"));
  dialogs.yesNoAnswers.push_back(false);
  form->Report1->trigger();
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{SaveBox(), Question(question)}));
  EXPECT_EQ(ReadBytes(Path("r.pdf")), first);
  dialogs.saveAnswers.push_back(Path("r.pdf"));
  dialogs.yesNoAnswers.push_back(true);
  form->Report1->trigger();
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{SaveBox(), Question(question)}));
  EXPECT_NE(PdfText(Path("r.pdf")).find("Число точек N: 101"), std::string::npos);
  EXPECT_EQ(form->SaveDialogReport.FileName, Path("r.pdf"));

  // A folder that is not there: the error box, and the window goes on.
  dialogs.saveAnswers.push_back(Path("gone/r"));
  form->Report1->trigger();
  EXPECT_EQ(TakeBoxes(),
            (std::vector<TShownBox>{SaveBox(), Error(kFileSaveErrorText + Path("gone/r.pdf"))}));
  dialogs.saveAnswers.push_back(std::nullopt);
  form->Report1->trigger();
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{SaveBox()});
  EXPECT_FALSE(std::filesystem::exists(Path("gone")));
  Click("SpButPlus");
  EXPECT_EQ(Text("EditRes"), "1");
}
