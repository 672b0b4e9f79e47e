// The run on a formula and on a table from a file.
#include "core/userfunc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/edited_run.h"
#include "common/dialog_fixture.h"
#include "common/scratch_dir.h"
#include "core/appstate.h"
#include "core/datatable.h"
#include "core/run.h"
#include "genfunc/formula.h"
#include "genfunc/genfunc.h"

using namespace fa::base;
using namespace fa::core;

namespace {

// Shown after the box that names a failing point, and alone when the tabulation refuses an
// interval.
constexpr const char* kSingular =
    "Обнаружена особая точка ... \r\nПостроение табличной функции невозможно";

// Each test gets its own application state, edits, journal and scratch directory. A test picks a
// function source in s, changes the edits' texts where needed and calls Run.
class UserFuncTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    OpenAppState(s, nullptr, nullptr, nullptr);
  }
  // The reverse of SetUp: the state is closed while the base fixture is still up.
  void TearDown() override {
    CloseAppState(s);
    DialogTest::TearDown();
  }
  bool Run() { return RunEdited(s, in, edits, journal, dialogs); }

  TAppState s;
  // The numbers use a decimal comma. With 257 points on an interval symmetric about 0, the middle
  // point (index 128 of 0..256) falls exactly on X = 0, which the failing formula below depends
  // on.
  TPlainEdit numP{"257"}, xb{"-3,14159265358979"}, xe{"3,14159265358979"}, parm{"1"};
  TRunSettings in;  // the choices; the texts are the edits'
  // Holds pointers to the four edits above, so a SetText between two runs is seen by the next Run.
  TRunEdits edits{&numP, &xb, &xe, &parm};
  TJournal journal;
  ScratchDir tmp;
};

TEST_F(UserFuncTest, ARefusedFormulaChangesNothing) {
  SelectCatalogueEntry(s, 10);
  EXPECT_FALSE(ChooseFormula(s, "Sign(X", dialogs));
  // "Sign(X" has six characters, so position 7 is just past its end, where the bracket is missing.
  EXPECT_EQ(TakeBoxes(),
            std::vector<TShownBox>{Plain("Ошибка в формуле, позиция 7: ожидается ')'")});
  EXPECT_EQ(s.FuncSource, TFuncSource::Catalogue);
  EXPECT_EQ(s.SelFuncIndex, 10);
  EXPECT_EQ(FunctionCaption(s), " 10 : Sin(X)");

  ASSERT_TRUE(ChooseFormula(s, " Sign(Sin(X)) ", dialogs));
  // No catalogue entry is selected while a formula is the source; the caption then shows the
  // formula without its outer spaces.
  EXPECT_EQ(s.SelFuncIndex, -1);
  EXPECT_EQ(FunctionCaption(s), "f(X) = Sign(Sin(X))");
  SelectCatalogueEntry(s, 3);
  // Selecting an entry must also drop the formula.
  EXPECT_EQ(s.Formula, nullptr);
  EXPECT_EQ(FunctionCaption(s), "  3 : Exp (X)");
}

TEST_F(UserFuncTest, AFormulaRunsLikeTheCatalogueEntry) {
  SelectCatalogueEntry(s, 12);
  ASSERT_TRUE(Run());
  // Copies, because the second run writes to the same journal and state.
  const std::vector<std::string> entryJournal = journal.Lines;
  const TD1ArrT entryTab = s.FuncTab;
  // Lower case on purpose: function names and X are accepted in either case.
  ASSERT_TRUE(ChooseFormula(s, "cos(x)", dialogs));
  ASSERT_TRUE(Run());
  EXPECT_EQ(s.FuncTab, entryTab);
  EXPECT_EQ(journal.Lines, entryJournal);
}

TEST_F(UserFuncTest, AFailingPointOfAFormulaStopsTheRunWithTheCataloguesMessage) {
  ASSERT_TRUE(ChooseFormula(s, "1 / X", dialogs));
  EXPECT_FALSE(Run());
  // Two boxes in this order: the point that failed, then the refusal of the whole tabulation.
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{Info("Ошибка вычисления функции\r\nпри X = 0"),
                                                 Info(kSingular)}));
  EXPECT_TRUE(s.FuncTab.empty());
  EXPECT_TRUE(s.FuncY.empty());
  EXPECT_TRUE(journal.Lines.empty());

  // Parm is read and used.
  ASSERT_TRUE(ChooseFormula(s, "Parm * X", dialogs));
  parm.SetText("2,5");
  numP.SetText("3");
  ASSERT_TRUE(Run());
  // Three points give a step of half the interval, so X is -pi, 0, pi and each Y is 2.5 times
  // that.
  EXPECT_EQ(s.FuncY, (TD1ArrExt{-3.14159265358979L * 2.5L, 0, 3.14159265358979L * 2.5L}));
}

TEST_F(UserFuncTest, AOneColumnTableTakesTheIntervalFromTheEditsAndIgnoresPointsAndParm) {
  // Seven lines but six points: the heading "Y" is not counted.
  PutBytes(tmp / "y.txt", "Y\n1\n4\n9\n16\n25\n36\n");
  ASSERT_TRUE(LoadTable(s, tmp / "y.txt", xb, xe, dialogs));
  EXPECT_EQ(xb.Text(), "-3,14159265358979");  // a single column leaves the edits
  EXPECT_EQ(FunctionCaption(s), "Таблица: y.txt (6 точек)");
  xb.SetText("0");
  xe.SetText("1");
  numP.SetText("points");  // not read
  parm.SetText("parm");
  ASSERT_TRUE(Run());
  ASSERT_EQ(s.FuncTab.size(), 6u);
  // Six points make five steps on [0, 1]. X is formed below as h * i + Xb, as the tabulation does
  // it, so that exact equality can hold; i = 3 gives X = 0.6 and Y = 16.
  const Extended h = 1.0L / 5;
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(s.FuncTab[i].X, h * static_cast<Extended>(i) + 0);
    EXPECT_EQ(s.FuncTab[i].Y, static_cast<Extended>((i + 1) * (i + 1)));
    EXPECT_EQ(s.FuncGraph[i], s.FuncTab[i]);
  }
  EXPECT_EQ(s.Dtf->XE, 1);
  // The unreadable point count must not be marked as an input error, since a table brings its own
  // count.
  EXPECT_EQ(numP.Color(), TEditColor::Window);

  // Xe not above Xb: the tabulation's refusal, as for an entry.
  xe.SetText("0");
  EXPECT_FALSE(Run());
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{Info(kSingular)});
  // The six points of the earlier successful run must not survive the refusal.
  EXPECT_TRUE(s.FuncTab.empty());
}

TEST_F(UserFuncTest, ATwoColumnTableWritesItsIntervalIntoTheEdits) {
  PutBytes(tmp / "xy.txt", "0,5 1\n0,75 2\n1 3\n1,25 4\n1,5 5\n1,75 6\n2 7\n");
  ASSERT_TRUE(LoadTable(s, tmp / "xy.txt", xb, xe, dialogs));
  // The first and last X of the file, written with a decimal comma; the run then needs no further
  // input.
  EXPECT_EQ(xb.Text(), "0,5");
  EXPECT_EQ(xe.Text(), "2");
  ASSERT_TRUE(Run());
  ASSERT_EQ(s.FuncTab.size(), 7u);
  // The step is 0.25, so point 3 is 0.5 + 3 * 0.25 = 1.25. These values are exact in binary, which
  // allows the exact comparison.
  EXPECT_EQ(s.FuncTab[3], (TGraphPoint{1.25L, 4}));
  EXPECT_EQ(s.FuncTab[6], (TGraphPoint{2, 7}));
}

TEST_F(UserFuncTest, ARefusedFileChangesNothing) {
  ASSERT_TRUE(ChooseFormula(s, "X", dialogs));
  // The mean step is 2.5; the line named is the first whose step (4) departs
  // from the first step (1).
  PutBytes(tmp / "bad.txt", "0 1\n1 2\n5 3\n");
  EXPECT_FALSE(LoadTable(s, tmp / "bad.txt", xb, xe, dialogs));
  EXPECT_FALSE(LoadTable(s, tmp / "none.txt", xb, xe, dialogs));
  EXPECT_EQ(TakeBoxes(),
            (std::vector<TShownBox>{Error("Строка 3: шаг по X не постоянен"),
                                    Error("Не удалось прочитать файл " + tmp / "none.txt")}));
  // After both refusals the formula, the interval in the edits and the caption are those from
  // before the loads.
  EXPECT_EQ(s.FuncSource, TFuncSource::Formula);
  EXPECT_EQ(xb.Text(), "-3,14159265358979");
  EXPECT_EQ(FunctionCaption(s), "f(X) = X");
}

}  // namespace
