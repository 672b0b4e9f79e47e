// The window "Сходимость ряда": the spectrum of the last run, the convergence
// of its truncated series and the series itself beside the function, on three
// tabs of QCustomPlot graphs (studyplot.h); under them the harmonic count M and
// the summation method to truncate the series with, the decay estimates, the
// study's own progress and the value under the cursor. Its handlers belong to
// the main window (TForm1), which computes the study off the user-interface
// thread while the window is shown.
#pragma once

#include <QSharedPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/dialogs.h"
#include "base/types.h"
#include "dtf/convergence.h"
#include "dtf/summation.h"

#include <qcustomplot.h>

namespace fa::core {
struct TRunTables;
}  // namespace fa::core
namespace fa::base {
class TProgress;
}  // namespace fa::base

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;
namespace fa::graph {
class TStudyPlot;
}  // namespace fa::graph

namespace fa::window {

using fa::graph::TStudyPlot;

inline constexpr const char* kConvergenceFormCaption = "Сходимость ряда";

using TPlotData = QSharedPointer<QCPGraphDataContainer>;

// What the window shows of a run: the curves of its three graphs and the
// decay lines, for the series truncated after M and summed by Method; or
// nothing (Ready false).
struct TStudyView {
  bool Ready = false;
  std::int32_t NHarm = 0;
  std::int32_t M = 0;
  dtf::TSummation Method = dtf::TSummation::Partial;
  TPlotData Spectrum;                // (n, Cn) for n = 0..NHarm
  TPlotData EMax, ERms;              // (M, Emax(M)), (M, Erms(M)) of the partial sums
  TPlotData MethodEMax, MethodERms;  // the same summed by Method (null for Partial)
  TPlotData Function;                // (X_i, Y_i)
  TPlotData PartialSeries;           // S_M(X_i), partial sums
  TPlotData MethodSeries;            // the series summed by Method (null for Partial)
  // The convergence tables themselves (each row with its statistics): the
  // partial sums' (shared with the report) and Method's (empty for Partial).
  std::shared_ptr<const std::vector<dtf::TConvergenceRow>> Rows;
  std::vector<dtf::TConvergenceRow> MethodRows;
  dtf::TDecayFits Decay;  // the decay fits of the partial sums' table
};

// The passes of a study in the order it makes them: the partial sums'
// convergence table (not made again for a second study of the same run), the
// method's table (only with a method other than the partial sums), and the
// series truncated after M on the grid.
enum class TStudyPass : std::uint8_t { Partial, Method, Series };

// The pass a study is making, for the window to name: set by the study on its
// thread, read by the window on its own.
class TStudyStatus {
 public:
  TStudyStatus(std::int32_t m, dtf::TSummation method) : M(m), Method(method) {}
  // The pass under way, the index-th (from 1) of count.
  struct TStage {
    TStudyPass Pass = TStudyPass::Partial;
    int Index = 0, Count = 0;
  };
  void Set(TStage stage) {
    stage_.store(static_cast<std::uint32_t>(stage.Pass) |
                     static_cast<std::uint32_t>(stage.Index) << 8 |
                     static_cast<std::uint32_t>(stage.Count) << 16,
                 std::memory_order_relaxed);
  }
  TStage Get() const {
    const std::uint32_t v = stage_.load(std::memory_order_relaxed);
    return {static_cast<TStudyPass>(v & 0xFF), static_cast<int>(v >> 8 & 0xFF),
            static_cast<int>(v >> 16 & 0xFF)};
  }
  // The study's M and method.
  const std::int32_t M;
  const dtf::TSummation Method;

 private:
  std::atomic<std::uint32_t> stage_{0};
};

// The pass as the window names it: "Сходимость ряда: Фейер (2 из 3)".
std::string StudyPassText(const TStudyStatus::TStage& stage, std::int32_t m,
                          dtf::TSummation method);

// The view of a run's study for M and method: the convergence tables (the
// partial sums' and the method's), the decay estimates, and the series
// truncated after M on the grid. Takes the parts that do not depend on M or
// the method from sameRun when it is a Ready view of the same run. Not Ready
// unless the run's series is ready. With progress: stopped by it
// (ECancelled), each pass reported as a stage of its own (from 0 to the
// whole), and with status the pass named. May run off the user-interface
// thread; reads s, and sets nothing but the engine's progress while it runs.
TStudyView MakeStudyView(const core::TRunTables& s, bool seriesReady, base::TProgress* progress,
                         std::int32_t m, dtf::TSummation method,
                         const TStudyView* sameRun = nullptr, TStudyStatus* status = nullptr);

class TConvergenceForm : public QWidget {
 public:
  // A window of its own (not modal) that belongs to parent.
  TConvergenceForm(QWidget* parent, base::IDialogs& dialogs);
  ~TConvergenceForm() override;

  // Draws the view: the three graphs and the decay lines, M set to the view's
  // M; or everything cleared and M emptied.
  void Show(const TStudyView& view);
  // The study's progress row: shown while progress is not null, the pass
  // named from status (when given).
  void ShowProgress(const base::TProgress* progress,
                    std::shared_ptr<const TStudyStatus> status = nullptr);
  // The method chosen in CmbBoxSummation.
  dtf::TSummation Summation() const;

  TStudyPlot* GraphS() const { return plotS_; }
  TStudyPlot* GraphC() const { return plotC_; }
  TStudyPlot* GraphA() const { return plotA_; }

  // Called when the window is shown (true) and hidden (false).
  std::function<void(bool shown)> OnShown;

  // The save dialog of the three graphs; keeps the last name and filter.
  base::TSaveDialog SaveDialogS;

  // --- controls (objectName = the member's name) ---
  QTabWidget* PageControlS = nullptr;
  QWidget* TabSheetS1 = nullptr;  // "Спектр"
  QWidget* TabSheetS2 = nullptr;  // "Сходимость"
  QWidget* TabSheetS3 = nullptr;  // "Приближение"
  QLabel* LabelS1 = nullptr;
  QCheckBox* CheckBoxLogS = nullptr;
  QToolButton* SpButSaveSpectrum = nullptr;
  QFrame* PanelS = nullptr;
  QLabel* LabelS2 = nullptr;
  QCheckBox* CheckBoxLogC = nullptr;
  QToolButton* SpButSaveConvergence = nullptr;
  QFrame* PanelC = nullptr;
  QLabel* LabelS3 = nullptr;
  QToolButton* SpButSaveApprox = nullptr;
  QFrame* PanelA = nullptr;
  QLabel* LabelM = nullptr;
  QLineEdit* EditHarmM = nullptr;
  QLabel* LabelSummation = nullptr;
  QComboBox* CmbBoxSummation = nullptr;
  QPushButton* ButApplyM = nullptr;
  QLabel* LabelDecay = nullptr;
  QLabel* LabelStudy = nullptr;
  QProgressBar* BarStudy = nullptr;
  QPushButton* ButCancelStudy = nullptr;
  QLabel* LabelCursor = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void timerEvent(QTimerEvent* e) override;

 private:
  // The label of the study under way: its pass when known.
  QString StageText() const;

  TStudyPlot* plotS_ = nullptr;
  TStudyPlot* plotC_ = nullptr;
  TStudyPlot* plotA_ = nullptr;
  const base::TProgress* progress_ = nullptr;
  std::shared_ptr<const TStudyStatus> status_;
  int timer_ = 0;
};

}  // namespace fa::window
