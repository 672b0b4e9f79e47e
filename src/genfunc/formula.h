// A function of X (and Parm) typed by the user: parsed once into a compact
// postfix program, then evaluated per point in extended precision with the
// catalogue's failure rules.
//
// Grammar (names case-insensitive, blanks anywhere between tokens):
//   expr    := term { ('+' | '-') term }
//   term    := unary { ('*' | '/') unary }
//   unary   := ('-' | '+') unary | power
//   power   := primary [ '^' unary ]              right-associative: 2^3^2 = 2^9
//   primary := number | X | Parm | Pi | E | '(' expr ')'
//            | name '(' expr ')' | name2 '(' expr ';' expr ')'
// A number is written as a typed number (the decimal separator in use, an
// optional exponent E). name is a catalogue function by its list name
// (Квадрат, Корень, Exp, Ln, ... ArcSecH) or Abs, Sign, Step, Floor; name2 is
// Power, Min or Max. Between two arguments ';' is written, or ',' when the
// decimal separator is not a comma. '^' is the catalogue's Power.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/dialogs.h"
#include "base/types.h"

namespace fa::genfunc {

// Why a text is not a formula: the 1-based position of the character where
// the parser stopped (characters, not bytes; one past the end when the text
// ended too early) and what it found wrong there (TGenFuncText::ExpectRParen
// ...). A name or number is quoted with at most 60 of its characters.
// Position 0: the text is empty or blank, and What is the whole message
// (TGenFuncText::NoFormula).
struct TFormulaError {
  int Position = 0;
  std::string What;
};

// TGenFuncText::FormulaErrorAt with the position and What; What alone for
// position 0.
std::string FormulaErrorText(const TFormulaError& e);

// What a formula may use, for the formula dialog (lines joined by "\n").
extern const char* const kFormulaHelpText;

class TFormula {
 public:
  // Parses text with the decimal separator in use. nullopt and err filled
  // when the text is not a formula.
  static std::optional<TFormula> Compile(std::string_view text, TFormulaError& err);

  // The text as typed, without surrounding blanks.
  const std::string& Text() const { return text_; }

  // The value at x: clears the floating-point flags, evaluates, checks them.
  // Throws EFloatError when the evaluation fails (and only then).
  base::Extended Value(base::Extended x, base::Extended parm) const;

  // The same value without clearing or testing the flags: a failure throws
  // EFloatError (where a rule checks an operation of its own) or leaves a
  // failure flag raised. For many points between one FpClear and one FpCheck.
  base::Extended ValueUnchecked(base::Extended x, base::Extended parm) const {
    return Run(x, parm);
  }

  // Number of instructions of the compiled program (for tests).
  std::size_t Size() const { return code_.size(); }

  enum class Op : std::uint8_t {
    Const,
    X,
    Parm,
    Neg,
    Add,
    Sub,
    Mul,
    Div,
    Power,
    Entry,
    Abs,
    Sign,
    Step,
    Floor,
    Min,
    Max
  };
  struct Instr {
    Op op;
    std::int32_t entry;    // Entry: the catalogue index
    base::Extended value;  // Const: the number
  };

 private:
  TFormula() = default;
  base::Extended Run(base::Extended x, base::Extended parm) const;

  std::string text_;
  std::vector<Instr> code_;
  std::size_t maxStack_ = 0;
  friend class TFormulaParser;
};

// Evaluates the formula at x. On failure raises the catalogue's
// EvalFailureMessage(x) and returns false (y is then not written), exactly as
// EvalGenFunc does for an entry.
bool EvalFormula(const TFormula& f, base::Extended& y, base::Extended x, base::Extended parm,
                 base::IDialogs& dialogs);

}  // namespace fa::genfunc
