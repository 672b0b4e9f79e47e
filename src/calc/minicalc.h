// The minimal calculator: four operations and the thirty catalogue functions on
// the operands of two edit boxes, the result written into a third.
#pragma once

#include <array>

#include "base/dialogs.h"
#include "base/edit.h"
#include "genfunc/genfunc.h"

namespace fa::calc {

using namespace fa::base;
using namespace fa::genfunc;

// Items of the calculator's function list, in catalogue order.
extern const std::array<const char*, kGenFuncCount> kCalcFuncItemTexts;

// Each operation shows its boxes (an operand that is not a number, a failed
// computation) through dialogs.
void CalcAdd(IEdit& op1, IEdit& op2, IEdit& res, IDialogs& dialogs);
void CalcSubtract(IEdit& op1, IEdit& op2, IEdit& res, IDialogs& dialogs);
void CalcMultiply(IEdit& op1, IEdit& op2, IEdit& res, IDialogs& dialogs);
void CalcDivide(IEdit& op1, IEdit& op2, IEdit& res, IDialogs& dialogs);
// index: item index of the function list, -1 when none is selected.
void CalcFunction(int index, IEdit& op1, IEdit& op2, IEdit& res, IDialogs& dialogs);

}  // namespace fa::calc
