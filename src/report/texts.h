// The user-visible texts of the report (its title, the names of its settings,
// its headings, the graphs' titles and the save dialog's filter), each
// written once (texts.cpp) and looked up by its identifier. %1, %2 ... stand
// for a text's arguments; an argument the text does not name follows it
// (base::FormatText).
#pragma once

#include <cstdint>

namespace fa::report {

enum class TReportText : std::uint16_t {
  Title,
  Filter,  // the save dialog's
  // The settings: their names, then their values.
  SettingFunction,
  SettingInterval,
  SettingPoints,
  SettingMethod,
  SettingExtension,
  SettingPhase,
  SettingHarmonicCount,
  SettingSummation,
  MethodTrapezoid,
  MethodSimpson,
  MethodNone,
  ExtensionEven,
  ExtensionOdd,
  ExtensionPeriodic,
  FunctionFormula,  // followed by the formula's text
  FunctionTable,    // %1: the file name, %2: the count of points
  FunctionNone,
  PhaseDegrees,
  PhaseRadians,
  AllHarmonics,
  // The tables' headings.
  FirstHarmonicsHeading,  // %1: the last n shown
  LargestHarmonicsHeading,
  ConvergenceHeading,  // %1: the summation's name
  ConvergenceSample,   // %1: the rows shown, %2: the rows there are
  // The graphs' titles, axes and curves.
  SpectrumGraph,
  ConvergenceGraph,
  SeriesCurve,
  ErrorAxis,
  // The pages' headings and lines.
  NoData,  // a graph without a point
  SectionSettings,
  SectionStatistics,
  SectionDecay,
  SectionGraphs,
  TableColumns,  // followed by the columns' names
  PageNumber,    // %1: the page, %2: the pages there are
};

// The text of id, exactly as it is shown.
const char* Text(TReportText id);

// The texts that the window and the tests show or compare by name.
extern const char* const kReportTitle;   // TReportText::Title
extern const char* const kReportFilter;  // TReportText::Filter

}  // namespace fa::report
