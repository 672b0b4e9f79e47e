#include "core/appstate.h"

#include "core/datatable.h"
#include "genfunc/formula.h"
#include "core/texts.h"

namespace fa::core {

using namespace fa::base;
using namespace fa::genfunc;
using namespace fa::dtf;

// Panels that still share FuncGraph's borrowed points get a copy of their own
// before FuncTab goes: should that copy fail, ending the program is better
// than panels left drawing freed memory.
TAppState::~TAppState() { UnshareFuncGraph(*this); }  // NOLINT(bugprone-exception-escape)

void UnshareFuncGraph(TRunTables& s) {
  if (s.FuncGraph.borrows() && s.FuncGraph.useCount() > 1) s.FuncGraph.Detach();
  s.FuncGraph.clear();
}

void SelectCatalogueEntry(TAppState& s, std::int32_t k) {
  s.SelFuncIndex = k;
  s.FuncSource = TFuncSource::Catalogue;
  s.Formula.reset();
  s.Table.reset();
}

void SelectFormula(TAppState& s, std::shared_ptr<const TFormula> f) {
  s.SelFuncIndex = -1;
  s.FuncSource = TFuncSource::Formula;
  s.Formula = std::move(f);
  s.Table.reset();
}

void SelectTable(TAppState& s, std::shared_ptr<const TDataTable> t) {
  s.SelFuncIndex = -1;
  s.FuncSource = TFuncSource::Table;
  s.Formula.reset();
  s.Table = std::move(t);
}

bool HasFunction(const TFunctionChoice& f) {
  switch (f.FuncSource) {
    case TFuncSource::Catalogue: return f.SelFuncIndex >= 0;
    case TFuncSource::Formula: return f.Formula != nullptr;
    case TFuncSource::Table: return f.Table != nullptr;
  }
  return false;
}

void OpenAppState(TAppState& s, IGraphPanel* graphP, IGraphPanel* graphI, IGraphPanel* graphD) {
  SelectCatalogueEntry(s, -1);
  s.Dtf = std::make_unique<TDTF03>();
  s.GraphP = graphP;
  if (s.GraphP) s.GraphP->SetTitle(kGraphPTitle);
  s.GraphI = graphI;
  if (s.GraphI) s.GraphI->SetTitle(kGraphITitle);
  s.GraphD = graphD;
  if (s.GraphD) {
    s.GraphD->SetTitle(kGraphDTitle);
    s.GraphD->SetYFormat("%18.17f");
  }
}

void CloseAppState(TAppState& s) {
  if (s.Dtf) {
    s.Dtf->Release();
    s.Dtf.reset();
  }
  // The panels belong to the window, which destroys them after this; the state
  // only forgets them so that nothing points at them afterwards.
  s.GraphP = nullptr;
  s.GraphI = nullptr;
  s.GraphD = nullptr;
}

}  // namespace fa::core
