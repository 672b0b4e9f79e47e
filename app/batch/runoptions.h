// The options of fourier-batch run: what the command line asks for, read
// from one table of options that also writes the --help text.
#pragma once

#include <optional>
#include <string>

#include "core/run.h"
#include "dtf/dtf03.h"
#include "dtf/summation.h"
#include "graphs.h"

// What the command line asks for.
struct TRunOptions {
  std::optional<int> function;
  std::optional<std::string> formula, dataFile;
  std::optional<std::string> points, xb, xe, parm, harmonics;
  int method = fa::core::kShippedMethodIndex, coeff = fa::core::kShippedCoeffStyleIndex,
      report = fa::core::kShippedReportStyleIndex;
  bool degrees = false, progress = false, decay = false;
  fa::dtf::TDTF03::TEvaluation path = fa::dtf::TDTF03::TEvaluation::Auto;
  fa::dtf::TSummation summation = fa::dtf::TSummation::Partial;
  fa::dtf::TDTF03::TExtension extension = fa::dtf::TDTF03::TExtension::Periodic;
  std::string harvex, lumivar, journalFile, convergenceFile, csvName, convergenceCsv;
  std::string graphFunction, graphApprox, graphError, graphSpectrum, graphConvergence;
  // --overshoot: the overshoot lines at the end of the journal.
  bool overshoot = false;
  // --frames DIR --harmonics-range A:B: one image of the approximation graph
  // per M from A to B.
  std::string framesDir;
  int framesFrom = -1, framesTo = -1;
  std::string pdfFile;

  TBatchGraphFiles GraphFiles() const {
    return {graphFunction, graphApprox, graphError, graphSpectrum, graphConvergence};
  }
  // The convergence table is wanted (as text, as CSV, as the graph or for
  // the decay estimate).
  bool ConvergenceRows() const {
    return !convergenceFile.empty() || !convergenceCsv.empty() || !graphConvergence.empty() ||
           DecayLines();
  }
  // The decay lines go into the journal (the sums report has no coefficient
  // table for them to follow).
  bool DecayLines() const { return decay && report != 0; }
  // The graph module is needed: for graph images or the report.
  bool NeedsGraphModule() const { return GraphFiles().Any() || !pdfFile.empty(); }
  bool Study() const { return ConvergenceRows() || !graphSpectrum.empty(); }
};

// Step 1: the options. The exit status when the tool stops here (--help, bad
// usage); none when the run goes on. The separator is set here, once; the
// graph module is loaded when a graph is asked for.
std::optional<int> ParseRunOptions(int argc, char** argv, TRunOptions& o,
                                   TGraphModule& graphModule);
