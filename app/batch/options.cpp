#include "batch.h"
#include "genfunc/genfunc.h"
#include "numtext/numtext.h"

bool ApplySeparatorOption(const std::string& value) {
  if (value.size() != 1) return false;
  const char c = value[0];
  // A character that a number may hold on its own would make numbers
  // ambiguous: "1E5" read with the separator E is 1.5.
  if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'E' || c == 'e') return false;
  if (c == ' ' || (c >= '\t' && c <= '\r')) return false;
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
