// The user-visible texts of the generating functions and formulas, each
// written once (texts.cpp) and looked up by its identifier.
#pragma once

#include <cstdint>

namespace fa::genfunc {

enum class TGenFuncText : std::uint16_t {
  EvalFailure,     // the box of a failed evaluation; %1: the general text of X
  FormulaHelp,     // what a formula may use, for the formula dialog
  FormulaErrorAt,  // %1: the position, %2: what was wrong there
  // What a formula's parser found wrong (a quoted name or number follows the
  // texts that end in a blank).
  NoFormula,
  ExpectOperand,
  ExpectOperator,
  ExpectLParen,
  ExpectRParen,
  ExpectArgSep,
  TooDeep,
  NumberOutOfRange,
  UnknownName,
  SeparatorInUse,  // followed by the separator's name
  SeparatorComma,
  SeparatorPoint,
  // The Russian names of catalogue entries in a formula, in lower case.
  NameSquare,
  NameRoot,
};

// The text of id, exactly as it is shown.
const char* Text(TGenFuncText id);

}  // namespace fa::genfunc
