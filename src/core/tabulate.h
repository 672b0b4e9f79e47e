#pragma once

#include <cstdint>

#include "core/appstate.h"

// Tabulates catalogue entry k on n equally spaced points of [xb, xe] into
// s.FuncY, s.FuncTab and s.FuncGraph and plots it on s.GraphP; empties the three
// arrays when refused or at the first failing point.
void TabulateGenFunc(TAppState& s, std::int32_t k, std::int32_t n, Extended xb, Extended xe,
                     Extended parm);
