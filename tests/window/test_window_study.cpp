// The window "Сходимость ряда": the menu that opens it, its three graphs after
// the runs of the main window (computed afterwards, only while it is shown,
// and abandoned by the next run), the truncation of the series after M with a
// summation method and its refusals, the decay lines in the journal, and the
// graphs themselves (legend, ticks, log axes, zoom, saving).
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>

#include "common/scratch_dir.h"
#include "convergenceform.h"
#include "base/textfile.h"
#include "core/appstate.h"
#include "core/overshoot.h"
#include "graph/graphxy.h"
#include "core/reports.h"
#include "core/run.h"
#include "core/study.h"
#include "core/userfunc.h"
#include "journalview.h"
#include "qtedit.h"
#include "graph/studyplot.h"
#include "window_fixture.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::dtf;
using namespace fa::core;
using namespace fa::graph;
using namespace fa::window;

namespace {

class WindowStudy : public WindowTest {
 protected:
  TConvergenceForm* Open() {
    form->Convergence1->trigger();
    return form->FormConvergence();
  }
  void Apply(const char* m, int method = 0) {
    SetText("EditHarmM", m);
    Ctl<QComboBox>("CmbBoxSummation")->setCurrentIndex(method);
    Ctl<QPushButton>("ButApplyM")->click();
  }
  // A run, then its study as the event loop would bring it.
  void RunAndStudy() {
    Click("SpButCalcDTF");
    form->FinishStudy();
  }
  static std::vector<QString> Legend(TStudyPlot* plot) {
    std::vector<QString> names;
    for (int i = 0; i < plot->graphCount(); ++i) names.push_back(plot->graph(i)->name());
    return names;
  }
  // An SVG file as rsvg-convert renders it, at the SVG's own size.
  static QImage Rendered(const std::string& svgName, const std::string& pngName) {
    QProcess rsvg;
    rsvg.start(QStringLiteral("rsvg-convert"),
               {QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-o"),
                QString::fromStdString(pngName), QString::fromStdString(svgName)});
    EXPECT_TRUE(rsvg.waitForFinished(30000)) << "rsvg-convert (librsvg2-bin) is needed";
    EXPECT_EQ(rsvg.exitCode(), 0) << rsvg.readAllStandardError().toStdString();
    return QImage(QString::fromStdString(pngName)).convertToFormat(QImage::Format_RGB32);
  }
  static int Points(TStudyPlot* plot, int graph) {
    return graph < plot->graphCount() ? plot->graph(graph)->data()->size() : -1;
  }
  std::vector<std::string> DecayOf(const TAppState& s) {
    return DecayLines(StudyRun(s, s.SeriesReady, nullptr).Decay);
  }
  // Where the run's coefficient table ends in lines (the table made again).
  std::size_t CoeffTableEnd(const std::vector<std::string>& lines, int coeffStyle = 0) {
    TJournal table;
    ReportCoeffTable(form->State().Dtf.get(), coeffStyle, table);
    const auto at = std::search(lines.begin(), lines.end(), table.Lines.begin(), table.Lines.end());
    EXPECT_NE(at, lines.end()) << "no coefficient table";
    return static_cast<std::size_t>(at - lines.begin()) + table.Lines.size();
  }
  static std::vector<std::string> Inserted(std::vector<std::string> lines, std::size_t at,
                                           const std::vector<std::string>& added) {
    lines.insert(lines.begin() + static_cast<long>(at), added.begin(), added.end());
    return lines;
  }
};

TEST_F(WindowStudy, MenuOpensTheWindowWithItsThreeTabsAndControls) {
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
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(0).toStdString(), "Спектр");
  EXPECT_EQ(tabs->tabText(1).toStdString(), "Сходимость");
  EXPECT_EQ(tabs->tabText(2).toStdString(), "Приближение");
  auto* methods = Ctl<QComboBox>("CmbBoxSummation");
  ASSERT_EQ(methods->count(), 4);
  for (const TSummation m :
       {TSummation::Partial, TSummation::Fejer, TSummation::Lanczos, TSummation::Hann})
    EXPECT_EQ(methods->itemText(static_cast<int>(m)).toStdString(), SummationName(m));
  // Axes named; the spectrum and the convergence log-log by default.
  EXPECT_EQ(study->GraphS()->xAxis->label().toStdString(), "n");
  EXPECT_EQ(study->GraphS()->yAxis->label().toStdString(), "Cn");
  EXPECT_EQ(study->GraphC()->xAxis->label().toStdString(), "M");
  EXPECT_EQ(study->GraphA()->xAxis->label().toStdString(), "X");
  for (TStudyPlot* p : {study->GraphS(), study->GraphC()}) {
    EXPECT_EQ(p->yAxis->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_EQ(p->xAxis->scaleType(), QCPAxis::stLogarithmic);
  }
  EXPECT_TRUE(Ctl<QCheckBox>("CheckBoxLogS")->isChecked());
  // Nothing computed yet: no curves, no M, no study under way; the empty
  // graph still spans its panel.
  EXPECT_TRUE(study->GraphS()->Curves().empty());
  study->GraphS()->replot();
  EXPECT_GT(study->GraphS()->axisRect()->width(), study->GraphS()->width() / 2);
  EXPECT_EQ(Text("EditHarmM"), "");
  EXPECT_FALSE(form->StudyPending());
  EXPECT_EQ(Open(), study);  // opened again, the same window comes forward
}

TEST_F(WindowStudy, StudyComesAfterTheRunAndApplyTruncatesWithTheChosenMethod) {
  TConvergenceForm* study = Open();
  PickFunction(0);  // x^2: every amplitude positive
  Click("SpButCalcDTF");
  // The run is on screen before its study: the journal without decay lines,
  // the window's graphs empty, the study pending.
  EXPECT_TRUE(form->StudyPending());
  EXPECT_TRUE(study->GraphS()->Curves().empty());
  EXPECT_EQ(Text("EditHarmM"), "64");
  form->FinishStudy();
  EXPECT_FALSE(form->StudyPending());
  EXPECT_EQ(Legend(study->GraphS()), (std::vector<QString>{"Cn"}));
  EXPECT_EQ(Points(study->GraphS(), 0), 64);  // n = 1..64 on the log axis
  EXPECT_EQ(Legend(study->GraphC()), (std::vector<QString>{"Emax", "Erms"}));
  EXPECT_EQ(Points(study->GraphC(), 0), 64);
  EXPECT_EQ(Legend(study->GraphA()), (std::vector<QString>{"f(X)", "Частичные суммы, M = 64"}));
  EXPECT_EQ(Points(study->GraphA(), 1), 257);
  // The decay estimates under the graphs.
  const std::vector<std::string> decay = DecayOf(form->State());
  ASSERT_EQ(decay.size(), 3u);
  EXPECT_EQ(study->LabelDecay->text().toStdString(), decay[0] + "\n" + decay[1] + "\n" + decay[2]);

  const std::vector<std::string> before = JournalLines();
  Apply("3", static_cast<int>(TSummation::Fejer));
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{});
  const std::vector<std::string> after = JournalLines();
  TJournal table;
  ReportApproxTable(form->State().FuncTab, form->State().ApproxTab, table);
  // The section ends with the overshoot of the partial sums and of Fejér's series.
  const std::vector<std::string> overshoot =
      TruncationOvershootLines(form->State(), 3, TSummation::Fejer);
  ASSERT_EQ(after.size(), before.size() + 2 + table.Lines.size() + overshoot.size());
  EXPECT_EQ(after[before.size() + 1], "=== РЯД ФУРЬЕ ДО ГАРМОНИКИ M = 3, СУММИРОВАНИЕ: Фейер ===");
  EXPECT_TRUE(std::equal(overshoot.begin(), overshoot.end(),
                         after.end() - static_cast<long>(overshoot.size())));
  EXPECT_TRUE(form->GraphI()->GetPoints().sharesWith(form->State().ApproxTab));
  // The window follows: Fejér's curves beside the partial sums', and its
  // series on the grid is the one the truncation put on the main window.
  form->FinishStudy();
  EXPECT_EQ(Legend(study->GraphC()),
            (std::vector<QString>{"Emax", "Erms", "Emax, Фейер", "Erms, Фейер"}));
  const std::vector<TConvergenceRow> fejer =
      StudyConvergence(form->State(), true, nullptr, TSummation::Fejer);
  const QCPGraphDataContainer& fejerEMax = *study->GraphC()->graph(2)->data();
  ASSERT_EQ(fejerEMax.size(), 64);
  EXPECT_EQ(fejerEMax.at(2)->value, static_cast<double>(fejer[3].EMax));
  EXPECT_EQ(Legend(study->GraphA()),
            (std::vector<QString>{"f(X)", "Частичные суммы, M = 3", "Фейер, M = 3"}));
  const QCPGraphDataContainer& summed = *study->GraphA()->graph(2)->data();
  const TGraphArr& approx = form->State().ApproxTab;
  ASSERT_EQ(static_cast<std::size_t>(summed.size()), approx.size());
  for (std::size_t i : {std::size_t{0}, std::size_t{100}, approx.size() - 1})
    EXPECT_EQ(summed.at(static_cast<int>(i))->value, static_cast<double>(approx[i].Y)) << i;
  EXPECT_EQ(Text("EditHarmM"), "3");

  // The next run resets M and the study to every harmonic.
  SetText("EditNumP", "101");
  RunAndStudy();
  EXPECT_EQ(Text("EditHarmM"), "25");
  EXPECT_EQ(Points(study->GraphS(), 0), 25);
}

TEST_F(WindowStudy, ApplyShowsTheNewSectionAndEnterApplies) {
  Open();
  PickFunction(10);
  RunAndStudy();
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
    const auto top = static_cast<std::size_t>(memo->verticalScrollBar()->value());
    ASSERT_LT(top, lines.size());
    EXPECT_EQ(lines[top], byEnter ? "=== РЯД ФУРЬЕ ДО ГАРМОНИКИ M = 7 ==="
                                  : "=== РЯД ФУРЬЕ ДО ГАРМОНИКИ M = 5 ===");
    EXPECT_EQ(pages->currentWidget(), Ctl<QWidget>("TabSheet3"));
    form->FinishStudy();
  }
  // A refused count moves nothing and starts no study.
  pages->setCurrentIndex(0);
  memo->verticalScrollBar()->setValue(0);
  Apply("65");
  TakeBoxes();
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(memo->verticalScrollBar()->value(), 0);
  EXPECT_FALSE(form->StudyPending());
}

TEST_F(WindowStudy, RefusedCountsAndARunThatEndsEarly) {
  Open();
  PickFunction(10);
  RunAndStudy();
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
  RunAndStudy();
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{Info(kSingularPointText)}));
  EXPECT_TRUE(form->FormConvergence()->GraphS()->Curves().empty());  // cleared
  EXPECT_EQ(Text("EditHarmM"), "");
  EXPECT_TRUE(form->FormConvergence()->LabelDecay->text().isEmpty());
  Apply("3");
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{Info(kNoSeriesText)}));
}

// "Отмена" leaves the window empty with M kept; "Применить" with that M (or
// the window shown again) computes the study again.
TEST_F(WindowStudy, AStoppedStudyIsComputedAgainWhenAskedFor) {
  TConvergenceForm* study = Open();
  ASSERT_TRUE(ChooseFormula(form->State(), "Sign(Sin(X))", dialogs));
  SetText("EditNumP", "65537");  // a study of a tenth of a second or more
  for (const bool byApply : {true, false}) {
    SCOPED_TRACE(byApply ? "Применить" : "shown again");
    Click("SpButCalcDTF");
    QCoreApplication::processEvents();  // the study starts on its thread
    ASSERT_TRUE(Ctl<QPushButton>("ButCancelStudy")->isVisible());
    Ctl<QPushButton>("ButCancelStudy")->click();
    form->FinishStudy();
    ASSERT_EQ(study->LabelDecay->text().toStdString(), kCancelledText);
    ASSERT_TRUE(study->GraphS()->Curves().empty());
    const std::string m = Text("EditHarmM");
    EXPECT_EQ(m, std::to_string(form->State().Dtf->NHarm));
    if (byApply) {
      Apply(m.c_str());
      EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{});
    } else {
      study->close();
      Open();
    }
    EXPECT_TRUE(form->StudyPending());
    form->FinishStudy();
    EXPECT_EQ(Legend(study->GraphS()), (std::vector<QString>{"Cn"}));
    EXPECT_EQ(Points(study->GraphA(), 1), 65537);
    const std::vector<std::string> decay = DecayOf(form->State());
    ASSERT_EQ(decay.size(), 3u);
    EXPECT_EQ(study->LabelDecay->text().toStdString(),
              decay[0] + "\n" + decay[1] + "\n" + decay[2]);
  }
}

// Each pass of a study is named and fills its bar from nothing to the whole
// once: the bar never goes back under the same name.
TEST_F(WindowStudy, EachPassOfAStudyHasItsNameAndItsBar) {
  ASSERT_TRUE(ChooseFormula(form->State(), "Sign(Sin(X))", dialogs));
  SetText("EditNumP", "4097");
  Click("SpButCalcDTF");
  const TStudyView first = MakeStudyView(form->State(), true, nullptr, 1024, TSummation::Partial);
  ASSERT_TRUE(first.Ready);
  struct Case {
    bool sameRun;
    TSummation method;
    std::int32_t m;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {false,
       TSummation::Partial,
       1024,
       {"Сходимость ряда: частичные суммы (1 из 2)", "Сумма ряда при M = 1024 (2 из 2)"}},
      {false,
       TSummation::Lanczos,
       64,
       {"Сходимость ряда: частичные суммы (1 из 3)",
        "Сходимость ряда: Ланцош (σ-множители) (2 из 3)", "Сумма ряда при M = 64 (3 из 3)"}},
      {true,
       TSummation::Fejer,
       3,
       {"Сходимость ряда: Фейер (1 из 2)", "Сумма ряда при M = 3 (2 из 2)"}},
      {true, TSummation::Partial, 3, {"Сумма ряда при M = 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    TProgress progress;
    TStudyStatus status(c.m, c.method);
    std::mutex mutex;
    std::vector<std::pair<std::string, double>> seen;  // name, fraction at each report
    progress.Watch = [&](TRunStage, std::uint64_t) {
      const std::lock_guard<std::mutex> lock(mutex);
      seen.emplace_back(StudyPassText(status.Get(), c.m, c.method), progress.StageFraction());
    };
    const TStudyView view = MakeStudyView(form->State(), true, &progress, c.m, c.method,
                                          c.sameRun ? &first : nullptr, &status);
    ASSERT_TRUE(view.Ready);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      const bool starts = i == 0 || seen[i].first != seen[i - 1].first;
      if (starts) {
        names.push_back(seen[i].first);
        EXPECT_EQ(seen[i].second, 0.0) << seen[i].first;
      } else {
        EXPECT_GE(seen[i].second, seen[i - 1].second) << seen[i].first << " went back";
      }
      const bool ends = i + 1 == seen.size() || seen[i + 1].first != seen[i].first;
      if (ends) {
        EXPECT_EQ(seen[i].second, 1.0) << seen[i].first << " ended short";
      }
    }
    EXPECT_EQ(names, c.names);
  }
}

// The decay lines go right after the coefficient table as one step to undo,
// once per run; at the end when the journal changed since the run or the
// run's report replaced the table.
TEST_F(WindowStudy, DecayLinesFollowTheCoefficientTableOncePerRun) {
  Open();
  PickFunction(0);
  Click("SpButCalcDTF");
  const std::vector<std::string> run = JournalLines();
  form->FinishStudy();
  const std::vector<std::string> decay = DecayOf(form->State());
  EXPECT_EQ(JournalLines(), Inserted(run, CoeffTableEnd(run), decay));
  form->MemoReport->undo();  // one step takes them back
  EXPECT_EQ(JournalLines(), run);
  form->MemoReport->redo();
  Apply("10", static_cast<int>(TSummation::Lanczos));
  form->FinishStudy();  // a second study of the same run adds none
  const std::vector<std::string> applied = JournalLines();
  EXPECT_EQ(std::count(applied.begin(), applied.end(), decay[0]), 1);

  // Typed into the journal before the study came: at the end.
  Click("SpButCalcDTF");
  form->MemoReport->appendPlainText(QStringLiteral("заметка"));
  const std::vector<std::string> edited = JournalLines();
  form->FinishStudy();
  EXPECT_EQ(JournalLines(), Inserted(edited, edited.size(), decay));

  // The sums report replaces the journal after the table: at the end.
  form->ComboBoxReportStyle->setCurrentIndex(0);
  Click("SpButCalcDTF");
  const std::vector<std::string> sums = JournalLines();
  form->FinishStudy();
  EXPECT_EQ(JournalLines(), Inserted(sums, sums.size(), decay));
}

TEST_F(WindowStudy, HiddenWindowCostsNothingAndTheNextRunAbandonsTheStudy) {
  // Never opened: the run's journal as it always was, no decay lines.
  PickFunction(0);
  Click("SpButCalcDTF");
  const std::vector<std::string> plain = JournalLines();
  EXPECT_FALSE(form->StudyPending());
  EXPECT_EQ(std::find_if(plain.begin(), plain.end(),
                         [](const std::string& l) { return l.rfind("Спад", 0) == 0; }),
            plain.end());
  // Opened later, it studies the last run then, and the lines still go after
  // its coefficient table.
  TConvergenceForm* study = Open();
  EXPECT_TRUE(form->StudyPending());
  form->FinishStudy();
  EXPECT_EQ(Points(study->GraphS(), 0), 64);
  EXPECT_EQ(JournalLines(), Inserted(plain, CoeffTableEnd(plain), DecayOf(form->State())));

  // Closed while its study is pending: stopped, and nothing comes.
  SetText("EditNumP", "101");
  Click("SpButCalcDTF");
  study->close();
  EXPECT_FALSE(form->StudyPending());
  const std::vector<std::string> closed = JournalLines();
  QCoreApplication::processEvents();
  EXPECT_EQ(JournalLines(), closed);
  EXPECT_TRUE(study->GraphS()->Curves().empty());

  // Open: the run after another one, before its study came, abandons it;
  // only the last run's study is shown and written.
  Open();
  SetText("EditNumP", "257");
  Click("SpButCalcDTF");
  EXPECT_TRUE(form->StudyPending());
  SetText("EditNumP", "65");
  Click("SpButCalcDTF");
  const std::vector<std::string> last = JournalLines();
  form->FinishStudy();
  EXPECT_EQ(Points(study->GraphS(), 0), 16);
  EXPECT_EQ(JournalLines(), Inserted(last, CoeffTableEnd(last), DecayOf(form->State())));
}

// A sine on its own period has one amplitude: a marked point with its value,
// not a line; the graph's numbers use the decimal separator in use.
TEST_F(WindowStudy, FewAmplitudesAreMarkedPointsWithTheirValues) {
  TConvergenceForm* study = Open();
  PickFunction(10);
  RunAndStudy();
  TStudyPlot* s = study->GraphS();
  ASSERT_EQ(s->graphCount(), 1);
  EXPECT_EQ(Points(s, 0), 1);
  EXPECT_EQ(s->graph(0)->lineStyle(), QCPGraph::lsNone);
  EXPECT_EQ(s->graph(0)->scatterStyle().shape(), QCPScatterStyle::ssDisc);
  ASSERT_EQ(s->itemCount(), 1);
  EXPECT_EQ(qobject_cast<QCPItemText*>(s->item(0))->text().toStdString(), "1");
  // Padded: the point lies inside the frame, not on it.
  EXPECT_LT(s->xAxis->range().lower, 1.0);
  EXPECT_GT(s->xAxis->range().upper, 1.0);
  EXPECT_LT(s->yAxis->range().lower, 1.0);
  EXPECT_GT(s->yAxis->range().upper, 1.0);
  // The cursor line names the point, wherever the pointer is around it.
  s->replot();
  EXPECT_EQ(s->ValueText(QPoint(s->width() / 2, s->height() / 2)).toStdString(), "n = 1;  Cn = 1");
  // With a linear axis the mean (n = 0, about 1e-19 here: shown) joins it.
  Ctl<QCheckBox>("CheckBoxLogS")->setChecked(false);
  EXPECT_EQ(s->xAxis->scaleType(), QCPAxis::stLinear);
  EXPECT_GE(Points(s, 0), 1);
}

// The cursor line reads the data: the point nearest the pointer on the screen,
// the harmonic's n and Cn on the spectrum, a curve's point named by its curve
// elsewhere; the numbers with the decimal separator in use.
TEST_F(WindowStudy, CursorReadsTheNearestPointOfTheData) {
  TConvergenceForm* study = Open();
  ASSERT_TRUE(ChooseFormula(form->State(), "Sign(Sin(X))", dialogs));
  SetText("EditNumP", "4097");
  RunAndStudy();
  Apply("64", static_cast<int>(TSummation::Fejer));
  form->FinishStudy();
  study->resize(760, 720);
  const QLocale comma(QLocale::Russian);
  const auto number = [&](double v) { return comma.toString(v, 'g', 6).toStdString(); };
  const auto cn = [&](int n) { return static_cast<double>(form->State().Dtf->Record(n)->Cn); };
  ASSERT_EQ(cn(10), 0.0);  // the square wave has no even harmonics
  TStudyPlot* s = study->GraphS();
  TStudyPlot* c = study->GraphC();
  TStudyPlot* a = study->GraphA();
  // A curve's point at a rank of its data.
  const auto point = [](TStudyPlot* p, int curve, int index) {
    return *p->graph(curve)->data()->at(index);
  };
  // Erms of Fejér at the 20th order; the partial sums' maximum near the jump.
  const QCPGraphData fejer = point(c, 3, 20);
  int top = 0;
  for (int i = 0; i < a->graph(1)->data()->size(); ++i)
    if (point(a, 1, i).value > point(a, 1, top).value) top = i;
  const QCPGraphData overshoot = point(a, 1, top);
  struct Case {
    const char* what;
    int tab;
    TStudyPlot* plot;
    double key, value;  // where the pointer is, in the graph's coordinates
    int dy;             // and so many pixels below
    std::string text;
    // The status line when it says more than ValueText: a harmonic pointed at
    // in the spectrum shows its four coefficients.
    std::string status = {};
  };
  const auto harmonic = [&](int n) {
    const TDTF03::TCoeffRow k = form->State().Dtf->Coefficients(n);
    return "n = " + std::to_string(n) + ";  An = " + number(static_cast<double>(k.A)) +
           ";  Bn = " + number(static_cast<double>(k.B)) +
           ";  Cn = " + number(static_cast<double>(k.C)) +
           ";  Pn = " + number(static_cast<double>(k.P));
  };
  const Case cases[] = {
      {"between harmonics, at the height of C9", 0, s, 10, cn(9), 0,
       "n = 9;  Cn = " + number(cn(9)), harmonic(9)},
      {"below C11", 0, s, 11, cn(11), 5, "n = 11;  Cn = " + number(cn(11)), harmonic(11)},
      {"on Fejér's Erms", 1, c, fejer.key, fejer.value, 0,
       "M = " + std::to_string(static_cast<int>(fejer.key)) +
           ";  Erms, Фейер = " + number(fejer.value)},
      {"at the overshoot", 2, a, overshoot.key, overshoot.value, -2,
       "Частичные суммы, M = 64:  X = " + number(overshoot.key) +
           ";  Y = " + number(overshoot.value)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Ctl<QTabWidget>("PageControlS")->setCurrentIndex(k.tab);
    QCoreApplication::processEvents();
    if (k.plot == a) a->xAxis->setRange(overshoot.key - 0.1, overshoot.key + 0.1);  // points apart
    k.plot->replot();
    ASSERT_GT(k.plot->axisRect()->width(), 300);
    const QPoint pixel(static_cast<int>(std::lround(k.plot->xAxis->coordToPixel(k.key))),
                       static_cast<int>(std::lround(k.plot->yAxis->coordToPixel(k.value))) + k.dy);
    EXPECT_EQ(k.plot->ValueText(pixel).toStdString(), k.text);
    // The same line in the window as the mouse moves there.
    QTest::mouseMove(k.plot, pixel);
    EXPECT_EQ(study->LabelCursor->text().toStdString(), k.status.empty() ? k.text : k.status);
  }
  // Far from every point straight below, the pointer reads the nearest one
  // across: left of the jump at the height of 1, the top of the jump.
  a->ResetView();
  a->replot();
  const QString far = a->ValueText(QPoint(static_cast<int>(a->xAxis->coordToPixel(-0.5)),
                                          static_cast<int>(a->yAxis->coordToPixel(1.0))));
  const qsizetype x = far.indexOf(QStringLiteral("X = "));
  ASSERT_GE(x, 0) << far.toStdString();
  const double readX =
      far.mid(x + 4, far.indexOf(QLatin1Char(';'), x) - x - 4).replace(',', '.').toDouble();
  EXPECT_GT(readX, -0.05) << far.toStdString();
}

// The square wave: the approximation's axes fit the overshoot, integer ticks
// on the harmonic axis whatever the range, zoom and reset.
TEST_F(WindowStudy, SquareWaveOvershootTicksAndZoom) {
  TConvergenceForm* study = Open();
  ASSERT_TRUE(ChooseFormula(form->State(), "Sign(Sin(X))", dialogs));
  SetText("EditNumP", "4097");
  Click("SpButCalcDTF");
  form->FinishStudy();
  Apply("64");
  form->FinishStudy();
  study->resize(760, 720);
  TStudyPlot* a = study->GraphA();
  double top = 0;
  for (const QCPGraphData& p : *a->graph(1)->data()) top = std::max(top, p.value);
  EXPECT_GT(top, 1.17);  // Gibbs
  EXPECT_GT(a->yAxis->range().upper, top);
  const QCPRange whole = a->xAxis->range();
  a->xAxis->setRange(-0.1, 0.1);  // a look at the jump at 0
  QTest::mouseDClick(a, Qt::LeftButton, Qt::NoModifier, a->axisRect()->center());
  EXPECT_EQ(a->xAxis->range(), whole);

  TStudyPlot* s = study->GraphS();
  Ctl<QCheckBox>("CheckBoxLogS")->setChecked(false);
  for (const QCPRange r : {QCPRange(0, 6.4), QCPRange(0, 64), QCPRange(3, 1000)}) {
    s->xAxis->setRange(r);
    s->replot();
    const QVector<double> ticks = s->xAxis->tickVector();
    ASSERT_FALSE(ticks.isEmpty());
    for (double t : ticks) EXPECT_EQ(t, std::round(t)) << r.lower << ".." << r.upper;
  }
}

// The SVG drawn as the PNG is: its curves end at the axes (zoomed in, they
// run far beyond them) and its text has the size it has on the screen.
// Rendered by rsvg-convert and compared with the PNG pixel by pixel.
TEST_F(WindowStudy, SvgLooksAsThePngDoes) {
  TConvergenceForm* study = Open();
  ASSERT_TRUE(ChooseFormula(form->State(), "Sign(Sin(X))", dialogs));
  SetText("EditNumP", "4097");
  RunAndStudy();
  study->resize(760, 720);
  Ctl<QTabWidget>("PageControlS")->setCurrentIndex(2);
  QCoreApplication::processEvents();
  TStudyPlot* a = study->GraphA();
  a->xAxis->setRange(-0.5, 0.5);
  a->yAxis->setRange(-1.1, 1.1);  // the overshoot of 1.18 beyond the top
  a->replot();
  const QRect axes = a->axisRect()->rect();
  std::vector<QRect> samples;  // the legend's samples of the curves
  for (int i = 0; i < a->legend->itemCount(); ++i)
    samples.emplace_back(a->legend->item(i)->rect().topLeft(), a->legend->iconSize());
  ScratchDir dir;
  const std::string svgName = dir / "a.svg", rendered = dir / "a.png";
  const int layers = a->layerCount();
  ASSERT_TRUE(a->SaveImage(svgName, TPlotImage::Svg));
  EXPECT_EQ(a->layerCount(), layers);  // the plot as it was: the same file again
  EXPECT_EQ(a->ImageBytes(TPlotImage::Svg).toStdString(), ReadBytes(svgName));
  const QImage svg = Rendered(svgName, rendered);
  const QImage png =
      QImage::fromData(a->ImageBytes(TPlotImage::Png)).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(svg.size(), png.size());
  ASSERT_EQ(png.size(), a->size());

  // The partial sums' green outside the axes and the legend's sample of it.
  const auto strayGreen = [&](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor p = image.pixelColor(x, y);
        const bool green = p.green() > 60 && p.green() > p.red() + 40 && p.green() > p.blue() + 40;
        const auto in = [&](const QRect& r) { return r.adjusted(-2, -2, 2, 2).contains(x, y); };
        if (green && !in(axes) && std::none_of(samples.begin(), samples.end(), in)) ++count;
      }
    return count;
  };
  EXPECT_EQ(strayGreen(png), 0);
  EXPECT_EQ(strayGreen(svg), 0);
  // The text under the axes (tick labels and the axis name): its dark pixels
  // and the rows they span, as on the screen.
  struct TInk {
    int pixels = 0, top = -1, bottom = -1;
  };
  const auto ink = [&](const QImage& image) {
    TInk k;
    for (int y = axes.bottom() + 3; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) {
          ++k.pixels;
          if (k.top < 0) k.top = y;
          k.bottom = y;
        }
    return k;
  };
  const TInk onScreen = ink(png), drawn = ink(svg);
  ASSERT_GT(onScreen.pixels, 100);
  EXPECT_NEAR(drawn.pixels, onScreen.pixels, onScreen.pixels * 0.15);
  EXPECT_NEAR(drawn.top, onScreen.top, 2);
  EXPECT_NEAR(drawn.bottom, onScreen.bottom, 2);
  // Nothing else moved: few pixels differ much.
  int differ = 0;
  for (int y = 0; y < png.height(); ++y)
    for (int x = 0; x < png.width(); ++x) {
      const QRgb p = png.pixel(x, y), q = svg.pixel(x, y);
      if (std::abs(qGray(p) - qGray(q)) > 96) ++differ;
    }
  EXPECT_LT(differ, png.width() * png.height() / 100);
}

// A graph never shown (as the batch tool saves one) has its layout made for
// the SVG: its curve is drawn inside the axes, not clipped away.
TEST_F(WindowStudy, SvgOfAGraphNeverShown) {
  TStudyPlot plot(nullptr, "GraphT", false, false);
  plot.resize(400, 300);
  QVector<QCPGraphData> line;
  for (int i = 0; i <= 100; ++i) line.push_back({i / 100.0, i / 100.0});
  auto data = QSharedPointer<QCPGraphDataContainer>::create();
  data->set(line, true);
  plot.SetCurves({{QStringLiteral("y = x"), QColor(0, 100, 0), data}});
  ScratchDir dir;
  ASSERT_TRUE(plot.SaveImage(dir / "t.svg", TPlotImage::Svg));
  const QImage image = Rendered(dir / "t.svg", dir / "t.png");
  ASSERT_EQ(image.size(), QSize(400, 300));
  const QRect axes = plot.axisRect()->rect();
  ASSERT_GT(axes.width(), 200);
  int inside = 0;
  for (int y = axes.top(); y <= axes.bottom(); ++y)
    for (int x = axes.left(); x <= axes.right(); ++x) {
      const QColor p = image.pixelColor(x, y);
      if (p.green() > 60 && p.green() > p.red() + 40 && p.green() > p.blue() + 40) ++inside;
    }
  EXPECT_GT(inside, axes.width() / 2);  // the diagonal, a pixel or more a column
}

TEST_F(WindowStudy, SaveButtonsWriteTheKindOfTheNameOrOfTheFilter) {
  TConvergenceForm* study = Open();
  PickFunction(0);
  RunAndStudy();
  ScratchDir dir;
  struct Case {
    const char* button;
    std::string name;
    int filter;
    std::string file;
    std::string magic;
  };
  const Case cases[] = {
      {"SpButSaveSpectrum", dir / "s.png", 0, dir / "s.png", "\x89PNG"},
      {"SpButSaveConvergence", dir / "c.JPEG", 0, dir / "c.JPEG", "\xFF\xD8"},
      {"SpButSaveApprox", dir / "a", 2, dir / "a.svg", "<?xml"},
      {"SpButSaveSpectrum", dir / "s", 3, dir / "s.pdf", "%PDF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    study->SaveDialogS.FilterIndex = c.filter;
    dialogs.saveAnswers.push_back(c.name);
    Click(c.button);
    EXPECT_EQ(TakeBoxes(),
              (std::vector<TShownBox>{{TShownBox::Kind::SaveDialog, kPlotImageFilter}}));
    EXPECT_EQ(ReadBytes(c.file).substr(0, c.magic.size()), c.magic);
  }
  EXPECT_NE(ReadBytes(dir / "a.svg").find("<svg"), std::string::npos);
  const std::string missing = dir / "no/such.png";
  dialogs.saveAnswers.push_back(missing);
  Click("SpButSaveSpectrum");
  EXPECT_EQ(TakeBoxes(),
            (std::vector<TShownBox>{{TShownBox::Kind::SaveDialog, kPlotImageFilter},
                                    Error(std::string(kFileSaveErrorText) + missing)}));
}

}  // namespace
