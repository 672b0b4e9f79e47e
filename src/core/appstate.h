// The application state: one program-wide set of variables shared by the
// handlers of the window (and built afresh by the batch tool and the tests).
#pragma once

#include <cstdint>
#include <memory>

#include "base/graphpanel.h"
#include "base/types.h"
#include "core/reports.h"
#include "core/texts.h"  // kGraphPTitle, kGraphITitle, kGraphDTitle
#include "dtf/dtf03.h"

namespace fa::genfunc {
class TFormula;
}  // namespace fa::genfunc

namespace fa::core {

struct TDataTable;

// What a run tabulates: the catalogue entry SelFuncIndex, the user's formula,
// or a table read from a file.
enum class TFuncSource : std::uint8_t { Catalogue, Formula, Table };

// What a run computes and leaves for the next: the tabulated function, the
// engine with its harmonic table, and the series with its error. A run takes
// them from the state, works on them on its own, and the state gets them back
// with the run's outcome.
struct TRunTables {
  TRunTables() = default;
  // Moving keeps the arrays' storage, so FuncGraph may go on borrowing FuncTab's.
  TRunTables(TRunTables&&) = default;
  TRunTables& operator=(TRunTables&&) = default;
  ~TRunTables() = default;

  std::unique_ptr<dtf::TDTF03> Dtf;
  base::TD1ArrExt FuncY;
  base::TD1ArrT FuncTab;
  // After a tabulation: the points of FuncTab, borrowed from it without a
  // copy until something writes into them (see TGraphArr). Whatever changes
  // or frees FuncTab calls UnshareFuncGraph first.
  base::TGraphArr FuncGraph;
  base::TGraphArr ApproxTab;
  base::TGraphArr ErrorTab;
  // FuncTab's points as the journal keeps them, packed once for the function
  // table and every approximation table made from the same points.
  TKeptFuncPoints KeptPoints;
};

// The function a run tabulates, as the list, the formula dialog or the
// table command chose it (SelectCatalogueEntry, SelectFormula, SelectTable).
struct TFunctionChoice {
  std::int32_t SelFuncIndex = -1;
  TFuncSource FuncSource = TFuncSource::Catalogue;
  std::shared_ptr<const genfunc::TFormula> Formula;  // FuncSource == Formula
  std::shared_ptr<const TDataTable> Table;           // FuncSource == Table
};

struct TAppState : TRunTables, TFunctionChoice {
  TAppState() = default;
  TAppState(TAppState&&) = default;
  TAppState& operator=(TAppState&&) = delete;
  // Copies the points that panels still borrow (appstate.cpp); a failure
  // there ends the program.
  ~TAppState();  // NOLINT(bugprone-exception-escape)

  // Owned by whoever created them (the window's graph panels); may be null in
  // the batch tool and in tests, where plotting is then skipped.
  base::IGraphPanel* GraphP = nullptr;
  base::IGraphPanel* GraphI = nullptr;
  base::IGraphPanel* GraphD = nullptr;
  // The last run went through and computed the coefficients of the tabulated
  // values: the convergence study and the truncation of the series work on
  // the engine and the arrays as that run left them. Cleared when a run starts.
  bool SeriesReady = false;
};

// Empties FuncGraph; a panel that still holds its points gets a copy of them
// first when they are FuncTab's. Called before FuncTab changes or is freed.
void UnshareFuncGraph(TRunTables& s);

// kGraphPTitle, kGraphITitle, kGraphDTitle (core/texts.h): the graphs' titles.

// The choice of the function: a catalogue entry (the list), a formula or a
// table (the list then has no selection: SelFuncIndex is -1).
void SelectCatalogueEntry(TAppState& s, std::int32_t k);
void SelectFormula(TAppState& s, std::shared_ptr<const genfunc::TFormula> f);
void SelectTable(TAppState& s, std::shared_ptr<const TDataTable> t);
// Whether a function has been chosen at all.
bool HasFunction(const TFunctionChoice& f);

// Window creation: SelFuncIndex := -1, a fresh engine, the three panels titled,
// the error panel's Y format set to "%18.17f".
void OpenAppState(TAppState& s, base::IGraphPanel* graphP, base::IGraphPanel* graphI,
                  base::IGraphPanel* graphD);
// Window destruction: releases the engine; the graph panels are released by their owner.
void CloseAppState(TAppState& s);

}  // namespace fa::core
