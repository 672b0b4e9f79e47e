#include "convergenceform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "base/progress.h"
#include "controls.h"
#include "core/appstate.h"
#include "core/study.h"
#include "dtf/summation.h"
#include "glyphs.h"
#include "graph/studyplot.h"

using namespace fa::base;
using namespace fa::core;
using namespace fa::dtf;
using namespace fa::graph;

namespace fa::window {

namespace {

constexpr TSummation kMethods[] = {TSummation::Partial, TSummation::Fejer, TSummation::Lanczos,
                                   TSummation::Hann};

const QColor kFunctionPen(0, 0, 0);
const QColor kPartialPen(0, 100, 0);
const QColor kMethodPen(200, 0, 0);
const QColor kEMaxPen(0, 100, 0);
const QColor kERmsPen(0, 0, 160);
const QColor kMethodEMaxPen(200, 0, 0);
const QColor kMethodERmsPen(200, 120, 0);

double D(Extended v) { return static_cast<double>(v); }

TPlotData MakeData(std::size_t) { return TPlotData::create(); }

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
  eMax->set(a, true);
  eRms->set(b, true);
}

TPlotData SeriesData(const TGraphArr& series) {
  QVector<QCPGraphData> points;
  points.reserve(static_cast<qsizetype>(series.size()));
  for (std::size_t i = 0; i < series.size(); ++i)
    points.push_back({D(series[i].X), D(series[i].Y)});
  TPlotData data = MakeData(0);
  data->set(points, true);
  return data;
}

// The series truncated after m and summed by method at the grid's points.
TPlotData Series(const TRunTables& s, std::int32_t m, TSummation method, TProgress* progress) {
  TGraphArr approx, error;
  TDTF03& dtf = *s.Dtf;
  struct TReporting {
    TDTF03& dtf;
    ~TReporting() { dtf.Progress = nullptr; }
  } reporting{dtf};
  dtf.Progress = progress;
  SeriesAndError(dtf, s.FuncTab, approx, error, m, method);
  if (progress) progress->Check();
  return SeriesData(approx);
}

QString Q(const char* s) { return QString::fromUtf8(s); }

}  // namespace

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
  if (!seriesReady) return view;
  view.NHarm = s.Dtf->NHarm;
  view.M = m;
  view.Method = method;
  const bool partialPass = !(sameRun && sameRun->Ready);
  const int passes = (partialPass ? 1 : 0) + (method != TSummation::Partial ? 1 : 0) + 1;
  int pass = 0;
  // Each pass starts its bar from nothing, whatever comes before its own count.
  const auto enter = [&](TStudyPass p) {
    if (status) status->Set({p, ++pass, passes});
    if (progress) progress->Enter(TRunStage::Study, 0);
  };
  if (!partialPass) {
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
  if (progress) progress->Enter(TRunStage::Study, total);
  const auto filled = [&](std::uint64_t upTo) {
    if (!progress) return;
    const auto done = static_cast<std::uint64_t>(
        std::llround(progress->StageFraction() * static_cast<double>(total)));
    if (done < upTo) progress->Step(upTo - done);
  };
  view.PartialSeries = Series(s, m, TSummation::Partial, progress);
  filled(points);
  if (method != TSummation::Partial) {
    view.MethodSeries = Series(s, m, method, progress);
    filled(total);
  }
  view.Ready = true;
  return view;
}

TConvergenceForm::TConvergenceForm(QWidget* parent, IDialogs& dialogs)
    : QWidget(parent, Qt::Window) {
  (void)dialogs;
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
  plotS_->SetAxisNames(QStringLiteral("n"), QStringLiteral("Cn"));
  plotC_->SetAxisNames(QStringLiteral("M"), QStringLiteral("Emax, Erms"));
  plotA_->SetAxisNames(QStringLiteral("X"), QStringLiteral("Y"));
  plotS_->SetCurvesNameValues(true);  // "n = 11;  Cn = 0,115742"
  plotC_->SetCurvesNameValues(true);  // "M = 12;  Emax = 0,0875"
  // Log-log by default: a power law is a straight line.
  for (auto [box, plot] : {std::pair{CheckBoxLogS, plotS_}, std::pair{CheckBoxLogC, plotC_}}) {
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
  controls->addWidget(LabelM);
  controls->addWidget(EditHarmM);
  controls->addSpacing(12);
  controls->addWidget(LabelSummation);
  controls->addWidget(CmbBoxSummation);
  controls->addWidget(ButApplyM);
  controls->addStretch(1);
  outer->addLayout(controls);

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
  ShowProgress(nullptr);

  for (TStudyPlot* p : {plotS_, plotC_, plotA_})
    p->OnCursor = [this](const QString& text) { LabelCursor->setText(text); };

  resize(760, 720);
}

TConvergenceForm::~TConvergenceForm() = default;

TSummation TConvergenceForm::Summation() const {
  const int i = CmbBoxSummation->currentIndex();
  return i >= 0 && i < 4 ? kMethods[i] : TSummation::Partial;
}

void TConvergenceForm::Show(const TStudyView& view) {
  if (!view.Ready) {
    for (TStudyPlot* p : {plotS_, plotC_, plotA_}) p->Clear();
    EditHarmM->clear();
    LabelDecay->clear();
    return;
  }
  EditHarmM->setText(QString::number(view.M));
  plotS_->SetCurves({{QStringLiteral("Cn"), kPartialPen, view.Spectrum}});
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
  const QString m = QStringLiteral(", M = ") + QString::number(view.M);
  std::vector<TPlotCurve> series{
      {QStringLiteral("f(X)"), kFunctionPen, view.Function, Qt::SolidLine, true},
      {Q(SummationName(TSummation::Partial)) + m, kPartialPen, view.PartialSeries}};
  if (view.Method != TSummation::Partial)
    series.push_back({method + m, kMethodPen, view.MethodSeries});
  plotA_->SetCurves(std::move(series));
  QStringList lines;
  for (const std::string& line : DecayLines(view.Decay)) lines << QString::fromStdString(line);
  LabelDecay->setText(lines.join(QLatin1Char('\n')));
}

void TConvergenceForm::ShowProgress(const TProgress* progress,
                                    std::shared_ptr<const TStudyStatus> status) {
  progress_ = progress;
  status_ = progress ? std::move(status) : nullptr;
  for (QWidget* w : {static_cast<QWidget*>(LabelStudy), static_cast<QWidget*>(BarStudy),
                     static_cast<QWidget*>(ButCancelStudy)})
    w->setVisible(progress != nullptr);
  if (progress) {
    ButCancelStudy->setEnabled(true);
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

QString TConvergenceForm::StageText() const {
  if (status_ && status_->Get().Count > 0)
    return QString::fromStdString(StudyPassText(status_->Get(), status_->M, status_->Method)) +
           QStringLiteral(" ...");
  return Q(RunStageName(TRunStage::Study)) + QStringLiteral(" ...");
}

void TConvergenceForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (OnShown && !e->spontaneous()) OnShown(true);
}

void TConvergenceForm::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  if (OnShown && !e->spontaneous()) OnShown(false);
}

}  // namespace fa::window
