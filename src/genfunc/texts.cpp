/*
 * Supplies the Russian wording that the user sees for the function catalogue and for formulas. One
 * switch turns an identifier into its literal, and both the public lookup and the help constant go
 * through it, so a wording is changed in one place. The list of catalogue entries stands apart as
 * an array indexed by entry number, so its order has to follow the numbering used for evaluation.
 */
#include "genfunc/texts.h"

#include "genfunc/formula.h"
#include "genfunc/genfunc.h"

namespace fa::genfunc {

namespace {
// Returns string literals, so the pointer stays valid for the whole run and must not be freed.
// There is no default case, which lets a compiler that checks switches over enumerations report an
// identifier without a text.
constexpr const char* Lookup(TGenFuncText id) {
  switch (id) {
    case TGenFuncText::EvalFailure: return "Ошибка вычисления функции\r\nпри X = %1";
    case TGenFuncText::FormulaHelp:
      return "Переменные: X, Parm. Постоянные: Pi, E.\n"
             "Действия: + - * /, ^ (степень), скобки ( ).\n"
             "Функции: Квадрат, Корень, Exp, Ln, Log2, Log10, DegToRad, RadToDeg,\n"
             "Sin, ArcSin, Cos, ArcCos, Tan, ArcTan, CoTan, ArcCoTan, Sec, ArcSec,\n"
             "SinH, ArcSinH, CosH, ArcCosH, TanH, ArcTanH, CoTanH, ArcCoTanH, SecH, ArcSecH,\n"
             "Abs, Sign, Step (0 при X < 0, иначе 1), Floor;\n"
             "с двумя аргументами: Power(a; b), Min(a; b), Max(a; b).\n"
             "Числа пишутся так же, как в полях ввода. Пример: Sign(Sin(X))";
    // With 5 for %1 and the ExpectRParen text for %2 this reads "Ошибка в формуле, позиция 5:
    // ожидается ')'".
    case TGenFuncText::FormulaErrorAt: return "Ошибка в формуле, позиция %1: %2";
    case TGenFuncText::NoFormula: return "Формула не задана";
    case TGenFuncText::ExpectOperand: return "ожидается число, имя или '('";
    case TGenFuncText::ExpectOperator: return "ожидается знак действия или конец формулы";
    case TGenFuncText::ExpectLParen: return "ожидается '('";
    case TGenFuncText::ExpectRParen: return "ожидается ')'";
    case TGenFuncText::ExpectArgSep: return "ожидается ';'";
    case TGenFuncText::TooDeep: return "слишком глубокая вложенность";
    case TGenFuncText::NumberOutOfRange: return "число вне допустимого диапазона ";
    case TGenFuncText::UnknownName: return "неизвестное имя ";
    case TGenFuncText::SeparatorInUse: return "десятичный разделитель — ";
    case TGenFuncText::SeparatorComma: return "запятая";
    case TGenFuncText::SeparatorPoint: return "точка";
    case TGenFuncText::NameSquare: return "квадрат";
    case TGenFuncText::NameRoot: return "корень";
  }
  // Reached only for a value that is no enumerator; an empty text rather than null keeps the
  // result usable as a string.
  return "";
}
}  // namespace

const char* Text(TGenFuncText id) { return Lookup(id); }

// Lookup is constexpr, so this pointer is set before any dynamic initialisation and other static
// objects may read it.
const char* const kFormulaHelpText = Lookup(TGenFuncText::FormulaHelp);

// The catalogue's entries as the selection list shows them.
const std::array<const char*, kGenFuncCount> kGenFuncListTexts = {
    "  0 : Квадрат(X)",   "  1 : Корень(X)",    "  2 : Power(X, Parm)", "  3 : Exp (X)",
    "  4 : Ln(X)",        "  5 : Log2(X)",      "  6 : Log10(X)",       "  7 : 20 * Log10(X)",
    "  8 : DegToRad (X)", "  9 : RadToDeg (X)", " 10 : Sin(X)",         " 11 : ArcSin(X)",
    " 12 : Cos(X)",       " 13 : ArcCos(X)",    " 14 : Tan(X)",         " 15 : ArcTan(X)",
    " 16 : CoTan(X)",     " 17 : ArcCoTan(X)",  " 18 : Sec(X)",         " 19 : ArcSec(X)",
    " 20 : SinH(X)",      " 21 : ArcSinH(X)",   " 22 : CosH(X)",        " 23 : ArcCosH(X)",
    " 24 : TanH(X)",      " 25 : ArcTanH(X)",   " 26 : CoTanH(X)",      " 27 : ArcCoTanH(X)",
    " 28 : SecH(X)",      " 29 : ArcSecH(X)",
};

}  // namespace fa::genfunc
