// The catalogue of the thirty generating functions and their evaluation.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/dialogs.h"
#include "base/types.h"

namespace fa::genfunc {

inline constexpr int kGenFuncCount = 30;

// The list texts, exactly as the selection list shows them (texts.cpp).
extern const std::array<const char*, kGenFuncCount> kGenFuncListTexts;

// Value of catalogue entry k (0..29) at x, with parm for entry 2, by the rule of
// the entry. Throws EFloatError when the evaluation fails (and only then).
base::Extended GenFuncValue(std::int32_t k, base::Extended x, base::Extended parm);

// The rule of entry k (0..29) at x, without the flag handling of GenFuncValue:
// the caller clears the floating-point flags before and checks them after.
// Throws EFloatError part-way where the rule checks an operation of its own.
// Formulas evaluate the catalogue's functions this way.
base::Extended GenFuncRule(std::int32_t k, base::Extended x, base::Extended parm);

// The information box that reports a failed evaluation at x
// (TGenFuncText::EvalFailure with the general text of x), and its text.
base::TMessage EvalFailureMessage(base::Extended x);
std::string EvalFailureText(base::Extended x);

// Evaluates entry k at x. k < 0: false, no message. On failure raises
// EvalFailureMessage(x) and returns false (y is then not written). Nothing
// propagates to the caller.
bool EvalGenFunc(std::int32_t k, base::Extended& y, base::Extended x, base::Extended parm,
                 base::IDialogs& dialogs);

}  // namespace fa::genfunc
