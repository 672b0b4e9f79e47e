// The user-visible texts of number entry, each written once (texts.cpp) and
// looked up by its identifier.
#pragma once

#include <cstdint>

namespace fa::numtext {

enum class TNumText : std::uint16_t {
  NotANumber,  // the plain box of a text that is no number
};

// The text of id, exactly as it is shown.
const char* Text(TNumText id);

extern const char* const kNotANumberText;  // Text(TNumText::NotANumber)

}  // namespace fa::numtext
