// "Файлы" -> "Открыть задание..." and "Сохранить задание...": the window's
// function and run controls as a setup file (core/setupfile.h), and back.
// Opening one sets the controls and runs nothing; the journal and the graphs
// stay as they are.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <memory>

#include "base/textfile.h"
#include "busydialog.h"
#include "controller.h"
#include "core/datatable.h"
#include "core/setupfile.h"
#include "genfunc/formula.h"
#include "numtext/numtext.h"
#include "qtedit.h"
#include "unit1.h"

using namespace fa::base;
using namespace fa::core;

namespace fa::window {

const char* const kSetupBusyText = "Чтение задания ...";

namespace {

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

// Puts a text into an edit as if freshly opened: the cream left by a failed read would otherwise
// stay on the new value, and the cursor at 0 shows a long text from its beginning.
void SetEdit(QLineEdit* edit, const std::string& text) {
  TQtEdit e(edit);
  e.SetText(text);
  e.SetColor(TEditColor::Window);
  edit->setCursorPosition(0);
}

// An item of the box, or (-1) no item, as after typing into it.
void SetComboIndex(QComboBox* box, int index) {
  // An index outside the box's items becomes -1 rather than some other valid choice.
  box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

}  // namespace

std::string SetupValuesQuestion(std::size_t points) {
  return "Записать в задание и значения таблицы (" + std::to_string(points) +
         " точек)?\r\nИначе задание хранит только имя файла данных.";
}

std::string SetupReplaceQuestion(const std::string& fileName) {
  return "Уже существует файл с именем:\r\n" + fileName + "\r\nЗаменить его на новый?";
}

void TForm1::CreateSetupCommands() {
  OpenSetup1 = new QAction(QStringLiteral("Открыть задание..."), N1);
  OpenSetup1->setObjectName(QStringLiteral("OpenSetup1"));
  OpenSetup1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  SaveSetup1 = new QAction(QStringLiteral("Сохранить задание..."), N1);
  SaveSetup1->setObjectName(QStringLiteral("SaveSetup1"));
  SaveSetup1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  // Everything is inserted before N2, so the order of the calls is the order in the menu:
  // separator, open, save, then N2. N1 and N2 must exist by now.
  N12 = N1->insertSeparator(N2);
  N12->setObjectName(QStringLiteral("N12"));
  N1->insertAction(N2, OpenSetup1);
  N1->insertAction(N2, SaveSetup1);
  connect(OpenSetup1, &QAction::triggered, this, [this] { OpenSetup1Click(); });
  connect(SaveSetup1, &QAction::triggered, this, [this] { SaveSetup1Click(); });
}

TRunSettings TForm1::SetupSettings() const {
  TRunSettings t = RunSettings();
  // M and its summation: the study window's, or a setup's not yet shown there.
  if (setupStudy_) {
    // A setup's pending values win over the window's controls. With neither a pending setup nor a
    // study window, both fields stay as RunSettings left them.
    t.Harmonics = setupStudy_->M;
    t.Summation = setupStudy_->Method;
  } else if (convergenceForm_) {
    t.Harmonics = Text(convergenceForm_->EditHarmM);
    t.Summation = convergenceForm_->Summation();
  }
  return t;
}

// Puts the opened setup's M and summation into the study window. It is called again when that
// window is created and after a run or study is shown, because those steps may write their own M
// into the edit. This goes on until ButApplyMClick resets setupStudy_. A setup without an M leaves
// the edit alone.
void TForm1::ApplySetupStudy() {
  if (!setupStudy_ || !convergenceForm_) return;
  if (setupStudy_->M) convergenceForm_->EditHarmM->setText(QString::fromStdString(*setupStudy_->M));
  // The box's items must stand in the order of the TSummation values, since the value is used as
  // the index.
  convergenceForm_->CmbBoxSummation->setCurrentIndex(static_cast<int>(setupStudy_->Method));
}

void TForm1::SaveSetup1Click() {
  Guarded([this] {
    // The setup is collected before the dialog opens; only the table's values are added later,
    // once the user has agreed to a file.
    TSetup s = SetupOfRunSettings(SetupSettings());
    switch (app_.FuncSource) {
      case TFuncSource::Catalogue: s.FuncIndex = app_.SelFuncIndex; break;
      case TFuncSource::Formula:
        s.Source = TFuncSource::Formula;
        s.FormulaText = app_.Formula ? app_.Formula->Text() : std::string();
        break;
      case TFuncSource::Table:
        s.Source = TFuncSource::Table;
        s.DataFile = app_.Table ? app_.Table->FileName : std::string();
        break;
    }
    SaveDialogSetup.Filter = kSetupFilter;
    if (!dialogs_.ExecuteSave(SaveDialogSetup)) return;
    // The extension comes first, so that the existence check and the question are about the name
    // actually written.
    const std::string name = WithSetupExtension(SaveDialogSetup.FileName);
    if (FileExists(name) && !dialogs_.AskYesNo(SetupReplaceQuestion(name))) return;
    // Without the values the setup holds only the data file's name, and opening it reads that file
    // again.
    if (app_.Table && s.Source == TFuncSource::Table &&
        dialogs_.AskYesNo(SetupValuesQuestion(app_.Table->Y.size())))
      s.DataValues.emplace(app_.Table->Y.begin(), app_.Table->Y.end());
    if (!WriteSetupFile(name, s)) dialogs_.Message(MsgKind::Error, kFileSaveErrorText + name);
  });
}

// The file, and the data file it names, are read on the worker behind the
// busy dialog (a table may be large), as a table is; the boxes and the
// controls are handled on this thread. A refused file changes nothing.
void TForm1::OpenSetup1Click() {
  // Guarded alone would not do here: the work goes on after this method returns, so runInProgress_
  // is set below and cleared only in the end callback.
  if (runInProgress_) return;
  bool picked = false;
  RunHandler([&] {
    OpenDialogSetup.Filter = kSetupFilter;
    picked = dialogs_.ExecuteOpen(OpenDialogSetup);
  });
  if (!picked) return;
  const std::string fileName = OpenDialogSetup.FileName;
  // Any study running or asked for is dropped before the function can change; RequestStudy at the
  // end asks for it again if it is still wanted.
  StopStudy();
  runInProgress_ = true;
  struct TRead {
    TSetupRead Setup;
    std::shared_ptr<TDataTable> Table;
    std::string DataMessage;
    bool DataRead = true;
  };
  // Shared by both callbacks: the worker fills it, and the end callback reads it on the window's
  // thread.
  auto read = std::make_shared<TRead>();
  controller_->Modal().Run(
      this, QString::fromUtf8(kSetupBusyText),
      [read, fileName](TProgress&) {
        read->Setup = ReadSetupFile(fileName);
        const std::optional<TSetup>& s = read->Setup.Setup;
        // For a refused file or another kind of function Table stays null and DataRead stays true,
        // so OpenedSetup reports no data error.
        if (!s || s->Source != TFuncSource::Table) return;
        read->Table = std::make_shared<TDataTable>();
        if (s->DataValues)
          *read->Table = SetupTable(*s);
        else
          read->DataRead =
              ReadDataTable(SetupDataPath(fileName, s->DataFile), *read->Table, read->DataMessage);
      },
      [this, read, fileName](const std::exception_ptr& failure) {
        // The worker's exception is rethrown inside RunHandler, so it is treated like one thrown
        // by the handler itself.
        RunHandler([&] {
          if (failure) std::rethrow_exception(failure);
          OpenedSetup(fileName, read->Setup, read->Table, read->DataRead, read->DataMessage);
        });
        // Cleared before the calls below, since CloseIfAsked returns at once while it is set.
        runInProgress_ = false;
        RequestStudy();
        CloseIfAsked();
      },
      false, kBusyDelayMs);
}

void TForm1::OpenedSetup(const std::string& fileName, const TSetupRead& read,
                         const std::shared_ptr<const TDataTable>& table, bool dataRead,
                         const std::string& dataMessage) {
  // Everything that can refuse the file is checked before ApplySetup, so that a refusal leaves the
  // controls and the chosen function untouched. A warning is shown but does not stop the opening.
  if (!read.Setup) {
    dialogs_.Message(MsgKind::Error, read.Error);
    return;
  }
  if (!dataRead) {
    dialogs_.Message(MsgKind::Error, SetupDataErrorText(fileName, *read.Setup, dataMessage));
    return;
  }
  std::shared_ptr<const genfunc::TFormula> formula;
  if (read.Setup->Source == TFuncSource::Formula) {
    genfunc::TFormulaError err;
    std::optional<genfunc::TFormula> f = genfunc::TFormula::Compile(read.Setup->FormulaText, err);
    if (!f) {  // the reader has compiled it once
      dialogs_.Message(MsgKind::Error, genfunc::FormulaErrorText(err));
      return;
    }
    // The compiled formula is shared as const, and ApplySetup hands this object on instead of
    // compiling the text again.
    formula = std::make_shared<const genfunc::TFormula>(std::move(*f));
  }
  if (!read.Warning.empty()) dialogs_.Message(MsgKind::Information, read.Warning);
  ApplySetup(*read.Setup, formula, table);
  controller_->ResultsChanged();
}

// Sets the function and every run control from the setup. The setup is taken by value because its
// number texts are rewritten for the current decimal separator before they reach the edits.
void TForm1::ApplySetup(TSetup s, const std::shared_ptr<const genfunc::TFormula>& formula,
                        const std::shared_ptr<const TDataTable>& table) {
  AdaptSetupSeparator(s, numtext::DecimalSeparator());
  switch (s.Source) {
    case TFuncSource::Catalogue:
      // Changing the list's selection signals LBoxSelFuncClick, but runInProgress_ is still set
      // during the opening, so Guarded ignores it. That is why the entry is selected in app_ and
      // its name shown explicitly here.
      LBoxSelFunc->clearSelection();
      LBoxSelFunc->setCurrentRow(-1);
      SelectCatalogueEntry(app_, s.FuncIndex);
      // An index outside the list leaves no row selected and the name empty.
      if (s.FuncIndex >= 0 && s.FuncIndex < LBoxSelFunc->count()) {
        LBoxSelFunc->setCurrentRow(s.FuncIndex);
        EditSelectFunc->setText(LBoxSelFunc->item(s.FuncIndex)->text());
      } else {
        EditSelectFunc->clear();
      }
      break;
    case TFuncSource::Formula:
      SelectFormula(app_, formula);
      // The formula dialog opens with this text next time.
      formulaText_ = s.FormulaText;
      ShowChosenFunction();
      break;
    case TFuncSource::Table:
      SelectTable(app_, table);
      // The function is selected first, because its caption is made from app_.
      ShowChosenFunction();
      break;
  }
  const TRunSettings& r = s.Run;
  SetEdit(EditNumP, r.Points);
  SetEdit(EditXB, r.XB);
  SetEdit(EditXE, r.XE);
  SetEdit(EditParm, r.Parm);
  CheckBoxOutDeg->setChecked(r.OutDeg);
  // The saved index may be -1, for typed text, and is then restored as no item.
  SetComboIndex(CmbBoxDTFMhet, r.MethodIndex);
  SetComboIndex(ComboBoxDTFCoeffStyle, r.CoeffStyleIndex);
  SetComboIndex(ComboBoxReportStyle, r.ReportStyleIndex);
  switch (r.Extension) {
    case dtf::TDTF03::TExtension::Periodic: ExtPeriodic1->setChecked(true); break;
    case dtf::TDTF03::TExtension::Even: ExtEven1->setChecked(true); break;
    case dtf::TDTF03::TExtension::Odd: ExtOdd1->setChecked(true); break;
  }
  // Kept even when the study window does not exist yet: ApplySetupStudy then does nothing, and the
  // window picks the values up when it is created.
  setupStudy_ = TSetupStudy{r.Harmonics, r.Summation};
  ApplySetupStudy();
}

}  // namespace fa::window
