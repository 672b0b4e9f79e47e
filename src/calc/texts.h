// The user-visible texts of the minimal calculator, each written once
// (texts.cpp) and looked up by its identifier.
#pragma once

#include <cstdint>

namespace fa::calc {

enum class TCalcText : std::uint16_t {
  AddFailed,       // the information box of a failed sum
  SubtractFailed,  // ... difference
  MultiplyFailed,  // ... product
  DivideFailed,    // ... quotient
  FunctionFailed,  // ... function value
};

// The text of id, exactly as it is shown.
const char* Text(TCalcText id);

}  // namespace fa::calc
