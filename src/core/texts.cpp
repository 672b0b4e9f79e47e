/*
 * Maps each text identifier to a fixed string literal through one switch, the single place where
 * the wording is held. Text hands out that literal at run time, and the named constants at the end
 * are built from the same switch, so an edit to a case reaches both ways of access. Nothing here
 * fills in arguments or joins pieces: markers such as %1 are returned as they stand, and several
 * texts are fragments whose leading or trailing punctuation matters to the caller that composes
 * them. A new identifier needs its enumerator in the header and a case here.
 */
#include "core/texts.h"

namespace fa::core {

namespace {
// Being constexpr, it can run at compile time, which the constants at the end of the file rely on.
// The pointers it returns refer to string literals, so they stay valid for the whole program and
// must not be freed.
constexpr const char* Lookup(TCoreText id) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // one added without its text.
  switch (id) {
    case TCoreText::NoFunction: return "Вначале выберите порождающую функцию ... ";
    case TCoreText::SingularPoint:
      return "Обнаружена особая точка ... \r\nПостроение табличной функции невозможно";
    // The limit is written out as digits and equals the largest std::int32_t, the type in which
    // the tabulation takes its point count. If that type changes, this number has to change by
    // hand.
    case TCoreText::TooManyPoints:
      return "Слишком большое число точек ... \r\nДопустимо не более 2147483647";
    case TCoreText::OutOfMemory: return "Недостаточно памяти для выполнения операции";
    case TCoreText::NoSeries: return "Вначале вычислите коэффициенты ряда ... ";
    // The trailing space matters because the largest count is appended directly: with NHarm = 50
    // the second line ends in "от 0 до 50".
    case TCoreText::HarmonicCountRange:
      return "Недопустимое число гармоник ... \r\nДопустимо от 0 до ";
    case TCoreText::GraphPTitle: return "График полинома Y = P(X)";
    case TCoreText::GraphITitle: return "График DTF";
    case TCoreText::GraphDTitle: return "График Y = Abs-ошибка аппроксимации";
    case TCoreText::CsvFilter: return "Таблицы CSV (*.csv)|*.csv";
    case TCoreText::ReplaceFiles:
      return "Уже существуют файлы с именами:\r\n%1\r\n%2\r\nЗаменить их на новые?";
    case TCoreText::ReplaceFile:
      return "Уже существует файл с именем:\r\n%1\r\nЗаменить его на новый?";
    case TCoreText::JournalReplace:
      return "Указанный Файл уже существует.\r\nЗаменить его на новый?";
    case TCoreText::JournalSaveError:
      return "ОШИБКА СОХРАНЕНИЯ ЖУРНАЛА В ФАЙЛ:\r\n%1"
             "\r\nВозможно диск переполнен или защищен.\r\nПроверьте также права доступа ...";
    // Left without closing marks, unlike the coefficient and approximation headings, because an
    // extension text may come in between. The extension texts therefore begin with a comma and a
    // space.
    case TCoreText::FuncTableHeading: return "=== ТАБЛИЦА ЗНАЧЕНИЙ ПОРОЖДАЮЩЕЙ ФУНКЦИИ";
    case TCoreText::ExtensionEven: return ", ПРОДОЛЖЕНИЕ: чётное (ряд по косинусам)";
    case TCoreText::ExtensionOdd: return ", ПРОДОЛЖЕНИЕ: нечётное (ряд по синусам)";
    case TCoreText::NoPolynomial: return "Полином не задан";
    case TCoreText::FuncTableStep: return "    Шаг (по X) вычислений функции = %1";
    case TCoreText::FuncTableIndex: return "    i - номер точки  функции";
    case TCoreText::FuncTableColumns: return "    Столбцы: i, Xi, Yi";
    case TCoreText::CoeffTableHeading: return "=== ТАБЛИЦА КОЭФФИЦИЕНТОВ РЯДА ФУРЬЕ ===";
    case TCoreText::CoeffTableIndex: return "    n - номер гармоники";
    case TCoreText::CoeffColumnsCnPn: return "    Столбцы: n, Cn, Pn";
    case TCoreText::CoeffColumnsAnBn: return "    Столбцы: n, An, Bn";
    case TCoreText::ApproxTableHeading: return "=== ТАБЛИЦА АППРОКСИМАЦИИ РЯДОМ ФУРЬЕ ===";
    case TCoreText::ApproxTableIndex: return "    i - номер точки табличной функции";
    case TCoreText::ApproxTableColumns: return "    Столбцы: i, Xi, Yi, DTF-Yi, AbsError";
    // The runs of spaces in the five statistics texts put their equals signs in the same column,
    // the 23rd. Rewording one means padding it again.
    case TCoreText::StatMaxIndex: return "Индекс макс.абс.ошиб. = %1";
    case TCoreText::StatMax: return "Макс.абс.ошибка       = %1";
    case TCoreText::StatMean: return "Средняя абс.ошибка    = %1";
    case TCoreText::StatSpread: return "Дисперсия абс.ошибки  = %1";
    case TCoreText::StatRelative: return "Прив.относит.ошибка   = %1(%)";
    // M follows directly, then the closing marks: for M = 5 the partial sums give "=== РЯД ФУРЬЕ
    // ДО ГАРМОНИКИ M = 5 ===". For another method TruncationSummation and its name go between the
    // 5 and the marks.
    case TCoreText::TruncationHeading: return "=== РЯД ФУРЬЕ ДО ГАРМОНИКИ M = ";
    case TCoreText::TruncationSummation: return ", СУММИРОВАНИЕ: ";
    case TCoreText::DecayAmplitudes: return "Спад амплитуд: Cn ~ n^(-p), ";
    case TCoreText::DecayErrors: return "Спад ошибки: Emax ~ M^(-q), ";
    // The pairs quoted here follow q = p - 1: summing the dropped amplitudes n^(-p) beyond M
    // leaves about M^(1 - p), so p = 2 gives q = 1 and p = 1 gives q = 0, an error that does not
    // fall.
    case TCoreText::DecayReading:
      return "Скачок продолженной функции даёт p около 1 (q около 0), скачок её производной — p "
             "около 2 (q около 1)";
    case TCoreText::ExponentNotEstimated: return "%1 не оценивается";
    case TCoreText::TableLine: return "Строка %1: %2";
    case TCoreText::ExpectOneNumber: return "ожидается 1 число ";
    case TCoreText::ExpectTwoNumbers: return "ожидается 2 числа ";
    case TCoreText::ExpectOneOrTwoNumbers: return "ожидается 1 или 2 числа ";
    case TCoreText::NotANumberField: return "не число ";
    // Starts with a semicolon because it continues a refusal already begun, so it does not read as
    // a sentence on its own.
    case TCoreText::CommaSeparatorHint:
      return "; десятичный разделитель — запятая, числа в строке разделяются знаком «;»,"
             " табуляцией или пробелами";
    case TCoreText::StepNotConstant: return "шаг по X не постоянен";
    case TCoreText::XNotIncreasing: return "X не возрастает";
    case TCoreText::XOutOfRange: return "X вне допустимого диапазона";
    case TCoreText::TableNoNumbers: return "В файле нет чисел";
    case TCoreText::TableOnePoint: return "В файле меньше двух точек";
    case TCoreText::TableReadError: return "Не удалось прочитать файл ";
    case TCoreText::TableCaption: return "Таблица: %1 (%2 %3)";
    // Russian picks the word by the count: 1 or 21 takes this form, 2 to 4 the next, and 5 to 20
    // the third, 11 to 14 included.
    case TCoreText::PointsOne: return "точка";
    case TCoreText::PointsFew: return "точки";
    case TCoreText::PointsMany: return "точек";
    case TCoreText::SpectrumLumivar: return "// СПЕКТР(Cn,Pn) Lumivar";
    case TCoreText::SpectrumHarvex: return "// СПЕКТР(Cn,Pn) Harvex";
    case TCoreText::SpectrumFile: return "// ФАЙЛ : ";
    case TCoreText::SpectrumVersion: return "// СПЕКТР Ver 1.01.";
    case TCoreText::SpectrumSaved: return "// ФАЙЛ СОХРАНЕН : ";
    case TCoreText::SpectrumColumnsLumivar: return "// Колонки :  Num,  Amp,  Phs(rad)";
    case TCoreText::SpectrumColumnsHarvex: return "// Колонки : Amp,  Phs(rad)";
    case TCoreText::SpectrumEnd: return "// КОНЕЦ";
    case TCoreText::OvershootHeading: return "Выброс ряда: %1, M = %2";
    // The closing "; " leaves the line open for the comparison that follows, OvershootAbove or
    // OvershootNotAbove. The text for the smallest value is built the same way.
    case TCoreText::OvershootSeriesMax: return "Наибольшее значение ряда = %1 при X = %2; ";
    case TCoreText::OvershootAbove: return "выше наибольшего значения функции на %1, %2";
    case TCoreText::OvershootNotAbove: return "не выше наибольшего значения функции %1";
    case TCoreText::OvershootSeriesMin: return "Наименьшее значение ряда = %1 при X = %2; ";
    case TCoreText::OvershootBelow: return "ниже наименьшего значения функции на %1, %2";
    case TCoreText::OvershootNotBelow: return "не ниже наименьшего значения функции %1";
    // Only %1 and %2 are arguments; the lone % between them is the percent sign shown to the user.
    // This text is itself an argument, the %2 of OvershootAbove and OvershootBelow, hence no
    // capital letter at its start.
    case TCoreText::OvershootShare: return "%1 % наибольшего скачка %2";
    case TCoreText::OvershootNoJumps: return "скачков нет";
    case TCoreText::OvershootAway:
      return "Наибольшая ошибка вдали от концов и скачков = %1 при X = %2";
    case TCoreText::OvershootNoAway:
      return "Наибольшая ошибка вдали от концов и скачков: точек вне окрестностей нет";
    // States in words the rule by which %1 was obtained: %2 divided by M + 1, rounded up, and at
    // least %3. It has to be kept in step with the computation that supplies these arguments.
    case TCoreText::OvershootNeighbourhood:
      return "Окрестность концов и скачков, точек сетки с каждой стороны: %1 (%2/(M + 1) с "
             "округлением вверх, не менее %3)";
    // The lower-case setup texts below are worded as fragments to stand after a colon, as %3 does
    // here and %2 does in SetupKeyFault.
    case TCoreText::SetupFault: return "Ошибка в задании %1\r\nстрока %2: %3";
    case TCoreText::SetupKeyFault: return "ключ \"%1\": %2";
    case TCoreText::SetupBadValue: return "недопустимое значение \"%1\"";
    case TCoreText::SetupAllowed: return " (допустимо: %1)";
    case TCoreText::SetupTextAfterQuote: return "текст после закрывающей кавычки";
    // The doubled backslash is one character in the text, so for the argument q the user sees "\q"
    // in quotes.
    case TCoreText::SetupBadEscape: return "недопустимая последовательность \"\\%1\"";
    case TCoreText::SetupNoClosingQuote: return "нет закрывающей кавычки";
    case TCoreText::SetupExpected: return "ожидается \"%1\"";
    case TCoreText::SetupVersion: return "версия задания %1 не поддерживается (поддерживается %2)";
    case TCoreText::SetupFunctionGiven: return "функция уже задана в строке %1";
    case TCoreText::SetupNoFileName: return "нет имени файла";
    case TCoreText::SetupSeparatorAllowed: return "один видимый символ ASCII, не цифра";
    case TCoreText::SetupKeyGiven: return "уже задан в строке %1";
    // Begins with its own line break, so several of these can be joined without a separator and
    // passed as %2 of SetupWarning, where each unknown key then gets a line of its own.
    case TCoreText::SetupUnknownKey: return "\r\nстрока %1: неизвестный ключ \"%2\" пропущен";
    case TCoreText::SetupNotUtf8: return "текст не в кодировке UTF-8";
    case TCoreText::SetupExpectedKeyValue: return "ожидается \"ключ = значение\": \"%1\"";
    case TCoreText::SetupNoKey: return "нет ключа перед \"=\"";
    case TCoreText::SetupValuesWithoutData: return "значения таблицы без ключа \"data\"";
    case TCoreText::SetupWarning: return "Задание %1%2";
    case TCoreText::SetupReadError: return "Не удалось прочитать файл задания ";
    case TCoreText::SetupFilter: return "Задание (*.fas)|*.fas";
    // Each line starts with # and ends in a bare \n, not the \r\n of the boxes. The final \n is
    // needed so that the next line written does not become part of the comment.
    case TCoreText::SetupFileComment:
      return "# Задание fourier-approx: функция, интервал и настройки расчёта.\n"
             "# Формат: docs/setup-format.md\n";
    case TCoreText::SetupValuesComment: return "# Значения таблицы (%1)\n";
  }
  // Reached only by a value that has no case, such as an integer cast to the enumeration. The
  // result is then an empty text and never a null pointer.
  return "";
}
}  // namespace

const char* Text(TCoreText id) { return Lookup(id); }

// Lookup is constexpr and its arguments are constants, so these pointers are set before any
// dynamic initialization and can be used by initializers in other source files. The extern
// declarations in the included header give them external linkage; without them a const at
// namespace scope would be local to this file.
const char* const kNoFunctionText = Lookup(TCoreText::NoFunction);
const char* const kSingularPointText = Lookup(TCoreText::SingularPoint);
const char* const kTooManyPointsText = Lookup(TCoreText::TooManyPoints);
const char* const kOutOfMemoryText = Lookup(TCoreText::OutOfMemory);
const char* const kNoSeriesText = Lookup(TCoreText::NoSeries);
const char* const kHarmonicCountRangeText = Lookup(TCoreText::HarmonicCountRange);
const char* const kGraphPTitle = Lookup(TCoreText::GraphPTitle);
const char* const kGraphITitle = Lookup(TCoreText::GraphITitle);
const char* const kGraphDTitle = Lookup(TCoreText::GraphDTitle);
const char* const kCsvFilter = Lookup(TCoreText::CsvFilter);
const char* const kTableNoNumbersText = Lookup(TCoreText::TableNoNumbers);
const char* const kTableOnePointText = Lookup(TCoreText::TableOnePoint);
const char* const kTableReadErrorText = Lookup(TCoreText::TableReadError);
const char* const kSetupFilter = Lookup(TCoreText::SetupFilter);

}  // namespace fa::core
