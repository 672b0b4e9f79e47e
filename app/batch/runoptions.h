// The options of fourier-batch run: what the command line asks for, read
// from one table of options that also writes the --help text.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/runsettings.h"
#include "core/setupfile.h"
#include "graphs.h"

// What the command line asks for.
struct TRunOptions {
  std::optional<int> function;
  std::optional<std::string> formula, dataFile;
  // The run's settings: the window's shipped ones where no option gives one
  // (the texts written with the separator the options set).
  fa::core::TRunSettings run;
  bool progress = false, decay = false;
  std::string harvex, lumivar, journalFile, convergenceFile, csvName, convergenceCsv;
  std::string graphFunction, graphApprox, graphError, graphSpectrum, graphConvergence;
  // --overshoot: the overshoot lines at the end of the journal.
  bool overshoot = false;
  // --frames DIR --harmonics-range A:B: one image of the approximation graph
  // per M from A to B.
  std::string framesDir;
  int framesFrom = -1, framesTo = -1;
  std::string pdfFile;
  // --setup: the file; and when the function is its data key, the setup (its
  // values, the line for the box of a file that cannot be read).
  std::optional<std::string> setupFile;
  std::shared_ptr<const fa::core::TSetup> dataSetup;
  // --save-setup: the file the setup of the options is written to (no run),
  // with the table's values (--save-setup-values).
  std::string saveSetup;
  bool saveSetupValues = false;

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
  bool DecayLines() const { return decay && run.ReportStyleIndex != 0; }
  // The graph module is needed: for graph images or the report.
  bool NeedsGraphModule() const { return GraphFiles().Any() || !pdfFile.empty(); }
  bool Study() const { return ConvergenceRows() || !graphSpectrum.empty(); }
};

// Step 1: the options. The exit status when the tool stops here (--help, bad
// usage); none when the run goes on. The separator is set here, once; the
// graph module is loaded when a graph is asked for.
std::optional<int> ParseRunOptions(int argc, char** argv, TRunOptions& o,
                                   TGraphModule& graphModule);

// --setup (setup.cpp): the settings of the setup file that no option given
// sets (given: the options' names), its warning on standard error. The exit
// status when the file is refused (its box shown).
std::optional<int> ApplyRunSetup(TRunOptions& o, const std::set<std::string>& given);
// The function of a setup's data key: its values, or its file read (the box
// of a file that cannot be read names the setup and the line). The interval
// is the setup's. False when refused (the box shown).
bool ChooseSetupData(const TRunOptions& o, fa::core::TAppState& state, fa::base::IDialogs& dialogs);
// --save-setup: writes the setup of the options as the run would read them
// (settings: the run's, state: the function chosen); the exit status.
int SaveRunSetup(const TRunOptions& o, const fa::core::TRunSettings& settings,
                 const fa::core::TAppState& state, fa::base::IDialogs& dialogs);
