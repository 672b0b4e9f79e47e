// The window "Сходимость ряда": the menu that opens it, its two graphs after
// the runs of the main window, the truncation of the series after M with its
// refusals, and the saving of its graphs.
#include <gtest/gtest.h>

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <filesystem>

#include "common/scratch_dir.h"
#include "convergenceform.h"
#include "core/appstate.h"
#include "core/reports.h"
#include "core/run.h"
#include "core/study.h"
#include "graph/graphxy.h"
#include "journalview.h"
#include "qtedit.h"
#include "window_fixture.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::dtf;
using namespace fa::core;

namespace {

class WindowStudy : public WindowTest {
 protected:
  TConvergenceForm* Open() {
    form->Convergence1->trigger();
    return form->FormConvergence();
  }
  void Apply(const char* m) {
    SetText("EditHarmM", m);
    Ctl<QPushButton>("ButApplyM")->click();
  }
};

TEST_F(WindowStudy, MenuAfterFilesOpensTheWindowWithItsTwoTabs) {
  const auto menus = form->MainMenu1->actions();
  ASSERT_GE(menus.size(), 3);  // Файлы, Функция, Анализ, then the buttons' commands
  EXPECT_EQ(menus[0]->menu(), form->N1);
  EXPECT_EQ(menus[2]->text().toStdString(), "Анализ");
  const auto items = form->N7->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text().toStdString(), "Вычислить");  // the run, F9
  EXPECT_EQ(items[1]->text().toStdString(), "Сходимость ряда...");
  EXPECT_EQ(items[2]->menu(), form->Extension1);  // "Продолжение функции"

  EXPECT_EQ(form->FormConvergence(), nullptr);  // made when first opened
  TConvergenceForm* study = Open();
  ASSERT_NE(study, nullptr);
  EXPECT_TRUE(study->isVisible());
  EXPECT_TRUE(study->isWindow());
  EXPECT_FALSE(study->isModal());
  EXPECT_EQ(study->windowTitle().toStdString(), "Сходимость ряда");
  auto* tabs = Ctl<QTabWidget>("PageControlS");
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0).toStdString(), "Спектр");
  EXPECT_EQ(tabs->tabText(1).toStdString(), "Сходимость");
  // Graph panels of the main window's kind and size.
  for (const char* panel : {"PanelS", "PanelC"}) {
    EXPECT_EQ(Ctl<QFrame>(panel)->size(), QSize(577, 545)) << panel;
  }
  EXPECT_EQ(study->GraphS()->GetTitle(), "Спектр: lg Cn");
  EXPECT_EQ(study->GraphC()->GetTitle(), "Сходимость: lg Emax, lg Erms");
  EXPECT_EQ(study->GraphS()->FieldImage().size(), form->GraphP()->FieldImage().size());
  // Nothing computed yet: blank graphs, no M.
  EXPECT_TRUE(study->GraphS()->GetPoints().empty());
  EXPECT_EQ(Text("EditHarmM"), "");
  // Opened again, the same window comes forward.
  EXPECT_EQ(Open(), study);
}

TEST_F(WindowStudy, FollowsTheRunsAndTruncatesTheSeriesAfterM) {
  TConvergenceForm* study = Open();
  PickFunction(0);  // x^2: every amplitude positive
  Click("SpButCalcDTF");
  EXPECT_EQ(study->GraphS()->GetPoints().size(), 65u);
  EXPECT_EQ(study->GraphC()->GetPoints().size(), 65u);  // Erms, the curve drawn last
  EXPECT_EQ(Text("EditHarmM"), "64");
  const std::vector<TConvergenceRow> rows = StudyConvergence(form->State());
  ASSERT_EQ(rows.size(), 65u);

  const std::vector<std::string> before = JournalLines();
  Apply("3");
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{});
  const std::vector<std::string> after = JournalLines();
  TJournal table;
  ReportApproxTable(form->State().FuncTab, form->State().ApproxTab, table);
  ASSERT_EQ(after.size(), before.size() + 2 + table.Lines.size());
  EXPECT_EQ(after[before.size()], "");
  EXPECT_EQ(after[before.size() + 1], "=== РЯД ФУРЬЕ ДО ГАРМОНИКИ M = 3 ===");
  EXPECT_EQ(
      std::vector<std::string>(after.end() - static_cast<long>(table.Lines.size()), after.end()),
      table.Lines);
  // Its largest error is the convergence table's for M = 3; the graph shows it.
  EXPECT_EQ(after[after.size() - 4], "Макс.абс.ошибка       = " + FloatToGeneral(rows[3].EMax));
  EXPECT_TRUE(form->GraphI()->GetPoints().sharesWith(form->State().ApproxTab));
  EXPECT_TRUE(form->GraphD()->GetPoints().sharesWith(form->State().ErrorTab));

  // The next run resets M and the approximation to every harmonic.
  SetText("EditNumP", "101");
  Click("SpButCalcDTF");
  EXPECT_EQ(Text("EditHarmM"), "25");
  EXPECT_EQ(study->GraphS()->GetPoints().size(), 26u);
}

TEST_F(WindowStudy, ApplyShowsTheNewSectionAndTheApproximationAndEnterApplies) {
  Open();
  PickFunction(10);
  Click("SpButCalcDTF");
  auto* memo = Ctl<TJournalView>("MemoReport");
  auto* pages = Ctl<QTabWidget>("PageControl1");
  for (const bool byEnter : {false, true}) {
    SCOPED_TRACE(byEnter ? "Enter" : "button");
    pages->setCurrentIndex(0);
    memo->verticalScrollBar()->setValue(0);
    const std::size_t before = JournalLines().size();
    if (byEnter) {
      SetText("EditHarmM", "7");
      QTest::keyClick(Ctl<QLineEdit>("EditHarmM"), Qt::Key_Return);
    } else {
      Apply("5");
    }
    EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{});
    const std::vector<std::string> lines = JournalLines();
    ASSERT_GT(lines.size(), before);
    // The heading of the section just added is the journal's top line, and
    // the main window shows the approximation graph.
    const auto top = static_cast<std::size_t>(memo->verticalScrollBar()->value());
    ASSERT_LT(top, lines.size());
    EXPECT_EQ(lines[top], byEnter ? "=== РЯД ФУРЬЕ ДО ГАРМОНИКИ M = 7 ==="
                                  : "=== РЯД ФУРЬЕ ДО ГАРМОНИКИ M = 5 ===");
    EXPECT_EQ(memo->CursorLine(), top);
    EXPECT_EQ(pages->currentWidget(), Ctl<QWidget>("TabSheet3"));
  }
  // A refused count moves nothing.
  pages->setCurrentIndex(0);
  memo->verticalScrollBar()->setValue(0);
  Apply("65");
  TakeBoxes();
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(memo->verticalScrollBar()->value(), 0);
}

TEST_F(WindowStudy, RefusedCountsAndARunThatEndsEarly) {
  Open();
  PickFunction(10);
  Click("SpButCalcDTF");
  const std::size_t lines = JournalLines().size();
  Apply("65");
  EXPECT_EQ(
      TakeBoxes(),
      (std::vector<TShownBox>{Plain("Недопустимое число гармоник ... \r\nДопустимо от 0 до 64")}));
  Apply("три");
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{Plain("НЕ МОГУ ПРЕОБРАЗОВАТЬ В ЦИФРУ")}));
  EXPECT_EQ(EditBackground(Ctl<QLineEdit>("EditHarmM")), CreamColor());
  EXPECT_EQ(JournalLines().size(), lines);

  SetText("EditNumP", "1");
  Click("SpButCalcDTF");
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{Info(kSingularPointText)}));
  EXPECT_TRUE(form->FormConvergence()->GraphS()->GetXScale() == 0);  // cleared
  EXPECT_EQ(Text("EditHarmM"), "");
  Apply("3");
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{Info(kNoSeriesText)}));
}

TEST_F(WindowStudy, ClosedWindowIsLeftAloneAndCatchesUpWhenOpened) {
  TConvergenceForm* study = Open();
  PickFunction(0);
  Click("SpButCalcDTF");
  const TGraphArr shown = study->GraphS()->GetPoints();
  study->close();
  EXPECT_FALSE(study->isVisible());
  SetText("EditNumP", "101");
  Click("SpButCalcDTF");
  EXPECT_TRUE(study->GraphS()->GetPoints().sharesWith(shown));  // not redrawn while closed
  EXPECT_EQ(Text("EditHarmM"), "64");
  Open();
  EXPECT_EQ(study->GraphS()->GetPoints().size(), 26u);
  EXPECT_EQ(Text("EditHarmM"), "25");
}

TEST_F(WindowStudy, SaveButtonsWriteTheGraphsAsJpeg) {
  Open();
  PickFunction(0);
  Click("SpButCalcDTF");
  ScratchDir dir;
  dialogs.saveAnswers.push_back(dir / "spectrum");
  Click("SpButSaveSpectrum");
  dialogs.saveAnswers.push_back(dir / "errors.png");
  Click("SpButSaveConvergence");
  const auto shown = TakeBoxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], (TShownBox{TShownBox::Kind::SaveDialog, "Graphics files (*.jpg)|*.JPG"}));
  EXPECT_TRUE(std::filesystem::exists(dir / "spectrum.jpg"));
  EXPECT_TRUE(std::filesystem::exists(dir / "errors.jpg"));
  EXPECT_EQ(ReadBytes(dir / "spectrum.jpg").substr(0, 2), "\xFF\xD8");
}

}  // namespace
