// fourier-batch run: the approximation run of the window on a fresh state,
// its journal on standard output and, on request, the journal and spectral
// export files.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "batch.h"
#include "base/bigmem.h"
#include "core/journalsave.h"
#include "numtext/numtext.h"
#include "core/appstate.h"
#include "core/csvexport.h"
#include "core/datatable.h"
#include "core/approx.h"
#include "core/overshoot.h"
#include "core/export.h"
#include "base/fp.h"
#include "genfunc/genfunc.h"
#include "base/journal.h"
#include "core/run.h"
#include "core/userfunc.h"
#include "core/study.h"
#include "dtf/dtf03.h"
#include "base/textfile.h"
#include "graphs.h"
#include "report/reportdata.h"
#include "runoptions.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::dtf;
using namespace fa::core;

namespace {

// The journal of the batch run. Streaming: every line goes to standard output
// (and to the journal file) as it is added, so no second copy is held. Held:
// the text is kept and written at the end, for reports that empty the journal
// after writing to it. The journal file is the journal save's file, written
// as it comes and put in place only when complete.
class TBatchJournal : public IJournal {
 public:
  TBatchJournal(bool hold, std::string fileName) : hold_(hold), fileName_(std::move(fileName)) {}

  void Clear() override {
    held_.clear();
    // Streaming is only chosen when nothing empties the journal once lines
    // are out; an empty journal being emptied again is nothing.
  }

  void Add(std::string line) override {
    line += '\n';
    AddLines(line);
  }

  // Held text is kept in pieces of whole lines with their ends; streamed
  // lines are not kept at all.
  std::uint64_t HeldLineBytes() const override { return hold_ ? 64 : 0; }

  // A large table's text is made in blocks on all cores; what they took goes
  // back before the next table, rather than adding to the run's peak.
  void AddRows(const IJournalRows& rows) override {
    IJournal::AddRows(rows);
    ReturnFreedHeap();
  }

  void AddLines(std::string_view text) override {
    if (text.empty()) return;
    if (hold_) {
      // Kept in pieces of about a megabyte.
      if (held_.empty() || held_.back().size() > (1u << 20)) {
        held_.emplace_back();
        held_.back().reserve((1u << 20) + text.size());
      }
      held_.back() += text;
      return;
    }
    Emit(text);
  }

  // Writes what is held (held mode); puts the journal file in place. False
  // when the journal file could not be written (the error box has been shown;
  // an older file of that name is then as it was). Standard output is
  // flushed first: once it has failed (EStdoutFailed), no file goes in place.
  bool Finish(IDialogs& dialogs) {
    if (hold_) {
      for (const auto& text : held_) Emit(text);
    }
    FlushStdout();
    if (file_ && !file_->Commit()) fileFailed_ = true;
    file_.reset();
    if (fileFailed_) {
      dialogs.Message(MsgKind::Error, JournalSaveErrorText(fileName_));
      return false;
    }
    return true;
  }

 private:
  // Whole lines, each ended by '\n'.
  void Emit(std::string_view text) {
    WriteStdout(text);
    if (fileName_.empty() || fileFailed_) return;
    if (!file_) {
      // Opened with the first line: an empty journal writes no file, as the
      // journal save does.
      file_ = std::make_unique<TJournalFileWriter>(fileName_);
      if (!file_->Open()) {
        fileFailed_ = true;
        return;
      }
    }
    file_->Write(text);
  }

  bool hold_;
  std::string fileName_;
  std::vector<std::string> held_;
  std::unique_ptr<TJournalFileWriter> file_;
  bool fileFailed_ = false;
};

// --progress: the stage and the share of the run done, read a few times a
// second on a thread of its own and written to standard error ("[progress]
// stage: NN %"), a line each time it moves on by 5 % or the stage changes; on
// a terminal one line kept up to date. When no thread can be started (a limit
// on processes), the run's own reports print it as they come.
class TProgressPrinter {
 public:
  TProgressPrinter(TProgress& progress, bool studied)
      : progress_(progress), studied_(studied), terminal_(isatty(STDERR_FILENO) != 0) {
    try {
      thread_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
          Print(false);
          wake_.wait_for(lock, std::chrono::milliseconds(100));
        }
        Print(true);
      });
    } catch (const std::system_error&) {
      // Reports may come from several threads at once: one prints, the
      // others go on.
      progress_.Watch = [this](TRunStage, std::uint64_t) {
        std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
        if (lock.owns_lock()) Print(false);
      };
    }
  }
  ~TProgressPrinter() {
    if (!thread_.joinable()) {
      progress_.Watch = nullptr;
      std::lock_guard<std::mutex> lock(mutex_);
      Print(true);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  TProgressPrinter(const TProgressPrinter&) = delete;
  TProgressPrinter& operator=(const TProgressPrinter&) = delete;

 private:
  void Print(bool last) {
    const TRunStage stage = progress_.Stage();
    const int percent = static_cast<int>(progress_.Fraction(studied_) * 100);
    const bool moved =
        percent >= printed_ + 5 || stage != stage_ || printed_ < 0 || (last && percent != printed_);
    if (moved) {
      std::fprintf(stderr, terminal_ ? "\r[progress] %s: %3d %%\033[K" : "[progress] %s: %d %%\n",
                   RunStageName(stage), percent);
      printed_ = percent;
      stage_ = stage;
    }
    if (last && terminal_) std::fputc('\n', stderr);
    std::fflush(stderr);
  }

  TProgress& progress_;
  bool studied_;
  bool terminal_;
  int printed_ = -1;
  TRunStage stage_ = TRunStage::Tabulation;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

// The state of a run and what it draws on.
struct TRunSetup {
  TAppState state;
  std::unique_ptr<IBatchGraphs> graphs;
  // The run's settings as the options give them; a table of two columns
  // brings its interval.
  TRunSettings settings;
  // The settings the run read, for its report.
  std::optional<fa::report::TReportSettings> reportSettings;

  TRunSetup() = default;
  TRunSetup(const TRunSetup&) = delete;
  TRunSetup& operator=(const TRunSetup&) = delete;
  ~TRunSetup() { CloseAppState(state); }
};

// What the run's files will take where a folder holds them in memory.
std::vector<TRunFile> RunFiles(const TRunOptions& o) {
  std::vector<TRunFile> files = {{TRunFileKind::StandardOutput, {}}};
  const std::pair<TRunFileKind, const std::string*> named[] = {
      {TRunFileKind::Journal, &o.journalFile},
      {TRunFileKind::Csv, &o.csvName},
      {TRunFileKind::Spectral, &o.harvex},
      {TRunFileKind::Spectral, &o.lumivar},
      {TRunFileKind::Convergence, &o.convergenceFile},
      {TRunFileKind::Convergence, &o.convergenceCsv},
      {TRunFileKind::Graph, &o.graphFunction},
      {TRunFileKind::Graph, &o.graphApprox},
      {TRunFileKind::Graph, &o.graphError},
      {TRunFileKind::StudyGraph, &o.graphSpectrum},
      {TRunFileKind::StudyGraph, &o.graphConvergence}};
  for (const auto& [kind, name] : named)
    if (!name->empty()) files.push_back({kind, *name});
  return files;
}

// --data: the table of the file becomes the function; a table of two columns
// brings its interval. False when the file was refused (its box has been
// shown).
bool ChooseDataFile(const std::string& fileName, TRunSetup& setup, BatchDialogs& dialogs) {
  try {
    auto table = std::make_shared<TDataTable>();
    std::string message;
    if (!ReadDataTable(fileName, *table, message)) {
      dialogs.Message(MsgKind::Error, message);
      return false;
    }
    if (table->HasX) {
      setup.settings.XB = table->XbText;
      setup.settings.XE = table->XeText;
    }
    SelectTable(setup.state, std::move(table));
  } catch (const std::bad_alloc&) {
    dialogs.Message(MsgKind::Error, kOutOfMemoryText);
    return false;
  }
  return true;
}

// Step 2: the graphs, the state and the function, as the list, the formula
// dialog or the table command choose it. False when the formula or the file
// was refused (its box has been shown).
bool SetUpRun(const TRunOptions& o, TGraphModule& graphModule, BatchDialogs& dialogs,
              TRunSetup& setup) {
  setup.settings = o.run;
  // The toolkit is loaded and started only when a graph is asked for: without
  // these options the tool needs no display and no toolkit.
  if (o.NeedsGraphModule() || !o.framesDir.empty())
    setup.graphs = graphModule.Open(dialogs, DecimalSeparator());
  if (setup.graphs)
    OpenAppState(setup.state, setup.graphs->PanelP(), setup.graphs->PanelI(),
                 setup.graphs->PanelD());
  else
    OpenAppState(setup.state, nullptr, nullptr, nullptr);

  if (o.function) SelectCatalogueEntry(setup.state, *o.function);
  if (o.formula) return ChooseFormula(setup.state, *o.formula, dialogs);
  if (o.dataFile && o.dataSetup) return ChooseSetupData(o, setup.state, dialogs);
  if (o.dataFile) return ChooseDataFile(*o.dataFile, setup, dialogs);
  return true;
}

// The convergence study of a run, made once for the journal's decay lines
// and the files.
struct TStudy {
  bool Done = false;    // computed (Rows may still be empty: no series)
  bool Failed = false;  // refused with a box (memory, the statistics)
  std::vector<TConvergenceRow> Rows;
  // --overshoot after a run that went through without coefficients.
  bool NoOvershoot = false;
};

// With --decay: the study of the run that went through, and the decay lines
// after its coefficient table (neither exponent estimated when the run
// computed no coefficients). A study that fails shows its box; the journal
// then goes without the lines.
void AddDecayLines(const TRunOptions& o, TRunOutcome& outcome, BatchDialogs& dialogs,
                   TProgress* progress, TStudy& study) {
  if (!o.DecayLines() || outcome.End != TRunEnd::Completed) return;
  if (!outcome.SeriesReady) {
    AddDecay(outcome, {});
    return;
  }
  try {
    TStudyOutcome result = StudyRun(outcome.Tables, true, progress, o.run.Summation);
    study.Rows = std::move(result.Rows);
    study.Done = true;
    AddDecay(outcome, result.Decay);
  } catch (const EFloatError& e) {
    dialogs.Message(MsgKind::Error, e.what());
    study.Failed = true;
  } catch (const std::bad_alloc&) {
    dialogs.Message(MsgKind::Error, kOutOfMemoryText);
    study.Failed = true;
  }
}

// The order M the run's series was truncated after: --harmonics as the run
// read it, else NHarm.
std::int32_t RunOrder(const TRunOptions& o, const TDTF03& dtf) {
  Extended value = 0;
  if (!o.run.Harmonics || !TextToFloat(*o.run.Harmonics, value)) return dtf.NHarm;
  return HarmonicCountOf(value, dtf.NHarm).value_or(dtf.NHarm);
}

// With --overshoot: the overshoot lines of the run's series at the end of
// its journal (after a sums report too). A run that computed no
// coefficients has no series to measure: said on standard error.
void AddOvershootLines(const TRunOptions& o, TRunOutcome& outcome, BatchDialogs& dialogs,
                       TStudy& study) {
  if (!o.overshoot || outcome.End != TRunEnd::Completed) return;
  if (!outcome.SeriesReady) {
    std::fputs(
        "fourier-batch run: no overshoot to print: the run computed no coefficients"
        " (fewer than 6 points)\n",
        stderr);
    study.NoOvershoot = true;
    return;
  }
  try {
    const std::int32_t m = RunOrder(o, *outcome.Tables.Dtf);
    for (std::string& line : TruncationOvershootLines(outcome.Tables, m, o.run.Summation))
      outcome.Journal.Add(std::move(line));
  } catch (const EFloatError& e) {
    dialogs.Message(MsgKind::Error, e.what());
  } catch (const std::bad_alloc&) {
    dialogs.Message(MsgKind::Error, kOutOfMemoryText);
  }
}

// Step 3: the run, its journal on standard output (and in the journal file).
// completed: the run went through; the result: the journal file was written.
bool Run(const TRunOptions& o, TRunSetup& setup, BatchDialogs& dialogs, TProgress* progress,
         bool& completed, TStudy& study) {
  // The sums report empties the journal after the other tables were added, so
  // in that mode the lines are held and written at the end.
  TBatchJournal journal(o.run.ReportStyleIndex == 0, o.journalFile);
  completed = false;
  try {
    TApproximationRun run(setup.state, journal, dialogs);
    if (run.Start(setup.settings, {}, RunFiles(o))) {
      setup.reportSettings = fa::report::ReportSettingsOf(run.Request());
      run.Compute(progress);
      TRunOutcome& outcome = run.Outcome();
      // FuncY holds FuncTab's values a second time, for the engine, which has
      // its coefficients now; the batch tool runs once, and nothing after the
      // run reads them there (the study, the tables and the files read
      // FuncTab), so they go before the journal's tables are made.
      TD1ArrExt().swap(outcome.Tables.FuncY);
      AddDecayLines(o, outcome, dialogs, progress, study);
      AddOvershootLines(o, outcome, dialogs, study);
      completed = run.Present(progress);
    }
  } catch (const EFloatError& e) {
    dialogs.Message(MsgKind::Error, e.what());
  } catch (const std::bad_alloc&) {
    dialogs.Message(MsgKind::Error, kOutOfMemoryText);
  }
  return journal.Finish(dialogs);
}

// Step 4: the files asked for after the run, each by a writer of its own.
// A writer's result: false when its file could not be written or there was
// nothing to write (said on standard error).

// Said when the run left nothing for a file asked for (of: what is missing).
void SayNothingToWrite(const char* what, const std::string& name) {
  std::fprintf(stderr,
               "fourier-batch run: no %s to write to %s: the run computed no coefficients"
               " (fewer than 6 points)\n",
               what, name.c_str());
}

// --harvex, --lumivar (layout 0, 1): the spectral export works from the
// engine; the window says nothing when there is no spectrum to export, a
// caller who asked for the file is told why there is none.
bool WriteSpectrum(const TAppState& state, const std::string& name, int layout,
                   BatchDialogs& dialogs) {
  if (name.empty()) return true;
  if (!state.Dtf || state.Dtf->NHarm <= 0) {
    SayNothingToWrite("spectrum", name);
    return false;
  }
  // Line 2 of the file holds the full name, as the window's dialog gives it.
  std::error_code ec;
  const auto full = std::filesystem::absolute(name, ec);
  const int before = dialogs.shown;
  WriteSpectralFile(state.Dtf.get(), ec ? name : full.string(), layout, dialogs);
  return dialogs.shown == before;
}

// --csv: the two tables, written as the window writes them; the replace
// question is answered Yes.
bool WriteCsvPair(const TAppState& state, const std::string& name, BatchDialogs& dialogs) {
  if (name.empty()) return true;
  const TCsvFileNames names = CsvFileNames(name);
  if (!CsvTablesReady(state)) {
    SayNothingToWrite("tables", names.Points);
    return false;
  }
  const int before = dialogs.shown;
  const std::string question = CsvReplaceQuestion(names);
  if (question.empty() || dialogs.AskYesNo(question)) WriteCsvTables(state, names, dialogs);
  return dialogs.shown == before;
}

using TConvergenceWriter = bool (*)(const std::string& fileName,
                                    const std::vector<TConvergenceRow>& rows, IDialogs& dialogs);

// --convergence, --convergence-csv: the study's table. A run that went
// through without coefficients (fewer than 6 points) has no series to study:
// the caller who asked for the table is told; after a run that ended early no
// table is written.
bool WriteConvergence(const TAppState& state, bool completed, const std::string& name,
                      const std::vector<TConvergenceRow>& rows, TConvergenceWriter write,
                      BatchDialogs& dialogs) {
  if (name.empty()) return true;
  if (state.SeriesReady) return write(name, rows, dialogs);
  if (!completed) return true;
  SayNothingToWrite("convergence table", name);
  return false;
}

// The study's two graphs, drawn from the amplitudes and the table: what a
// logarithmic axis can place, positive amplitudes and errors.
void DrawStudyGraphs(const TAppState& state, const std::vector<TConvergenceRow>& rows,
                     TSummation summation, IBatchGraphs& graphs) {
  TStudyPoints amplitudes, eMax, eRms;
  for (std::int32_t n = 0; n <= state.Dtf->NHarm; ++n) {
    const THarmonic* h = state.Dtf->Record(n);
    if (h != nullptr && h->Cn > 0) amplitudes.emplace_back(n, static_cast<double>(h->Cn));
  }
  for (const TConvergenceRow& r : rows) {
    if (r.EMax > 0) eMax.emplace_back(r.M, static_cast<double>(r.EMax));
    if (r.ERms > 0) eRms.emplace_back(r.M, static_cast<double>(r.ERms));
  }
  graphs.ShowStudy(amplitudes, eMax, eRms,
                   summation == TSummation::Partial ? std::string() : SummationName(summation));
}

// The outputs of the convergence study, computed only when asked for (once:
// the decay lines may have made it already; a study refused there has shown
// its box and writes nothing); after a run that ended early its graphs stay
// blank and no table is written.
bool WriteStudyOutputs(const TRunOptions& o, TRunSetup& setup, BatchDialogs& dialogs,
                       TProgress* progress, bool completed, TStudy& study) {
  if (study.Failed) return false;
  if (!o.Study()) return true;
  const TAppState& state = setup.state;
  try {
    if (o.ConvergenceRows() && state.SeriesReady && !study.Done) {
      study.Rows = StudyConvergence(state, state.SeriesReady, progress, o.run.Summation);
      study.Done = true;
    }
    bool ok = WriteConvergence(state, completed, o.convergenceFile, study.Rows,
                               WriteConvergenceTable, dialogs);
    if (!WriteConvergence(state, completed, o.convergenceCsv, study.Rows, WriteConvergenceCsv,
                          dialogs))
      ok = false;
    if (setup.graphs && state.SeriesReady)
      DrawStudyGraphs(state, study.Rows, o.run.Summation, *setup.graphs);
    return ok;
  } catch (const EFloatError& e) {
    dialogs.Message(MsgKind::Error, e.what());
  } catch (const std::bad_alloc&) {
    dialogs.Message(MsgKind::Error, kOutOfMemoryText);
  }
  return false;
}

// A series as the graphs take it.
TStudyPoints GraphPoints(std::span<const TGraphPoint> series) {
  TStudyPoints points;
  points.reserve(series.size());
  for (const TGraphPoint& p : series)
    points.emplace_back(static_cast<double>(p.X), static_cast<double>(p.Y));
  return points;
}

// The frame of order m: DIR/frame-M.png, M padded by zeros to the digits of
// the last order, so that the names sort as the orders do.
std::string FrameName(const std::string& dir, int m, int last) {
  const int width = static_cast<int>(std::to_string(last).size());
  std::string number = std::to_string(m);
  number.insert(0, static_cast<std::size_t>(width) - number.size(), '0');
  return (std::filesystem::path(dir) / ("frame-" + number + ".png")).string();
}

// --frames DIR --harmonics-range A:B: the approximation graph of each order
// from A to B, of the partial sums and (--summation) of the method's series,
// each saved as its own image. An order beyond NHarm is refused as the
// harmonic count is; the first image that cannot be written ends the frames.
bool WriteFrames(const TRunOptions& o, TRunSetup& setup, BatchDialogs& dialogs, bool completed) {
  if (o.framesDir.empty() || !setup.graphs) return true;
  const TAppState& state = setup.state;
  if (!state.SeriesReady) {
    if (!completed) return true;
    SayNothingToWrite("frames", o.framesDir);
    return false;
  }
  TDTF03& dtf = *state.Dtf;
  if (o.framesTo > dtf.NHarm) {
    dialogs.Message(MsgKind::Plain, HarmonicCountRangeText(dtf.NHarm));
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(o.framesDir, ec);
  try {
    const TStudyPoints function = GraphPoints(state.FuncTab);
    for (int m = o.framesFrom; m <= o.framesTo; ++m) {
      const std::string order = ", M = " + std::to_string(m);
      std::vector<TNamedPoints> series;
      for (const TSummation method : {TSummation::Partial, o.run.Summation}) {
        if (!series.empty() && method == TSummation::Partial) break;
        TGraphArr approx, error;
        BuildApproximation(state.FuncTab, &dtf, approx, error, m, method);
        error.clear();
        series.push_back({SummationName(method) + order, GraphPoints(approx)});
      }
      if (!setup.graphs->SaveApproxFrame(function, series, FrameName(o.framesDir, m, o.framesTo)))
        return false;
    }
  } catch (const EFloatError& e) {
    dialogs.Message(MsgKind::Error, e.what());
    return false;
  } catch (const std::bad_alloc&) {
    dialogs.Message(MsgKind::Error, kOutOfMemoryText);
    return false;
  }
  return true;
}

// --pdf: the report of what the run left, with the study when it was made.
// A run whose settings were refused has nothing to report.
bool WriteReport(const TRunOptions& o, TRunSetup& setup, const TStudy& study) {
  if (o.pdfFile.empty() || !setup.graphs) return true;
  if (!setup.reportSettings) {
    std::fprintf(stderr, "fourier-batch run: no report to write to %s: the run read no settings\n",
                 o.pdfFile.c_str());
    return false;
  }
  const TAppState& state = setup.state;
  fa::report::TReportStudy studied;
  const bool withStudy = study.Done && state.SeriesReady && state.Dtf;
  if (withStudy) {
    studied.Rows = study.Rows;
    studied.Method = o.run.Summation;
    studied.DecayLines = DecayLines(AmplitudeDecay(*state.Dtf), ErrorDecay(study.Rows));
    studied.Graphs = fa::report::StudyGraphs(state, study.Rows, o.run.Summation);
  }
  return setup.graphs->SaveReport(
      fa::report::BuildReport(*setup.reportSettings, state, withStudy ? &studied : nullptr),
      o.pdfFile);
}

// The files asked for after the run, in the order the run writes them. Only
// a run that went through leaves harmonics and tables worth writing; the
// graphs are saved as the run left them, also after a run that ended early.
bool WriteRunFiles(const TRunOptions& o, TRunSetup& setup, BatchDialogs& dialogs,
                   TProgress* progress, bool completed, TStudy& study) {
  bool filesOk = true;
  if (completed) {
    if (!WriteSpectrum(setup.state, o.harvex, 0, dialogs)) filesOk = false;
    if (!WriteSpectrum(setup.state, o.lumivar, 1, dialogs)) filesOk = false;
    if (!WriteCsvPair(setup.state, o.csvName, dialogs)) filesOk = false;
  }
  if (!WriteStudyOutputs(o, setup, dialogs, progress, completed, study)) filesOk = false;
  if (setup.graphs && !setup.graphs->Save(o.GraphFiles())) filesOk = false;
  if (!WriteFrames(o, setup, dialogs, completed)) filesOk = false;
  if (study.NoOvershoot) filesOk = false;
  try {
    if (!WriteReport(o, setup, study)) filesOk = false;
  } catch (const EFloatError& e) {
    dialogs.Message(MsgKind::Error, e.what());
    filesOk = false;
  } catch (const std::bad_alloc&) {
    dialogs.Message(MsgKind::Error, kOutOfMemoryText);
    filesOk = false;
  }
  return filesOk;
}

}  // namespace

namespace {
int g_stdoutError = 0;
}  // namespace

int StdoutError() { return g_stdoutError; }

void WriteStdout(std::string_view text) {
  if (g_stdoutError != 0) throw EStdoutFailed{};
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::ferror(stdout)) {
    g_stdoutError = errno != 0 ? errno : EIO;
    throw EStdoutFailed{};
  }
}

void FlushStdout() {
  if (g_stdoutError != 0) throw EStdoutFailed{};
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    g_stdoutError = errno != 0 ? errno : EIO;
    throw EStdoutFailed{};
  }
}

int BatchRun(int argc, char** argv) {
  TRunOptions options;
  TGraphModule graphModule;
  if (const std::optional<int> status = ParseRunOptions(argc, argv, options, graphModule))
    return *status;

  BatchDialogs dialogs;
  static char outBuffer[1 << 20];
  std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);

  TRunSetup setup;
  if (!SetUpRun(options, graphModule, dialogs, setup)) return kExitFailed;
  if (!options.saveSetup.empty())
    return SaveRunSetup(options, setup.settings, setup.state, dialogs);
  bool completed = false, filesOk = false;
  TStudy study;
  TProgress progress;
  TProgress* const reported = options.progress ? &progress : nullptr;
  {
    std::optional<TProgressPrinter> printer;
    if (reported) printer.emplace(progress, options.ConvergenceRows());
    try {
      filesOk = Run(options, setup, dialogs, reported, completed, study);
    } catch (const EStdoutFailed&) {
      return kExitFailed;  // the caller reports standard output
    }
    if (!WriteRunFiles(options, setup, dialogs, reported, completed, study)) filesOk = false;
  }
  // Standard output is flushed and checked by the caller.
  return completed && filesOk ? kExitOk : kExitFailed;
}
