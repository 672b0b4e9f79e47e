// "Сохранить задание..." and "Открыть задание...": a setup saved from the
// window and opened in a fresh one runs to the same journal, byte for byte;
// a refused setup changes nothing; the save asks before replacing a file and
// shows a write that failed.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "convergenceform.h"
#include "base/textfile.h"
#include "core/setupfile.h"
#include "formuladialog.h"
#include "window_fixture.h"

using namespace fa::base;
using namespace fa::core;
using namespace fa::window;

namespace {

// Expected both in the save boxes and in the open boxes, so the two dialogs have to offer the same
// filter text.
constexpr const char* kFilter = "Задание (*.fas)|*.fas";

// Binary mode keeps line endings as they are, since callers compare whole files byte for byte. A
// file that cannot be opened yields an empty string rather than a failure.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Replaces whatever the file held. The stream is a temporary, so the bytes are flushed and the
// file is closed when the statement ends, before the window opens it.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Drives saving and opening of setups through the menu actions, with the dialogs' answers queued
// beforehand. Files live in a folder of the test's own, and two windows are compared through their
// journal text or through the string built by Controls.
class WindowSetupFile : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(dir.isValid());
  }
  std::string Path(const char* name) { return dir.filePath(QString::fromUtf8(name)).toStdString(); }

  // The run, then with M the study window's truncation, as a user does it:
  // M and the summation typed, or (opened) as the setup put them there.
  std::string RunAndApply(const char* m, int method, bool opened = false) {
    Click("SpButCalcDTF");
    if (m) {
      // A null m skips the study, and the journal is then that of the plain run.
      form->Convergence1->trigger();
      form->FinishStudy();
      TConvergenceForm* study = form->FormConvergence();
      // For an opened setup the values are checked, not typed: typing them here would hide a value
      // that the setup failed to restore.
      if (opened) {
        EXPECT_EQ(Text("EditHarmM"), m);
        EXPECT_EQ(study->CmbBoxSummation->currentIndex(), method);
      } else {
        SetText("EditHarmM", m);
        study->CmbBoxSummation->setCurrentIndex(method);
      }
      study->ButApplyM->click();
      form->FinishStudy();
    }
    return form->MemoReport->toPlainText().toStdString();
  }
  // The answer must be queued before the action is triggered, because the dialog is answered while
  // the action runs. Yes/no answers for questions that may follow are queued by the caller, also
  // beforehand.
  void Save(const std::string& name) {
    dialogs.saveAnswers.push_back(name);
    form->SaveSetup1->trigger();
  }
  void Open(const std::string& name) {
    dialogs.openAnswers.push_back(name);
    form->OpenSetup1->trigger();
  }
  // Everything a setup sets, and the journal.
  std::string Controls() {
    // The state is read beside the widgets, so a refused setup that altered only one of the two
    // still shows. The last two digits are the half-range choice: 10 for even, 01 for odd, 00 for
    // neither.
    std::string s;
    for (const char* e : {"EditSelectFunc", "EditNumP", "EditXB", "EditXE", "EditParm"})
      s += Text(e) + "|";
    s += std::to_string(form->LBoxSelFunc->currentRow()) + "|" +
         std::to_string(form->State().SelFuncIndex) + "|" +
         std::to_string(static_cast<int>(form->State().FuncSource)) + "|" +
         std::to_string(form->CheckBoxOutDeg->isChecked()) + "|" +
         std::to_string(form->CmbBoxDTFMhet->currentIndex()) + "|" +
         std::to_string(form->ComboBoxDTFCoeffStyle->currentIndex()) + "|" +
         std::to_string(form->ComboBoxReportStyle->currentIndex()) + "|" +
         std::to_string(form->ExtEven1->isChecked()) + std::to_string(form->ExtOdd1->isChecked());
    return s + "|" + form->MemoReport->toPlainText().toStdString();
  }

  // Removed with its files when the fixture is destroyed, so no test sees the setups of another.
  QTemporaryDir dir;
};

TEST_F(WindowSetupFile, ASavedSetupRunsInAFreshWindowToTheSameJournal) {
  // Ten values with the decimal comma; the count returns below in SetupValuesQuestion(10).
  WriteAll(Path("y.txt"), "1\n2,5\n-3\n0,004\n0,1\n7\n3\n-1\n0\n2\n");
  // The lambdas capture the fixture, not the window, so each acts on the form that is current when
  // set is called.
  const struct {
    const char* name;
    std::function<void()> set;
    const char* m;
    int method;
    bool table;
  } cases[] = {
      {"catalogue",
       [this] {
         PickFunction(2);
         SetText("EditNumP", "129");
         SetText("EditXB", "0,5");
         SetText("EditXE", "7");
         SetText("EditParm", "1,5");
         form->CheckBoxOutDeg->setChecked(true);
         form->CmbBoxDTFMhet->setCurrentIndex(1);
         form->ComboBoxDTFCoeffStyle->setCurrentIndex(1);
         form->ExtEven1->setChecked(true);
       },
       "7", 1, false},
      {"formula",
       [this] {
         // Queued before the action is triggered: the formula dialog is modal, so the timer fires
         // inside its event loop, fills it in and closes it.
         QTimer::singleShot(0, [] {
           auto* dlg = dynamic_cast<TFormulaDialog*>(QApplication::activeModalWidget());
           ASSERT_NE(dlg, nullptr);
           dlg->EditFormula->setText(QStringLiteral("Sign(Sin(X))"));
           dlg->ButtonOK->click();
         });
         form->N5->trigger();
         EXPECT_EQ(Text("EditSelectFunc"), "f(X) = Sign(Sin(X))");
         form->ComboBoxReportStyle->setCurrentIndex(0);
         SetText("EditNumP", "200");
       },
       nullptr, 0, false},
      {"table",
       [this] {
         dialogs.openAnswers.push_back(Path("y.txt"));
         form->N6->trigger();
         // Drops the boxes from opening the table, so that the check after the save sees only the
         // save's own.
         TakeBoxes();
         SetText("EditXB", "1");
         form->ExtOdd1->setChecked(true);
       },
       "3", 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form = std::make_unique<TForm1>(dialogs);
    c.set();
    const std::string journal = RunAndApply(c.m, c.method);
    // Guards the later comparison: two empty or nearly empty journals would also be equal.
    ASSERT_GT(journal.size(), 1000u);
    // The name is given without an extension, and the save is expected to append it.
    const std::string fas = Path(c.name) + ".fas";
    if (c.table) dialogs.yesNoAnswers.push_back(true);  // with the table's values
    Save(Path(c.name));
    std::vector<TShownBox> saved = {{TShownBox::Kind::SaveDialog, kFilter}};
    if (c.table) saved.push_back(Question(SetupValuesQuestion(10)));
    EXPECT_EQ(TakeBoxes(), saved);
    ASSERT_TRUE(std::filesystem::exists(fas));
    // With the source file gone, the fresh window can get the values only from the setup.
    if (c.table) std::filesystem::remove(Path("y.txt"));  // the values are in the setup

    form = std::make_unique<TForm1>(dialogs);
    Open(fas);
    EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{{TShownBox::Kind::OpenDialog, kFilter}}));
    // Opening runs nothing.
    EXPECT_TRUE(form->MemoReport->toPlainText().isEmpty());
    EXPECT_TRUE(form->State().FuncTab.empty());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole journals.
    EXPECT_TRUE(RunAndApply(c.m, c.method, true) == journal) << "the journals differ";
    // The setup written again from the fresh window is the same file.
    if (c.table) dialogs.yesNoAnswers.push_back(true);
    // Put in front of the answer about the table's values, so the replace question takes the first
    // one.
    dialogs.yesNoAnswers.push_front(true);  // replace it
    const std::string before = ReadAll(fas);
    Save(fas);
    TakeBoxes();
    EXPECT_EQ(ReadAll(fas), before);
  }
}

TEST_F(WindowSetupFile, ARefusedSetupChangesNothing) {
  // A choice, a bound and a finished run give the window something to lose before the refusals.
  PickFunction(4);
  SetText("EditXB", "0,25");
  Click("SpButCalcDTF");
  const std::string before = Controls();
  const std::string fas = Path("bad.fas");
  const std::string e = "Ошибка в задании " + fas + "\r\n";
  const struct {
    std::string text, box;
  } cases[] = {
      {"fourier-approx setup 7\nfunction = 1\n",
       e + "строка 1: версия задания 7 не поддерживается (поддерживается 1)"},
      {"fourier-approx setup 1\nfunction = 1\npoints = 9\nreport = all\n",
       e + "строка 4: ключ \"report\": недопустимое значение \"all\" (допустимо: sums, errors, "
           "none)"},
      {"fourier-approx setup 1\nxb = 2\n\ndata = missing.txt\n",
       e + "строка 4: ключ \"data\": Не удалось прочитать файл " + Path("missing.txt")},
  };
  for (const auto& c : cases) {
    WriteAll(fas, c.text);
    Open(fas);
    EXPECT_EQ(TakeBoxes(),
              (std::vector<TShownBox>{{TShownBox::Kind::OpenDialog, kFilter}, Error(c.box)}));
    EXPECT_EQ(Controls(), before);
  }
  // A file that is no setup at all, and one that is not there.
  Open(Path("none.fas"));
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{
                             {TShownBox::Kind::OpenDialog, kFilter},
                             Error("Не удалось прочитать файл задания " + Path("none.fas"))}));
  EXPECT_EQ(Controls(), before);
  // An unknown key is only a warning: the rest is taken.
  WriteAll(fas, "fourier-approx setup 1\nfunction = 10\ncolor = red\nmethod = none\n");
  Open(fas);
  EXPECT_EQ(TakeBoxes(),
            (std::vector<TShownBox>{
                {TShownBox::Kind::OpenDialog, kFilter},
                Info("Задание " + fas + "\r\nстрока 3: неизвестный ключ \"color\" пропущен")}));
  EXPECT_EQ(Text("EditSelectFunc"), " 10 : Sin(X)");
  // The setup has no xb key, and the 0,25 typed earlier does not survive the opening.
  EXPECT_EQ(Text("EditXB"), "-3,14159265358979");
  // "method = none" is accepted and leaves the combo box with nothing selected.
  EXPECT_EQ(form->CmbBoxDTFMhet->currentIndex(), -1);
  EXPECT_EQ(form->State().SelFuncIndex, 10);
}

TEST_F(WindowSetupFile, SavingAsksBeforeReplacingAndShowsAFailedWrite) {
  PickFunction(3);
  const std::string fas = Path("lesson.fas");
  Save(Path("lesson"));
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{{TShownBox::Kind::SaveDialog, kFilter}}));
  const std::string first = ReadAll(fas);
  // The line breaks on both sides make the match a whole line, so "function = 30" would not pass.
  EXPECT_NE(first.find("\nfunction = 3\n"), std::string::npos) << first;
  // Another function makes the setup differ from the saved one, so an unwanted replacement would
  // change the bytes.
  PickFunction(5);
  dialogs.yesNoAnswers.push_back(false);
  Save(fas);
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{{TShownBox::Kind::SaveDialog, kFilter},
                                                 Question(SetupReplaceQuestion(fas))}));
  EXPECT_EQ(ReadAll(fas), first);
  // A file that cannot be written: the error box, and nothing is left of it.
  const std::string lost = Path("no/such/lesson.fas");
  Save(lost);
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{{TShownBox::Kind::SaveDialog, kFilter},
                                                 Error(kFileSaveErrorText + lost)}));
  // The failed save must not create the missing folders either.
  EXPECT_FALSE(std::filesystem::exists(Path("no")));
  EXPECT_EQ(ReadAll(fas), first);
}

}  // namespace
