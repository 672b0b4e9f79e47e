// The user-visible texts of the core (boxes, questions, journal headings and
// lines, the window's captions, the spectral files' header lines), each
// written once (texts.cpp) and looked up by its identifier. %1, %2 ... stand
// for a text's arguments; an argument the text does not name follows it
// (base::FormatText).
#pragma once

#include <cstdint>

namespace fa::core {

enum class TCoreText : std::uint16_t {
  // The run's boxes.
  NoFunction,
  SingularPoint,
  TooManyPoints,       // a point count beyond the 32-bit count of points
  OutOfMemory,         // what the top-level handlers show for std::bad_alloc
  NoSeries,            // "apply M" before a run computed the coefficients
  HarmonicCountRange,  // followed by the largest allowed count
  // The graphs' titles.
  GraphPTitle,
  GraphITitle,
  GraphDTitle,
  // Saving files.
  CsvFilter,
  ReplaceFiles,  // %1, %2: the two names
  ReplaceFile,   // %1: the name
  JournalReplace,
  JournalSaveError,  // %1: the name
  // The journal's sections.
  FuncTableHeading,  // before the extension and the closing marks
  ExtensionEven,
  ExtensionOdd,
  NoPolynomial,
  FuncTableStep,  // %1: the step's general text
  FuncTableIndex,
  FuncTableColumns,
  CoeffTableHeading,
  CoeffTableIndex,
  CoeffColumnsCnPn,
  CoeffColumnsAnBn,
  ApproxTableHeading,
  ApproxTableIndex,
  ApproxTableColumns,
  StatMaxIndex,  // %1: the index
  StatMax,       // %1 ... the general text of the value
  StatMean,
  StatSpread,
  StatRelative,
  TruncationHeading,    // followed by M
  TruncationSummation,  // followed by the method's journal name
  DecayAmplitudes,      // followed by the exponent's text
  DecayErrors,          // followed by the exponent's text
  DecayReading,
  ExponentNotEstimated,  // %1: the exponent's name
  // A data file's refusals and caption.
  TableLine,  // %1: the line number, %2: what is wrong there
  ExpectOneNumber,
  ExpectTwoNumbers,
  ExpectOneOrTwoNumbers,
  NotANumberField,  // followed by the quoted line
  CommaSeparatorHint,
  StepNotConstant,
  XNotIncreasing,
  XOutOfRange,
  TableNoNumbers,
  TableOnePoint,
  TableReadError,  // followed by the file name
  TableCaption,    // %1: the file name, %2: the count, %3: PointsOne ...
  PointsOne,       // the plural forms of "point" after a count
  PointsFew,
  PointsMany,
  // The spectral export's header and end lines.
  SpectrumLumivar,
  SpectrumHarvex,
  SpectrumFile,  // followed by the file name
  SpectrumVersion,
  SpectrumSaved,  // followed by the time
  SpectrumColumnsLumivar,
  SpectrumColumnsHarvex,
  SpectrumEnd,
  // The journal's overshoot lines.
  OvershootHeading,    // %1: the method's journal name, %2: M
  OvershootSeriesMax,  // %1: the value, %2: its X
  OvershootAbove,      // %1: the amount, %2: OvershootShare or OvershootNoJumps
  OvershootNotAbove,   // %1: the function's largest value
  OvershootSeriesMin,  // %1: the value, %2: its X
  OvershootBelow,      // %1: the amount, %2: OvershootShare or OvershootNoJumps
  OvershootNotBelow,   // %1: the function's smallest value
  OvershootShare,      // %1: the percentage, %2: the largest jump
  OvershootNoJumps,
  OvershootAway,  // %1: the error, %2: its X
  OvershootNoAway,
  OvershootNeighbourhood,  // %1: the points, %2: the period's formula, %3: the least
  // Setup files: their refusals, the warning and the lines they are written with.
  SetupFault,     // %1: the file name, %2: the line, %3: what is wrong there
  SetupKeyFault,  // %1: the key, %2: what is wrong with it
  SetupBadValue,  // %1: the value
  SetupAllowed,   // %1: the values allowed
  SetupTextAfterQuote,
  SetupBadEscape,  // %1: the character after the backslash
  SetupNoClosingQuote,
  SetupExpected,       // %1: the first line expected
  SetupVersion,        // %1: the version given, %2: the one read
  SetupFunctionGiven,  // %1: the line that gave it
  SetupNoFileName,
  SetupSeparatorAllowed,
  SetupKeyGiven,    // %1: the line that gave it
  SetupUnknownKey,  // %1: the line, %2: the key
  SetupNotUtf8,
  SetupExpectedKeyValue,  // %1: the line's text
  SetupNoKey,
  SetupValuesWithoutData,
  SetupWarning,    // %1: the file name, %2: the SetupUnknownKey lines
  SetupReadError,  // followed by the file name
  SetupFilter,
  SetupFileComment,    // the comment lines after the first line
  SetupValuesComment,  // %1: the count of values
};

// The text of id, exactly as it is shown.
const char* Text(TCoreText id);

// The texts that the window, the batch tool and the tests show or compare by
// name.
extern const char* const kNoFunctionText;          // TCoreText::NoFunction
extern const char* const kSingularPointText;       // TCoreText::SingularPoint
extern const char* const kTooManyPointsText;       // TCoreText::TooManyPoints
extern const char* const kOutOfMemoryText;         // TCoreText::OutOfMemory
extern const char* const kNoSeriesText;            // TCoreText::NoSeries
extern const char* const kHarmonicCountRangeText;  // TCoreText::HarmonicCountRange
extern const char* const kGraphPTitle;             // TCoreText::GraphPTitle
extern const char* const kGraphITitle;             // TCoreText::GraphITitle
extern const char* const kGraphDTitle;             // TCoreText::GraphDTitle
extern const char* const kCsvFilter;               // TCoreText::CsvFilter
extern const char* const kTableNoNumbersText;      // TCoreText::TableNoNumbers
extern const char* const kTableOnePointText;       // TCoreText::TableOnePoint
extern const char* const kTableReadErrorText;      // TCoreText::TableReadError
extern const char* const kSetupFilter;             // TCoreText::SetupFilter

}  // namespace fa::core
