// The menu "Функция": the user's formula and a table from a file.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <functional>

#include "core/appstate.h"
#include "core/datatable.h"
#include "formuladialog.h"
#include "window_fixture.h"

using namespace fa::base;
using namespace fa::core;
using namespace fa::window;

namespace {

// Drives the main window through the two commands of the "Функция" menu and checks the edits, the
// list, the state and the journal afterwards. The formula test handles a real modal dialog from
// inside its event loop, while the table test queues file names as scripted answers before
// triggering the command. Both start from a catalogue entry, so they also show that a new source
// clears the list selection. Files are written to a temporary directory that lives as long as the
// test object.
class WindowUserFunc : public WindowTest {
 protected:
  // Opens the formula dialog and hands it to `act` while it is shown.
  void WithFormulaDialog(const std::function<void(TFormulaDialog&)>& act) {
    bool seen = false;
    // The timer must be armed before trigger(), which doesn't return while the modal dialog is
    // open; the dialog's own event loop then runs the lambda. An ASSERT here leaves only the
    // lambda, so `seen` stays false and the check after trigger() fails too.
    QTimer::singleShot(0, [&] {
      auto* dlg = dynamic_cast<TFormulaDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      seen = true;
      act(*dlg);
      if (dlg->isVisible()) dlg->reject();  // never leave the test waiting
    });
    form->N5->trigger();
    EXPECT_TRUE(seen);
  }
  std::string Write(const char* name, const std::string& bytes) {
    const std::string path = dir.filePath(QString::fromUtf8(name)).toStdString();
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the path is returned. Binary mode keeps each \n as one byte on every platform.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  void ExpectNoListSelection() {
    // Qt keeps the current row and the selection separately, so both are checked.
    EXPECT_EQ(form->LBoxSelFunc->currentRow(), -1);
    EXPECT_TRUE(form->LBoxSelFunc->selectedItems().isEmpty());
  }

  QTemporaryDir dir;
};

TShownBox OpenBox() { return {TShownBox::Kind::OpenDialog, kTableFileFilter}; }

TEST_F(WindowUserFunc, MenuFunctionFollowsFiles) {
  const auto top = form->MainMenu1->actions();
  ASSERT_GE(top.size(), 3);  // Файлы, Функция, Анализ, then the buttons' commands
  EXPECT_EQ(top[0]->menu(), form->N1);
  EXPECT_EQ(top[1]->menu(), form->N4);
  EXPECT_EQ(top[2]->menu(), form->N7);
  EXPECT_EQ(form->N4->title().toStdString(), "Функция");
  const auto items = form->N4->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text().toStdString(), "Формула...");
  EXPECT_EQ(items[1]->text().toStdString(), "Таблица из файла...");
}

TEST_F(WindowUserFunc, ARefusedFormulaKeepsTheDialogOpenAndAGoodOneIsRun) {
  PickFunction(10);
  WithFormulaDialog([this](TFormulaDialog& dlg) {
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Своя функция");
    EXPECT_EQ(dlg.ButtonOK->text().toStdString(), "OK");
    EXPECT_EQ(dlg.ButtonCancel->text().toStdString(), "Отмена");
    EXPECT_NE(dlg.LabelHelp->text().indexOf(QStringLiteral("ArcSecH")), -1);
    // The text has 11 characters and lacks the outer bracket, so the error is expected at position
    // 12, just past the end.
    dlg.EditFormula->setText(QStringLiteral("Sign(Sin(X)"));
    dlg.ButtonOK->click();
    EXPECT_EQ(TakeBoxes(),
              std::vector<TShownBox>{Plain("Ошибка в формуле, позиция 12: ожидается ')'")});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(form->State().SelFuncIndex, 10);  // nothing chosen yet
    dlg.EditFormula->setText(QStringLiteral("Sign(Sin(X))"));
    dlg.ButtonOK->click();
    EXPECT_FALSE(dlg.isVisible());
  });
  ExpectNoListSelection();
  EXPECT_EQ(Text("EditSelectFunc"), "f(X) = Sign(Sin(X))");

  Click("SpButCalcDTF");
  const auto lines = JournalLines();
  ASSERT_EQ(lines.size(), 600u);
  // Five lines precede the points, so point n is at lines[5 + n]. The printed X lies just short of
  // -π, where the sine is a tiny negative number, hence -1 and not 0.
  EXPECT_EQ(lines[5], "  0        -3,1415926535897900        -1,0000000000000000");
  // 5 + 128 = 133: the point where X is exactly 0, so Sign gives 0.
  EXPECT_EQ(lines[133], "128         0,0000000000000000         0,0000000000000000");

  // The dialog starts with the formula; Cancel changes nothing.
  WithFormulaDialog([](TFormulaDialog& dlg) {
    EXPECT_EQ(dlg.EditFormula->text().toStdString(), "Sign(Sin(X))");
    dlg.EditFormula->setText(QStringLiteral("X"));
    dlg.ButtonCancel->click();
  });
  EXPECT_EQ(Text("EditSelectFunc"), "f(X) = Sign(Sin(X))");

  // A list entry brings the catalogue back.
  PickFunction(12);
  EXPECT_EQ(Text("EditSelectFunc"), " 12 : Cos(X)");
  EXPECT_EQ(form->State().FuncSource, TFuncSource::Catalogue);
  EXPECT_EQ(form->State().Formula, nullptr);
}

TEST_F(WindowUserFunc, ATableFromAFileSetsTheIntervalAndRunsWithoutPointsAndParm) {
  PickFunction(3);
  // Seven points with a step of 0,25; the first and last X must become the interval's ends.
  const std::string xy = Write("xy.txt", "X Y\n0,5 1\n0,75 2\n1 3\n1,25 4\n1,5 5\n1,75 6\n2 7\n");
  dialogs.openAnswers.push_back(xy);
  form->N6->trigger();
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{OpenBox()});
  EXPECT_EQ(Text("EditXB"), "0,5");
  EXPECT_EQ(Text("EditXE"), "2");
  EXPECT_EQ(Text("EditSelectFunc"), "Таблица: xy.txt (7 точек)");
  ExpectNoListSelection();

  // Neither text is a number, so the run below succeeds only if a table doesn't need these fields.
  SetText("EditNumP", "не число");
  SetText("EditParm", "тоже");
  Click("SpButCalcDTF");
  const auto lines = JournalLines();
  ASSERT_GT(lines.size(), 12u);
  EXPECT_EQ(lines[5], "  0         0,5000000000000000         1,0000000000000000");
  EXPECT_EQ(lines[11], "  6         2,0000000000000000         7,0000000000000000");

  // A bad file and a cancelled dialog change nothing.
  dialogs.openAnswers.push_back(Write("bad.txt", "1\nx\n"));
  form->N6->trigger();
  dialogs.openAnswers.push_back(std::nullopt);
  form->N6->trigger();
  // Only boxes since the previous TakeBoxes() are expected: the cancelled dialog adds its own box
  // but no error. The outer parentheses stop the macro from splitting its arguments at the commas
  // in the braces.
  EXPECT_EQ(TakeBoxes(),
            (std::vector<TShownBox>{OpenBox(), Error("Строка 2: не число «x»"), OpenBox()}));
  EXPECT_EQ(Text("EditSelectFunc"), "Таблица: xy.txt (7 точек)");
  EXPECT_EQ(form->State().Table->Y.size(), 7u);
  // The dialog opens at the file chosen last.
  EXPECT_EQ(form->OpenDialog1.FileName, dir.filePath(QStringLiteral("bad.txt")).toStdString());
}

}  // namespace
