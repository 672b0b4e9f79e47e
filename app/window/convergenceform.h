// The window "Сходимость ряда": the spectrum of the last run, the convergence
// of its truncated series and the series itself beside the function, on three
// tabs of QCustomPlot graphs (studyplot.h); under them the harmonic count M and
// the summation method to truncate the series with, the decay estimates, the
// study's own progress and the value under the cursor. Its handlers belong to
// the main window (TForm1), which computes the study off the user-interface
// thread while the window is shown.
#pragma once

#include <QElapsedTimer>
#include <QSharedPointer>
#include <QSlider>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/dialogs.h"
#include "base/types.h"
#include "dtf/convergence.h"
#include "dtf/summation.h"
#include "livejob.h"

#include <qcustomplot.h>

namespace fa::core {
struct TRunTables;
struct TSeriesSnapshot;
struct TLiveSeries;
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
class QScrollArea;
class QShortcut;
class QTimer;
class QPushButton;
class QTabWidget;
class QToolButton;
namespace fa::graph {
class TStudyPlot;
}  // namespace fa::graph

namespace fa::window {

using fa::graph::TStudyPlot;

inline constexpr const char* kConvergenceFormCaption = "Сходимость ряда";
// "Пуск" with a speed that is no number of harmonics a second above 0 and up to 1000.
inline constexpr const char* kPlaySpeedRangeText =
    "Недопустимая скорость ... \r\nДопустимо больше 0 и до 1000 гармоник в секунду";

using TPlotData = QSharedPointer<QCPGraphDataContainer>;

// What the window shows of a run: the curves of its three graphs and the
// decay lines, for the series truncated after M and summed by Method; or
// nothing (Ready false).
struct TStudyView {
  bool Ready = false;
  std::int32_t NHarm = 0;
  std::int32_t M = 0;
  dtf::TSummation Method = dtf::TSummation::Partial;
  TPlotData Spectrum;                   // (n, Cn) for n = 0..NHarm
  TPlotData EMax, ERms;                 // (M, Emax(M)), (M, Erms(M)) of the partial sums
  TPlotData MethodEMax, MethodERms;     // the same summed by Method (null for Partial)
  TPlotData Function;                   // (X_i, Y_i)
  TPlotData PartialSeries;              // S_M(X_i), partial sums
  TPlotData MethodSeries;               // the series summed by Method (null for Partial)
  TPlotData PartialError, MethodError;  // S_M(X_i) - Y_i of each
  // The overshoot lines (core::OvershootLines) of the partial sums, then of
  // the series summed by Method, an empty line between.
  std::vector<std::string> Overshoot;
  // The convergence tables themselves (each row with its statistics): the
  // partial sums' (shared with the report) and Method's (empty for Partial).
  std::shared_ptr<const std::vector<dtf::TConvergenceRow>> Rows;
  std::vector<dtf::TConvergenceRow> MethodRows;
  dtf::TDecayFits Decay;  // the decay fits of the partial sums' table
};

// The series at the slider's M, drawn while it moves: the partial sums and
// the series summed by Method, each with its error (null for Partial).
struct TLiveView {
  std::int32_t M = 0;
  dtf::TSummation Method = dtf::TSummation::Partial;
  TPlotData PartialSeries, PartialError;
  TPlotData MethodSeries, MethodError;
  // At every tabulated point (false: a first picture at a fraction of them).
  bool Exact = true;
  // As TStudyView's (none for a first picture).
  std::vector<std::string> Overshoot;
};
// The view of core::LiveSeries(snapshot, m, method, progress): the very
// values "Применить" computes, as the graphs take them. May run off the
// user-interface thread; the snapshot is its own while it runs.
// The view of a series computed.
TLiveView LiveViewOf(const core::TLiveSeries& live);
TLiveView MakeLiveView(core::TSeriesSnapshot& snapshot, std::int32_t m, dtf::TSummation method,
                       base::TProgress* progress = nullptr);

// The slider of the harmonic count M, 0..Top: one position per harmonic up to
// kLinearTop, then a logarithmic travel (as many positions a decade as makes
// the step at kLinearTop one harmonic), so that a drag crosses a million
// harmonics while the keys still reach every M: the arrows step by one,
// Page Up/Down by a tenth of the range, Home/End to the ends.
class THarmonicSlider : public QSlider {
 public:
  explicit THarmonicSlider(QWidget* parent);
  static constexpr std::int32_t kLinearTop = 1000;
  // 0..top, the slider at 0; nothing to move for top 0.
  void SetTop(std::int32_t top);
  std::int32_t Top() const { return top_; }
  // Puts the slider at m without calling OnM.
  void SetM(std::int32_t m);
  std::int32_t M() const { return m_; }
  // The position of m and the M of a position, for 0..top.
  static int PositionOf(std::int32_t m, std::int32_t top);
  static std::int32_t MOf(int position, std::int32_t top);
  // Called when the user moved it, with the new M.
  std::function<void(std::int32_t m)> OnM;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Moved(std::int32_t m);
  std::int32_t top_ = 0, m_ = 0;
  bool setting_ = false;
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

  // The run the slider draws from (a copy of its engine and points), or none
  // (the slider still). Taken by the main window when a run's study is shown.
  void SetSnapshot(std::shared_ptr<core::TSeriesSnapshot> snapshot);
  bool HasSnapshot() const { return static_cast<bool>(snapshot_); }
  // The slider moved to m as the user moves it: the edit shows m, and the
  // series at m is asked for (drawn once it is computed, off this thread).
  void SlideTo(std::int32_t m);
  // A series asked for and not yet drawn; FinishLive waits for it and draws
  // it now (tests, benchmarks).
  bool LivePending() const { return live_.Pending(); }
  void FinishLive();
  // The M the graphs show (the slider's, or the study's).
  std::int32_t ShownM() const { return shownM_; }
  // Plays M from the slider's value up to EditPlayEnd at EditPlaySpeed
  // harmonics a second ("Пуск"), or stops ("Пауза"). False after a box.
  bool StartPlay();
  void StopPlay();
  bool Playing() const;
  // Harmonic n pointed at in the spectrum (none: no longer): its term drawn
  // on "Приближение", its coefficients in the status line.
  void PointHarmonic(std::optional<std::int32_t> n);
  // Text, lines and markers: one step larger (+1), smaller (-1), or as made (0).
  void Zoom(int step);
  double ZoomScale() const;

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
  THarmonicSlider* SliderHarmM = nullptr;
  QPushButton* ButPlay = nullptr;  // "Пуск" / "Пауза"
  QLabel* LabelPlayEnd = nullptr;
  QLineEdit* EditPlayEnd = nullptr;
  QLabel* LabelPlaySpeed = nullptr;
  QLineEdit* EditPlaySpeed = nullptr;
  // Under "Приближение": the overshoot of the series shown
  // (core::OvershootLines of each).
  QLabel* LabelOvershoot = nullptr;
  QScrollArea* ScrollOvershoot = nullptr;  // its pane below the graph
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
  // "Приближение" for M: the function, the series and their errors, with the
  // harmonic pointed at; the horizontal range kept with keepKeys.
  void DrawApproximation(bool keepKeys);
  // The spectrum with the harmonics 0..M of the sum marked.
  void DrawSpectrum(bool keepKeys);
  void ShowLive(const TLiveView& view);
  void ShowOvershoot(const std::vector<std::string>& lines);
  // The series at m asked for, drawn once computed (a long table first at a
  // fraction of its points unless exact).
  void RequestLive(std::int32_t m, bool exact = false);
  void PlayStep();
  void SetPlayButton(bool playing);

  TStudyPlot* plotS_ = nullptr;
  TStudyPlot* plotC_ = nullptr;
  TStudyPlot* plotA_ = nullptr;
  const base::TProgress* progress_ = nullptr;
  std::shared_ptr<const TStudyStatus> status_;
  int timer_ = 0;
  base::IDialogs& dialogs_;

  // What the graphs show: the study's curves, then the slider's series.
  TPlotData spectrum_, function_;
  TLiveView shown_;
  std::int32_t shownM_ = 0;
  std::optional<std::int32_t> pointed_;
  bool liveShown_ = false;  // the slider's series, not the study's
  // Graphs whose tab was out of sight when the slider's series came.
  struct TStale {
    bool Approximation = false, Spectrum = false;
  } stale_;
  void DrawStale();
  std::shared_ptr<core::TSeriesSnapshot> snapshot_;
  TLatestJob live_;

  QTimer* playTimer_ = nullptr;
  QElapsedTimer playClock_;
  std::int32_t playFrom_ = 0, playEnd_ = 0;
  double playSpeed_ = 0;

  int zoom_ = 0;  // steps from the size as made
};

}  // namespace fa::window
