// The catalogue of the thirty generating functions and their evaluation.
#pragma once

#include <array>
#include <cstdint>

#include "base/types.h"

inline constexpr int kGenFuncCount = 30;

// The list texts, exactly as the selection list shows them ("  0 : Квадрат(X)" ...).
extern const std::array<const char*, kGenFuncCount> kGenFuncListTexts;

// Value of catalogue entry k (0..29) at x, with parm for entry 2, by the rule of
// the entry. Throws EFloatError when the evaluation fails (and only then).
Extended GenFuncValue(std::int32_t k, Extended x, Extended parm);

// Evaluates entry k at x. k < 0: false, no message. On failure shows the
// information box "Ошибка вычисления функции\r\nпри X = " + general text of x and
// returns false (y is then not written). Nothing propagates to the caller.
bool EvalGenFunc(std::int32_t k, Extended& y, Extended x, Extended parm);
