// The minimal calculator: four operations and the thirty catalogue functions on
// the operands of two edit boxes, the result written into a third.
#pragma once

#include <array>

#include "base/dialogs.h"
#include "base/edit.h"
#include "genfunc/genfunc.h"

namespace fa::calc {

// Items of the calculator's function list, in catalogue order.
extern const std::array<const char*, genfunc::kGenFuncCount> kCalcFuncItemTexts;

// Each operation shows its boxes (an operand that is not a number, a failed
// computation) through dialogs.
void CalcAdd(base::IEdit& op1, base::IEdit& op2, base::IEdit& res, base::IDialogs& dialogs);
void CalcSubtract(base::IEdit& op1, base::IEdit& op2, base::IEdit& res, base::IDialogs& dialogs);
void CalcMultiply(base::IEdit& op1, base::IEdit& op2, base::IEdit& res, base::IDialogs& dialogs);
void CalcDivide(base::IEdit& op1, base::IEdit& op2, base::IEdit& res, base::IDialogs& dialogs);
// index: item index of the function list, -1 when none is selected.
void CalcFunction(int index, base::IEdit& op1, base::IEdit& op2, base::IEdit& res,
                  base::IDialogs& dialogs);

}  // namespace fa::calc
