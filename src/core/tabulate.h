#pragma once

#include <cstdint>

#include "base/dialogs.h"
#include "base/progress.h"
#include "core/appstate.h"

namespace fa::genfunc {
class TFormula;
}  // namespace fa::genfunc

namespace fa::core {

struct TDataTable;

// Tabulates catalogue entry k on n equally spaced points of [xb, xe] into
// s.FuncY, s.FuncTab and s.FuncGraph; empties the three arrays when refused
// (k < 0 among the reasons) or at the first failing point, whose box goes to
// dialogs. With progress: reported per block of points, and stopped
// (ECancelled, the arrays emptied) when the user asks.
void TabulateGenFunc(TRunTables& s, std::int32_t k, std::int32_t n, base::Extended xb,
                     base::Extended xe, base::Extended parm, base::IDialogs& dialogs,
                     base::TProgress* progress = nullptr);

// The same for a formula: the same grid, the same failure box naming X.
void TabulateFormula(TRunTables& s, const genfunc::TFormula& f, std::int32_t n, base::Extended xb,
                     base::Extended xe, base::Extended parm, base::IDialogs& dialogs,
                     base::TProgress* progress = nullptr);

// A table's values on the grid of [xb, xe] (as many points as the table has):
// the X_i computed as the tabulation computes them, Y_i the table's values.
void TabulateTable(TRunTables& s, const TDataTable& t, base::Extended xb, base::Extended xe,
                   base::TProgress* progress = nullptr);

}  // namespace fa::core
