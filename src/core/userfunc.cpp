/*
 * Turns typed text or a data file into the function of the run held in TAppState, and words the
 * caption for the current choice. A new formula or table is built completely before it is
 * selected, so a refusal leaves the state as it was.
 */
#include "core/userfunc.h"

#include "base/dialogs.h"
#include "core/datatable.h"
#include "genfunc/formula.h"
#include "genfunc/genfunc.h"

namespace fa::core {

using namespace fa::base;
using namespace fa::genfunc;

bool ChooseFormula(TAppState& s, std::string_view text, IDialogs& dialogs) {
  TFormulaError err;
  std::optional<TFormula> f = TFormula::Compile(text, err);
  if (!f) {
    dialogs.Message(MsgKind::Plain, FormulaErrorText(err));
    return false;
  }
  SelectFormula(s, std::make_shared<const TFormula>(std::move(*f)));
  return true;
}

void ChooseTable(TAppState& s, std::shared_ptr<const TDataTable> table, IEdit& editXB,
                 IEdit& editXE) {
  // The edits are filled before the pointer is moved into SelectTable, since table must not be
  // read after that. Without an X column they keep their text.
  if (table->HasX) {
    editXB.SetText(table->XbText);
    editXE.SetText(table->XeText);
  }
  SelectTable(s, std::move(table));
}

bool LoadTable(TAppState& s, const std::string& fileName, IEdit& editXB, IEdit& editXE,
               IDialogs& dialogs) {
  auto table = std::make_shared<TDataTable>();
  std::string message;
  if (!ReadDataTable(fileName, *table, message)) {
    dialogs.Message(MsgKind::Error, message);
    return false;
  }
  ChooseTable(s, std::move(table), editXB, editXE);
  return true;
}

std::string FunctionCaption(const TAppState& s) {
  switch (s.FuncSource) {
    case TFuncSource::Catalogue:
      // The index is checked before it reaches the array: -1, for example, gives an empty caption.
      if (s.SelFuncIndex >= 0 && s.SelFuncIndex < kGenFuncCount)
        return kGenFuncListTexts[s.SelFuncIndex];
      return {};
    case TFuncSource::Formula: return s.Formula ? "f(X) = " + s.Formula->Text() : std::string();
    case TFuncSource::Table: return s.Table ? DataTableCaption(*s.Table) : std::string();
  }
  return {};
}

}  // namespace fa::core
