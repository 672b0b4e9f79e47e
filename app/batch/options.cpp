#include "batch.h"
#include "genfunc/genfunc.h"
#include "numtext/numtext.h"

bool ApplySeparatorOption(const std::string& value) {
  if (value.size() != 1) return false;
  SetDecimalSeparator(value[0]);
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
