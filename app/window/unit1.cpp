#include "unit1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QMenu>
#include <QMenuBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <exception>

#include "base/constants.h"
#include "base/fp.h"
#include "busydialog.h"
#include "closerequest.h"
#include "controller.h"
#include "controls.h"
#include "calc/minicalc.h"
#include "core/appstate.h"
#include "core/csvexport.h"
#include "core/export.h"
#include "core/journalsave.h"
#include "core/run.h"
#include "core/userfunc.h"
#include "core/liveseries.h"
#include "core/study.h"
#include "convergenceform.h"
#include "errorpolicy.h"
#include "formuladialog.h"
#include "glyphs.h"
#include "graph/graphxy.h"
#include "journaldoc.h"
#include "journalview.h"
#include "core/datatable.h"
#include "numtext/numtext.h"
#include "qtedit.h"
#include "graph/studyplot.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::calc;
using namespace fa::core;
using namespace fa::graph;
using namespace fa::dtf;

namespace fa::window {

const char* const kTableFileFilter =
    "Таблицы (*.txt *.csv *.dat)|*.txt;*.csv;*.dat|Все файлы (*)|*";
const char* const kTableBusyText = "Чтение таблицы ...";
const char* const kCsvBusyText = "Запись таблиц ...";
const char* const kCloseDuringRunText =
    "Выполняется вычисление ...\r\nПрервать его и выйти из программы?";
const char* const kEvenExtensionText = "Ряд по косинусам";
const char* const kOddExtensionText = "Ряд по синусам";

const char* const kForm1Caption =
    "  Аппроксимация рядами Фурье табличных функций, созданных с помощью unit MATH. Ver.3.3."
    " (c) 2026 fourier-approx";

void TForm1::RunHandler(const std::function<void()>& body) {
  fa::window::RunHandler(dialogs_, body);
}

void TForm1::Guarded(const std::function<void()>& body) {
  if (runInProgress_) return;
  RunHandler(body);
}

TForm1::TForm1(IDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogs),
      controller_(std::make_unique<TController>()),
      app_(controller_->State()) {
  InstallFontSubstitutes();
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromUtf8(kForm1Caption));
  setWindowIcon(AppIcon());
  setFont(WindowFont(8));
  CreateControls();
  SetTabOrder();
  ConnectHandlers();
  CreateCommands();
  CreateSetupCommands();
  FormCreate();
  qApp->installEventFilter(this);
  // While the busy dialog is open, the window system's close button reaches
  // the window only this way.
  closeFilter_.reset(TCloseRequestFilter::Install(
      *this, [this] { return runInProgress_ && QApplication::activeModalWidget() != nullptr; },
      [this] { CloseRequested(); }));
}

TForm1::~TForm1() {
  if (closeFilter_) qApp->removeNativeEventFilter(closeFilter_.get());
  qApp->removeEventFilter(this);
  FormDestroy();
}

// --- the menu from the keyboard ---

// Opens "Файлы" with its first item under the cursor, so that Enter takes it
// and the arrow keys move from it.
void TForm1::OpenMenu() {
  MainMenu1->setActiveAction(N1->menuAction());
  N1->setActiveAction(Harvex1);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonPress || type == QEvent::WindowDeactivate) altAlone_ = false;
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
    return QMainWindow::eventFilter(watched, event);
  // Keys meant for this window only: not for a box or dialog above it, nor
  // for an open menu, which handles its own keys.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this || QApplication::activePopupWidget() ||
      QApplication::activeModalWidget())
    return QMainWindow::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (type == QEvent::KeyPress) {
    if (key->key() == Qt::Key_Alt) {
      // Alt's own press carries Alt among its modifiers on some systems, not
      // on others; any other modifier held makes it a chord.
      if (!key->isAutoRepeat()) altAlone_ = (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
      return QMainWindow::eventFilter(watched, event);
    }
    altAlone_ = false;
    if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
      OpenMenu();
      return true;
    }
    return QMainWindow::eventFilter(watched, event);
  }
  // Alt let go with nothing pressed in between.
  if (key->key() == Qt::Key_Alt && !key->isAutoRepeat() && altAlone_) {
    altAlone_ = false;
    OpenMenu();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::ConnectHandlers() {
  auto onClick = [this](QToolButton* b, void (TForm1::*h)()) {
    connect(b, &QToolButton::clicked, this, [this, h] { (this->*h)(); });
  };
  onClick(SpButCalcDTF, &TForm1::SpButCalcDTFClick);
  onClick(SpButPi, &TForm1::SpButPiClick);
  onClick(SpButE, &TForm1::SpButEClick);
  onClick(SpButRunReportFunc, &TForm1::SpButRunReportFuncClick);
  onClick(SpButSavePolinomGraphic, &TForm1::SpButSavePolinomGraphicClick);
  onClick(SpButSaveGraphIntegtal, &TForm1::SpButSaveGraphIntegtalClick);
  onClick(SpButSaveAbsErrorGraphic, &TForm1::SpButSaveAbsErrorGraphicClick);
  onClick(SpButPlus, &TForm1::SpButPlusClick);
  onClick(SpButMinus, &TForm1::SpButMinusClick);
  onClick(SpButMult, &TForm1::SpButMultClick);
  onClick(SpButDiv, &TForm1::SpButDivClick);
  onClick(SpButFunc, &TForm1::SpButFuncClick);
  // A pick by mouse or keyboard (the arrow keys select, Enter picks the
  // current entry); clicking the picked entry again repeats it. The focus
  // coming into the list picks nothing.
  connect(LBoxSelFunc, &QListWidget::itemSelectionChanged, this, [this] { LBoxSelFuncClick(); });
  connect(LBoxSelFunc, &QListWidget::itemClicked, this,
          [this](QListWidgetItem*) { LBoxSelFuncClick(); });
  connect(LBoxSelFunc, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    if (item->isSelected())
      LBoxSelFuncClick();
    else
      item->setSelected(true);  // picked through itemSelectionChanged
  });
  connect(Harvex1, &QAction::triggered, this, [this] { Harvex1Click(); });
  connect(Lumivar1, &QAction::triggered, this, [this] { Lumivar1Click(); });
  connect(ExportCsv1, &QAction::triggered, this, [this] { ExportCsv1Click(); });
  connect(Report1, &QAction::triggered, this, [this] { Report1Click(); });
  connect(Print1, &QAction::triggered, this, [this] { Print1Click(); });
  connect(N3, &QAction::triggered, this, [this] { N3Click(); });
  connect(N5, &QAction::triggered, this, [this] { N5Click(); });
  connect(N6, &QAction::triggered, this, [this] { N6Click(); });
  connect(Convergence1, &QAction::triggered, this, [this] { Convergence1Click(); });
}

// --- window creation and destruction ---

void TForm1::FormCreate() {
  RunHandler([this] {
    graphP_ = TGraphXY::Create(PanelP, dialogs_);
    graphI_ = TGraphXY::Create(PanelI, dialogs_);
    graphD_ = TGraphXY::Create(PanelD, dialogs_);
    panelP_ = std::make_unique<TGraphXYPanel>(graphP_);
    panelI_ = std::make_unique<TGraphXYPanel>(graphI_);
    panelD_ = std::make_unique<TGraphXYPanel>(graphD_);
    OpenAppState(app_, panelP_.get(), panelI_.get(), panelD_.get());
  });
}

void TForm1::FormDestroy() {
  controller_->Worker().Drop(kStudyRequest);
  RunHandler([this] {
    CloseAppState(app_);
    for (TGraphXY** g : {&graphP_, &graphI_, &graphD_}) {
      if (*g) (*g)->Release();
      *g = nullptr;
    }
    panelP_.reset();
    panelI_.reset();
    panelD_.reset();
  });
}

// --- the run ---

// The run's controls are read here, its boxes for refused input shown here;
// then it computes on a worker thread behind a modal busy dialog, so the
// window keeps painting, and its outcome is shown here: the graphs, the boxes
// the computation raised, in order, and the journal. A failure of the run
// reaches the error box last, after the journal has been filled with what
// the run wrote.
namespace {

// Counts the lines a recorded journal would leave in a journal that it is
// replayed into, and whether it empties it.
class TLineCounter : public IJournal {
 public:
  void Clear() override {
    count = 0;
    cleared = true;
  }
  void Add(std::string) override { ++count; }
  void AddRows(const IJournalRows& rows) override { count += rows.Count(); }
  std::size_t count = 0;
  bool cleared = false;
};

// The journal line right after the run's coefficient table, once the run's
// journal has been shown: none when it wrote none or emptied the journal after
// it (the sums report).
std::optional<std::size_t> CoeffTableLine(const TRunOutcome& outcome) {
  if (!outcome.CoeffTableEnd) return std::nullopt;
  TLineCounter before, after;
  outcome.Journal.Replay(before, 0, *outcome.CoeffTableEnd);
  outcome.Journal.Replay(after, *outcome.CoeffTableEnd, outcome.Journal.Size());
  if (after.cleared) return std::nullopt;
  return before.count;
}

}  // namespace

void TForm1::SpButCalcDTFClick() {
  if (runInProgress_) return;
  // The study of the last run is abandoned: this run replaces its tables.
  StopStudy();
  runInProgress_ = true;
  controller_->ResultsChanged();
  auto journal = std::make_shared<TMemoJournal>(*this);
  auto run = std::make_shared<TApproximationRun>(app_, *journal, dialogs_);
  bool read = false, started = false;
  RunHandler([&] {
    TQtEdit numP(EditNumP), xb(EditXB), xe(EditXE), parm(EditParm);
    started = run->Start(RunSettings(), {&numP, &xb, &xe, &parm});
    read = true;
  });
  if (!read) {
    EndRun();
    return;
  }
  coeffTableLine_.reset();
  if (!started) {
    RunHandler([&] { ShowRun(*journal, false, nullptr); });
    EndRun();
    return;
  }
  reportSettings_ = report::ReportSettingsOf(run->Request());
  const bool stopAtOnce = closeAfterRun_;  // asked while the input was read
  controller_->Modal().Run(
      this, QString::fromUtf8(kRunBusyText),
      [run, stopAtOnce](TProgress& progress) {
        if (stopAtOnce) progress.Cancel();
        run->Compute(&progress);
        KeepJournal(run->Outcome());
      },
      [this, journal, run](std::exception_ptr failure) {
        RunHandler([&] {
          bool cancelled = false;
          if (run->Computed()) {
            coeffTableLine_ = CoeffTableLine(run->Outcome());
            cancelled = run->Outcome().End == TRunEnd::Cancelled;
          }
          try {
            run->Present();  // without an outcome: the tables back into the state
          } catch (...) {
            if (!failure) failure = std::current_exception();
          }
          ShowRun(*journal, cancelled, failure);
        });
        EndRun();
      },
      true, kBusyDelayMs);
}

// What the run wrote before a failure stays; the study window shows nothing
// of an earlier run, and this run's study follows once the run is on screen,
// if the window is shown. A failure is rethrown last.
void TForm1::ShowRun(TMemoJournal& journal, bool cancelled, const std::exception_ptr& failure) {
  ++runCount_;
  journal.Flush();
  journalRevision_ = MemoReport->Revision();
  studyWanted_ = {runCount_, app_.SeriesReady ? app_.Dtf->NHarm : 0,
                  convergenceForm_ ? convergenceForm_->Summation() : TSummation::Partial};
  studyView_ = TStudyView();
  if (convergenceForm_) {
    convergenceForm_->Show(studyView_);
    if (app_.SeriesReady) convergenceForm_->EditHarmM->setText(QString::number(studyWanted_.M));
    ApplySetupStudy();
  }
  RequestStudy();
  if (cancelled) ShowCancelledRun();
  if (failure) std::rethrow_exception(failure);
}

void TForm1::EndRun() {
  runInProgress_ = false;
  UpdateFileCommands();
  CloseIfAsked();
}

TRunSettings TForm1::RunSettings() const {
  TRunSettings settings;
  TQtEdit numP(EditNumP), xb(EditXB), xe(EditXE), parm(EditParm);
  TakeEditTexts({&numP, &xb, &xe, &parm}, settings);
  settings.OutDeg = CheckBoxOutDeg->isChecked();
  settings.MethodIndex = CmbBoxDTFMhet->currentIndex();
  settings.CoeffStyleIndex = ComboBoxDTFCoeffStyle->currentIndex();
  settings.ReportStyleIndex = ComboBoxReportStyle->currentIndex();
  settings.Extension = ExtEven1->isChecked()  ? TDTF03::TExtension::Even
                       : ExtOdd1->isChecked() ? TDTF03::TExtension::Odd
                                              : TDTF03::TExtension::Periodic;
  return settings;
}

// The graphs of a stopped run are blank: the journal says why.
void TForm1::ShowCancelledRun() {
  PageControl1->setCurrentWidget(TabSheet1);
  MemoReport->ShowLineAtTop(MemoReport->LineCount());
}

void TForm1::CloseIfAsked() {
  if (!closeAfterRun_ || runInProgress_) return;
  closeAfterRun_ = false;
  close();
}

void TForm1::UpdateFileCommands() {
  ExportCsv1->setEnabled(CsvTablesReady(app_));
  const bool report = reportSettings_.has_value() && !app_.FuncTab.empty();
  Report1->setEnabled(report);
  Print1->setEnabled(report);
}

void TForm1::InBackground(QWidget* parent, std::function<void(IJournal& journal)> body,
                          std::function<void(bool done)> then) {
  if (runInProgress_) return;
  runInProgress_ = true;
  auto journal = std::make_shared<TMemoJournal>(*this);
  controller_->Modal().Run(
      parent, QString::fromUtf8(kRunBusyText),
      [journal, body = std::move(body)](TProgress&) { body(*journal); },
      [this, journal, then = std::move(then)](const std::exception_ptr& failure) {
        RunHandler([&] {
          journal->Flush();
          if (failure) std::rethrow_exception(failure);
        });
        runInProgress_ = false;
        CloseIfAsked();
        then(!failure);
      },
      false, kBusyDelayMs);
}

void TForm1::closeEvent(QCloseEvent* e) {
  if (runInProgress_) {
    e->ignore();
    CloseRequested();
    return;
  }
  QMainWindow::closeEvent(e);
}

void TForm1::CloseRequested() {
  if (!runInProgress_) {
    close();
    return;
  }
  // Asked once; a work without a progress (a file being read or written)
  // cannot be stopped and ends first.
  if (closeAfterRun_) return;
  bool quit = false;
  RunHandler([&] { quit = dialogs_.AskYesNo(kCloseDuringRunText); });
  if (!quit) return;
  if (!runInProgress_) {
    close();  // the run ended while the question was open
    return;
  }
  closeAfterRun_ = true;
  controller_->Modal().Cancel();
}

// --- function choice, pi and e, exit ---

void TForm1::LBoxSelFuncClick() {
  Guarded([this] {
    const int row = LBoxSelFunc->currentRow();
    if (row < 0 || row >= LBoxSelFunc->count() || !LBoxSelFunc->item(row)->isSelected()) return;
    SelectCatalogueEntry(app_, row);
    EditSelectFunc->setText(LBoxSelFunc->item(row)->text());
  });
}

// --- the user's own function: a formula, a table from a file ---

void TForm1::ShowChosenFunction() {
  LBoxSelFunc->setCurrentRow(-1);
  LBoxSelFunc->clearSelection();
  EditSelectFunc->setText(QString::fromStdString(FunctionCaption(app_)));
}

// The dialog stays open while its text is refused (ChooseFormula has shown why).
void TForm1::N5Click() {
  Guarded([this] {
    TFormulaDialog dialog(this, QString::fromStdString(formulaText_),
                          [this](const std::string& text) {
                            bool chosen = false;
                            RunHandler([&] { chosen = ChooseFormula(app_, text, dialogs_); });
                            if (chosen) formulaText_ = text;
                            return chosen;
                          });
    if (dialog.exec() == QDialog::Accepted) ShowChosenFunction();
  });
}

// The file is read on a worker thread behind the busy dialog, as a run is;
// its box and the interval edits are handled on this thread.
void TForm1::N6Click() {
  if (runInProgress_) return;
  bool picked = false;
  RunHandler([&] {
    OpenDialog1.Filter = kTableFileFilter;
    picked = dialogs_.ExecuteOpen(OpenDialog1);
  });
  if (!picked) return;
  const std::string fileName = OpenDialog1.FileName;
  StopStudy();
  runInProgress_ = true;
  struct TRead {
    std::shared_ptr<TDataTable> Table = std::make_shared<TDataTable>();
    std::string Message;
    bool Read = false;
  };
  auto read = std::make_shared<TRead>();
  controller_->Modal().Run(
      this, QString::fromUtf8(kTableBusyText),
      [read, fileName](TProgress&) {
        read->Read = ReadDataTable(fileName, *read->Table, read->Message);
      },
      [this, read](const std::exception_ptr& failure) {
        RunHandler([&] {
          if (failure) std::rethrow_exception(failure);
          if (!read->Read) {
            dialogs_.Message(MsgKind::Error, read->Message);  // the file changes nothing
            return;
          }
          TQtEdit xb(EditXB), xe(EditXE);
          ChooseTable(app_, std::move(read->Table), xb, xe);
          controller_->ResultsChanged();
          ShowChosenFunction();
        });
        runInProgress_ = false;
        RequestStudy();
        CloseIfAsked();
      },
      false, kBusyDelayMs);
}

void TForm1::PlaceValue(long double value) {
  switch (CbBoxXbXeX->currentIndex()) {
    case 0: EditXE->setText(QString::fromStdString(FloatToGeneral(value))); break;
    case 1: EditXB->setText(QString::fromStdString(FloatToGeneral(value))); break;
    default: break;  // typed text: no edit is chosen
  }
}

void TForm1::PlaceScaled(Extended (*times)(Extended scale)) {
  Guarded([this, times] {
    TQtEdit scaleEdit(EditScale);
    Extended scale = 0;
    if (!ReadEditFloat(scaleEdit, scale, dialogs_)) return;
    PlaceValue(FpGuarded([scale, times] {
      volatile Extended s = scale;  // computed after the flags are cleared
      return times(s);
    }));
  });
}

void TForm1::SpButPiClick() {
  PlaceScaled([](Extended scale) { return scale * kPi; });
}

void TForm1::SpButEClick() {
  PlaceScaled([](Extended scale) { return std::exp(Extended{1}) * scale; });
}

void TForm1::N3Click() { close(); }

// --- journal commands and the spectral export ---

void TForm1::SpButRunReportFuncClick() {
  Guarded([this] {
    switch (CBoxReportCmd->currentIndex()) {
      case 0: MemoReport->clear(); break;
      case 1:
        SaveJournal(
            SaveDialog1, MemoReport->IsEmpty(),
            [this](const TJournalWriter& write) { MemoReport->ForEachPiece("\r\n", write); },
            dialogs_);
        break;
      default: break;  // typed text: no command
    }
  });
}

void TForm1::Harvex1Click() {
  Guarded([this] {
    std::string name;
    ExportSpectral(app_.Dtf.get(), 0, name, dialogs_);
  });
}

void TForm1::Lumivar1Click() {
  Guarded([this] {
    std::string name;
    ExportSpectral(app_.Dtf.get(), 1, name, dialogs_);
  });
}

// The files are written on a worker thread behind the busy dialog (a large
// run's tables take seconds); the dialog, the question and the error box are
// shown on this thread.
void TForm1::ExportCsv1Click() {
  if (runInProgress_) return;
  std::optional<TCsvFileNames> names;
  RunHandler([&] { names = ChooseCsvFiles(app_, SaveDialogCsv, dialogs_); });
  if (!names) return;
  StopStudy();
  runInProgress_ = true;
  auto failed = std::make_shared<std::string>();
  controller_->Modal().Run(
      this, QString::fromUtf8(kCsvBusyText),
      [this, failed, names = *names](TProgress&) { *failed = WriteCsvFiles(app_, names); },
      [this, failed](const std::exception_ptr& failure) {
        RunHandler([&] {
          if (failure) std::rethrow_exception(failure);
          if (!failed->empty()) dialogs_.Message(MsgKind::Error, kFileSaveErrorText + *failed);
        });
        runInProgress_ = false;
        RequestStudy();
        CloseIfAsked();
      },
      false, kBusyDelayMs);
}

// --- graph images ---

void TForm1::SaveGraphImage(TGraphXY* graph) {
  if (!graph) return;
  SaveDialog1.Filter = "Graphics files (*.jpg)|*.JPG";
  if (dialogs_.ExecuteSave(SaveDialog1)) graph->SaveToFile(SaveDialog1.FileName, 'J');
}

void TForm1::SpButSavePolinomGraphicClick() {
  Guarded([this] { SaveGraphImage(graphP_); });
}

void TForm1::SpButSaveGraphIntegtalClick() {
  Guarded([this] { SaveGraphImage(graphI_); });
}

void TForm1::SpButSaveAbsErrorGraphicClick() {
  Guarded([this] { SaveGraphImage(graphD_); });
}

// --- calculator ---

void TForm1::RunCalculator(void (*op)(IEdit&, IEdit&, IEdit&, IDialogs&)) {
  Guarded([this, op] {
    TQtEdit a(EditOp1), b(EditOp2), r(EditRes);
    op(a, b, r, dialogs_);
  });
}

void TForm1::SpButPlusClick() { RunCalculator(CalcAdd); }

void TForm1::SpButMinusClick() { RunCalculator(CalcSubtract); }

void TForm1::SpButMultClick() { RunCalculator(CalcMultiply); }

void TForm1::SpButDivClick() { RunCalculator(CalcDivide); }

// --- the convergence window ---

void TForm1::Convergence1Click() {
  if (runInProgress_) return;
  RunHandler([this] {
    if (!convergenceForm_) {
      convergenceForm_ = new TConvergenceForm(this, dialogs_);
      connect(convergenceForm_->SpButSaveSpectrum, &QToolButton::clicked, this,
              [this] { SpButSaveSpectrumClick(); });
      connect(convergenceForm_->SpButSaveConvergence, &QToolButton::clicked, this,
              [this] { SpButSaveConvergenceClick(); });
      connect(convergenceForm_->SpButSaveApprox, &QToolButton::clicked, this,
              [this] { SpButSaveApproxClick(); });
      connect(convergenceForm_->ButApplyM, &QPushButton::clicked, this,
              [this] { ButApplyMClick(); });
      connect(convergenceForm_->EditHarmM, &QLineEdit::returnPressed, this,
              [this] { ButApplyMClick(); });
      connect(convergenceForm_->ButCancelStudy, &QPushButton::clicked, this,
              [this] { ButCancelStudyClick(); });
      // Shown, it computes what it lacks; hidden, it stops.
      convergenceForm_->OnShown = [this](bool shown) {
        if (shown) {
          RetryEmptyStudy();
          RequestStudy();
        } else {
          StopStudy();
        }
      };
      // First shown in the middle of the main window's screen.
      if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        convergenceForm_->move(
            area.x() + (area.width() - convergenceForm_->width()) / 2,
            area.y() + std::max(0, (area.height() - convergenceForm_->height()) / 2 - 12));
      }
      if (runCount_ > 0 && app_.SeriesReady)
        convergenceForm_->EditHarmM->setText(QString::number(studyWanted_.M));
      ApplySetupStudy();
    }
    convergenceForm_->show();
    convergenceForm_->raise();
    convergenceForm_->activateWindow();
  });
}

bool TForm1::StudyPending() const {
  return studyRequested_ || controller_->Worker().Current(kStudyRequest) != 0;
}

void TForm1::FinishStudy() {
  if (studyRequested_) ScheduleStudy();
  controller_->Worker().Finish(controller_->Worker().Current(kStudyRequest));
}

void TForm1::RequestStudy() {
  if (studyRequested_ || !convergenceForm_ || !convergenceForm_->isVisible() || runCount_ == 0)
    return;
  const bool running = controller_->Worker().Current(kStudyRequest) != 0;
  if (running ? studyRunning_ == studyWanted_ : studyShown_ == studyWanted_) return;
  studyRequested_ = true;
  QTimer::singleShot(0, this, [this] {
    if (studyRequested_) ScheduleStudy();
  });
}

void TForm1::ScheduleStudy() {
  studyRequested_ = false;
  if (!convergenceForm_ || !convergenceForm_->isVisible() || runInProgress_ || runCount_ == 0)
    return;
  TWorker& worker = controller_->Worker();
  if (worker.Current(kStudyRequest) != 0) {
    if (studyRunning_ == studyWanted_) return;
    StopStudy();
  }
  if (studyShown_ == studyWanted_) return;
  if (!app_.SeriesReady) {
    studyShown_ = studyWanted_;
    studyView_ = TStudyView();
    convergenceForm_->Show(studyView_);
    return;
  }
  const TStudyKey key = studyWanted_;
  studyRunning_ = key;
  // The study reads the run's results as they were when it was asked for,
  // and writes into what only it holds.
  const std::shared_ptr<const TRunSnapshot> snapshot = controller_->Snapshot();
  auto view = std::make_shared<TStudyView>();
  // What does not depend on M or the method is taken over from the view of
  // the same run.
  auto sameRun =
      std::make_shared<TStudyView>(studyShown_.Run == key.Run ? studyView_ : TStudyView());
  auto status = std::make_shared<TStudyStatus>(key.M, key.Method);
  const TTicket ticket = worker.Submit(
      kStudyRequest,
      [snapshot, key, view, sameRun, status](TProgress& progress) {
        *view = MakeStudyView(snapshot->Tables, snapshot->SeriesReady, &progress, key.M, key.Method,
                              sameRun.get(), status.get());
      },
      [this, key, view](const std::exception_ptr& failure) {
        TStudyResult result{std::move(*view), failure};
        StudyDone(key, result);
      });
  convergenceForm_->ShowProgress(worker.Progress(ticket), status);
}

void TForm1::StopStudy() {
  studyRequested_ = false;
  controller_->Worker().Drop(kStudyRequest);
  if (convergenceForm_) convergenceForm_->ShowProgress(nullptr);
}

void TForm1::RetryEmptyStudy() {
  if (!studyView_.Ready) studyShown_ = TStudyKey();
}

void TForm1::ButCancelStudyClick() {
  controller_->Worker().Cancel(controller_->Worker().Current(kStudyRequest));
  if (convergenceForm_) convergenceForm_->ButCancelStudy->setEnabled(false);
}

void TForm1::StudyDone(const TStudyKey& key, TStudyResult& result) {
  convergenceForm_->ShowProgress(nullptr);
  studyShown_ = key;
  studyView_ = result.Failure ? TStudyView() : std::move(result.View);
  convergenceForm_->Show(studyView_);
  ApplySetupStudy();
  // The slider draws from a copy of the run, taken once its study is shown.
  if (studyView_.Ready && !convergenceForm_->HasSnapshot())
    convergenceForm_->SetSnapshot(SnapshotSeries(app_, app_.SeriesReady));
  if (result.Failure) {
    try {
      std::rethrow_exception(result.Failure);
    } catch (const ECancelled&) {
      // Stopped by the user: nothing to show; M stays for "Применить".
      convergenceForm_->EditHarmM->setText(QString::number(key.M));
      convergenceForm_->LabelDecay->setText(QString::fromUtf8(kCancelledText));
      return;
    } catch (...) {
      RunHandler([&] { std::rethrow_exception(std::current_exception()); });
      return;
    }
  }
  if (decayRun_ != key.Run) {
    decayRun_ = key.Run;
    if (studyView_.Ready) WriteDecayLines(DecayLines(studyView_.Decay));
  }
}

// Right after the run's coefficient table when the journal is still the
// run's as it was written, one step to undo; else at the end.
void TForm1::WriteDecayLines(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  if (coeffTableLine_ && MemoReport->Revision() == journalRevision_) {
    MemoReport->InsertLines(*coeffTableLine_, lines);
    return;
  }
  TJournalStore store;
  for (const std::string& line : lines) store.Append(line);
  MemoReport->AppendLines(std::move(store));
}

void TForm1::SaveStudyGraph(TStudyPlot* plot) {
  TSaveDialog& dialog = convergenceForm_->SaveDialogS;
  dialog.Filter = kPlotImageFilter;
  if (!dialogs_.ExecuteSave(dialog)) return;
  QString name = QString::fromStdString(dialog.FileName);
  const TPlotImage kind = PlotImageKind(name, dialog.FilterIndex);
  dialog.FileName = name.toStdString();
  if (!plot->SaveImage(dialog.FileName, kind))
    dialogs_.Message(MsgKind::Error, kFileSaveErrorText + dialog.FileName);
}

void TForm1::SpButSaveSpectrumClick() {
  Guarded([this] { SaveStudyGraph(convergenceForm_->GraphS()); });
}

void TForm1::SpButSaveConvergenceClick() {
  Guarded([this] { SaveStudyGraph(convergenceForm_->GraphC()); });
}

void TForm1::SpButSaveApproxClick() {
  Guarded([this] { SaveStudyGraph(convergenceForm_->GraphA()); });
}

// Truncates the series after the M typed in the convergence window and sums
// it by the method chosen there: the two approximation graphs, the journal and
// the window's graphs follow. M is read here; the series and its table are
// made on a worker thread behind the busy dialog.
void TForm1::ButApplyMClick() {
  if (!convergenceForm_ || runInProgress_) return;
  // The section starts after the journal's last line (a trailing empty line
  // is the one the section's own empty first line takes the place of).
  const std::size_t before = MemoReport->LineCount();
  const bool trailingEmpty = MemoReport->IsLastLineEmpty();
  auto apply = std::make_shared<THarmonicCountApply>(app_, convergenceForm_->Summation());
  bool read = false;
  RunHandler([&] {
    TQtEdit edit(convergenceForm_->EditHarmM);
    read = apply->Read(edit, dialogs_);
  });
  if (!read) return;
  setupStudy_.reset();  // the setup's M, if any, is taken
  StopStudy();          // the truncation rewrites the run's series
  controller_->ResultsChanged();
  apply->Begin();
  InBackground(
      convergenceForm_, [apply](IJournal& journal) { apply->Compute(journal); },
      [this, apply, before, trailingEmpty](bool applied) {
        const std::int32_t m = apply->M();
        const TSummation method = apply->Summation();
        if (applied && reportSettings_) {
          reportSettings_->Run.Harmonics = numtext::FormatInt("%d", m);
          reportSettings_->Run.Summation = method;
        }
        studyWanted_.M = m;
        studyWanted_.Method = method;
        RetryEmptyStudy();
        RequestStudy();
        if (!applied) return;
        apply->Present();
        // The new section's heading at the top of the journal, and the
        // truncated series on the main window's approximation graph.
        const std::size_t first = before - (trailingEmpty ? 1 : 0);
        MemoReport->ShowLineAtTop(first + 1);
        PageControl1->setCurrentWidget(TabSheet3);
      });
}

void TForm1::SpButFuncClick() {
  Guarded([this] {
    TQtEdit a(EditOp1), b(EditOp2), r(EditRes);
    CalcFunction(CbBoxSelFunc->currentIndex(), a, b, r, dialogs_);
  });
}

}  // namespace fa::window
