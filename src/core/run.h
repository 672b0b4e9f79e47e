// The approximation run of the window's run button.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/dialogs.h"
#include "base/edit.h"
#include "base/journal.h"
#include "base/progress.h"
#include "core/appstate.h"
#include "core/runsettings.h"
#include "core/texts.h"
#include "dtf/convergence.h"
#include "dtf/summation.h"

namespace fa::core {

// A file the caller writes once the run is over (the batch tool's options),
// or its standard output when that is a file: a folder that keeps its files
// in memory (tmpfs, ramfs) takes them from the memory the run has, so the
// memory check counts them.
enum class TRunFileKind : std::uint8_t {
  Journal,         // the journal saved (Windows-1251, CR LF)
  StandardOutput,  // the journal on standard output (the name is not used)
  Csv,             // the CSV pair: points and coefficients
  Spectral,        // a Harvex or Lumivar spectrum
  Convergence,     // a convergence table (text or CSV)
  Graph,           // a graph of the run
  StudyGraph,      // the spectrum or convergence graph
};
struct TRunFile {
  TRunFileKind Kind = TRunFileKind::Journal;
  std::string Name;  // as given: the file, or for the CSV pair the name before its endings
};

// A run's values, read and checked before it starts: everything the
// computation needs, and nothing it would have to ask the controls for.
struct TRunRequest {
  // The function as the state holds it when the run starts.
  TFunctionChoice Function;
  // The settings the run was started with; its numbers are read below.
  TRunSettings Settings;
  // The point count rounded half to even; below 2 the tabulation refuses.
  std::int32_t Points = 0;
  base::Extended XB = 0, XE = 0, Parm = 0;
  // Bytes the journal the run is shown in keeps per line, and whether graph
  // panels draw the function: for the memory check.
  std::uint64_t JournalLineBytes = base::IJournal::kHeldLineBytes;
  bool Panels = true;
  // The files the caller writes after the run, for the memory check.
  std::vector<TRunFile> Files;
};

// A box the run raised, as a value (its kind, its text's identifier and the
// arguments the text is completed with: the X of a failing point, the largest
// allowed count), and where: after the first JournalMark entries of the
// outcome's journal. Its text is made where it is shown.
struct TRunMessage {
  base::MsgKind Kind = base::MsgKind::Information;
  base::TMessageId Id;
  std::vector<std::string> Args;
  std::size_t JournalMark = 0;
  base::TMessage Message() const { return {Kind, Id, Args}; }
  friend bool operator==(const TRunMessage&, const TRunMessage&) = default;
};

// Where a run ended.
enum class TRunEnd : std::uint8_t {
  Completed,         // through to the last report
  NotTabulated,      // the tabulation refused (the singular point box)
  HarmonicsRefused,  // the typed M was no number or outside 0..NHarm
  Failed,            // a floating-point failure or exhausted memory (Failure)
  Cancelled,         // stopped by the user (kCancelledText ends the journal)
};

// What a run computed: its tables (the engine and its harmonic table among
// them), its journal, the boxes it raised in order, and where it ended. The
// journal's tables read the outcome's arrays in place until KeepJournal.
struct TRunOutcome {
  TRunEnd End = TRunEnd::Completed;
  TRunTables Tables;
  base::TRecordedJournal Journal;
  std::vector<TRunMessage> Messages;
  // Failed: the failure (EFloatError or std::bad_alloc), rethrown when the
  // outcome is shown.
  std::exception_ptr Failure;
  // The function was tabulated (the function graph is drawn), the series was
  // built (the approximation and error graphs are drawn).
  bool Tabulated = false;
  bool Approximated = false;
  // Read or not, when M was typed: the colour of its edit.
  std::optional<base::TEditColor> HarmonicsColor;
  // The run computed the coefficients of its table and the series on it.
  bool SeriesReady = false;
  // The mark in Journal right after the coefficient table; none when the run
  // wrote none.
  std::optional<std::size_t> CoeffTableEnd;
  // The error statistics of the approximation table the run wrote (of the
  // series truncated after M when M was typed); none when it wrote none or
  // they failed.
  std::optional<dtf::TErrorStatistics> Statistics;
  // The decay fits of the run's study, when one was asked for and written
  // after the coefficient table (AddDecay).
  std::optional<dtf::TDecayFits> Decay;
};

// The run's boxes by name (core/texts.h): kNoFunctionText, kSingularPointText,
// kTooManyPointsText (a point count whose rounded value does not fit the
// 32-bit count of points) and kOutOfMemoryText (what the top-level handlers,
// window and batch tool, show for std::bad_alloc).

// A run in four steps; the first two and the last on the caller's (user
// interface) thread, the computation on any thread.
//
// Steps 1-2: the journal emptied and the graphs cleared.
void BeginRun(TAppState& s, base::IJournal& journal);
// Steps 3-5: the function chosen, the edits read in order (a table brings its
// point count and value, so only the interval is read), the point count
// rounded and checked. The first refusal shows its box (and colours its edit)
// and gives none.
// The texts are the settings'; the edits that show them are coloured.
std::optional<TRunRequest> ReadRunRequest(const TAppState& s, const TRunSettings& settings,
                                          const base::IJournal& journal, base::IDialogs& dialogs,
                                          const TRunEdits& edits = {});
// Steps 6-16 on the tables of the last run (the engine keeps its interval
// between runs): the memory check, tabulation, coefficients, series and the
// journal's tables, with no control, box or panel. Floating-point failures
// and exhausted memory end the computation with End = Failed; what was
// written before stays.
// With progress: each stage reported as it goes, and a run the user stops
// ends with End = Cancelled (CancelRun).
TRunOutcome ComputeRun(const TRunRequest& request, TRunTables tables,
                       base::TProgress* progress = nullptr);
// A run stopped by the user: it keeps the journal lines written so far and
// adds kCancelledText; the tables are emptied and the engine is a fresh one,
// so that nothing half computed is taken for a result; nothing is drawn.
void CancelRun(TRunOutcome& outcome);
// Makes the outcome's journal hold its tables' values itself (the text is
// still made when it is replayed), so that it no longer reads the arrays.
void KeepJournal(TRunOutcome& outcome);
// Shows an outcome: the tables back into s, the graphs drawn, the journal
// replayed into journal with each box shown where the run raised it, the M
// edit coloured; then a failure is rethrown (for the caller's top-level
// handler). True when the run went through to its last step. With the
// run's progress, while it is still in the stage of the journal's tables: the
// rows whose text is made now (a journal that does not keep the rows of the
// tables, as the batch tool's) are the rest of that stage.
bool PresentRun(TAppState& s, TRunOutcome outcome, base::IJournal& journal, base::IDialogs& dialogs,
                base::IEdit* harmonics = nullptr, base::TProgress* progress = nullptr);

// The four steps composed: what the window, the batch tool and the tests
// run. Run takes them in turn on this thread; a caller that computes off the
// user-interface thread calls Start and Present there and Compute on its
// worker, and may add to the outcome between Compute and Present.
class TApproximationRun {
 public:
  // The state, journal and dialogs stay the caller's and outlive the run.
  TApproximationRun(TAppState& s, base::IJournal& journal, base::IDialogs& dialogs);
  // Steps 1-2 (BeginRun, ReadRunRequest) on the user-interface thread, the
  // edits coloured as their texts are read (an M edit is coloured by Present
  // too, and outlives it). With a request the state's tables are taken for
  // the computation; false after a refusal's box (the state keeps its
  // tables). files: what the caller writes after the run, for the memory
  // check.
  bool Start(const TRunSettings& settings, const TRunEdits& edits = {},
             std::vector<TRunFile> files = {});
  // Step 3 on any thread, after Start gave true: ComputeRun, reading neither
  // the state nor the controls.
  void Compute(base::TProgress* progress = nullptr);
  // After Start gave true: what it read.
  const TRunRequest& Request() const { return *request_; }
  bool Computed() const { return outcome_.has_value(); }
  // After Compute.
  TRunOutcome& Outcome() { return *outcome_; }
  // Step 4 on the user-interface thread: the outcome shown (PresentRun, the M
  // edit coloured) or, when Compute never ran, the tables given back to the
  // state. True when the run went through; a failure is rethrown.
  bool Present(base::TProgress* progress = nullptr);
  // The four steps on this thread. False when the run ended early.
  bool Run(const TRunSettings& settings, const TRunEdits& edits = {});

 private:
  TAppState& s_;
  base::IJournal& journal_;
  base::IDialogs& dialogs_;
  base::IEdit* harmonics_ = nullptr;
  std::optional<TRunRequest> request_;
  TRunTables tables_;
  std::optional<TRunOutcome> outcome_;
};

// TApproximationRun(s, journal, dialogs).Run(settings, edits).
bool RunApproximation(TAppState& s, const TRunSettings& settings, base::IJournal& journal,
                      base::IDialogs& dialogs, const TRunEdits& edits = {});

// What the memory of a run depends on besides its point count.
struct TRunMemoryShape {
  // Bytes the journal keeps per line (IJournal::HeldLineBytes).
  std::uint64_t JournalLineBytes = base::IJournal::kHeldLineBytes;
  // Graph panels draw FuncGraph (and take a copy of it when they limit it).
  bool Panels = true;
  // Simpson's rule: two weightings transformed at once (else the trapezoids' one).
  bool Simpson = true;
  // ApproxTab and ErrorTab of an earlier run, held while the sums are formed.
  std::uint64_t HeldOutputBytes = 0;
  // A half-range series: twice the harmonics, and FFTW's workspace of its
  // cosine or sine transforms.
  bool HalfRange = false;
};

// Bytes a run on n points adds to the program at its peak: FuncY, FuncTab,
// FuncGraph's copy, the engine's harmonic table, the journal's lines, and the
// larger of the two steps of the engine: the sums (on the spectral path the
// transforms' input and output arrays, beside the earlier outputs) and the
// series (ApproxTab and ErrorTab, in which the transform works, or beside them
// the direct path's values and errors); and on the spectral path FFTW's
// workspace. Calibrated against the measured peaks of runs of the batch tool
// and the window (within 25 % from 262,144 to 4,194,304 points). 0 for n < 2.
std::uint64_t RunMemoryEstimate(std::int32_t n, const TRunMemoryShape& shape = {});
// Bytes of memory a run can still have: the least of the memory the system
// can still give (MemAvailable of /proc/meminfo, else the free physical pages),
// the room under the address-space limit (AddressSpaceRoom) and the room under
// the control groups' limits (CgroupMemoryRoom). 0 when nothing is known (no
// check then); at least 1 when a limit is known.
// largestJobCost: the cost (as WorkerCount weighs it) of the largest job the
// operation will run, so that only the threads it will start are counted;
// without it, as many as a job of any size starts.
std::uint64_t AvailableMemoryBytes();
std::uint64_t AvailableMemoryBytesFor(std::uint64_t largestJobCost);

inline constexpr std::uint64_t kNoMemoryLimit = ~std::uint64_t{0};
inline constexpr std::uint64_t kAnyJobCost = ~std::uint64_t{0};
// RLIMIT_AS minus the address space the process holds (VmSize of
// /proc/self/status) and the stacks of the worker threads that a job of
// largestJobCost starts (none when it runs on the calling thread alone);
// kNoMemoryLimit when the limit is unlimited.
std::uint64_t AddressSpaceRoom(std::uint64_t largestJobCost = kAnyJobCost);
// The cost of the largest job of a run on n points (its sums, series and
// journal tables), and of the convergence study of such a run: what
// WorkerCount is asked with, at most.
std::uint64_t RunLargestJobCost(std::int32_t n, bool halfRange);
std::uint64_t StudyLargestJobCost(std::size_t points, std::int32_t nharm);
// The least room under the memory limits of the process's control groups, its
// own and every one above it: cgroup v1 memory.limit_in_bytes minus
// memory.usage_in_bytes, cgroup v2 memory.max minus memory.current, the
// inactive file cache not counted as used. cgroupRoot is where the hierarchies
// are mounted ("/sys/fs/cgroup"), selfCgroup the text of /proc/self/cgroup.
// kNoMemoryLimit when no limit applies.
std::uint64_t CgroupMemoryRoom(const std::string& cgroupRoot, const std::string& selfCgroup);
// Bytes a file of the run holds at most: the tables one line per point or
// harmonic (the journal's numbers as they are written while below 10^7, the
// interval's X as wide as it makes them; the CSV files' in their longest
// form), and what goes with them.
std::uint64_t RunFileBytes(TRunFileKind kind, const TRunRequest& request);

// The file system of a file's folder as the memory check sees it.
struct TFileStore {
  bool InMemory = false;  // tmpfs or ramfs: its files are held in memory
};
// Of the folder of fileName (standard output: of the file it writes to, not
// in memory when it is no regular file).
TFileStore FileStoreOf(TRunFileKind kind, const std::string& fileName);

// Bytes of the run's files that go to folders held in memory. storeOf:
// FileStoreOf, or a test's.
std::uint64_t MemoryFileBytes(
    const TRunRequest& request,
    const std::function<TFileStore(TRunFileKind, const std::string&)>& storeOf = FileStoreOf);

// Bytes of memory the system and the control groups can still give (as
// AvailableMemoryBytes, without the address-space limit, which the files of
// a folder held in memory do not take); 0 when nothing is known.
std::uint64_t StoreMemoryBytes();

// Throws std::bad_alloc when a run on n points clearly cannot fit in
// `available` bytes (0 = unknown: no check).
void EnsureRunMemory(std::int32_t n, std::uint64_t available, const TRunMemoryShape& shape = {});
// The same for a run whose files of fileBytes go to folders held in memory,
// against the memory `stored` (StoreMemoryBytes; 0 = unknown: no check).
void EnsureRunFiles(std::int32_t n, std::uint64_t fileBytes, std::uint64_t stored,
                    const TRunMemoryShape& shape = {});

}  // namespace fa::core
