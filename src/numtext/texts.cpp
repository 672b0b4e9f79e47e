/*
 * Looks texts up through one constexpr switch, so the exported constant is set before any code
 * runs.
 */
#include "numtext/texts.h"

namespace fa::numtext {

namespace {
constexpr const char* Lookup(TNumText id) {
  switch (id) {
    case TNumText::NotANumber: return "НЕ МОГУ ПРЕОБРАЗОВАТЬ В ЦИФРУ";
  }
  return "";
}
}  // namespace

const char* Text(TNumText id) { return Lookup(id); }

const char* const kNotANumberText = Lookup(TNumText::NotANumber);

}  // namespace fa::numtext
