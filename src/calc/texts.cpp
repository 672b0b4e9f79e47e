/*
 * Holds the calculator's failure messages, found by a switch on their identifier, and the labels
 * of its function list. A label's position is the index that CalcFunction hands to GenFuncValue,
 * so reordering labels alone would make an item compute another function. Too few labels would
 * still compile and leave null pointers at the end.
 */
#include "calc/texts.h"

#include "calc/minicalc.h"

namespace fa::calc {

namespace {
constexpr const char* Lookup(TCalcText id) {
  switch (id) {
    case TCalcText::AddFailed: return "Ошибка вычисления при суммировании";
    case TCalcText::SubtractFailed: return "Ошибка вычисления при вычитании";
    case TCalcText::MultiplyFailed: return "Ошибка вычисления при умножении";
    case TCalcText::DivideFailed: return "Ошибка вычисления при делении";
    case TCalcText::FunctionFailed: return "Ошибка вычисления функции";
  }
  // No default case above, so compilers can warn when a new enumerator lacks its text; a value
  // such as 5 cast to TCalcText ends here.
  return "";
}
}  // namespace

const char* Text(TCalcText id) { return Lookup(id); }

// The function list's items, as the calculator shows them.
const std::array<const char*, genfunc::kGenFuncCount> kCalcFuncItemTexts = {
    " Квадрат (Op1)", " Корень (Op1) ", " Power (Op1, Op2)", " Exp (Op1)",        " Ln (Op1)",
    " Log2 (Op1)",    " Log10 (Op1)",   " 20 * Log10 (Op1)", " DegToRad  (Op1) ", " RadToDeg (Op1)",
    " Sin (Op1)",     "  ArcSin (Op1)", " Cos (Op1)",        " ArcCos (Op1)",     " Tan (Op1)",
    " ArcTan (Op1)",  " CoTan (Op1)",   " ArcCoTan (Op1)",   " Sec (Op1)",        " ArcSec (Op1)",
    " SinH (Op1)",    " ArcSinH (Op1)", " CosH (Op1)",       " ArcCosH (Op1)",    " TanH (Op1)",
    " ArcTanH (Op1)", " CoTanH (Op1)",  " ArcCoTanH (Op1)",  " SecH (Op1)",       " ArcSecH (Op1)",
};

}  // namespace fa::calc
