/*
 * Builds a window with two graph tabs and fills it from a view that is computed beforehand.
 * MakeStudyView turns a run's tables into plain curve data without touching a widget, and Show
 * hands that data to the graphs. The constructor makes the panels first, because each graph is
 * created on its panel, and the destructor releases both graphs.
 */
#include "convergenceform.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "controls.h"
#include "core/study.h"
#include "glyphs.h"
#include "graph/graphxy.h"
#include "numtext/numtext.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::core;
using namespace fa::graph;

namespace {
// The graphs' own format of Y labels, put back before each drawing (a flat
// curve switches a graph to the exponent form).
constexpr const char* kYFormat = "%-0.2f";
}  // namespace

// Without a ready series the tables are not read at all and the default view goes back. With one,
// s.Dtf is dereferenced unchecked, so it must be set.
TStudyView MakeStudyView(const TRunTables& s, bool seriesReady, TProgress* progress) {
  TStudyView view;
  if (!seriesReady) return view;
  // One convergence pass supplies both error curves; progress follows this pass alone, not the
  // spectrum.
  const TConvergenceCurves curves = ConvergenceCurves(StudyConvergence(s, seriesReady, progress));
  view.Ready = true;
  view.NHarm = s.Dtf->NHarm;
  view.Spectrum = SpectrumCurve(*s.Dtf);
  view.EMax = curves.EMax;
  view.ERms = curves.ERms;
  return view;
}

TConvergenceForm::TConvergenceForm(QWidget* parent, IDialogs& dialogs)
    : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("FormConvergence"));
  setWindowTitle(QString::fromUtf8(kConvergenceFormCaption));
  setFont(WindowFont(8));

  PageControlS = Make<QTabWidget>(this, "PageControlS");
  PageControlS->setGeometry(4, 4, 592, 672);
  // The pages start without a parent: addTab hands them to the tab widget, which then deletes them
  // along with their controls.
  TabSheetS1 = Make<QWidget>(nullptr, "TabSheetS1");
  TabSheetS2 = Make<QWidget>(nullptr, "TabSheetS2");
  PageControlS->addTab(TabSheetS1, QStringLiteral("Спектр"));
  PageControlS->addTab(TabSheetS2, QStringLiteral("Сходимость"));

  LabelS1 = MakeWrapLabel(
      TabSheetS1, "LabelS1", 7, 3, 498, 45,
      "Амплитуды гармоник Cn ряда Фурье в логарифмическом масштабе, n = 0 .. NHarm (нулевые "
      "амплитуды не показаны). График автомасштабируется. Детали смотрим с помощью Click на "
      "поле графика.");
  SpButSaveSpectrum = MakeSpeedButton(TabSheetS1, "SpButSaveSpectrum", 513, 16, 24, 22,
                                      TGlyph::Floppy, "Сохранить график спектра в файл как *.jpg");
  PanelS = MakePanel(TabSheetS1, "PanelS", 0, 56, kGraphPanelWidth, kGraphPanelHeight);

  LabelS2 = MakeWrapLabel(
      TabSheetS2, "LabelS2", 7, 3, 498, 45,
      "Наибольшая (Emax) и среднеквадратичная (Erms) ошибка ряда, усеченного после гармоники M, "
      "в логарифмическом масштабе. Детали смотрим с помощью Click на поле графика.");
  SpButSaveConvergence =
      MakeSpeedButton(TabSheetS2, "SpButSaveConvergence", 513, 16, 24, 22, TGlyph::Floppy,
                      "Сохранить график сходимости в файл как *.jpg");
  PanelC = MakePanel(TabSheetS2, "PanelC", 0, 56, kGraphPanelWidth, kGraphPanelHeight);
  LabelM = MakeLabel(TabSheetS2, "LabelM", 8, 614, "Число гармоник M");
  EditHarmM = MakeEdit(TabSheetS2, "EditHarmM", 112, 610, 80, 21, QString());
  ButApplyM = Make<QPushButton>(TabSheetS2, "ButApplyM");
  ButApplyM->setGeometry(204, 608, 90, 25);
  ButApplyM->setText(QStringLiteral("Применить"));

  graphS_ = TGraphXY::Create(PanelS, dialogs);
  graphC_ = TGraphXY::Create(PanelC, dialogs);
  graphS_->SetTitle(kSpectrumTitle);
  graphC_->SetTitle(kConvergenceTitle);

  resize(600, 680);
}

// This body runs before the QWidget base deletes the child widgets, so the panels still exist
// while their graphs are released.
TConvergenceForm::~TConvergenceForm() {
  for (TGraphXY** g : {&graphS_, &graphC_}) {
    if (*g) (*g)->Release();
    *g = nullptr;
  }
}

// Both graphs are reset before the view is examined, so a view that is not ready leaves no curve
// of an earlier run behind.
void TConvergenceForm::Show(const TStudyView& view) {
  for (TGraphXY* g : {graphS_, graphC_}) {
    g->SetYFormat(kYFormat);
    g->Clear();
  }
  if (!view.Ready) {
    EditHarmM->clear();
    return;
  }
  EditHarmM->setText(QString::fromStdString(FormatInt("%d", view.NHarm)));
  graphS_->PlotCurves({{view.Spectrum, kSpectrumColor}});
  // Both errors go in one call, so they are drawn together on one graph.
  graphC_->PlotCurves({{view.EMax, kEMaxColor}, {view.ERms, kERmsColor}});
}
