// libFuzzer target of the formula parser and evaluator: the first byte picks
// the decimal separator, the rest is the formula's text. Every text either
// compiles or is refused with a position inside it (or one past its end), or
// with position 0 when it is blank; a message quotes at most 60 characters of
// the text; a compiled formula evaluates to a value or an EFloatError, nothing
// else, also at infinite X.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "base/fp.h"
#include "genfunc/formula.h"
#include "numtext/numtext.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::genfunc;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char kSeparators[] = {'.', ',', '#'};
  SetDecimalSeparator(kSeparators[data[0] % 3]);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  TFormulaError err;
  const auto f = TFormula::Compile(text, err);
  if (!f) {
    if (err.Position == 0) {
      // Only a text of blanks has no formula at all.
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 2) == "\xC2\xA0") {
          ++i;
        } else if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') {
          std::abort();
        }
      }
      if (FormulaErrorText(err) != "Формула не задана") std::abort();
      return 0;
    }
    // Invalid UTF-8 bytes count one character each, so this bounds the position.
    if (err.Position < 1 || static_cast<std::size_t>(err.Position) > text.size() + 1) std::abort();
    if (err.What.empty() || FormulaErrorText(err).empty()) std::abort();
    // The longest text: a quoted name of 60 two-byte letters and an ellipsis.
    if (err.What.size() > 200) std::abort();
    return 0;
  }
  if (f->Size() == 0) std::abort();
  constexpr long double kInf = std::numeric_limits<long double>::infinity();
  const long double xs[] = {0.0L, -1.0L, 0.5L, 3.14159265358979L, 1e300L, -0x1p63L, kInf, -kInf};
  for (long double x : xs) {
    try {
      (void)f->Value(x, 2.5L);
    } catch (const EFloatError&) {
    }
  }
  return 0;
}
