// The minimal calculator: reads both operands, computes in extended precision
// and writes the general number text of the result, or reports the failure.
#include "calc/minicalc.h"

#include "numtext/numtext.h"
#include "base/dialogs.h"
#include "base/fp.h"

namespace fa::calc {

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::genfunc;

const std::array<const char*, kGenFuncCount> kCalcFuncItemTexts = {
    " Квадрат (Op1)", " Корень (Op1) ", " Power (Op1, Op2)", " Exp (Op1)",        " Ln (Op1)",
    " Log2 (Op1)",    " Log10 (Op1)",   " 20 * Log10 (Op1)", " DegToRad  (Op1) ", " RadToDeg (Op1)",
    " Sin (Op1)",     "  ArcSin (Op1)", " Cos (Op1)",        " ArcCos (Op1)",     " Tan (Op1)",
    " ArcTan (Op1)",  " CoTan (Op1)",   " ArcCoTan (Op1)",   " Sec (Op1)",        " ArcSec (Op1)",
    " SinH (Op1)",    " ArcSinH (Op1)", " CosH (Op1)",       " ArcCosH (Op1)",    " TanH (Op1)",
    " ArcTanH (Op1)", " CoTanH (Op1)",  " ArcCoTanH (Op1)",  " SecH (Op1)",       " ArcSecH (Op1)",
};

namespace {

enum class TOp { Add, Subtract, Multiply, Divide };

// Op1 and then Op2; false (after ReadEditFloat's message) at the first that
// cannot be read.
bool ReadOperands(IEdit& op1, IEdit& op2, Extended& a, Extended& b, IDialogs& dialogs) {
  return ReadEditFloat(op1, a, dialogs) && ReadEditFloat(op2, b, dialogs);
}

// a op b in extended precision; throws EFloatError on invalid, division by zero
// or overflow.
Extended Compute(TOp op, Extended a, Extended b) {
  FpClear();
  // The operands are pinned after the clear so that the operation cannot be
  // scheduled before it.
  FpBarrier(a);
  FpBarrier(b);
  Extended r = 0;
  switch (op) {
    case TOp::Add: r = a + b; break;
    case TOp::Subtract: r = a - b; break;
    case TOp::Multiply: r = a * b; break;
    case TOp::Divide: r = a / b; break;
  }
  FpBarrier(r);
  FpCheck();
  return r;
}

void Calc(TOp op, IEdit& op1, IEdit& op2, IEdit& res, IDialogs& dialogs, const char* failText,
          bool emptyFirst) {
  Extended a = 0, b = 0;
  if (!ReadOperands(op1, op2, a, b, dialogs)) return;
  try {
    res.SetText(FloatToGeneral(Compute(op, a, b)));
  } catch (const EFloatError&) {
    if (emptyFirst) res.SetText("");
    dialogs.Message(MsgKind::Information, failText);
    if (!emptyFirst) res.SetText("");
  }
}

}  // namespace

void CalcAdd(IEdit& op1, IEdit& op2, IEdit& res, IDialogs& dialogs) {
  Calc(TOp::Add, op1, op2, res, dialogs, "Ошибка вычисления при суммировании", true);
}

void CalcSubtract(IEdit& op1, IEdit& op2, IEdit& res, IDialogs& dialogs) {
  Calc(TOp::Subtract, op1, op2, res, dialogs, "Ошибка вычисления при вычитании", false);
}

void CalcMultiply(IEdit& op1, IEdit& op2, IEdit& res, IDialogs& dialogs) {
  Calc(TOp::Multiply, op1, op2, res, dialogs, "Ошибка вычисления при умножении", false);
}

void CalcDivide(IEdit& op1, IEdit& op2, IEdit& res, IDialogs& dialogs) {
  Calc(TOp::Divide, op1, op2, res, dialogs, "Ошибка вычисления при делении", false);
}

void CalcFunction(int index, IEdit& op1, IEdit& op2, IEdit& res, IDialogs& dialogs) {
  if (index < 0) return;  // no item selected: nothing is read
  Extended x = 0, parm = 0;
  if (!ReadOperands(op1, op2, x, parm, dialogs)) return;
  if (index >= kGenFuncCount) return;  // not an item of the list
  try {
    res.SetText(FloatToGeneral(GenFuncValue(index, x, parm)));
  } catch (const EFloatError&) {
    dialogs.Message(MsgKind::Information, "Ошибка вычисления функции");
    res.SetText("");
  }
}

}  // namespace fa::calc
