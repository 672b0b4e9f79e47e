// The window "Сходимость ряда": the spectrum and the convergence of the series
// of the last run on two tabs, each a graph panel of the main window's kind and
// size, and under the convergence graph the harmonic count M to truncate the
// series after. Its handlers belong to the main window (TForm1), which fills it
// after every run while it is shown.
#pragma once

#include <QWidget>

#include <cstdint>

#include "base/dialogs.h"
#include "base/types.h"

namespace fa::core {
struct TRunTables;
}  // namespace fa::core
namespace fa::graph {
class TGraphXY;
}  // namespace fa::graph

using namespace fa::base;
using namespace fa::core;
using namespace fa::graph;

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QFrame;

inline constexpr const char* kConvergenceFormCaption = "Сходимость ряда";

// What the window shows of a run: the curves of core/study.h and the last
// harmonic of the run (for M), or nothing (Ready false).
struct TStudyView {
  bool Ready = false;
  std::int32_t NHarm = 0;
  TGraphArr Spectrum;
  TGraphArr EMax;
  TGraphArr ERms;
};

namespace fa::base {
class TProgress;
}  // namespace fa::base
// The view of a run's study (computes the convergence table; may run off the
// user-interface thread). Not Ready unless the run's series is ready.
TStudyView MakeStudyView(const TRunTables& s, bool seriesReady, TProgress* progress = nullptr);

class TConvergenceForm : public QWidget {
 public:
  // A window of its own (not modal) that belongs to parent; its graphs show
  // their boxes through dialogs.
  TConvergenceForm(QWidget* parent, IDialogs& dialogs);
  ~TConvergenceForm() override;

  // Draws the view: both graphs redrawn and M set to NHarm, or both cleared
  // and M emptied.
  void Show(const TStudyView& view);

  TGraphXY* GraphS() const { return graphS_; }
  TGraphXY* GraphC() const { return graphC_; }

  // --- controls (objectName = the member's name) ---
  QTabWidget* PageControlS = nullptr;
  QWidget* TabSheetS1 = nullptr;  // "Спектр"
  QWidget* TabSheetS2 = nullptr;  // "Сходимость"
  QLabel* LabelS1 = nullptr;
  QToolButton* SpButSaveSpectrum = nullptr;
  QFrame* PanelS = nullptr;
  QLabel* LabelS2 = nullptr;
  QToolButton* SpButSaveConvergence = nullptr;
  QFrame* PanelC = nullptr;
  QLabel* LabelM = nullptr;
  QLineEdit* EditHarmM = nullptr;
  QPushButton* ButApplyM = nullptr;

 private:
  TGraphXY* graphS_ = nullptr;
  TGraphXY* graphC_ = nullptr;
};
