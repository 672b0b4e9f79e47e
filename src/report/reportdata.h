// What the report of a run holds, as plain values: its settings, and the
// texts and curves taken from the application state as the journal and the
// graphs show them. No toolkit here: the batch tool and the window build it
// alike, and reportpaint.h lays it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/types.h"
#include "core/appstate.h"
#include "core/run.h"
#include "dtf/convergence.h"
#include "dtf/dtf03.h"
#include "dtf/summation.h"
#include "report/texts.h"

namespace fa::report {

// The settings a run was started with (the request it read): the settings
// themselves, the function as the report names it and the numbers read.
struct TReportSettings {
  core::TRunSettings Run;
  core::TFuncSource Source = core::TFuncSource::Catalogue;
  std::int32_t FuncIndex = -1;
  std::string FormulaText;  // Source == Formula
  std::string DataFile;     // Source == Table
  std::size_t DataPoints = 0;
  std::int32_t Points = 0;
  base::Extended XB = 0, XE = 0, Parm = 0;
};
TReportSettings ReportSettingsOf(const core::TRunRequest& request);

// A curve: its name in the legend (empty: none), its colour, its points.
struct TReportCurve {
  std::string Name;
  base::TColor Color;
  std::vector<std::pair<double, double>> Points;
};
struct TReportGraph {
  std::string Title, XName, YName;
  bool LogX = false, LogY = false;
  std::vector<TReportCurve> Curves;
};

// A table of journal lines under a heading, printed in a fixed-pitch font.
struct TReportTable {
  std::string Heading;
  std::string Columns;  // "n, Cn, Pn"
  std::vector<std::string> Lines;
};

struct TReportDocument {
  std::string Title;
  // (name, value) lines of the settings.
  std::vector<std::pair<std::string, std::string>> Settings;
  std::vector<std::string> Statistics;  // as the journal writes them
  std::vector<std::string> Decay;       // the decay lines, when studied
  std::vector<TReportGraph> Graphs;     // the three of the run, then the study's
  std::vector<TReportTable> Tables;     // first harmonics, largest, convergence
};

// What the study of the run left, when it was made: its convergence table
// (of the series summed by Method), its decay lines and its graphs.
struct TReportStudy {
  std::vector<dtf::TConvergenceRow> Rows;
  dtf::TSummation Method = dtf::TSummation::Partial;
  std::vector<std::string> DecayLines;
  std::vector<TReportGraph> Graphs;
};

// The report's title is kReportTitle, the save dialog's filter kReportFilter
// (report/texts.h).
// The report's file name: ".pdf" appended unless the name ends in it (any case).
std::string WithPdfExtension(const std::string& fileName);
// The question before replacing an existing file (empty when none is there).
std::string ReportReplaceQuestion(const std::string& fileName);

// How many harmonics the two coefficient tables show.
inline constexpr std::int32_t kFirstHarmonics = 32;
inline constexpr std::size_t kLargestHarmonics = 10;
// A convergence table longer than this shows its first kConvergenceHead rows,
// then rows at orders growing by a factor, and its last row.
inline constexpr std::size_t kConvergenceAll = 100;
inline constexpr std::size_t kConvergenceHead = 32;

// The statistics lines below the approximation table of the series the state
// holds, exactly as the journal writes them; empty without a series.
std::vector<std::string> StatisticsLines(const core::TRunTables& s);

// The curve of points thinned for a drawing `columns` wide: in each column
// the first, the lowest, the highest and the last point, in their order, so
// the drawn line covers what the full one covers. Points that are not finite
// are left out.
std::vector<std::pair<double, double>> ThinCurve(const base::TGraphArr& points,
                                                 std::size_t columns);
std::vector<std::pair<double, double>> ThinCurve(const base::TD1ArrT& points, std::size_t columns);
// The same for points given as pairs.
std::vector<std::pair<double, double>> ThinCurve(
    const std::vector<std::pair<double, double>>& points, std::size_t columns);

// The rows of the convergence table the report shows (see kConvergenceAll).
std::vector<std::size_t> ConvergenceRowsShown(std::size_t count);

// The whole document of the state's last run.
TReportDocument BuildReport(const TReportSettings& settings, const core::TAppState& s,
                            const TReportStudy* study);

// The three graphs of the study window, drawn from the study's values: the
// amplitudes (n, Cn), the errors (M, Emax), (M, Erms) of the table, and the
// function with the series summed by the method after M (none: left out).
std::vector<TReportGraph> StudyGraphs(const core::TRunTables& s,
                                      const std::vector<dtf::TConvergenceRow>& rows,
                                      dtf::TSummation method);

}  // namespace fa::report
