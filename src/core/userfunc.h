// Choosing the function of the run: a formula typed by the user or a table
// read from a file, in place of a catalogue entry.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/dialogs.h"
#include "base/edit.h"
#include "core/appstate.h"

namespace fa::core {

struct TDataTable;

// Compiles text and makes it the function of the run. A text that is not a
// formula changes nothing and shows (through dialogs) the plain box of
// FormulaErrorText; false then.
bool ChooseFormula(TAppState& s, std::string_view text, base::IDialogs& dialogs);

// Makes a table read by ReadDataTable the function of the run; for a table of
// two columns the interval edits get its first and last X.
void ChooseTable(TAppState& s, std::shared_ptr<const TDataTable> table, base::IEdit& editXB,
                 base::IEdit& editXE);

// Reads fileName and chooses it. A file that cannot be used changes nothing
// and shows (through dialogs) the error box that says why; false then.
bool LoadTable(TAppState& s, const std::string& fileName, base::IEdit& editXB, base::IEdit& editXE,
               base::IDialogs& dialogs);

// What the window shows for the chosen function: the list text of the entry,
// "f(X) = " + the formula, or DataTableCaption of the table; empty when none.
std::string FunctionCaption(const TAppState& s);

}  // namespace fa::core
