// Sets the decimal separator for the lifetime of the object, then restores
// the one before.
#pragma once

#include "numtext/numtext.h"

using namespace fa::numtext;

class SeparatorScope {
 public:
  explicit SeparatorScope(char sep) : prev_(DecimalSeparator()) { SetDecimalSeparator(sep); }
  ~SeparatorScope() { SetDecimalSeparator(prev_); }
  SeparatorScope(const SeparatorScope&) = delete;
  SeparatorScope& operator=(const SeparatorScope&) = delete;

 private:
  char prev_;
};
