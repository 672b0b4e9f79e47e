/*
 * Turns each text identifier into its string literal through one constexpr switch. Text and the
 * named constants both read that switch, so the two routes cannot show different wording. The
 * literals have static storage, so callers may keep the pointers and must not free them.
 */
#include "base/texts.h"

namespace fa::base {

namespace {
constexpr const char* Lookup(TBaseText id) {
  switch (id) {
    case TBaseText::Cancelled: return "Вычисление прервано пользователем";
    case TBaseText::StoppedBySignal: return "Выполнение прервано сигналом";
    // The closing CR LF puts the file name that callers append on a line of its own.
    case TBaseText::FileSaveError: return "Ошибка при сохранении файла: \r\n";
    case TBaseText::StageTabulation: return "Табулирование функции";
    case TBaseText::StageCoefficients: return "Коэффициенты ряда";
    case TBaseText::StageSeries: return "Сумма ряда и ошибка";
    case TBaseText::StageTables: return "Таблицы журнала";
    case TBaseText::StageStudy: return "Сходимость ряда";
    case TBaseText::InvalidOp: return "Invalid floating point operation";
    case TBaseText::DivByZero: return "Floating point division by zero";
    case TBaseText::Overflow: return "Floating point overflow";
  }
  // Reached only by a value outside the enumerators, such as 11 cast to TBaseText; the caller
  // still gets a valid pointer, not null.
  return "";
}
}  // namespace

const char* Text(TBaseText id) { return Lookup(id); }

// A constexpr call on a constant is evaluated at compile time, so static initialisers elsewhere
// can already read these.
const char* const kCancelledText = Lookup(TBaseText::Cancelled);
const char* const kStoppedBySignalText = Lookup(TBaseText::StoppedBySignal);
const char* const kFileSaveErrorText = Lookup(TBaseText::FileSaveError);
const char* const kInvalidOpText = Lookup(TBaseText::InvalidOp);
const char* const kDivByZeroText = Lookup(TBaseText::DivByZero);
const char* const kOverflowText = Lookup(TBaseText::Overflow);

}  // namespace fa::base
