/*
 * Maps each text identifier of the report to its Russian wording through one constexpr switch.
 * Text() is the way in at run time, while the two named constants at the end are filled from the
 * same switch at compile time, so a wording changed there changes for both kinds of caller. The
 * strings are literals: the pointers stay valid for the whole program and are not to be freed.
 * Placeholders are returned as they stand, for the caller to fill in.
 */
#include "report/texts.h"

namespace fa::report {

namespace {
constexpr const char* Lookup(TReportText id) {
  switch (id) {
    case TReportText::Title: return "Отчёт об аппроксимации рядом Фурье";
    case TReportText::Filter: return "Отчёт PDF (*.pdf)|*.pdf";
    case TReportText::SettingFunction: return "Функция";
    case TReportText::SettingInterval: return "Интервал";
    case TReportText::SettingPoints: return "Число точек N";
    case TReportText::SettingMethod: return "Метод";
    case TReportText::SettingExtension: return "Продолжение функции";
    case TReportText::SettingPhase: return "Фаза";
    case TReportText::SettingHarmonicCount: return "Число гармоник NHarm";
    case TReportText::SettingSummation: return "Суммирование";
    case TReportText::MethodTrapezoid: return "Метод трапеций";
    case TReportText::MethodSimpson: return "Симпсон M и Симпсон";
    case TReportText::MethodNone: return "не выбран (коэффициенты не вычисляются)";
    case TReportText::ExtensionEven: return "чётное (ряд по косинусам)";
    case TReportText::ExtensionOdd: return "нечётное (ряд по синусам)";
    case TReportText::ExtensionPeriodic: return "периодическое (полный ряд)";
    // Ends in a space because the formula is appended directly; TableColumns below does the same
    // with the names of the columns.
    case TReportText::FunctionFormula: return "формула ";
    case TReportText::FunctionTable: return "таблица из файла %1, точек: %2";
    case TReportText::FunctionNone: return "не выбрана";
    case TReportText::PhaseDegrees: return "в градусах";
    case TReportText::PhaseRadians: return "в радианах";
    case TReportText::AllHarmonics: return "все гармоники";
    case TReportText::FirstHarmonicsHeading: return "Коэффициенты первых гармоник (n = 0 ... %1)";
    case TReportText::LargestHarmonicsHeading:
      return "Гармоники с наибольшими амплитудами Cn (n ≥ 1)";
    case TReportText::ConvergenceHeading: return "Сходимость ряда (%1)";
    case TReportText::ConvergenceSample: return ", выборка %1 из %2 строк";
    case TReportText::SpectrumGraph: return "Спектр амплитуд";
    case TReportText::ConvergenceGraph: return "Сходимость ряда";
    case TReportText::SeriesCurve: return "ряд";
    case TReportText::ErrorAxis: return "ряд − f(X)";
    case TReportText::NoData: return "нет данных";
    case TReportText::SectionSettings: return "Параметры расчёта";
    case TReportText::SectionStatistics: return "Ошибка аппроксимации";
    case TReportText::SectionDecay: return "Спад амплитуд и ошибки";
    case TReportText::SectionGraphs: return "Графики";
    case TReportText::TableColumns: return "Столбцы: ";
    case TReportText::PageNumber: return "Страница %1 из %2";
  }
  // Reached only by a value outside the enumerators, such as a cast number: the caller gets an
  // empty string, not a null pointer.
  return "";
}
}  // namespace

const char* Text(TReportText id) { return Lookup(id); }

// Being constant expressions, both pointers are set before any dynamic initialisation, so static
// objects in other source files can already use them.
const char* const kReportTitle = Lookup(TReportText::Title);
const char* const kReportFilter = Lookup(TReportText::Filter);

}  // namespace fa::report
