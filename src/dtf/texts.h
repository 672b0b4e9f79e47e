// The user-visible texts of the engine, each written once (texts.cpp) and
// looked up by its identifier.
#pragma once

#include <cstdint>

namespace fa::dtf {

enum class TDtfText : std::uint16_t {
  StartNotBelowEnd,  // the error box of a start not below the end
  EndNotAboveStart,  // the error box of an end not above the start
  // The summation methods as the window shows them.
  SummationPartial,
  SummationFejer,
  SummationLanczos,
  SummationHann,
  // The Lanczos method as the journal writes it, in letters that
  // Windows-1251 has (the other names are the window's).
  SummationLanczosJournal,
};

// The text of id, exactly as it is shown.
const char* Text(TDtfText id);

extern const char* const kStartNotBelowEndText;  // Text(TDtfText::StartNotBelowEnd)
extern const char* const kEndNotAboveStartText;  // Text(TDtfText::EndNotAboveStart)

}  // namespace fa::dtf
