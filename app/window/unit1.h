// The main window: every control of the tool, and the event handlers that read
// the controls, call the computation and show its results.
#pragma once

#include <QMainWindow>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/edit.h"
#include "base/dialogs.h"
#include "base/graphpanel.h"
#include "base/journal.h"
#include "base/progress.h"
#include "core/appstate.h"
#include "core/runsettings.h"
#include "dtf/summation.h"
#include "convergenceform.h"
#include "report/reportdata.h"
#include <optional>

namespace fa::core {
struct TDataTable;
struct TSetup;
struct TSetupRead;
}  // namespace fa::core

namespace fa::graph {
class TGraphXY;
class TGraphXYPanel;
class TStudyPlot;
}  // namespace fa::graph

class QAction;
class QCheckBox;
class QCloseEvent;
class QResizeEvent;
class QComboBox;
class QEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QTabWidget;
class QToolButton;
class QWidget;

namespace fa::window {
class TCloseRequestFilter;
class TController;
class TJournalView;
class THelpWindow;
class TMemoJournal;

// The caption of the window.
extern const char* const kForm1Caption;
// The filter of the table command's open dialog, and its busy text.
extern const char* const kTableFileFilter;
extern const char* const kTableBusyText;
// The busy text of the CSV export.
extern const char* const kCsvBusyText;
// The busy text of "Открыть задание...", the question whether a setup holds
// the table's values, and the question before a setup file is replaced.
extern const char* const kSetupBusyText;
std::string SetupValuesQuestion(std::size_t points);
std::string SetupReplaceQuestion(const std::string& fileName);
// The question when the window is closed while a run computes.
extern const char* const kCloseDuringRunText;
// The line beside the run controls while the series is not the periodic one.
extern const char* const kEvenExtensionText;
extern const char* const kOddExtensionText;
// The outer size of the window (frame and menu bar included) at 96 dpi.
inline constexpr int kForm1OuterWidth = 916;
inline constexpr int kForm1OuterHeight = 692;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // Every box and file dialog of the window goes through dialogs, which must
  // outlive it.
  explicit TForm1(base::IDialogs& dialogs, QWidget* parent = nullptr);
  ~TForm1() override;

  // Places the window, frame included, in the middle of its screen.
  void CenterOnScreen();

  // --- controls (objectName = the member's name) ---
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QWidget* TabSheet3 = nullptr;
  QWidget* TabSheet4 = nullptr;
  QFrame* Panel1 = nullptr;
  QFrame* Panel2 = nullptr;
  QFrame* Panel3 = nullptr;
  QFrame* Panel4 = nullptr;
  QFrame* Panel6 = nullptr;
  QFrame* PanelP = nullptr;
  QFrame* PanelI = nullptr;
  QFrame* PanelD = nullptr;

  // Journal tab.
  QLabel* Label5 = nullptr;
  QComboBox* CBoxReportCmd = nullptr;
  QToolButton* SpButRunReportFunc = nullptr;
  TJournalView* MemoReport = nullptr;
  // Graph tabs.
  QLabel* Label20 = nullptr;
  QToolButton* SpButSavePolinomGraphic = nullptr;
  QLabel* Label18 = nullptr;
  QToolButton* SpButSaveGraphIntegtal = nullptr;
  QLabel* Label19 = nullptr;
  QLabel* Label21 = nullptr;
  QToolButton* SpButSaveAbsErrorGraphic = nullptr;

  // Choice of the generating function.
  QLabel* Label1 = nullptr;
  QListWidget* LBoxSelFunc = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* EditSelectFunc = nullptr;

  // Interval, parameter, pi and e.
  QLabel* Label4 = nullptr;
  QLineEdit* EditXB = nullptr;
  QLabel* Label7 = nullptr;
  QLineEdit* EditXE = nullptr;
  QLabel* Label6 = nullptr;
  QLineEdit* EditParm = nullptr;
  QLabel* Label10 = nullptr;
  QLineEdit* EditScale = nullptr;
  QToolButton* SpButPi = nullptr;
  QToolButton* SpButE = nullptr;
  QComboBox* CbBoxXbXeX = nullptr;

  // Run controls.
  QLabel* Label26 = nullptr;
  QLabel* Label8 = nullptr;
  QLineEdit* EditNumP = nullptr;
  QToolButton* SpButCalcDTF = nullptr;
  QCheckBox* CheckBoxOutDeg = nullptr;
  QLabel* Label12 = nullptr;
  QComboBox* CmbBoxDTFMhet = nullptr;
  QLabel* Label22 = nullptr;
  QComboBox* ComboBoxReportStyle = nullptr;
  QLabel* Label25 = nullptr;
  QComboBox* ComboBoxDTFCoeffStyle = nullptr;
  // Which series runs compute, shown while it is not the periodic one.
  QLabel* LabelExtension = nullptr;

  // Calculator.
  QLabel* Label17 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* EditOp1 = nullptr;
  QLabel* Label9 = nullptr;
  QLineEdit* EditOp2 = nullptr;
  QLabel* Label16 = nullptr;
  QLineEdit* EditRes = nullptr;
  QToolButton* SpButPlus = nullptr;
  QToolButton* SpButMinus = nullptr;
  QToolButton* SpButMult = nullptr;
  QToolButton* SpButDiv = nullptr;
  QToolButton* SpButFunc = nullptr;
  QComboBox* CbBoxSelFunc = nullptr;

  // Menu.
  QMenuBar* MainMenu1 = nullptr;
  QMenu* N1 = nullptr;
  QAction* Harvex1 = nullptr;
  QAction* Lumivar1 = nullptr;
  QAction* ExportCsv1 = nullptr;  // "Экспорт таблиц (CSV)..."
  QAction* Report1 = nullptr;     // "Отчёт (PDF)..."
  QAction* Print1 = nullptr;      // "Печать..." (Ctrl+P)
  QAction* N12 = nullptr;         // the separator before the setup commands
  QAction* OpenSetup1 = nullptr;  // "Открыть задание...", Ctrl+O
  QAction* SaveSetup1 = nullptr;  // "Сохранить задание...", Ctrl+S
  QAction* N2 = nullptr;
  QAction* N3 = nullptr;
  QMenu* N4 = nullptr;              // "Функция"
  QAction* N5 = nullptr;            // "Формула..."
  QAction* N6 = nullptr;            // "Таблица из файла..."
  QMenu* N7 = nullptr;              // "Анализ"
  QAction* Convergence1 = nullptr;  // "Сходимость ряда..."
  QMenu* Extension1 = nullptr;  // "Продолжение функции": which series a run computes
  QAction* ExtPeriodic1 = nullptr;  // "Периодическое (полный ряд)", the default
  QAction* ExtEven1 = nullptr;      // "Чётное (ряд по косинусам)"
  QAction* ExtOdd1 = nullptr;       // "Нечётное (ряд по синусам)"

  // The commands of the speed buttons, which never take the focus, as menu
  // items with keys (CreateCommands); each calls its button's handler.
  QAction* Calculate1 = nullptr;            // "Анализ": the run (SpButCalcDTF), F9
  QMenu* N8 = nullptr;                      // "Задатчик"
  QAction* MultPi1 = nullptr;               // SpButPi
  QAction* MultE1 = nullptr;                // SpButE
  QMenu* N9 = nullptr;                      // "Калькулятор"
  QAction* Plus1 = nullptr;                 // SpButPlus
  QAction* Minus1 = nullptr;                // SpButMinus
  QAction* Mult1 = nullptr;                 // SpButMult
  QAction* Div1 = nullptr;                  // SpButDiv
  QAction* Func1 = nullptr;                 // SpButFunc
  QMenu* N10 = nullptr;                     // "Журнал"
  QAction* RunReportFunc1 = nullptr;        // SpButRunReportFunc
  QMenu* N11 = nullptr;                     // "Графики"
  QMenu* Help1 = nullptr;                   // "Справка", the last menu
  QAction* Guide1 = nullptr;                // "Руководство", F1
  QAction* About1 = nullptr;                // "О программе"
  QAction* SavePolinomGraphic1 = nullptr;   // SpButSavePolinomGraphic
  QAction* SaveGraphIntegtal1 = nullptr;    // SpButSaveGraphIntegtal
  QAction* SaveAbsErrorGraphic1 = nullptr;  // SpButSaveAbsErrorGraphic

  // Shared by the journal save and the graph image saves; keeps the last name.
  base::TSaveDialog SaveDialog1;
  // The table command's open dialog; keeps the last name.
  base::TOpenDialog OpenDialog1;
  // The CSV export's save dialog; keeps the last name.
  base::TSaveDialog SaveDialogCsv;
  base::TSaveDialog SaveDialogReport;
  // The setup commands' dialogs; each keeps the last name.
  base::TOpenDialog OpenDialogSetup;
  base::TSaveDialog SaveDialogSetup;

  // The graph panels made by FormCreate (null before and after).
  graph::TGraphXY* GraphP() const { return graphP_; }
  graph::TGraphXY* GraphI() const { return graphI_; }
  graph::TGraphXY* GraphD() const { return graphD_; }

  // The window "Сходимость ряда", made when first opened (null before).
  TConvergenceForm* FormConvergence() const { return convergenceForm_; }

  // The application's state: the chosen function, the last run's tables and
  // engine, the graph panels.
  core::TAppState& State() { return app_; }

  // True while a run computes; no command starts meanwhile.
  bool RunInProgress() const { return runInProgress_; }
  // The window system asked to close the window: during a run, whether to
  // stop it and quit (yes: the run is stopped and the window closes once it
  // has ended; no: the run goes on); else the window closes.
  void CloseRequested();

  // The study of the convergence window is wanted or being computed (only
  // while the window is shown).
  bool StudyPending() const;
  // Computes the pending study now and shows it (for tests: the window
  // otherwise gets it from the event loop).
  void FinishStudy();
  // The run's settings as the controls show them: the four edits' texts, the
  // check box, the three combo boxes' item indexes and the extension chosen
  // in the menu.
  fa::core::TRunSettings RunSettings() const;

  // --- event handlers ---
  void FormCreate();
  void FormDestroy();
  void SpButCalcDTFClick();
  void LBoxSelFuncClick();
  void SpButPiClick();
  void SpButEClick();
  void N3Click();
  void N5Click();
  void N6Click();
  void SpButRunReportFuncClick();
  void Harvex1Click();
  void Lumivar1Click();
  void ExportCsv1Click();
  // The report of the last run: as a PDF file, and printed (reportcommands.cpp).
  void Report1Click();
  void Print1Click();
  // The report's document as the window's state and study now give it.
  report::TReportDocument ReportDocument() const;
  void OpenSetup1Click();
  void SaveSetup1Click();
  void SpButSavePolinomGraphicClick();
  void SpButSaveGraphIntegtalClick();
  void SpButSaveAbsErrorGraphicClick();
  void SpButPlusClick();
  void SpButMinusClick();
  void SpButMultClick();
  void SpButDivClick();
  void SpButFuncClick();
  void Convergence1Click();
  void SpButSaveSpectrumClick();
  void SpButSaveConvergenceClick();
  void SpButSaveApproxClick();
  void ButApplyMClick();
  void ButCancelStudyClick();
  // "Справка": the guide in a window of its own (made when first asked
  // for), and the box "О программе".
  void Guide1Click();
  void About1Click();
  THelpWindow* FormHelp() const { return helpWindow_; }

 protected:
  // While a run computes: asks whether to stop it and quit; yes stops it
  // and closes the window once it has ended, no lets it go on.
  void closeEvent(QCloseEvent* e) override;
  // The journal page grows with the window; the graph pages keep their size.
  void resizeEvent(QResizeEvent* e) override;
  // Tab and Shift+Tab go round the window's controls in their order (SetTabOrder).
  bool focusNextPrevChild(bool next) override;
  // F10, and Alt pressed and let go alone, open the menu.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void ConnectHandlers();
  // The menu items and keys of the speed buttons' commands, and Enter in
  // EditNumP (commands.cpp).
  void CreateCommands();
  // The setup commands in "Файлы" (setupcommands.cpp).
  void CreateSetupCommands();
  // The run's settings (RunSettings), M and its summation with them.
  core::TRunSettings SetupSettings() const;
  // A setup read (and its data file): refused with its box, or into the controls.
  void OpenedSetup(const std::string& fileName, const core::TSetupRead& read,
                   const std::shared_ptr<const core::TDataTable>& table, bool dataRead,
                   const std::string& dataMessage);
  // An opened setup into the controls (its formula and table made already).
  void ApplySetup(core::TSetup s, const std::shared_ptr<const genfunc::TFormula>& formula,
                  const std::shared_ptr<const core::TDataTable>& table);
  // M and the summation of the setup opened last, for the study window: put
  // there when it is made, after each run and each study shown (in place of
  // the M shown) until "Применить" takes them.
  struct TSetupStudy {
    std::optional<std::string> M;
    dtf::TSummation Method = dtf::TSummation::Partial;
  };
  std::optional<TSetupStudy> setupStudy_;
  void ApplySetupStudy();
  void SetTabOrder();
  // The journal page's controls for the window's present size (layout.cpp).
  void LayOutJournalPage();
  // LabelExtension after the choice of "Продолжение функции" (layout.cpp).
  void ShowExtension();
  // After a run the user stopped: the journal, with its last line in view.
  void ShowCancelledRun();
  // Closes the window once the run asked to stop has ended.
  void CloseIfAsked();
  void SaveGraphImage(graph::TGraphXY* graph);
  void PlaceValue(long double value);
  // Reads EditScale and places times(scale) by CbBoxXbXeX (the π and e buttons).
  void PlaceScaled(long double (*times)(long double scale));
  // One of the four calculator operations on EditOp1, EditOp2 and EditRes.
  void RunCalculator(void (*op)(base::IEdit&, base::IEdit&, base::IEdit&, base::IDialogs&));
  // After a formula or a table was chosen: the list loses its selection and
  // EditSelectFunc shows what was chosen.
  void ShowChosenFunction();
  // After a run: the journal, the study wanted, the cancelled run's page;
  // a failure rethrown last.
  void ShowRun(TMemoJournal& journal, bool cancelled, const std::exception_ptr& failure);
  // The run has ended: commands again, and the window closed if asked.
  void EndRun();
  // Runs body on the worker behind the busy dialog (over parent), as the run
  // does: no other command starts meanwhile, and boxes are shown on this
  // thread. The lines body adds to the journal are appended to the memo
  // afterwards; then then(whether body went through) runs.
  void InBackground(QWidget* parent, std::function<void(base::IJournal& journal)> body,
                    std::function<void(bool done)> then);
  // Enables the commands that need a run's coefficients.
  void UpdateFileCommands();
  // The study of the convergence window: a request of the controller's
  // worker made after the run has been shown, only while the window is
  // shown, on a snapshot of the run's results; stopped by anything that
  // changes them.
  struct TStudyKey {
    std::uint64_t Run = ~std::uint64_t{0};
    std::int32_t M = 0;
    dtf::TSummation Method = dtf::TSummation::Partial;
    friend bool operator==(const TStudyKey&, const TStudyKey&) = default;
  };
  struct TStudyResult {
    TStudyView View;
    std::exception_ptr Failure;
  };
  // From the event loop: starts the study wanted unless it is shown or under way.
  void RequestStudy();
  void ScheduleStudy();
  void StopStudy();
  void StudyDone(const TStudyKey& key, TStudyResult& result);
  // A study stopped by the user or by a failure left the window empty: asked
  // for again ("Применить", the window shown), it is computed again.
  void RetryEmptyStudy();
  // The decay lines of the run's first study into the journal.
  void WriteDecayLines(const std::vector<std::string>& lines);
  void SaveStudyGraph(graph::TStudyPlot* plot);

  // The boxes and file dialogs of the window (not owned).
  base::IDialogs& dialogs_;
  // The window's state and its requests; app_ is its application state.
  std::unique_ptr<TController> controller_;
  core::TAppState& app_;
  TConvergenceForm* convergenceForm_ = nullptr;
  THelpWindow* helpWindow_ = nullptr;
  // The settings of the last run (with the M and method applied since), for
  // its report; none before the first run.
  std::optional<report::TReportSettings> reportSettings_;
  // Runs so far.
  std::uint64_t runCount_ = 0;
  // The study the window should show, the one it shows (studyView_) and the
  // one being computed.
  TStudyKey studyWanted_, studyShown_, studyRunning_;
  TStudyView studyView_;
  bool studyRequested_ = false;
  // The run whose decay lines the journal got; where the last run's
  // coefficient table ends in the journal (none: it wrote none, or cleared it
  // after), and the journal's revision right after the run.
  std::uint64_t decayRun_ = ~std::uint64_t{0};
  std::optional<std::size_t> coeffTableLine_;
  std::uint64_t journalRevision_ = 0;

  graph::TGraphXY* graphP_ = nullptr;
  graph::TGraphXY* graphI_ = nullptr;
  graph::TGraphXY* graphD_ = nullptr;
  std::unique_ptr<graph::TGraphXYPanel> panelP_, panelI_, panelD_;
  bool runInProgress_ = false;
  // The user asked to quit during a run.
  bool closeAfterRun_ = false;
  // Close requests that the busy dialog would keep from the window (null
  // where the window system has none to give).
  std::unique_ptr<TCloseRequestFilter> closeFilter_;
  // The text last accepted in the formula dialog (its starting text).
  std::string formulaText_;
  // The controls in the order of the Tab key.
  std::vector<QWidget*> tabOrder_;
  // Alt is down and no other key or button has been pressed since.
  bool altAlone_ = false;
  void OpenMenu();
  // Runs body under the window's error policy (errorpolicy.h), the error box
  // shown through the window's dialogs.
  void RunHandler(const std::function<void()>& body);
  // RunHandler for a handler's body; does nothing while a run is in progress.
  void Guarded(const std::function<void()>& body);
};

}  // namespace fa::window
