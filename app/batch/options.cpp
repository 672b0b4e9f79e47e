#include "batch.h"

#include <string_view>

#include "genfunc/genfunc.h"
#include "numtext/numtext.h"

using namespace fa::numtext;
using namespace fa::genfunc;

bool ApplySeparatorOption(const std::string& value) {
  if (value.size() != 1) return false;
  const char c = value[0];
  // Printable ASCII only: a blank or control character splits or ends a
  // field, and a lone byte above 0x7F is no character of a UTF-8 text, so a
  // typed formula could never hold it.
  if (c <= ' ' || c > '~') return false;
  // A character that a number may hold on its own would make numbers
  // ambiguous: "1E5" read with the separator E is 1.5. Those with a meaning in
  // formulas or data lines would change it: with '/' the formula 1/2 reads
  // 1.5, with ';' a data line "1;5" holds one number instead of two, with '#'
  // a line "#5" is a comment instead of 0.5.
  static constexpr std::string_view kTaken = "0123456789Ee+-*/^();#";
  if (kTaken.find(c) != std::string_view::npos) return false;
  SetDecimalSeparator(c);
  return true;
}

std::optional<int> ParseFunctionIndex(const std::string& text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  int k = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    k = k * 10 + (c - '0');
  }
  if (k >= kGenFuncCount) return std::nullopt;
  return k;
}
