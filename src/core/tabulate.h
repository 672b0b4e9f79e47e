#pragma once

#include <cstdint>

#include "core/appstate.h"

class TFormula;
struct TDataTable;

// Tabulates catalogue entry k on n equally spaced points of [xb, xe] into
// s.FuncY, s.FuncTab and s.FuncGraph and plots it on s.GraphP; empties the three
// arrays when refused or at the first failing point.
void TabulateGenFunc(TAppState& s, std::int32_t k, std::int32_t n, Extended xb, Extended xe,
                     Extended parm);

// The same for a formula: the same grid, the same failure box naming X.
void TabulateFormula(TAppState& s, const TFormula& f, std::int32_t n, Extended xb, Extended xe,
                     Extended parm);

// A table's values on the grid of [xb, xe] (as many points as the table has):
// the X_i computed as the tabulation computes them, Y_i the table's values.
void TabulateTable(TAppState& s, const TDataTable& t, Extended xb, Extended xe);
