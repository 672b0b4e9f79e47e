// The slider of the window "Сходимость ряда": the series at its M, exactly
// what the batch tool's --harmonics M computes, drawn off the user-interface
// thread with the newest M winning, the journal and the main window left as
// they are; its travel and keys; the play; the harmonic pointed at in the
// spectrum; the projector size.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <span>
#include <sstream>

#include "common/scratch_dir.h"
#include "convergenceform.h"
#include "core/liveseries.h"
#include "core/overshoot.h"
#include "base/constants.h"
#include "core/study.h"
#include "core/userfunc.h"
#include "graph/graphxy.h"
#include "graph/studyplot.h"
#include "window_fixture.h"

using namespace fa::base;
using namespace fa::core;
using namespace fa::dtf;
using namespace fa::graph;
using namespace fa::window;

namespace {

constexpr const char* kSquareWave = "Sign(Sin(X))";

bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// The series column of the batch tool's CSV of a run of the square wave.
std::vector<long double> BatchSeries(int points, int m, TSummation method, const char* path) {
  static const char* const kNames[] = {"partial", "fejer", "lanczos", "hann"};
  ScratchDir dir;
  const std::string csv = dir / "run";
  QProcess tool;
  tool.start(QStringLiteral(FOURIER_BATCH_PATH),
             {"run", "--formula", kSquareWave, "--points", QString::number(points), "--harmonics",
              QString::number(m), "--summation", kNames[static_cast<int>(method)], "--path", path,
              "--report", "none", "--csv", QString::fromStdString(csv)});
  EXPECT_TRUE(tool.waitForFinished(60000));
  EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  std::ifstream in(csv + ".csv");
  std::string line;
  std::getline(in, line);  // i,x,y,series,error
  std::vector<long double> series;
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string field;
    for (int k = 0; k < 4; ++k) std::getline(fields, field, ',');
    series.push_back(std::strtold(field.c_str(), nullptr));
  }
  return series;
}

class WindowSlider : public WindowTest {
 protected:
  TConvergenceForm* Study(int points) {
    form->Convergence1->trigger();
    EXPECT_TRUE(ChooseFormula(form->State(), kSquareWave, dialogs));
    SetText("EditNumP", std::to_string(points).c_str());
    Click("SpButCalcDTF");
    form->FinishStudy();
    TConvergenceForm* study = form->FormConvergence();
    EXPECT_TRUE(study->HasSnapshot());
    // The slider draws the graph in sight: "Приближение".
    study->PageControlS->setCurrentWidget(study->TabSheetS3);
    return study;
  }
  static std::vector<QString> Legend(TStudyPlot* plot) {
    std::vector<QString> names;
    for (int i = 0; i < plot->graphCount(); ++i) names.push_back(plot->graph(i)->name());
    return names;
  }
};

// At each M, with each method, on both paths (direct at 257 points, by
// transform at 4,097 with M = 64 and up, as both the window and the batch
// tool choose them), the slider's series is --harmonics M bit for bit, and the
// graph shows it.
TEST_F(WindowSlider, SeriesAtTheSlidersMIsTheBatchToolsBitForBit) {
  struct Case {
    int points;
    std::vector<int> ms;
    const char* path;
  };
  const Case cases[] = {
      {257, {0, 1, 5, 64}, "direct"}, {4097, {64, 1024}, "spectral"}, {4097, {5}, "auto"}};
  for (const Case& c : cases) {
    TConvergenceForm* study = Study(c.points);
    const std::shared_ptr<TSeriesSnapshot> snapshot = SnapshotSeries(form->State(), true);
    ASSERT_TRUE(snapshot);
    for (const int m : c.ms)
      for (const TSummation method :
           {TSummation::Partial, TSummation::Fejer, TSummation::Lanczos, TSummation::Hann}) {
        SCOPED_TRACE(std::to_string(c.points) + " points, M = " + std::to_string(m) + ", " +
                     SummationName(method));
        const std::vector<long double> batch = BatchSeries(c.points, m, method, c.path);
        const TLiveSeries live = LiveSeries(*snapshot, m, method);
        const TGraphArr& series = method == TSummation::Partial ? live.Partial : live.Summed;
        ASSERT_EQ(series.size(), batch.size());
        int differ = 0;
        for (std::size_t i = 0; i < batch.size(); ++i)
          if (!SameBits(series[i].Y, batch[i])) ++differ;
        EXPECT_EQ(differ, 0);
        // The window draws these values.
        study->CmbBoxSummation->setCurrentIndex(static_cast<int>(method));
        study->SlideTo(m);
        study->FinishLive();
        ASSERT_EQ(study->ShownM(), m);
        const int curve = method == TSummation::Partial ? 1 : 2;
        const QCPGraphDataContainer& drawn = *study->GraphA()->graph(curve)->data();
        ASSERT_EQ(static_cast<std::size_t>(drawn.size()), batch.size());
        for (std::size_t i : {std::size_t{0}, batch.size() / 3, batch.size() - 1})
          EXPECT_EQ(drawn.at(static_cast<int>(i))->value, static_cast<double>(batch[i])) << i;
      }
  }
}

// The first picture of a long table: the same series on the coarsest whole
// fraction of the grid with enough points, none where no fraction holds the
// harmonics or the intervals are a prime number.
TEST_F(WindowSlider, FirstPictureIsTheSeriesOnAFractionOfTheGrid) {
  Study(4097);
  const std::shared_ptr<TSeriesSnapshot> snapshot = SnapshotSeries(form->State(), true);
  const TLiveSeries exact = LiveSeries(*snapshot, 64, TSummation::Lanczos);
  struct Case {
    std::int32_t m;
    std::size_t points, expected;  // asked for, and the fraction's
  };
  const Case cases[] = {
      {64, 512, 513}, {64, 600, 1025}, {1000, 512, 2049}, {1024, 512, 0}, {64, 2049, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.m) + ", " + std::to_string(c.points));
    const TLiveSeries preview = PreviewSeries(*snapshot, c.m, TSummation::Lanczos, c.points);
    EXPECT_EQ(preview.M, c.m);
    ASSERT_EQ(preview.Partial.size(), c.expected);
    ASSERT_EQ(preview.Summed.size(), c.expected);
    if (c.m != 64 || c.expected == 0) continue;
    const std::size_t k = 4096 / (c.expected - 1);
    for (std::size_t i = 0; i < c.expected; ++i) {
      ASSERT_NEAR(static_cast<double>(preview.Summed[i].Y),
                  static_cast<double>(exact.Summed[i * k].Y), 1e-15)
          << i;
      ASSERT_EQ(preview.SummedError[i].Y, preview.Summed[i].Y - snapshot->FuncTab[i * k].Y);
    }
  }
  Study(1020);  // 1,019 intervals: prime
  EXPECT_EQ(PreviewSeries(*SnapshotSeries(form->State(), true), 5, TSummation::Partial, 64)
                .Partial.size(),
            0u);
}

// While the slider moves, the journal and the main window stay; its graph
// shows the series and the error of each at the newest M, the spectrum the
// harmonics in the sum; "Применить" then applies the M the edit shows.
TEST_F(WindowSlider, SlidingDrawsOnlyTheStudyAndApplyTakesItsM) {
  TConvergenceForm* study = Study(4097);
  study->CmbBoxSummation->setCurrentIndex(static_cast<int>(TSummation::Lanczos));
  const std::vector<std::string> journal = JournalLines();
  const TGraphArr approx = form->GraphI()->GetPoints();
  for (int m = 1; m <= 40; ++m) {
    study->SliderHarmM->SetM(m);
    study->SlideTo(m);  // as fast as the user drags: the older ones give way
  }
  study->FinishLive();
  EXPECT_FALSE(study->LivePending());
  EXPECT_EQ(study->ShownM(), 40);
  EXPECT_EQ(Text("EditHarmM"), "40");
  EXPECT_EQ(Legend(study->GraphA()),
            (std::vector<QString>{"f(X)", "Частичные суммы, M = 40", "Ланцош (σ-множители), M = 40",
                                  "Ошибка: частичные суммы", "Ошибка: Ланцош (σ-множители)"}));
  EXPECT_EQ(study->GraphA()->graph(3)->valueAxis(), study->GraphA()->yAxis2);
  // The error is the series less the function.
  const QCPGraphDataContainer& s = *study->GraphA()->graph(1)->data();
  const QCPGraphDataContainer& e = *study->GraphA()->graph(3)->data();
  const TD1ArrT& f = form->State().FuncTab;
  EXPECT_EQ(e.at(100)->value, static_cast<double>(LiveSeries(*SnapshotSeries(form->State(), true),
                                                             40, TSummation::Partial)
                                                      .PartialError[100]
                                                      .Y));
  EXPECT_NEAR(e.at(100)->value, s.at(100)->value - static_cast<double>(f[100].Y), 1e-15);
  // The spectrum, drawn once its tab comes up: the odd harmonics 1..39 in the sum.
  EXPECT_EQ(study->GraphS()->graphCount(), 1);
  study->PageControlS->setCurrentWidget(study->TabSheetS1);
  ASSERT_EQ(study->GraphS()->graphCount(), 2);
  EXPECT_EQ(study->GraphS()->graph(1)->data()->size(), 20);
  EXPECT_EQ((study->GraphS()->graph(1)->data()->constEnd() - 1)->key, 39);
  EXPECT_EQ(JournalLines(), journal);
  EXPECT_TRUE(form->GraphI()->GetPoints().sharesWith(approx));

  Ctl<QPushButton>("ButApplyM")->click();
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{});
  const std::vector<std::string> after = JournalLines();
  ASSERT_GT(after.size(), journal.size() + 1);
  EXPECT_EQ(after[journal.size() + 1],
            "=== РЯД ФУРЬЕ ДО ГАРМОНИКИ M = 40, СУММИРОВАНИЕ: Ланцош (сигма-множители) ===");
  form->FinishStudy();
  EXPECT_EQ(study->SliderHarmM->M(), 40);
  EXPECT_EQ(study->ShownM(), 40);
}

// Under "Приближение", the overshoot numbers of the M shown: the partial
// sums', then the method's, as the journal's truncation section ends; the
// same after "Применить" at that M.
TEST_F(WindowSlider, OvershootNumbersOfTheMShown) {
  TConvergenceForm* study = Study(4097);
  study->CmbBoxSummation->setCurrentIndex(static_cast<int>(TSummation::Lanczos));
  study->SlideTo(64);
  study->FinishLive();
  const std::shared_ptr<TSeriesSnapshot> snapshot = SnapshotSeries(form->State(), true);
  const TLiveSeries live = LiveSeries(*snapshot, 64, TSummation::Lanczos);
  const auto overshoot = [&](const TGraphArr& series, TSummation method) {
    return ComputeOvershoot(std::span(snapshot->FuncTab.data(), snapshot->FuncTab.size()),
                            std::span(series.data(), series.size()), 64, method,
                            TDTF03::TExtension::Periodic);
  };
  const TOvershoot partial = overshoot(live.Partial, TSummation::Partial);
  const TOvershoot lanczos = overshoot(live.Summed, TSummation::Lanczos);
  EXPECT_NEAR(static_cast<double>(partial.SeriesMax), 1.179, 0.002);
  EXPECT_NEAR(static_cast<double>(lanczos.SeriesMax), 1.024, 0.002);
  QStringList lines;
  for (const std::string& line : OvershootLines(partial)) lines << QString::fromStdString(line);
  lines << QString();
  for (const std::string& line : OvershootLines(lanczos)) lines << QString::fromStdString(line);
  const QString expected = lines.join(QLatin1Char('\n'));
  EXPECT_TRUE(study->LabelOvershoot->isVisibleTo(study));
  EXPECT_EQ(study->LabelOvershoot->text(), expected);
  Ctl<QPushButton>("ButApplyM")->click();
  form->FinishStudy();
  EXPECT_EQ(study->LabelOvershoot->text(), expected);
  // The journal's section ends with the same lines.
  const std::vector<std::string> journal = JournalLines();
  ASSERT_GE(journal.size(), static_cast<std::size_t>(lines.size()));
  EXPECT_EQ(journal.back(), lines.back().toStdString());
}

// The travel: one position per M up to a thousand, logarithmic above, every
// M reached by the keys; Page Up/Down a tenth of the range, Home/End the ends.
TEST_F(WindowSlider, TravelAndKeysReachEveryM) {
  for (const std::int32_t top : {0, 1, 64, 1000, 1001, 16384, 262143, 1048575}) {
    SCOPED_TRACE(top);
    const int last = THarmonicSlider::PositionOf(top, top);
    EXPECT_EQ(THarmonicSlider::MOf(0, top), 0);
    EXPECT_EQ(THarmonicSlider::MOf(last, top), top);
    std::int32_t before = -1;
    for (int p = 0; p <= last; ++p) {
      const std::int32_t m = THarmonicSlider::MOf(p, top);
      ASSERT_GT(m, before) << p;  // each position a harmonic count of its own
      ASSERT_EQ(THarmonicSlider::PositionOf(m, top), p);
      if (p <= THarmonicSlider::kLinearTop) {
        ASSERT_EQ(m, p);
      }
      before = m;
    }
    if (top > THarmonicSlider::kLinearTop) {
      EXPECT_LT(last, THarmonicSlider::kLinearTop + 1200 * std::log10(top / 1000.0) * 2);
    }
  }
  TConvergenceForm* study = Study(65537);  // NHarm = 16384: a logarithmic travel
  THarmonicSlider* slider = study->SliderHarmM;
  ASSERT_EQ(slider->Top(), 16384);
  slider->setFocus();
  struct Key {
    int key;
    std::int32_t m;
  };
  const Key keys[] = {{Qt::Key_Home, 0},      {Qt::Key_Right, 1},     {Qt::Key_Up, 2},
                      {Qt::Key_PageUp, 1640}, {Qt::Key_Right, 1641},  {Qt::Key_Right, 1642},
                      {Qt::Key_Left, 1641},   {Qt::Key_PageDown, 3},  {Qt::Key_Down, 2},
                      {Qt::Key_End, 16384},   {Qt::Key_Right, 16384}, {Qt::Key_Left, 16383},
                      {Qt::Key_Home, 0},      {Qt::Key_Left, 0}};
  for (const Key& k : keys) {
    QTest::keyClick(slider, static_cast<Qt::Key>(k.key));
    EXPECT_EQ(slider->M(), k.m) << k.key;
    EXPECT_EQ(Text("EditHarmM"), std::to_string(k.m));
  }
  study->FinishLive();
  EXPECT_EQ(study->ShownM(), 0);
  // A drag sets the M of its position: past a thousand, a few harmonics apart.
  const int position = THarmonicSlider::PositionOf(5000, 16384);
  const std::int32_t m = THarmonicSlider::MOf(position, 16384);
  EXPECT_NEAR(m, 5000, 3);
  slider->setValue(position);
  EXPECT_EQ(slider->M(), m);
  study->FinishLive();
  EXPECT_EQ(study->ShownM(), m);
}

// "Пуск" plays M from the slider's value to the end at its speed and stops
// there ("Пауза" meanwhile); a speed or an end out of range is refused.
TEST_F(WindowSlider, PlayGoesToTheEndAndStops) {
  TConvergenceForm* study = Study(4097);
  EXPECT_EQ(study->EditPlayEnd->text(), "64");  // the smaller of NHarm and 64
  EXPECT_EQ(study->ButPlay->text(), "Пуск");
  study->SliderHarmM->SetM(3);
  study->SlideTo(3);
  study->EditPlayEnd->setText("12");
  study->EditPlaySpeed->setText("200");
  study->ButPlay->click();
  EXPECT_TRUE(study->Playing());
  EXPECT_EQ(study->ButPlay->text(), "Пауза");
  std::vector<std::int32_t> seen;
  QElapsedTimer clock;
  clock.start();
  while (study->Playing() && clock.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if (seen.empty() || seen.back() != study->SliderHarmM->M())
      seen.push_back(study->SliderHarmM->M());
  }
  EXPECT_FALSE(study->Playing());
  EXPECT_EQ(study->ButPlay->text(), "Пуск");
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 12);
  study->FinishLive();
  EXPECT_EQ(study->ShownM(), 12);
  study->PageControlS->setCurrentWidget(study->TabSheetS1);
  ASSERT_EQ(study->GraphS()->graphCount(), 2);
  EXPECT_EQ((study->GraphS()->graph(1)->data()->constEnd() - 1)->key, 11);
  // Played again from the end, it starts over from 0; "Пауза" stops it.
  study->EditPlaySpeed->setText("0,5");
  study->ButPlay->click();
  EXPECT_EQ(study->SliderHarmM->M(), 0);
  study->ButPlay->click();
  EXPECT_FALSE(study->Playing());

  struct Refusal {
    const char* end;
    const char* speed;
    TShownBox box;
  };
  const Refusal refusals[] = {
      {"1025", "8", Plain(HarmonicCountRangeText(1024))},
      {"12", "0", Plain(kPlaySpeedRangeText)},
      {"12", "1001", Plain(kPlaySpeedRangeText)},
      {"12", "быстро", Plain(kNotANumberText)},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.speed);
    study->EditPlayEnd->setText(QString::fromUtf8(r.end));
    study->EditPlaySpeed->setText(QString::fromUtf8(r.speed));
    study->ButPlay->click();
    EXPECT_FALSE(study->Playing());
    EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{r.box});
  }
}

// Pointing at harmonic n in the spectrum: its term An sin + Bn cos over the
// function on "Приближение", its coefficients in the status line; a click
// sums up to it. In the run's extension: the odd one's sine series too.
TEST_F(WindowSlider, PointedHarmonicIsDrawnAndAClickSetsM) {
  TConvergenceForm* study = Study(4097);
  const TDTF03& dtf = *form->State().Dtf;
  TStudyPlot* s = study->GraphS();
  TStudyPlot* a = study->GraphA();
  study->resize(760, 720);
  study->PageControlS->setCurrentIndex(0);
  QCoreApplication::processEvents();
  s->replot();
  const int n = 3;
  const QPoint at(static_cast<int>(std::lround(s->xAxis->coordToPixel(n))),
                  static_cast<int>(
                      std::lround(s->yAxis->coordToPixel(static_cast<double>(dtf.Record(n)->Cn)))));
  QTest::mouseMove(s, at);
  const TDTF03::TCoeffRow c = dtf.Coefficients(n);
  const QLocale comma(QLocale::Russian);
  const auto number = [&](long double v) {
    return comma.toString(static_cast<double>(v), 'g', 6).toStdString();
  };
  EXPECT_EQ(study->LabelCursor->text().toStdString(),
            "n = 3;  An = " + number(c.A) + ";  Bn = " + number(c.B) + ";  Cn = " + number(c.C) +
                ";  Pn = " + number(c.P));
  ASSERT_EQ(Legend(a).back(), "Гармоника n = 3");
  const QCPGraphDataContainer& term = *a->graph(a->graphCount() - 1)->data();
  ASSERT_GT(term.size(), 1000);
  for (const int i : {0, 700, term.size() - 1}) {
    const double x = term.at(i)->key;
    // Omega = 1 on [-pi, pi].
    EXPECT_NEAR(
        term.at(i)->value,
        static_cast<double>(c.A) * std::sin(3 * x) + static_cast<double>(c.B) * std::cos(3 * x),
        1e-12)
        << x;
  }
  QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, at);
  study->FinishLive();
  EXPECT_EQ(study->ShownM(), 3);
  EXPECT_EQ(study->SliderHarmM->M(), 3);
  EXPECT_EQ(Text("EditHarmM"), "3");

  // The sine series of the odd extension about Xb: its term is measured from
  // Xb, with Omega = pi/(Xe - Xb).
  form->ExtOdd1->trigger();
  SetText("EditXB", "0");
  SetText("EditXE", "2");
  Click("SpButCalcDTF");
  form->FinishStudy();
  const TDTF03& odd = *form->State().Dtf;
  ASSERT_EQ(odd.Extension, TDTF03::TExtension::Odd);
  const TDTF03::TCoeffRow k = odd.Coefficients(5);
  for (const long double x : {0.0L, 0.3L, 1.7L, 2.0L})
    EXPECT_NEAR(static_cast<double>(HarmonicTerm(odd, 5, x)),
                static_cast<double>(k.A * sinl(5 * (kPi / 2) * x)), 1e-15)
        << static_cast<double>(x);
}

// Ctrl+Plus, Ctrl+Minus and Ctrl+0: the window's text, the graphs' text,
// lines and markers larger, smaller, as made.
TEST_F(WindowSlider, ProjectorSizeKeys) {
  TConvergenceForm* study = Study(257);
  study->show();
  QCoreApplication::processEvents();
  const double text = study->font().pointSizeF();
  const double tick = study->GraphA()->xAxis->tickLabelFont().pointSizeF();
  const double pen = study->GraphA()->graph(1)->pen().widthF();
  QTest::keyClick(study, Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(study->ZoomScale(), 1.25);
  QTest::keyClick(study, Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(study->ZoomScale(), 1.5);
  EXPECT_DOUBLE_EQ(study->font().pointSizeF(), text * 1.5);
  EXPECT_DOUBLE_EQ(study->GraphA()->xAxis->tickLabelFont().pointSizeF(), tick * 1.5);
  EXPECT_DOUBLE_EQ(study->GraphA()->graph(1)->pen().widthF(), pen * 1.5);
  EXPECT_DOUBLE_EQ(study->GraphS()->legend->font().pointSizeF(), tick * 1.5);
  QTest::keyClick(study, Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(study->ZoomScale(), 1);
  EXPECT_DOUBLE_EQ(study->GraphA()->graph(1)->pen().widthF(), pen);
  QTest::keyClick(study, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(study->ZoomScale(), 0.8);
  // The size stays when the graphs are drawn again.
  study->SlideTo(7);
  study->FinishLive();
  EXPECT_DOUBLE_EQ(study->GraphA()->graph(1)->pen().widthF(), pen * 0.8);
  for (int i = 0; i < 10; ++i) QTest::keyClick(study, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(study->ZoomScale(), 0.8);  // the smallest
}

}  // namespace
