/*
 * Computes how a Fourier series approaches a tabulated function and shows it in three graphs:
 * spectrum, convergence and approximation. MakeStudyView does the full study without touching a
 * widget, and Show displays its result. The slider, the play and a click on the spectrum all go
 * through SlideTo and RequestLive, which compute one M through live_ and end in ShowLive. These
 * need a snapshot from SetSnapshot and do nothing without it. shown_, shownM_, liveShown_ and
 * stale_ record which picture is up, and the drawing methods read them, so they are set before any
 * drawing.
 */
#include "convergenceform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <span>

#include "base/progress.h"
#include "controls.h"
#include "core/appstate.h"
#include "core/liveseries.h"
#include "core/overshoot.h"
#include "core/study.h"
#include "numtext/numtext.h"
#include "qtedit.h"
#include "dtf/summation.h"
#include "glyphs.h"
#include "graph/studyplot.h"

using namespace fa::base;
using namespace fa::core;
using namespace fa::dtf;
using namespace fa::graph;

namespace fa::window {

namespace {

// The order is that of the items in CmbBoxSummation, and Summation() turns the box's index back
// into an entry here. The bound 4 there is the length of this list.
constexpr TSummation kMethods[] = {TSummation::Partial, TSummation::Fejer, TSummation::Lanczos,
                                   TSummation::Hann};

const QColor kFunctionPen(0, 0, 0);
const QColor kPartialPen(0, 100, 0);
const QColor kMethodPen(200, 0, 0);
const QColor kEMaxPen(0, 100, 0);
const QColor kERmsPen(0, 0, 160);
const QColor kMethodEMaxPen(200, 0, 0);
const QColor kMethodERmsPen(200, 120, 0);
// The two error colours are light tints of the green and red of the series, so an error line can
// be matched with its sum.
const QColor kPartialErrorPen(120, 170, 120);
const QColor kMethodErrorPen(230, 150, 150);
const QColor kInSumPen(200, 0, 0);
const QColor kTermPen(0, 90, 220);

// The steps of the window's size for a projector (Ctrl+Plus, Ctrl+Minus).
constexpr double kZoomScales[] = {0.8, 1, 1.25, 1.5, 1.75, 2, 2.5, 3};
constexpr int kZoomOrigin = 1;  // the index of 1
// The play's end by default: the first harmonics, where a sum changes most.
constexpr std::int32_t kPlayEnd = 64;
constexpr double kPlaySpeed = 8;  // harmonics a second
// At this speed one tick of 4 ms spans 1000 * 0.004 = 4 harmonics, so the play passes over some M;
// up to 250 a second a tick spans one at most.
constexpr Extended kPlaySpeedTop = 1000;
// ms between the play's looks at its clock: well under a step at the top
// speed of a smooth play (64 a second), so that no M is passed over while
// the series keeps up.
constexpr int kPlayTick = 4;
// A harmonic's term is drawn at so many points a period at least.
constexpr std::int64_t kTermPointsPerPeriod = 16;
// The least number of points for a term, and also the upper limit when the table is shorter than
// this.
constexpr std::int64_t kTermPoints = 4097;
// Tables longer than this are drawn first from about kPreviewPoints of their
// points as the slider moves (a step in a few hundredths of a second), then
// exactly.
constexpr std::size_t kPreviewAbove = 262145;
constexpr std::size_t kPreviewPoints = 16384;

double D(Extended v) { return static_cast<double>(v); }

TPlotData MakeData(std::size_t) { return TPlotData::create(); }

// Splits the rows into two curves over M. New containers are made rather than old ones refilled,
// because curves are shared between views and one already on a graph must not change.
void RowsData(const std::vector<TConvergenceRow>& rows, TPlotData& eMax, TPlotData& eRms) {
  QVector<QCPGraphData> a, b;
  a.reserve(static_cast<qsizetype>(rows.size()));
  b.reserve(static_cast<qsizetype>(rows.size()));
  for (const TConvergenceRow& r : rows) {
    a.push_back({static_cast<double>(r.M), D(r.EMax)});
    b.push_back({static_cast<double>(r.M), D(r.ERms)});
  }
  eMax = MakeData(0);
  eRms = MakeData(0);
  // The flag tells the container that the points are already sorted by key, so the rows have to
  // come in ascending M.
  eMax->set(a, true);
  eRms->set(b, true);
}

// An empty series gives null, not an empty curve; DrawApproximation tests the error curves for
// null before adding them. The points must be in ascending X, since they are passed on as already
// sorted.
TPlotData SeriesData(const TGraphArr& series) {
  if (series.size() == 0) return nullptr;
  QVector<QCPGraphData> points;
  points.reserve(static_cast<qsizetype>(series.size()));
  for (std::size_t i = 0; i < series.size(); ++i)
    points.push_back({D(series[i].X), D(series[i].Y)});
  TPlotData data = MakeData(0);
  data->set(points, true);
  return data;
}

// The series truncated after m and summed by method at the grid's points,
// and its error.
// The overshoot lines of a series at the tabulated points (an empty line
// before a block that follows another).
void AddOvershoot(std::vector<std::string>& lines, const TD1ArrT& func, const TGraphArr& series,
                  std::int32_t m, TSummation method, TDTF03::TExtension extension) {
  const TOvershoot o =
      ComputeOvershoot(std::span(func.data(), func.size()), std::span(series.data(), series.size()),
                       m, method, extension);
  // Nothing is added for an overshoot that was not computed, not even the separating empty line.
  // If no block is added at all, ShowOvershoot gets an empty list and hides its pane.
  if (!o.Computed) return;
  if (!lines.empty()) lines.emplace_back();
  for (std::string& line : OvershootLines(o)) lines.push_back(std::move(line));
}

// Sums the series up to harmonic m by the given method at the table's points and returns the sum
// and its error as curves. The tables are const, but the engine is reached through a pointer and
// its Progress is changed, so no other thread may use the same tables meanwhile.
std::pair<TPlotData, TPlotData> Series(const TRunTables& s, std::int32_t m, TSummation method,
                                       TProgress* progress,
                                       std::vector<std::string>* overshoot = nullptr) {
  TGraphArr approx, error;
  TDTF03& dtf = *s.Dtf;
  // Takes the hook off the engine on every way out. A cancelled computation leaves by an
  // exception, and the engine would otherwise keep a pointer to a progress that may be gone before
  // the next use.
  struct TReporting {
    TDTF03& dtf;
    ~TReporting() { dtf.Progress = nullptr; }
  } reporting{dtf};
  dtf.Progress = progress;
  SeriesAndError(dtf, s.FuncTab, approx, error, m, method);
  if (progress) progress->Check();
  if (overshoot) AddOvershoot(*overshoot, s.FuncTab, approx, m, method, dtf.Extension);
  return {SeriesData(approx), SeriesData(error)};
}

QString Q(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// The status line for one pass of a study. With Index 2 and Count 3 the text ends in "(2 из 3)"; a
// study of a single pass gets no count.
std::string StudyPassText(const TStudyStatus::TStage& stage, std::int32_t m, TSummation method) {
  std::string text;
  switch (stage.Pass) {
    case TStudyPass::Partial: text = "Сходимость ряда: частичные суммы"; break;
    case TStudyPass::Method: text = std::string("Сходимость ряда: ") + SummationName(method); break;
    case TStudyPass::Series: text = "Сумма ряда при M = " + std::to_string(m); break;
  }
  if (stage.Count > 1)
    text += " (" + std::to_string(stage.Index) + " из " + std::to_string(stage.Count) + ")";
  return text;
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity): still to be split.
TStudyView MakeStudyView(const TRunTables& s, bool seriesReady, TProgress* progress, std::int32_t m,
                         TSummation method, const TStudyView* sameRun, TStudyStatus* status) {
  TStudyView view;
  // Tested before the engine is touched: without a finished series s.Dtf may be null. The view
  // goes back with Ready unset, and Show then clears the window.
  if (!seriesReady) return view;
  view.NHarm = s.Dtf->NHarm;
  view.M = m;
  view.Method = method;
  // The spectrum, the table and the errors of the partial sums depend on the run alone, not on m
  // or method. A ready view of the same run therefore saves this pass.
  const bool partialPass = !(sameRun && sameRun->Ready);
  // A first study with a summation method has 1 + 1 + 1 = 3 passes, a change of method on the same
  // run 0 + 1 + 1 = 2, and a new M with partial sums just 1.
  const int passes = (partialPass ? 1 : 0) + (method != TSummation::Partial ? 1 : 0) + 1;
  int pass = 0;
  // Each pass starts its bar from nothing, whatever comes before its own count.
  const auto enter = [&](TStudyPass p) {
    if (status) status->Set({p, ++pass, passes});
    if (progress) progress->Enter(TRunStage::Study, 0);
  };
  if (!partialPass) {
    // The curves and rows are shared with the earlier view, not copied, so neither view may alter
    // them afterwards.
    view.Spectrum = sameRun->Spectrum;
    view.EMax = sameRun->EMax;
    view.ERms = sameRun->ERms;
    view.Function = sameRun->Function;
    view.Rows = sameRun->Rows;
    view.Decay = sameRun->Decay;
  } else {
    enter(TStudyPass::Partial);
    TStudyOutcome study = StudyRun(s, true, progress);
    RowsData(study.Rows, view.EMax, view.ERms);
    QVector<QCPGraphData> amplitudes;
    amplitudes.reserve(view.NHarm + 1);
    for (std::int32_t n = 0; n <= view.NHarm; ++n) {
      // The vertical axis is logarithmic and has no place for zero, so harmonics without a record
      // or with zero amplitude are left out. The curve may thus have fewer than NHarm + 1 points.
      const THarmonic* r = s.Dtf->Record(n);
      if (r != nullptr && r->Cn > 0) amplitudes.push_back({static_cast<double>(n), D(r->Cn)});
    }
    view.Spectrum = MakeData(0);
    view.Spectrum->set(amplitudes, true);
    QVector<QCPGraphData> points;
    points.reserve(static_cast<qsizetype>(s.FuncTab.size()));
    for (const TGraphPoint& p : s.FuncTab) points.push_back({D(p.X), D(p.Y)});
    view.Function = MakeData(0);
    view.Function->set(points, true);
    // The rows are moved out here, so RowsData has to have read them before.
    view.Rows = std::make_shared<const std::vector<TConvergenceRow>>(std::move(study.Rows));
    view.Decay = study.Decay;
  }
  if (method != TSummation::Partial) {
    enter(TStudyPass::Method);
    view.MethodRows = StudyConvergence(s, true, progress, method);
    RowsData(view.MethodRows, view.MethodEMax, view.MethodERms);
  }
  enter(TStudyPass::Series);
  // Each series reports its grid's points as it goes (on some paths a few
  // short of them): once it is done, its share is full.
  const std::uint64_t points = s.FuncTab.size();
  const std::uint64_t total = points * (method != TSummation::Partial ? 2 : 1);
  // enter() has just started the stage with no count; now that the number of points is known, it
  // is started again with the total. A table of 1001 points gives 1001 for partial sums and 2002
  // with a method.
  if (progress) progress->Enter(TRunStage::Study, total);
  // Tops the bar up to a given count. If the first of two series over 1001 points reported 999,
  // the fraction is 999 / 2002, done comes back as 999 and the remaining 2 are stepped. Rounding
  // is needed because the count is recovered from a fraction.
  const auto filled = [&](std::uint64_t upTo) {
    if (!progress) return;
    const auto done = static_cast<std::uint64_t>(
        std::llround(progress->StageFraction() * static_cast<double>(total)));
    if (done < upTo) progress->Step(upTo - done);
  };
  // The partial sum is computed whatever the method, as the graph shows it for comparison; its
  // overshoot block therefore comes first in the list.
  std::tie(view.PartialSeries, view.PartialError) =
      Series(s, m, TSummation::Partial, progress, &view.Overshoot);
  filled(points);
  if (method != TSummation::Partial) {
    std::tie(view.MethodSeries, view.MethodError) = Series(s, m, method, progress, &view.Overshoot);
    filled(total);
  }
  // Set last: a view becomes Ready when every pass has ended, and a cancelled study leaves by an
  // exception before this.
  view.Ready = true;
  return view;
}

// Turns computed series into curves, for the preview and the exact series alike. With partial sums
// the method's curves stay null. The overshoot lines are not filled in here; MakeLiveView adds
// them.
TLiveView LiveViewOf(const TLiveSeries& live) {
  TLiveView view;
  view.M = live.M;
  view.Method = live.Method;
  const TSummation method = live.Method;
  view.PartialSeries = SeriesData(live.Partial);
  view.PartialError = SeriesData(live.PartialError);
  if (method != TSummation::Partial) {
    view.MethodSeries = SeriesData(live.Summed);
    view.MethodError = SeriesData(live.SummedError);
  }
  return view;
}

// The exact counterpart of the preview: the series at every point of the table, with the overshoot
// of the partial sum and, for another method, of its sum after it.
TLiveView MakeLiveView(TSeriesSnapshot& snapshot, std::int32_t m, TSummation method,
                       TProgress* progress) {
  const TLiveSeries live = LiveSeries(snapshot, m, method, progress);
  TLiveView view = LiveViewOf(live);
  const TDTF03::TExtension extension = snapshot.Dtf.Extension;
  AddOvershoot(view.Overshoot, snapshot.FuncTab, live.Partial, m, TSummation::Partial, extension);
  if (method != TSummation::Partial)
    AddOvershoot(view.Overshoot, snapshot.FuncTab, live.Summed, m, method, extension);
  return view;
}

// --- the slider ---

THarmonicSlider::THarmonicSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setObjectName(QStringLiteral("SliderHarmM"));
  setRange(0, 0);
  setFocusPolicy(Qt::StrongFocus);
  // valueChanged also comes when the program sets the value or range. setting_ lets only the
  // user's moves through to Moved, so SetM and SetTop do not report back.
  connect(this, &QSlider::valueChanged, this, [this](int position) {
    if (!setting_) Moved(MOf(position, top_));
  });
}

// Maps M to a slider position: one position per harmonic up to kLinearTop, then logarithmic, where
// each further kLinearTop positions multiply M by e. For a top of about kLinearTop * e * e the
// range ends near 3 * kLinearTop, so a long series still fits on the slider.
int THarmonicSlider::PositionOf(std::int32_t m, std::int32_t top) {
  m = std::clamp(m, 0, std::max(top, 0));
  if (top <= kLinearTop || m <= kLinearTop) return m;
  const double last = kLinearTop + std::ceil(kLinearTop * std::log(double(top) / kLinearTop));
  const double p = kLinearTop + std::round(kLinearTop * std::log(double(m) / kLinearTop));
  // The last position stands for top and nothing else; a rounded neighbour is held one position
  // below it. Dragging to the end thus gives the full sum exactly.
  return static_cast<int>(m == top ? last : std::min(p, last - 1));
}

// The inverse of PositionOf, as far as there is one: in the logarithmic part several M share a
// position, so going to a position and back may change M. That is why the slider keeps the exact
// value in m_ and does not derive it from its position.
std::int32_t THarmonicSlider::MOf(int position, std::int32_t top) {
  top = std::max(top, 0);
  if (top <= kLinearTop || position <= kLinearTop) return std::clamp(position, 0, top);
  const int last = PositionOf(top, top);
  if (position >= last) return top;
  const double m = std::round(kLinearTop * std::exp(double(position - kLinearTop) / kLinearTop));
  return static_cast<std::int32_t>(std::min(m, double(top)));
}

// Sets the number of harmonics and returns the slider to M = 0, so callers set M afterwards.
// Changing the range can move the value, hence the guard; the old guard value is restored rather
// than cleared, so that a call made under another guard leaves it in force.
void THarmonicSlider::SetTop(std::int32_t top) {
  top_ = std::max(top, 0);
  const bool was = setting_;
  setting_ = true;
  const int last = PositionOf(top_, top_);
  setRange(0, last);
  setSingleStep(1);
  setPageStep(std::max(1, last / 10));
  setting_ = was;
  SetM(0);
}

// Moves the handle without calling OnM. Code that wants the picture to follow calls SlideTo as
// well.
void THarmonicSlider::SetM(std::int32_t m) {
  m_ = std::clamp(m, 0, top_);
  const bool was = setting_;
  setting_ = true;
  setValue(PositionOf(m_, top_));
  setting_ = was;
}

// The path of the user's moves, by mouse or key. SetM puts the handle at the position belonging to
// m, and OnM is called once, and not at all when m is already the value.
void THarmonicSlider::Moved(std::int32_t m) {
  if (m == m_) return;
  SetM(m);
  if (OnM) OnM(m_);
}

// Keys step in harmonics, not in positions: in the logarithmic part one position covers several
// harmonics, and the base class would jump over them.
void THarmonicSlider::keyPressEvent(QKeyEvent* e) {
  // A page is a tenth of the series, but one at least: 50 harmonics for a top of 500, 1 for a top
  // of 7.
  const std::int32_t page = std::max(1, top_ / 10);
  std::int32_t m = m_;
  switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: m = m_ - 1; break;
    case Qt::Key_Right:
    case Qt::Key_Up: m = m_ + 1; break;
    case Qt::Key_PageUp: m = m_ + page; break;
    case Qt::Key_PageDown: m = m_ - page; break;
    case Qt::Key_Home: m = 0; break;
    case Qt::Key_End: m = top_; break;
    default: QSlider::keyPressEvent(e); return;
  }
  e->accept();
  // At the ends the clamp gives the old value back, for example 0 for Left at 0, and Moved then
  // does nothing.
  Moved(std::clamp(m, 0, top_));
}

// --- the window ---

TConvergenceForm::TConvergenceForm(QWidget* parent, IDialogs& dialogs)
    : QWidget(parent, Qt::Window), dialogs_(dialogs) {
  setObjectName(QStringLiteral("FormConvergence"));
  setWindowTitle(Q(kConvergenceFormCaption));
  setFont(WindowFont(8));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);
  PageControlS = Make<QTabWidget>(this, "PageControlS");
  outer->addWidget(PageControlS, 1);
  TabSheetS1 = Make<QWidget>(nullptr, "TabSheetS1");
  TabSheetS2 = Make<QWidget>(nullptr, "TabSheetS2");
  TabSheetS3 = Make<QWidget>(nullptr, "TabSheetS3");
  PageControlS->addTab(TabSheetS1, QStringLiteral("Спектр"));
  PageControlS->addTab(TabSheetS2, QStringLiteral("Сходимость"));
  PageControlS->addTab(TabSheetS3, QStringLiteral("Приближение"));

  // A tab: its text, the switch of the horizontal scale, the save button, and
  // the graph in its panel.
  const auto tab = [](QWidget* sheet, QLabel*& label, const char* labelName, const char* text,
                      QCheckBox** logBox, const char* logName, QToolButton*& save,
                      const char* saveName, const char* hint, QFrame*& panel, const char* panelName,
                      TStudyPlot*& plot, const char* plotName, bool integerKeys, bool logValues) {
    // Builds one tab and fills in the members passed by reference. The third tab passes a null
    // logBox and gets no switch for the scale.
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    label = Make<QLabel>(sheet, labelName);
    label->setWordWrap(true);
    label->setText(Q(text));
    top->addWidget(label, 1);
    if (logBox) {
      *logBox = Make<QCheckBox>(sheet, logName);
      (*logBox)->setText(QStringLiteral("Логарифмическая шкала по горизонтали"));
      top->addWidget(*logBox);
    }
    save = MakeSpeedButton(sheet, saveName, 0, 0, 24, 22, TGlyph::Floppy, hint);
    top->addWidget(save);
    column->addLayout(top);
    panel = Make<QFrame>(sheet, panelName);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(0, 0, 0, 0);
    plot = new TStudyPlot(panel, plotName, integerKeys, logValues);
    inner->addWidget(plot);
    column->addWidget(panel, 1);
  };
  tab(TabSheetS1, LabelS1, "LabelS1",
      "Амплитуды гармоник Cn ряда Фурье, n = 0 .. NHarm (нулевые амплитуды не показаны), по "
      "вертикали логарифмическая шкала. Степенной спад Cn ~ n^(-p) в двойной логарифмической "
      "шкале — прямая.",
      &CheckBoxLogS, "CheckBoxLogS", SpButSaveSpectrum, "SpButSaveSpectrum",
      "Сохранить график спектра в файл (PNG, JPEG, SVG, PDF)", PanelS, "PanelS", plotS_, "GraphS",
      true, true);
  tab(TabSheetS2, LabelS2, "LabelS2",
      "Наибольшая (Emax) и среднеквадратичная (Erms) ошибка ряда, усеченного после гармоники M, "
      "по вертикали логарифмическая шкала; для выбранного способа суммирования — его кривые.",
      &CheckBoxLogC, "CheckBoxLogC", SpButSaveConvergence, "SpButSaveConvergence",
      "Сохранить график сходимости в файл (PNG, JPEG, SVG, PDF)", PanelC, "PanelC", plotC_,
      "GraphC", true, true);
  tab(TabSheetS3, LabelS3, "LabelS3",
      "Табличная функция, ряд, усеченный после гармоники M (частичная сумма), и ряд с выбранным "
      "суммированием. Колесо мыши или прямоугольник — увеличение, двойной щелчок — весь график.",
      nullptr, nullptr, SpButSaveApprox, "SpButSaveApprox",
      "Сохранить график приближения в файл (PNG, JPEG, SVG, PDF)", PanelA, "PanelA", plotA_,
      "GraphA", false, false);
  // The overshoot numbers of the M shown, under the graph: scrolled in a
  // pane of their own, which a splitter sizes against the graph (a fifth of
  // the height to begin with), so that large text leaves the graph in sight.
  auto* column = static_cast<QVBoxLayout*>(TabSheetS3->layout());
  auto* split = Make<QSplitter>(TabSheetS3, "SplitterA");
  split->setOrientation(Qt::Vertical);
  split->setChildrenCollapsible(false);
  // tab() has put the panel straight into the column; it is taken out so that the splitter can
  // hold it together with the text.
  column->removeWidget(PanelA);
  // The graph goes in before the text: the stretch factors below go by index, 0 for the graph with
  // four parts and 1 for the text with one.
  split->addWidget(PanelA);
  ScrollOvershoot = Make<QScrollArea>(split, "ScrollOvershoot");
  ScrollOvershoot->setWidgetResizable(true);
  ScrollOvershoot->setFrameShape(QFrame::NoFrame);
  LabelOvershoot = Make<QLabel>(ScrollOvershoot, "LabelOvershoot");
  LabelOvershoot->setTextFormat(Qt::PlainText);
  LabelOvershoot->setWordWrap(true);  // long lines do not widen the window
  LabelOvershoot->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelOvershoot->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ScrollOvershoot->setWidget(LabelOvershoot);
  split->addWidget(ScrollOvershoot);
  split->setStretchFactor(0, 4);
  split->setStretchFactor(1, 1);
  ScrollOvershoot->setVisible(false);
  column->addWidget(split, 1);
  plotA_->SetRightAxisName(QStringLiteral("Ошибка"));
  plotS_->SetAxisNames(QStringLiteral("n"), QStringLiteral("Cn"));
  plotC_->SetAxisNames(QStringLiteral("M"), QStringLiteral("Emax, Erms"));
  plotA_->SetAxisNames(QStringLiteral("X"), QStringLiteral("Y"));
  plotS_->SetCurvesNameValues(true);  // "n = 11;  Cn = 0,115742"
  plotC_->SetCurvesNameValues(true);  // "M = 12;  Emax = 0,0875"
  // Log-log by default: a power law is a straight line.
  for (auto [box, plot] : {std::pair{CheckBoxLogS, plotS_}, std::pair{CheckBoxLogC, plotC_}}) {
    // Checked before the connection exists, so no toggled signal reaches the plot and the scale is
    // set directly on the next line.
    box->setChecked(true);
    plot->SetLogKeys(true);
    TStudyPlot* p = plot;
    connect(box, &QCheckBox::toggled, p, [p](bool on) { p->SetLogKeys(on); });
  }

  auto* controls = new QHBoxLayout;
  LabelM = Make<QLabel>(this, "LabelM");
  LabelM->setText(QStringLiteral("Число гармоник M"));
  EditHarmM = MakeEdit(this, "EditHarmM", 0, 0, 80, 21, QString());
  EditHarmM->setFixedWidth(80);
  LabelSummation = Make<QLabel>(this, "LabelSummation");
  LabelSummation->setText(QStringLiteral("Суммирование"));
  CmbBoxSummation = Make<QComboBox>(this, "CmbBoxSummation");
  for (const TSummation m : kMethods) CmbBoxSummation->addItem(Q(SummationName(m)));
  ButApplyM = Make<QPushButton>(this, "ButApplyM");
  ButApplyM->setText(QStringLiteral("Применить"));
  SliderHarmM = new THarmonicSlider(this);
  // Disabled until SetSnapshot supplies data to sum from; the same holds for the play button.
  SliderHarmM->setEnabled(false);
  SliderHarmM->setMinimumWidth(160);
  SliderHarmM->setToolTip(QStringLiteral(
      "Число гармоник M: график «Приближение» следует за ползунком; «Применить» — в журнал"));
  SliderHarmM->OnM = [this](std::int32_t m) { SlideTo(m); };
  controls->addWidget(LabelM);
  controls->addWidget(EditHarmM);
  controls->addWidget(SliderHarmM, 1);
  controls->addSpacing(12);
  controls->addWidget(LabelSummation);
  controls->addWidget(CmbBoxSummation);
  controls->addWidget(ButApplyM);
  outer->addLayout(controls);

  // The play: M from the slider's value up to the end, so many a second.
  auto* play = new QHBoxLayout;
  ButPlay = Make<QPushButton>(this, "ButPlay");
  ButPlay->setAutoDefault(false);
  ButPlay->setEnabled(false);
  SetPlayButton(false);
  LabelPlayEnd = Make<QLabel>(this, "LabelPlayEnd");
  LabelPlayEnd->setText(QStringLiteral("до M ="));
  EditPlayEnd = MakeEdit(this, "EditPlayEnd", 0, 0, 80, 21, QString());
  EditPlayEnd->setFixedWidth(80);
  LabelPlaySpeed = Make<QLabel>(this, "LabelPlaySpeed");
  LabelPlaySpeed->setText(QStringLiteral("гармоник в секунду"));
  EditPlaySpeed = MakeEdit(this, "EditPlaySpeed", 0, 0, 60, 21, QString::number(kPlaySpeed));
  EditPlaySpeed->setFixedWidth(60);
  play->addWidget(ButPlay);
  play->addWidget(LabelPlayEnd);
  play->addWidget(EditPlayEnd);
  play->addSpacing(12);
  play->addWidget(EditPlaySpeed);
  play->addWidget(LabelPlaySpeed);
  play->addStretch(1);
  outer->addLayout(play);
  playTimer_ = new QTimer(this);
  playTimer_->setInterval(kPlayTick);
  playTimer_->setTimerType(Qt::PreciseTimer);
  connect(playTimer_, &QTimer::timeout, this, [this] { PlayStep(); });
  connect(ButPlay, &QPushButton::clicked, this, [this] {
    if (Playing())
      StopPlay();
    else
      StartPlay();
  });
  // ShowLive draws just the graph in sight, so the other one is brought up to date when its tab is
  // opened.
  connect(PageControlS, &QTabWidget::currentChanged, this, [this] { DrawStale(); });
  // Another method redraws the slider's series with it.
  connect(CmbBoxSummation, &QComboBox::currentIndexChanged, this, [this] {
    // The study's own picture keeps the method it was made with. The redraw goes by shownM_, the M
    // of the picture, which may lag behind the slider.
    if (liveShown_) RequestLive(shownM_);
  });

  LabelDecay = Make<QLabel>(this, "LabelDecay");
  LabelDecay->setWordWrap(true);
  LabelDecay->setTextFormat(Qt::PlainText);
  LabelDecay->setTextInteractionFlags(Qt::TextSelectableByMouse);
  outer->addWidget(LabelDecay);

  auto* status = new QHBoxLayout;
  LabelCursor = Make<QLabel>(this, "LabelCursor");
  LabelCursor->setMinimumWidth(300);
  LabelStudy = Make<QLabel>(this, "LabelStudy");
  BarStudy = Make<QProgressBar>(this, "BarStudy");
  // In thousandths: timerEvent multiplies the stage's fraction by 1000.
  BarStudy->setRange(0, 1000);
  BarStudy->setMaximumWidth(200);
  ButCancelStudy = Make<QPushButton>(this, "ButCancelStudy");
  ButCancelStudy->setText(QStringLiteral("Отмена"));
  ButCancelStudy->setAutoDefault(false);
  status->addWidget(LabelCursor, 1);
  status->addWidget(LabelStudy);
  status->addWidget(BarStudy);
  status->addWidget(ButCancelStudy);
  outer->addLayout(status);
  // Hides the three progress widgets, so it has to come after they are made.
  ShowProgress(nullptr);

  for (TStudyPlot* p : {plotC_, plotA_})
    p->OnCursor = [this](const QString& text) { LabelCursor->setText(text); };
  // The spectrum points at a harmonic: its term and coefficients; a click
  // sums up to it.
  const auto harmonicAt = [this](const QPoint& pixel) -> std::optional<std::int32_t> {
    // The keys of the spectrum are whole harmonic numbers stored as doubles; rounding turns the
    // nearest one back into n.
    const std::optional<double> key = plotS_->NearestKey(pixel);
    if (!key) return std::nullopt;
    return static_cast<std::int32_t>(std::llround(*key));
  };
  plotS_->OnPointer = [this, harmonicAt](std::optional<QPoint> pixel) {
    if (!pixel) {
      LabelCursor->clear();
      return;
    }
    PointHarmonic(harmonicAt(*pixel));
  };
  plotS_->OnClick = [this, harmonicAt](const QPoint& pixel) {
    const std::optional<std::int32_t> n = harmonicAt(pixel);
    if (!n || !snapshot_) return;
    // SetM is silent, so SlideTo has to be called as well to compute the sum.
    SliderHarmM->SetM(*n);
    SlideTo(*n);
  };

  // For a projector: the text, lines and markers larger and smaller.
  const auto shortcut = [this](const QKeySequence& keys, int step) {
    auto* s = new QShortcut(keys, this);
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, [this, step] { Zoom(step); });
  };
  shortcut(QKeySequence::ZoomIn, 1);
  // On many keyboards plus is typed with Shift on the = key; this lets Ctrl with that key enlarge
  // without Shift.
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), 1);
  shortcut(QKeySequence::ZoomOut, -1);
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), 0);

  resize(760, 720);
}

TConvergenceForm::~TConvergenceForm() = default;

// Falls back to partial sums when the box has nothing selected.
TSummation TConvergenceForm::Summation() const {
  const int i = CmbBoxSummation->currentIndex();
  return i >= 0 && i < 4 ? kMethods[i] : TSummation::Partial;
}

void TConvergenceForm::Show(const TStudyView& view) {
  // The live request and the play are stopped first, so that neither goes on to replace the
  // study's picture with an older M.
  live_.Stop();
  StopPlay();
  pointed_.reset();
  liveShown_ = false;
  // Undoes the plain polylines that ShowLive turns on. The convergence graph is not in the list
  // because ShowLive leaves it alone.
  for (TStudyPlot* p : {plotS_, plotA_}) p->setPlottingHint(QCP::phFastPolylines, false);
  stale_ = {};
  if (!view.Ready) {
    for (TStudyPlot* p : {plotS_, plotC_, plotA_}) p->Clear();
    EditHarmM->clear();
    LabelDecay->clear();
    LabelOvershoot->clear();
    spectrum_ = function_ = nullptr;
    shown_ = TLiveView();
    // Without a study there is nothing to sum from: this also disables the slider and the play
    // button.
    SetSnapshot(nullptr);
    return;
  }
  EditHarmM->setText(QString::number(view.M));
  // SetTop returns the slider to 0, and the play's end gets its default, so both are done just for
  // a new series length or an empty end. A value typed by the user survives a new study of the
  // same length. The default is 20 for 20 harmonics and 64 for 500.
  if (SliderHarmM->Top() != view.NHarm || EditPlayEnd->text().isEmpty()) {
    SliderHarmM->SetTop(view.NHarm);
    EditPlayEnd->setText(QString::number(std::min(view.NHarm, kPlayEnd)));
  }
  SliderHarmM->SetM(view.M);
  spectrum_ = view.Spectrum;
  function_ = view.Function;
  shown_ = TLiveView();
  shown_.M = view.M;
  shown_.Method = view.Method;
  shown_.PartialSeries = view.PartialSeries;
  shown_.PartialError = view.PartialError;
  shown_.MethodSeries = view.MethodSeries;
  shown_.MethodError = view.MethodError;
  shownM_ = view.M;
  ShowOvershoot(view.Overshoot);
  // Reads shownM_ and the slider's top, both set above. The key range is not kept, since this may
  // be another run's spectrum.
  DrawSpectrum(false);
  std::vector<TPlotCurve> errors{{QStringLiteral("Emax"), kEMaxPen, view.EMax},
                                 {QStringLiteral("Erms"), kERmsPen, view.ERms}};
  const QString method = Q(SummationName(view.Method));
  if (view.Method != TSummation::Partial) {
    // Dashed: where the method's curve lies on the partial sums' one, both show.
    errors.push_back(
        {QStringLiteral("Emax, ") + method, kMethodEMaxPen, view.MethodEMax, Qt::DashLine});
    errors.push_back(
        {QStringLiteral("Erms, ") + method, kMethodERmsPen, view.MethodERms, Qt::DashLine});
  }
  plotC_->SetCurves(std::move(errors));
  // liveShown_ is false here, so the error curves on the right axis are left out of the study's
  // picture.
  DrawApproximation(false);
  QStringList lines;
  for (const std::string& line : DecayLines(view.Decay)) lines << QString::fromStdString(line);
  LabelDecay->setText(lines.join(QLatin1Char('\n')));
}

void TConvergenceForm::DrawSpectrum(bool keepKeys) {
  if (!spectrum_) return;
  std::vector<TPlotCurve> curves{{QStringLiteral("Cn"), kPartialPen, spectrum_}};
  // The harmonics in the sum, over the others (while some are not).
  const bool some = !spectrum_->isEmpty() && shownM_ < SliderHarmM->Top();
  // When M is at the top, every harmonic is in the sum and a second curve would just cover the
  // first.
  if (!some) {
    plotS_->SetCurves(std::move(curves), keepKeys);
    return;
  }
  // A copy, because spectrum_ is shared with the study's view and the points beyond M are removed
  // from it next.
  auto inSum = TPlotData::create();
  inSum->set(*spectrum_);
  // The half keeps the cut clear of the whole-numbered keys: for M = 12 it falls at 12.5, so 12
  // stays and 13 goes.
  inSum->removeAfter(shownM_ + 0.5);
  curves.push_back({QStringLiteral("Cn в сумме, n ≤ ") + QString::number(shownM_), kInSumPen, inSum,
                    Qt::SolidLine, true});
  plotS_->SetCurves(std::move(curves), keepKeys);
}

// Rebuilds the whole set of curves from function_, shown_ and pointed_. Errors appear only in the
// slider's pictures, the term only while a harmonic is remembered.
void TConvergenceForm::DrawApproximation(bool keepKeys) {
  const QString m = QStringLiteral(", M = ") + QString::number(shown_.M);
  const QString method = Q(SummationName(shown_.Method));
  const QString partial = Q(SummationName(TSummation::Partial));
  std::vector<TPlotCurve> series{
      {QStringLiteral("f(X)"), kFunctionPen, function_, Qt::SolidLine, true},
      {partial + m, kPartialPen, shown_.PartialSeries}};
  if (shown_.Method != TSummation::Partial)
    series.push_back({method + m, kMethodPen, shown_.MethodSeries});
  // While the slider moves, the errors on the axis at the right, in light
  // colours under the series.
  if (liveShown_ && shown_.PartialError)
    series.push_back({QStringLiteral("Ошибка: ") + partial.toLower(), kPartialErrorPen,
                      shown_.PartialError, Qt::SolidLine, false, true});
  if (liveShown_ && shown_.Method != TSummation::Partial && shown_.MethodError)
    series.push_back({QStringLiteral("Ошибка: ") + method, kMethodErrorPen, shown_.MethodError,
                      Qt::SolidLine, false, true});
  // The term of the harmonic pointed at in the spectrum, over the function.
  if (pointed_ && snapshot_) {
    const TDTF03& dtf = snapshot_->Dtf;
    // Harmonic 0 would need 16 * 1 + 1 = 17 points and gets the least, 4097. Harmonic 500 needs 16
    // * 501 + 1 = 8017 and gets them on a table of 10001 points, while on one of 2001 points the
    // limit is 4097.
    const std::int64_t count = std::clamp<std::int64_t>(
        kTermPointsPerPeriod * (*pointed_ + 1) + 1, kTermPoints,
        std::max<std::int64_t>(static_cast<std::int64_t>(snapshot_->FuncTab.size()), kTermPoints));
    QVector<QCPGraphData> points;
    points.reserve(static_cast<qsizetype>(count));
    // The term spans the same interval as the table; the engine's own ends serve when the table is
    // empty.
    const Extended xb = snapshot_->FuncTab.empty() ? dtf.XB : snapshot_->FuncTab.front().X;
    const Extended xe = snapshot_->FuncTab.empty() ? dtf.XE : snapshot_->FuncTab.back().X;
    for (std::int64_t j = 0; j < count; ++j) {
      // The last point takes xe itself, so rounding in the formula cannot make the curve end short
      // of the interval or beyond it.
      const Extended x = j == count - 1 ? xe
                                        : xb + (xe - xb) * static_cast<Extended>(j) /
                                                   static_cast<Extended>(count - 1);
      points.push_back({D(x), D(HarmonicTerm(dtf, *pointed_, x))});
    }
    auto term = TPlotData::create();
    term->set(points, true);
    series.push_back({QStringLiteral("Гармоника n = ") + QString::number(*pointed_), kTermPen, term,
                      Qt::SolidLine, true});
  }
  plotA_->SetCurves(std::move(series), keepKeys);
}

void TConvergenceForm::SetSnapshot(std::shared_ptr<TSeriesSnapshot> snapshot) {
  // Live work reads the old snapshot, so it is stopped before the change. Work still running holds
  // a reference of its own, taken in RequestLive.
  live_.Stop();
  snapshot_ = std::move(snapshot);
  SliderHarmM->setEnabled(static_cast<bool>(snapshot_));
  ButPlay->setEnabled(static_cast<bool>(snapshot_));
  if (!snapshot_) StopPlay();
}

// The common way to a new M for the slider, the play and a click on the spectrum. It updates the
// edit and asks for the sum but does not move the slider; that is the caller's part.
void TConvergenceForm::SlideTo(std::int32_t m) {
  if (!snapshot_) return;
  EditHarmM->setText(QString::number(m));
  RequestLive(m);
}

void TConvergenceForm::RequestLive(std::int32_t m, bool exact) {
  if (!snapshot_) return;
  // The work holds its own reference, because snapshot_ may be replaced while it runs. The method
  // is likewise read from the box here, before the work starts, and not inside it.
  const std::shared_ptr<TSeriesSnapshot> snapshot = snapshot_;
  const TSummation method = Summation();
  // A long table is drawn first from a fraction of its points, then exactly.
  const bool first = !exact && snapshot->FuncTab.size() > kPreviewAbove;
  struct TResult {
    TLiveView View;
    std::exception_ptr Failure;
  };
  // Shared by the work, which fills it, and the done, which reads it. A failure travels in it as
  // well, so the work itself never throws.
  auto result = std::make_shared<TResult>();
  live_.Request(
      this,
      [snapshot, m, method, result, first](TProgress& progress) {
        try {
          // A table of 262145 points is still summed exactly at once; from 262146 on the preview
          // comes first. A preview that yields no points falls through to the exact series below.
          if (first) {
            const TLiveSeries preview =
                PreviewSeries(*snapshot, m, method, kPreviewPoints, &progress);
            if (preview.Partial.size() > 0) {
              result->View = LiveViewOf(preview);
              // Tells the done below to ask for the exact series of the same M once the preview is
              // shown.
              result->View.Exact = false;
              return;
            }
          }
          result->View = MakeLiveView(*snapshot, m, method, &progress);
        } catch (...) {
          result->Failure = std::current_exception();
        }
      },
      [this, result, m] {
        if (!result->Failure) {
          ShowLive(result->View);
          if (!result->View.Exact) RequestLive(m, true);
          return;
        }
        // Rethrown to sort the failure by type. In either case the picture already shown stays.
        try {
          std::rethrow_exception(result->Failure);
        } catch (const ECancelled&) {
          // Taken over by a newer M.
        } catch (const std::exception& e) {
          // No box while the slider moves: the status line says it;
          // "Применить" at this M shows the box.
          LabelCursor->setText(QString::fromUtf8(e.what()));
        }
      },
      // The exact series of a long table gives way to the next step.
      exact && snapshot->FuncTab.size() > kPreviewAbove);
}

void TConvergenceForm::ShowOvershoot(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) text << QString::fromStdString(line);
  LabelOvershoot->setText(text.join(QLatin1Char('\n')));
  // Hidden when there is nothing to say, which leaves the whole height to the graph.
  ScrollOvershoot->setVisible(!lines.empty());
}

// One Finish is not enough for a long table: the done of the preview asks for the exact series,
// and live_ is pending again.
void TConvergenceForm::FinishLive() {
  while (live_.Pending()) live_.Finish();  // the first picture, then the exact one
}

void TConvergenceForm::ShowLive(const TLiveView& view) {
  // While the slider moves, the curves are drawn as plain polylines: a step
  // costs a fifth of the joined, antialiased lines, which the study's own
  // picture keeps.
  if (!liveShown_)
    for (TStudyPlot* p : {plotS_, plotA_}) p->setPlottingHint(QCP::phFastPolylines, true);
  // Set before drawing: DrawApproximation adds the error curves on the right axis when this is
  // true.
  liveShown_ = true;
  shown_ = view;
  shownM_ = view.M;
  // A first picture has no numbers of its own: the exact series brings them.
  if (view.Exact) ShowOvershoot(view.Overshoot);
  // The term of the harmonic pointed at goes away with the old picture; pointing at the spectrum
  // again brings it back.
  pointed_.reset();
  // Only the graph in sight is drawn at each step; the other one when its
  // tab comes up.
  stale_ = {true, true};
  DrawStale();
}

// Draws what is marked stale and in sight, and clears its mark. A hidden window has both graphs
// drawn at once, because showEvent does not draw and would bring up the old curves.
void TConvergenceForm::DrawStale() {
  QWidget* tab = PageControlS->currentWidget();
  if (stale_.Approximation && (tab == TabSheetS3 || !isVisible())) {
    stale_.Approximation = false;
    DrawApproximation(true);
  }
  if (stale_.Spectrum && (tab == TabSheetS1 || !isVisible())) {
    stale_.Spectrum = false;
    DrawSpectrum(true);
  }
}

// Shows the coefficients of harmonic n and puts its term on the approximation graph. With no
// harmonic just the text is cleared; pointed_ is kept, so the term stays until a new sum or study.
void TConvergenceForm::PointHarmonic(std::optional<std::int32_t> n) {
  if (!snapshot_ || !n) {
    LabelCursor->clear();
    return;
  }
  const TDTF03& dtf = snapshot_->Dtf;
  if (*n < 0 || *n > dtf.NHarm) return;
  const TDTF03::TCoeffRow c = dtf.Coefficients(*n);
  // The plot's locale, so that the numbers here are written like those on its axes.
  const QLocale& locale = plotS_->locale();
  const auto number = [&](Extended v) { return locale.toString(D(v), 'g', 6); };
  LabelCursor->setText(QStringLiteral("n = %1;  An = %2;  Bn = %3;  Cn = %4;  Pn = %5")
                           .arg(*n)
                           .arg(number(c.A), number(c.B), number(c.C), number(c.P)));
  // Moving the pointer within one harmonic refreshes the text but does not rebuild the curves.
  if (pointed_ == n) return;
  pointed_ = n;
  DrawApproximation(true);
}

bool TConvergenceForm::Playing() const { return playTimer_->isActive(); }

void TConvergenceForm::SetPlayButton(bool playing) {
  ButPlay->setText(playing ? QStringLiteral("Пауза") : QStringLiteral("Пуск"));
}

// Reads both edits before changing anything, so a refused value leaves the play as it was. Returns
// whether the play has started.
bool TConvergenceForm::StartPlay() {
  if (!snapshot_) return false;
  std::int32_t end = 0;
  TQtEdit endEdit(EditPlayEnd);
  if (!ReadHarmonicCount(endEdit, SliderHarmM->Top(), end, dialogs_)) return false;
  Extended speed = 0;
  TQtEdit speedEdit(EditPlaySpeed);
  if (!fa::numtext::ReadEditFloat(speedEdit, speed, dialogs_)) return false;
  // Zero is refused and 1000 accepted. Written as a negated range so that a NaN, for which every
  // comparison is false, is refused too.
  if (!(speed > 0 && speed <= kPlaySpeedTop)) {
    dialogs_.Message(MsgKind::Plain, kPlaySpeedRangeText);
    return false;
  }
  playEnd_ = end;
  playSpeed_ = static_cast<double>(speed);
  // From the value shown, or from the start once it stands at the end.
  playFrom_ = SliderHarmM->M() < end ? SliderHarmM->M() : 0;
  if (playFrom_ != SliderHarmM->M()) {
    SliderHarmM->SetM(playFrom_);
    SlideTo(playFrom_);
  }
  playClock_.start();
  playTimer_->start();
  SetPlayButton(true);
  return true;
}

// The slider stays where it is, so the next StartPlay goes on from there.
void TConvergenceForm::StopPlay() {
  if (!playTimer_) return;
  playTimer_->stop();
  SetPlayButton(false);
}

// Takes M from the time elapsed, not from a count of ticks, so a slow step makes the play skip
// harmonics instead of falling behind. From 0 at 8 a second, 1.3 s gives floor(10.4) = 10. If the
// user drags the slider meanwhile, the next step returns it to the clock's M.
void TConvergenceForm::PlayStep() {
  const double seconds = static_cast<double>(playClock_.nsecsElapsed()) * 1e-9;
  // The minimum is taken in double, before the conversion, so a long elapsed time cannot overflow
  // the integer.
  const auto m = static_cast<std::int32_t>(
      std::min<double>(playEnd_, playFrom_ + std::floor(seconds * playSpeed_)));
  // At 8 harmonics a second an M lasts 125 ms, about 31 ticks, and must be requested just once.
  if (m != SliderHarmM->M()) {
    SliderHarmM->SetM(m);
    SlideTo(m);
  }
  // Comes after the request, so the last M is still shown.
  if (m >= playEnd_) StopPlay();
}

double TConvergenceForm::ZoomScale() const { return kZoomScales[kZoomOrigin + zoom_]; }

void TConvergenceForm::Zoom(int step) {
  // Eight scales with the origin at index 1 give top = 8 - 1 - 1 = 6, so zoom_ runs from -1 (0.8)
  // to 6 (3) and stays a valid index for ZoomScale.
  constexpr int top = static_cast<int>(std::size(kZoomScales)) - 1 - kZoomOrigin;
  zoom_ = step == 0 ? 0 : std::clamp(zoom_ + step, -kZoomOrigin, top);
  const double scale = ZoomScale();
  // Starts from the base font each time; scaling the current font would multiply the steps
  // together.
  QFont font = WindowFont(8);
  font.setPointSizeF(font.pointSizeF() * scale);
  setFont(font);
  // The fixed widths would cut off larger text, so they grow with it: at 1.25, 80 becomes 100 and
  // 60 becomes 75.
  const auto width = [scale](int w) { return static_cast<int>(std::lround(w * scale)); };
  EditHarmM->setFixedWidth(width(80));
  EditPlayEnd->setFixedWidth(width(80));
  EditPlaySpeed->setFixedWidth(width(60));
  for (TStudyPlot* p : {plotS_, plotC_, plotA_}) p->SetScale(scale);
}

// Shows the progress of a study, or hides it for null. The window keeps the bare pointer and reads
// it from its timer, so null has to be passed before the progress is destroyed.
void TConvergenceForm::ShowProgress(const TProgress* progress,
                                    std::shared_ptr<const TStudyStatus> status) {
  progress_ = progress;
  status_ = progress ? std::move(status) : nullptr;
  for (QWidget* w : {static_cast<QWidget*>(LabelStudy), static_cast<QWidget*>(BarStudy),
                     static_cast<QWidget*>(ButCancelStudy)})
    w->setVisible(progress != nullptr);
  if (progress) {
    ButCancelStudy->setEnabled(true);
    // One timer serves successive studies: it is started when none runs and stopped when the
    // progress is taken away.
    if (!timer_) timer_ = startTimer(200);
    LabelStudy->setText(StageText());
    BarStudy->setValue(0);
  } else if (timer_) {
    killTimer(timer_);
    timer_ = 0;
  }
}

void TConvergenceForm::timerEvent(QTimerEvent* e) {
  if (e->timerId() != timer_ || !progress_) return;
  LabelStudy->setText(StageText());
  BarStudy->setValue(static_cast<int>(progress_->StageFraction() * 1000));
}

// Names the current pass, or just the study stage while no pass has been entered yet and Count is
// still 0.
QString TConvergenceForm::StageText() const {
  if (status_ && status_->Get().Count > 0)
    return QString::fromStdString(StudyPassText(status_->Get(), status_->M, status_->Method)) +
           QStringLiteral(" ...");
  return Q(RunStageName(TRunStage::Study)) + QStringLiteral(" ...");
}

void TConvergenceForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A spontaneous event comes from the window system, as when a minimised window is restored, and
  // does not count as opening the window.
  if (OnShown && !e->spontaneous()) OnShown(true);
}

void TConvergenceForm::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // Minimising does not stop the play or the live series; hiding the window does, before OnShown
  // hears of it.
  if (!e->spontaneous()) {
    StopPlay();
    live_.Stop();
  }
  if (OnShown && !e->spontaneous()) OnShown(false);
}

}  // namespace fa::window
