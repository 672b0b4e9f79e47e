// A run's tables as CSV files, for spreadsheets, NumPy and the like: UTF-8
// without a byte-order mark, LF after every line, ',' between fields, a header
// line of ASCII names, and every real as the fewest digits that read back as
// exactly that real, with '.' as the radix (numtext RoundTripText), whatever
// the locale or the decimal separator in use.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/dialogs.h"
#include "base/textfile.h"  // kFileSaveErrorText, the box of a failed write
#include "core/appstate.h"
#include "core/texts.h"  // kCsvFilter
#include "dtf/convergence.h"
#include "dtf/dtf03.h"

namespace fa::core {

inline constexpr const char* kCsvPointsHeader = "i,x,y,series,error";
inline constexpr const char* kCsvCoefficientsHeader = "n,a,b,c,phase";
inline constexpr const char* kCsvConvergenceHeader = "M,emax,erms";

// The two files written under one name: NAME.csv (the points) and
// NAME-coefficients.csv. A name that already ends in ".csv" (in any case)
// loses that ending first, so "run.csv" gives run.csv and
// run-coefficients.csv.
struct TCsvFileNames {
  std::string Points;
  std::string Coefficients;
};
TCsvFileNames CsvFileNames(const std::string& name);

// Whether the state holds tables to write: the last run went through and
// computed coefficients (SeriesReady).
bool CsvTablesReady(const TAppState& s);

// Receives a file's text in order, a block of whole lines at a time.
using TCsvWriter = std::function<void(std::string_view)>;

// The points file: the header, then "i,x,y,series,error" for every tabulated
// point, i from 0. x and y are the tabulated point (FuncTab); series and
// error are what the state holds in ApproxTab and ErrorTab (the series
// minus the function): the series as it is summed now, truncated after the
// harmonic the study applied last, so that another way of summing it that
// fills those tables needs no change here. Rows are made in blocks on all
// cores.
void CsvPointsText(const TRunTables& s, const TCsvWriter& write);
// The coefficients file: the header, then "n,a,b,c,phase" for n = 0..NHarm,
// a = An (the sine's factor), b = Bn (the cosine's; B0 is the mean),
// c = Cn, phase = Pn in radians, as the engine holds them.
void CsvCoefficientsText(const dtf::TDTF03& dtf, const TCsvWriter& write);
// The convergence table: the header, then "M,emax,erms" for every order.
std::string CsvConvergenceText(const std::vector<dtf::TConvergenceRow>& rows);

// Writes both files of the state's tables, each through a temporary file
// beside it (base TFileReplacer: links followed, streams written as
// streams); neither file replaces its old one unless both were written
// completely. The two renames that then put them in place are one step: a
// signal that comes between them ends the program only after the second,
// and writers of the same pair at once (a lock on its folder) put their
// pairs in place one after the other. The name of the file that failed (the old files are then as
// they were), empty when both were written. Shows no box, so it may run off
// the user-interface thread.
std::string WriteCsvFiles(const TRunTables& s, const TCsvFileNames& names);
// WriteCsvFiles, then the error box kFileSaveErrorText with the name of the
// file that failed. False then.
bool WriteCsvTables(const TRunTables& s, const TCsvFileNames& names, base::IDialogs& dialogs);
// The question asked before replacing: the journal's and the spectral
// export's, naming the files that exist (empty when none does).
std::string CsvReplaceQuestion(const TCsvFileNames& names);
// The choosing half of the CSV export command: nothing unless
// CsvTablesReady; otherwise the save dialog with kCsvFilter, the two names
// (CsvFileNames of the name chosen) and the replace question when either file
// exists, all through dialogs. None when cancelled or not to be replaced.
std::optional<TCsvFileNames> ChooseCsvFiles(const TAppState& s, base::TSaveDialog& dialog,
                                            base::IDialogs& dialogs);

// Writes the convergence table as a CSV file (replacing the file); a failure
// shows the error box kFileSaveErrorText + fileName. False then.
bool WriteConvergenceCsv(const std::string& fileName, const std::vector<dtf::TConvergenceRow>& rows,
                         base::IDialogs& dialogs);

}  // namespace fa::core
