// The minimal calculator: reads both operands, computes in extended precision
// and writes the general number text of the result, or reports the failure.
#include "calc/minicalc.h"

#include "numtext/numtext.h"
#include "base/dialogs.h"
#include "base/fp.h"
#include "calc/texts.h"

namespace fa::calc {

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::genfunc;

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

void Calc(TOp op, IEdit& op1, IEdit& op2, IEdit& res, IDialogs& dialogs, TCalcText failText,
          bool emptyFirst) {
  Extended a = 0, b = 0;
  if (!ReadOperands(op1, op2, a, b, dialogs)) return;
  try {
    res.SetText(FloatToGeneral(Compute(op, a, b)));
  } catch (const EFloatError&) {
    if (emptyFirst) res.SetText("");
    dialogs.Raise(MakeMessage(MsgKind::Information, failText));
    if (!emptyFirst) res.SetText("");
  }
}

}  // namespace

void CalcAdd(IEdit& op1, IEdit& op2, IEdit& res, IDialogs& dialogs) {
  Calc(TOp::Add, op1, op2, res, dialogs, TCalcText::AddFailed, true);
}

void CalcSubtract(IEdit& op1, IEdit& op2, IEdit& res, IDialogs& dialogs) {
  Calc(TOp::Subtract, op1, op2, res, dialogs, TCalcText::SubtractFailed, false);
}

void CalcMultiply(IEdit& op1, IEdit& op2, IEdit& res, IDialogs& dialogs) {
  Calc(TOp::Multiply, op1, op2, res, dialogs, TCalcText::MultiplyFailed, false);
}

void CalcDivide(IEdit& op1, IEdit& op2, IEdit& res, IDialogs& dialogs) {
  Calc(TOp::Divide, op1, op2, res, dialogs, TCalcText::DivideFailed, false);
}

void CalcFunction(int index, IEdit& op1, IEdit& op2, IEdit& res, IDialogs& dialogs) {
  if (index < 0) return;  // no item selected: nothing is read
  Extended x = 0, parm = 0;
  if (!ReadOperands(op1, op2, x, parm, dialogs)) return;
  if (index >= kGenFuncCount) return;  // not an item of the list
  try {
    res.SetText(FloatToGeneral(GenFuncValue(index, x, parm)));
  } catch (const EFloatError&) {
    dialogs.Raise(MakeMessage(MsgKind::Information, TCalcText::FunctionFailed));
    res.SetText("");
  }
}

}  // namespace fa::calc
