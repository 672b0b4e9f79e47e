/*
 * Maps each text identifier to a string literal through one constexpr switch, which serves both
 * the run-time lookup and the two exported constants, so the wording cannot differ between them.
 */
#include "dtf/texts.h"

namespace fa::dtf {

namespace {
constexpr const char* Lookup(TDtfText id) {
  switch (id) {
    case TDtfText::StartNotBelowEnd:
      return "Начальное значение аргумента не может быть\r\nбольше или равно конечнонму "
             "значению...";
    case TDtfText::EndNotAboveStart:
      return "Конечное значение аргумента не может быть\r\nМеньше или равно начальному значению...";
    case TDtfText::SummationPartial: return "Частичные суммы";
    case TDtfText::SummationFejer: return "Фейер";
    case TDtfText::SummationLanczos: return "Ланцош (σ-множители)";
    case TDtfText::SummationHann: return "Приподнятый косинус";
    case TDtfText::SummationLanczosJournal: return "Ланцош (сигма-множители)";
  }
  // Reached only by a value that matches no case; callers then get an empty string, not null.
  return "";
}
}  // namespace

const char* Text(TDtfText id) { return Lookup(id); }

// Lookup being constexpr, both pointers are set before any dynamic initialization, so other files'
// static initializers can read them.
const char* const kStartNotBelowEndText = Lookup(TDtfText::StartNotBelowEnd);
const char* const kEndNotAboveStartText = Lookup(TDtfText::EndNotAboveStart);

}  // namespace fa::dtf
