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

}  // namespace fa::core
