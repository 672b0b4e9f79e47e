// Files written from the window: the journal, the graph images, the
// spectral export and the CSV tables, with their save dialogs.
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/edit.h"
#include "core/appstate.h"
#include "core/csvexport.h"
#include "common/scratch_dir.h"
#include "core/run.h"
#include "window_fixture.h"

using namespace fa::base;
using namespace fa::core;
using namespace fa::window;

namespace {

std::string Cp1251(const std::string& utf8) {
  QStringEncoder enc("windows-1251");
  const QByteArray b = enc.encode(QString::fromStdString(utf8));
  return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

TShownBox SaveBox(std::string filter) { return {TShownBox::Kind::SaveDialog, std::move(filter)}; }

constexpr const char* kJournalFilter = "Memo string files (*.txt)|*.TXT";
constexpr const char* kGraphFilter = "Graphics files (*.jpg)|*.JPG";
constexpr const char* kReplaceJournal = "Указанный Файл уже существует.\r\nЗаменить его на новый?";

class WindowFiles : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(dir.isValid());
  }
  std::string Path(const char* name) { return dir.filePath(QString::fromUtf8(name)).toStdString(); }
  void RunSin() {
    PickFunction(10);
    Click("SpButCalcDTF");
    ASSERT_EQ(JournalLines().size(), 600u);
  }
  void SaveJournalAs(const std::string& name) {
    form->CBoxReportCmd->setCurrentIndex(1);
    dialogs.saveAnswers.push_back(name);
    Click("SpButRunReportFunc");
  }

  QTemporaryDir dir;
};

}  // namespace

TEST_F(WindowFiles, JournalIsSavedInWindows1251WithCrLfAndReplacedOnlyOnYes) {
  RunSin();
  form->MemoReport->appendPlainText("Примечание: № 1");  // typed by the user
  SaveJournalAs(Path("report"));
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{SaveBox(kJournalFilter)});
  const std::string file = Path("report.txt");
  ASSERT_TRUE(std::filesystem::exists(file));
  const std::string bytes = ReadBytes(file);
  // Every line break is CR LF, the text is the memo's, encoded in 1251.
  std::string expected;
  for (const auto& l : JournalLines()) expected += l + "\r\n";
  expected.resize(expected.size() - 2);  // the typed last line has no break after it
  EXPECT_EQ(bytes, Cp1251(expected));
  EXPECT_EQ(bytes.substr(0, 8), Cp1251("=== ТАБЛ"));
  EXPECT_EQ(bytes.find("\n"), bytes.find("\r\n") + 1);
  EXPECT_NE(bytes.find(Cp1251("Примечание: \xE2\x84\x96 1")), std::string::npos);
  // The dialog keeps the name chosen.
  EXPECT_EQ(form->SaveDialog1.FileName, Path("report"));

  // A second save to the same name asks; "No" keeps the file byte for byte.
  form->MemoReport->setPlainText("другой текст\n");
  dialogs.yesNoAnswers.push_back(false);
  SaveJournalAs(Path("report"));
  EXPECT_EQ(TakeBoxes(),
            (std::vector<TShownBox>{SaveBox(kJournalFilter), Question(kReplaceJournal)}));
  EXPECT_EQ(ReadBytes(file), bytes);

  dialogs.yesNoAnswers.push_back(true);
  SaveJournalAs(Path("report.txt"));
  EXPECT_EQ(TakeBoxes(),
            (std::vector<TShownBox>{SaveBox(kJournalFilter), Question(kReplaceJournal)}));
  EXPECT_EQ(ReadBytes(file), Cp1251("другой текст\r\n"));
}

TEST_F(WindowFiles, JournalOfALargeRunIsSavedAsTheRunWritesIt) {
  // Tables of several thousand rows, which the journal keeps as their values,
  // with a line of one of them edited: the file is the text the run writes,
  // with that one line changed.
  PickFunction(10);
  SetText("EditNumP", "9001");
  form->CmbBoxDTFMhet->setCurrentIndex(1);          // Simpson
  form->ComboBoxDTFCoeffStyle->setCurrentIndex(1);  // An, Bn
  Click("SpButCalcDTF");
  ASSERT_TRUE(TakeBoxes().empty());
  const std::size_t edited = 20000;
  ASSERT_GT(form->MemoReport->LineCount(), edited);
  form->MemoReport->setFocus();
  QTest::keyClick(form->MemoReport, Qt::Key_Home, Qt::ControlModifier);
  for (std::size_t i = 0; i < edited; ++i) QTest::keyClick(form->MemoReport, Qt::Key_Down);
  QTest::keyClick(form->MemoReport, Qt::Key_End);
  for (QChar c : QString::fromUtf8(" <- правка")) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(form->MemoReport, &press);
  }

  TAppState state;
  OpenAppState(state, nullptr, nullptr, nullptr);
  state.SelFuncIndex = 10;
  TRunSettings in;
  in.Points = Text("EditNumP");
  in.XB = Text("EditXB");
  in.XE = Text("EditXE");
  in.Parm = Text("EditParm");
  in.MethodIndex = 1;
  in.CoeffStyleIndex = 1;
  TJournal journal;
  ASSERT_TRUE(RunApproximation(state, in, journal, dialogs));
  CloseAppState(state);
  ASSERT_GT(journal.Lines.size(), edited);
  journal.Lines[edited] += " <- правка";
  std::string expected;
  for (const auto& l : journal.Lines) expected += l + "\r\n";

  SaveJournalAs(Path("large"));
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{SaveBox(kJournalFilter)});
  const std::string bytes = ReadBytes(Path("large.txt"));
  EXPECT_EQ(bytes.size(), Cp1251(expected).size());
  EXPECT_TRUE(bytes == Cp1251(expected));
}

TEST_F(WindowFiles, GraphsAreSavedAsJpegThroughTheSharedDialog) {
  RunSin();
  form->PageControl1->setCurrentIndex(1);
  const std::pair<const char*, const char*> saves[] = {
      {"SpButSavePolinomGraphic", "p.png"},
      {"SpButSaveGraphIntegtal", "i"},
      {"SpButSaveAbsErrorGraphic", "my.d.jpg"},
  };
  for (const auto& [button, name] : saves) {
    dialogs.saveAnswers.push_back(Path(name));
    Click(button);
    EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{SaveBox(kGraphFilter)}) << button;
    EXPECT_EQ(form->SaveDialog1.Filter, kGraphFilter);
  }
  for (const char* file : {"p.jpg", "i.jpg", "my.jpg"}) {
    const std::string bytes = ReadBytes(Path(file));
    ASSERT_GE(bytes.size(), 4u) << file;
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8") << file;
  }
  // The journal save that follows shows its own filter, starting at the last name.
  std::string startName;
  dialogs.onShow = [&](const TShownBox&) { startName = form->SaveDialog1.FileName; };
  SaveJournalAs(Path("j"));
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{SaveBox(kJournalFilter)});
  EXPECT_EQ(startName, Path("my.d.jpg"));
  // Cancel writes nothing.
  dialogs.saveAnswers.push_back(std::nullopt);
  Click("SpButSavePolinomGraphic");
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{SaveBox(kGraphFilter)});
}

TEST_F(WindowFiles, UnwritableGraphFileShowsTheErrorBoxAndTheWindowGoesOn) {
  RunSin();
  dialogs.saveAnswers.push_back(Path("no-such-folder/plot"));
  Click("SpButSavePolinomGraphic");
  const auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], SaveBox(kGraphFilter));
  EXPECT_EQ(boxes[1].kind, TShownBox::Kind::Error);
  EXPECT_FALSE(boxes[1].text.empty());
  EXPECT_FALSE(std::filesystem::exists(Path("no-such-folder")));
  // The next command works as usual.
  Click("SpButPlus");
  EXPECT_EQ(Text("EditRes"), "1");
}

TEST_F(WindowFiles, SpectrumIsExportedFromTheMenuWithItsOwnDialog) {
  // Before any run: the dialog opens, nothing is written or said.
  dialogs.saveAnswers.push_back(Path("early"));
  form->Harvex1->trigger();
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{SaveBox("Spectr files (*.txt)|*.TXT")});
  EXPECT_FALSE(std::filesystem::exists(Path("early.txt")));

  RunSin();
  form->SaveDialog1.FileName = "kept";
  const std::pair<QAction*, int> exports[] = {{form->Harvex1, 1}, {form->Lumivar1, 2}};
  for (const auto& [action, tabs] : exports) {
    const std::string name = Path(tabs == 1 ? "harvex" : "lumivar");
    dialogs.saveAnswers.push_back(name);
    action->trigger();
    EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{SaveBox("Spectr files (*.txt)|*.TXT")});
    const std::string text = ReadBytes(name + ".txt");
    std::size_t lines = 0, lastData = 0;
    for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2))
      ++lines;
    EXPECT_EQ(lines, 75u);
    lastData = text.find("\r\n// \r\n");
    ASSERT_NE(lastData, std::string::npos);
    const std::size_t lineStart = text.rfind("\r\n", lastData - 1) + 2;
    const std::string line = text.substr(lineStart, lastData - lineStart);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), tabs) << line;
  }
  EXPECT_EQ(form->SaveDialog1.FileName, "kept");  // the export has a dialog of its own
}

TEST_F(WindowFiles, CsvTablesFollowTheLastRunAndAreWrittenFromTheMenu) {
  const TShownBox save = SaveBox(kCsvFilter);
  // Enabled only while the last run left coefficients: not before a run, not
  // after one of fewer than six points.
  EXPECT_FALSE(form->ExportCsv1->isEnabled());
  RunSin();
  EXPECT_TRUE(form->ExportCsv1->isEnabled());
  SetText("EditNumP", "5");
  Click("SpButCalcDTF");
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_FALSE(form->ExportCsv1->isEnabled());
  form->ExportCsv1->trigger();  // a disabled item does nothing
  SetText("EditNumP", "257");
  RunSin();
  ASSERT_TRUE(form->ExportCsv1->isEnabled());

  const auto text = [this](bool points) {
    std::string t;
    const TCsvWriter w = [&t](std::string_view block) { t += block; };
    if (points)
      CsvPointsText(form->State(), w);
    else
      CsvCoefficientsText(*form->State().Dtf, w);
    return t;
  };
  dialogs.saveAnswers.push_back(Path("tables.csv"));
  form->ExportCsv1->trigger();
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{save});
  EXPECT_EQ(ReadBytes(Path("tables.csv")), text(true));
  EXPECT_EQ(ReadBytes(Path("tables-coefficients.csv")), text(false));
  EXPECT_EQ(form->SaveDialogCsv.FileName, Path("tables.csv"));  // its own, kept
  EXPECT_NE(form->SaveDialog1.FileName, Path("tables.csv"));

  // Both exist now: the question; then a folder that is not there: the box,
  // and the window goes on.
  dialogs.saveAnswers.push_back(Path("tables"));
  dialogs.yesNoAnswers.push_back(false);
  form->ExportCsv1->trigger();
  ASSERT_EQ(TakeBoxes().size(), 2u);
  dialogs.saveAnswers.push_back(Path("gone/t"));
  form->ExportCsv1->trigger();
  EXPECT_EQ(TakeBoxes(),
            (std::vector<TShownBox>{save, Error(kFileSaveErrorText + Path("gone/t.csv"))}));
  EXPECT_FALSE(form->RunInProgress());
  Click("SpButPlus");
  EXPECT_EQ(Text("EditRes"), "1");
}
