// fourier-batch run: the approximation run of the window on a fresh state,
// its journal on standard output and, on request, the journal and spectral
// export files.
#include <sys/stat.h>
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
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "batch.h"
#include "base/edit.h"
#include "core/journalsave.h"
#include "numtext/numtext.h"
#include "core/appstate.h"
#include "core/csvexport.h"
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

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::dtf;
using namespace fa::core;

namespace {

constexpr const char* kRunUsage =
    "usage: fourier-batch run (--function K | --formula TEXT | --data FILE) [options]\n"
    "\n"
    "Tabulates generating function K (0..29, see: fourier-batch functions), or the\n"
    "formula TEXT of X and Parm, or takes the table of FILE; computes its Fourier\n"
    "coefficients and the approximation, and prints the journal on standard output.\n"
    "\n"
    "  --function K      a catalogue entry\n"
    "  --formula TEXT    a formula, e.g. \"Sign(Sin(X))\" or \"Power(X; Parm) + 1\"\n"
    "  --data FILE       a table: lines of Y, or of X and Y with X at a constant step;\n"
    "                    two columns set the interval (--xb, --xe are replaced);\n"
    "                    --points and --parm are not used\n"
    "\n"
    "options (defaults are the window's):\n"
    "  --points TEXT     number of points (257)\n"
    "  --xb TEXT         start of the interval (-3<sep>14159265358979)\n"
    "  --xe TEXT         end of the interval (3<sep>14159265358979)\n"
    "  --parm TEXT       parameter Parm (1)\n"
    "  --method trapezoid|simpson|none        quadrature method (trapezoid)\n"
    "  --coeff cn-pn|an-bn|none               coefficient table form (cn-pn)\n"
    "  --report sums|errors|none              last report of the run (errors)\n"
    "  --path auto|direct|spectral            how the sums and the series are computed (auto):\n"
    "                    direct: a sine and cosine per point and harmonic, as written;\n"
    "                    spectral: by fast Fourier transforms (values that could\n"
    "                    overflow are summed directly); auto: direct while the work\n"
    "                    is small (up to 512 points, 362 with --extension even|odd),\n"
    "                    spectral above\n"
    "  --extension periodic|even|odd         which series (periodic): the full Fourier\n"
    "                    series of period Xe - Xb (periodic), or the cosine (even) or\n"
    "                    sine (odd) series of the function extended about Xb, of\n"
    "                    period 2 (Xe - Xb), with NHarm = (points - 1) div 2\n"
    "  --degrees         phases in degrees\n"
    "  --harmonics TEXT  truncate the series after harmonic M = TEXT (0..NHarm; default:\n"
    "                    every harmonic, NHarm = (points - 1) div 4, or div 2 with\n"
    "                    --extension even|odd)\n"
    "  --summation partial|fejer|lanczos|hann  how the harmonics 0..M are summed\n"
    "                    (partial); with --harmonics M only: harmonic n is weighted\n"
    "                    by 1 - n/(M+1) (fejer), sinc(n/(M+1)) (lanczos) or\n"
    "                    (1 + cos(pi n/(M+1)))/2 (hann)\n"
    "  --separator C     decimal separator for reading and writing numbers\n"
    "                    (one printable ASCII character other than a blank,\n"
    "                    a digit, E, e, + - * / ^ ( ) ; #)\n"
    "  --harvex FILE     write the spectrum in the Harvex layout after the run\n"
    "  --lumivar FILE    write the spectrum in the Lumivar layout after the run\n"
    "  --journal FILE    save the journal (Windows-1251, CR LF)\n"
    "  --csv NAME        write the run's tables as CSV after the run: NAME.csv\n"
    "                    (i,x,y,series,error) and NAME-coefficients.csv\n"
    "                    (n,a,b,c,phase); a NAME ending in .csv loses that ending\n"
    "  --graph-function FILE  save the function graph as a JPEG image after the run\n"
    "  --graph-approx FILE    save the graph of the function and its approximation\n"
    "  --graph-error FILE     save the graph of the absolute error\n"
    "  --convergence FILE     write the convergence table: a header line, then\n"
    "                         M<TAB>Emax<TAB>Erms for each truncation order M;\n"
    "                         with --summation, of the series summed that way\n"
    "                         (its factors taken for each M)\n"
    "  --convergence-csv FILE the same table as CSV: M,emax,erms\n"
    "  --decay           estimate how fast the amplitudes and the errors fall,\n"
    "                    Cn ~ n^(-p) and Emax ~ M^(-q) (the study of the table\n"
    "                    above), and write the three lines of the estimate into\n"
    "                    the journal right after the coefficient table (none\n"
    "                    with --report sums, whose journal is the sums alone)\n"
    "  --graph-spectrum FILE    save the spectrum graph (Cn, logarithmic axes)\n"
    "  --graph-convergence FILE save the convergence graph (Emax, Erms, logarithmic axes)\n"
    "  --progress        report the stage and how far the run has got on standard\n"
    "                    error: a line each time it moves on by 5 %, or one line\n"
    "                    kept up to date when standard error is a terminal\n"
    "  --help            this text\n"
    "\n"
    "Numbers are typed as in the window, with the decimal separator in use.\n"
    "Each option may be given once.\n"
    "A file name may not be empty, end in '/' or name a folder. A device or a pipe\n"
    "(/dev/null, /dev/stdout) is written as a stream, except by --csv and the graph\n"
    "options, whose names get an ending: they refuse it.\n"
    "Message boxes go to standard error, one line each.\n"
    "CSV files: UTF-8, LF line ends, ',' between fields, a header line; each real\n"
    "in the fewest digits that read back exactly, '.' as the radix whatever\n"
    "--separator says; inf, -inf, nan.\n"
    "Graph images are 557 x 501 pixels, as in the window. The function, approx and\n"
    "error graphs are JPEG: everything from the first dot of the file name on is\n"
    "replaced by .jpg (plot.png is written as plot.jpg). The spectrum and\n"
    "convergence graphs are drawn and saved as the study window does: PNG, JPEG,\n"
    "SVG or PDF as the name ends (.png, .jpg, .jpeg, .svg, .pdf, any case), else\n"
    "JPEG with .jpg appended (s.bmp is written as s.bmp.jpg).\n"
#ifndef FA_BATCH_GRAPHS
    "This build has no window toolkit: the --graph options are refused.\n"
#endif
    "Exit status: 0 the run went through, 1 it ended early or a file could not be\n"
    "written, 2 bad usage.\n";

int UsageError(const std::string& why) {
  std::fprintf(stderr, "fourier-batch run: %s\n", why.c_str());
  std::fputs(kRunUsage, stderr);
  return kExitUsage;
}

// What is wrong with the name of a file that an option writes (shown: the
// option and its value as typed); empty when nothing is. Empty names, names
// ending in '/' (or in "/." or "/..") and names of folders are refused. A
// device or a pipe (/dev/null, /dev/stdout, /dev/full, a FIFO) is written as
// a stream under its own name, except by the options that append an ending
// to the name (makesNames: --csv and the graphs), which refuse it.
std::string FileNameFault(const std::string& shown, const std::string& name, const char* what,
                          bool makesNames) {
  if (name.empty()) return "no file name to write " + std::string(what) + " to: " + shown;
  const std::size_t slash = name.rfind('/');
  const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  struct stat st {};
  const bool exists = ::stat(name.c_str(), &st) == 0;
  if (last.empty() || last == "." || last == ".." || (exists && S_ISDIR(st.st_mode)))
    return shown + ": names a folder, not a file";
  if (makesNames && exists && !S_ISREG(st.st_mode))
    return shown + ": names a device or a pipe; " + what + " can be written only to files";
  return {};
}

// name: the name to look at; typed: the value of opt as typed, when other.
// False when nothing is wrong; else true with the reason in fault.
bool BadName(const std::string& opt, const std::string& name, const char* what, bool makesNames,
             std::string& fault, const std::string& typed = {}) {
  fault =
      FileNameFault(opt + " \"" + (typed.empty() ? name : typed) + "\"", name, what, makesNames);
  return !fault.empty();
}

// Picks the index of value among names; -1 for the last name ("none").
std::optional<int> PickIndex(const std::string& value, std::initializer_list<const char*> names) {
  int i = 0;
  for (const char* name : names) {
    if (value == name) return name == std::string("none") ? -1 : i;
    ++i;
  }
  return std::nullopt;
}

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

// What the command line asks for.
struct TRunOptions {
  std::optional<int> function;
  std::optional<std::string> formula, dataFile;
  std::optional<std::string> points, xb, xe, parm, harmonics;
  int method = kShippedMethodIndex, coeff = kShippedCoeffStyleIndex,
      report = kShippedReportStyleIndex;
  bool degrees = false, progress = false, decay = false;
  TDTF03::TEvaluation path = TDTF03::TEvaluation::Auto;
  TSummation summation = TSummation::Partial;
  TDTF03::TExtension extension = TDTF03::TExtension::Periodic;
  std::string harvex, lumivar, journalFile, convergenceFile, csvName, convergenceCsv;
  std::string graphFunction, graphApprox, graphError, graphSpectrum, graphConvergence;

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
  bool Study() const { return ConvergenceRows() || !graphSpectrum.empty(); }
};

// Step 1: the options. The exit status when the tool stops here (--help, bad
// usage); none when the run goes on. The separator is set here, once.
std::optional<int> ParseRunOptions(int argc, char** argv, TRunOptions& o,
                                   TGraphModule& graphModule) {
  std::set<std::string> seen;  // each option once
  std::string fault;           // what is wrong with a file name
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    if (opt == "--help") {
      std::fputs(kRunUsage, stdout);
      return kExitOk;
    }
    if (!seen.insert(opt).second) return UsageError(opt + " given more than once");
    if (opt == "--degrees") {
      o.degrees = true;
      continue;
    }
    if (opt == "--progress") {
      o.progress = true;
      continue;
    }
    if (opt == "--decay") {
      o.decay = true;
      continue;
    }
    if (i + 1 >= argc) return UsageError("missing value after " + opt);
    const std::string value = argv[++i];
    if (opt == "--function") {
      o.function = ParseFunctionIndex(value);
      if (!o.function) return UsageError("function index must be 0..29: " + value);
    } else if (opt == "--formula") {
      o.formula = value;
    } else if (opt == "--data") {
      o.dataFile = value;
    } else if (opt == "--points") {
      o.points = value;
    } else if (opt == "--xb") {
      o.xb = value;
    } else if (opt == "--xe") {
      o.xe = value;
    } else if (opt == "--parm") {
      o.parm = value;
    } else if (opt == "--method") {
      const auto m = PickIndex(value, {"trapezoid", "simpson", "none"});
      if (!m) return UsageError("unknown method: " + value);
      o.method = *m;
    } else if (opt == "--coeff") {
      const auto c = PickIndex(value, {"cn-pn", "an-bn", "none"});
      if (!c) return UsageError("unknown coefficient form: " + value);
      o.coeff = *c;
    } else if (opt == "--report") {
      const auto r = PickIndex(value, {"sums", "errors", "none"});
      if (!r) return UsageError("unknown report: " + value);
      o.report = *r;
    } else if (opt == "--path") {
      if (value == "auto")
        o.path = TDTF03::TEvaluation::Auto;
      else if (value == "direct")
        o.path = TDTF03::TEvaluation::Direct;
      else if (value == "spectral")
        o.path = TDTF03::TEvaluation::Spectral;
      else
        return UsageError("unknown path: " + value);
    } else if (opt == "--extension") {
      if (value == "periodic")
        o.extension = TDTF03::TExtension::Periodic;
      else if (value == "even")
        o.extension = TDTF03::TExtension::Even;
      else if (value == "odd")
        o.extension = TDTF03::TExtension::Odd;
      else
        return UsageError("unknown extension: " + value);
    } else if (opt == "--separator") {
      if (!ApplySeparatorOption(value))
        return UsageError("--separator \"" + value + "\": must be " + kSeparatorRule);
    } else if (opt == "--harvex") {
      if (BadName(opt, value, "the spectrum", false, fault)) return UsageError(fault);
      o.harvex = value;
    } else if (opt == "--lumivar") {
      if (BadName(opt, value, "the spectrum", false, fault)) return UsageError(fault);
      o.lumivar = value;
    } else if (opt == "--journal") {
      if (BadName(opt, value, "the journal", false, fault)) return UsageError(fault);
      o.journalFile = value;
    } else if (opt == "--harmonics") {
      o.harmonics = value;
    } else if (opt == "--summation") {
      const auto m = PickIndex(value, {"partial", "fejer", "lanczos", "hann"});
      if (!m) return UsageError("unknown summation: " + value);
      o.summation = static_cast<TSummation>(*m);
    } else if (opt == "--convergence") {
      if (BadName(opt, value, "the convergence table", false, fault)) return UsageError(fault);
      o.convergenceFile = value;
    } else if (opt == "--convergence-csv") {
      if (BadName(opt, value, "the convergence table", false, fault)) return UsageError(fault);
      o.convergenceCsv = value;
    } else if (opt == "--csv") {
      if (value.empty()) return UsageError("no file name to write the tables under: --csv \"\"");
      // The name, and what is left of it once a ".csv" ending goes, must
      // name files: "sub/.csv" would write the hidden sub/.csv.
      const std::string points = CsvFileNames(value).Points;
      if (BadName(opt, value, "the tables", true, fault) ||
          BadName(opt, points.substr(0, points.size() - 4), "the tables", true, fault, value))
        return UsageError(fault);
      o.csvName = value;
    } else if (opt == "--graph-function" || opt == "--graph-approx" || opt == "--graph-error" ||
               opt == "--graph-spectrum" || opt == "--graph-convergence") {
      if (BadName(opt, value, "images", true, fault)) return UsageError(fault);
#ifdef FA_BATCH_GRAPHS
      std::string why;
      if (!graphModule.Load(why))
        return UsageError(std::string(opt).append(" needs the graph module: ").append(why));
      if (!graphModule.NameUsable(value))
        return UsageError("no file name to save the graph under: " + value);
      std::string& target = opt == "--graph-function"   ? o.graphFunction
                            : opt == "--graph-approx"   ? o.graphApprox
                            : opt == "--graph-error"    ? o.graphError
                            : opt == "--graph-spectrum" ? o.graphSpectrum
                                                        : o.graphConvergence;
      target = value;
#else
      (void)graphModule;
      return UsageError(opt + " needs a build with the window toolkit");
#endif
    } else {
      return UsageError("unknown option: " + opt);
    }
  }
  const int sources = (o.function ? 1 : 0) + (o.formula ? 1 : 0) + (o.dataFile ? 1 : 0);
  if (sources != 1)
    return UsageError("exactly one of --function K, --formula TEXT, --data FILE is required");
  if (o.summation != TSummation::Partial && !o.harmonics)
    return UsageError("--summation needs --harmonics M");
  return std::nullopt;
}

// The state of a run and what it draws on.
struct TRunSetup {
  TAppState state;
  std::unique_ptr<IBatchGraphs> graphs;
  // The run's number texts: the options, else the window's shipped texts
  // (written with the separator in use); a table of two columns brings its
  // interval.
  TRunTexts texts;

  TRunSetup() = default;
  TRunSetup(const TRunSetup&) = delete;
  TRunSetup& operator=(const TRunSetup&) = delete;
  ~TRunSetup() { CloseAppState(state); }
};

// Step 2: the graphs, the state and the function, as the list, the formula
// dialog or the table command choose it. False when the formula or the file
// was refused (its box has been shown).
bool SetUpRun(const TRunOptions& o, TGraphModule& graphModule, BatchDialogs& dialogs,
              TRunSetup& setup) {
  const TShippedRunTexts shipped = ShippedRunTexts();
  TRunTexts& t = setup.texts;
  t.Points = o.points.value_or(shipped.Points);
  t.XB = o.xb.value_or(shipped.XB);
  t.XE = o.xe.value_or(shipped.XE);
  t.Parm = o.parm.value_or(shipped.Parm);
  t.Harmonics = o.harmonics;
  t.Summation = o.summation;
  t.OutDeg = o.degrees;
  t.MethodIndex = o.method;
  t.CoeffStyleIndex = o.coeff;
  t.ReportStyleIndex = o.report;
  t.Evaluation = o.path;
  t.Extension = o.extension;
  // What the run's files will take where a folder holds them in memory.
  t.Files.push_back({TRunFileKind::StandardOutput, {}});
  const std::pair<TRunFileKind, const std::string*> files[] = {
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
  for (const auto& [kind, name] : files)
    if (!name->empty()) t.Files.push_back({kind, *name});

  // The toolkit is loaded and started only when a graph is asked for: without
  // these options the tool needs no display and no toolkit.
  if (o.GraphFiles().Any()) setup.graphs = graphModule.Open(dialogs, DecimalSeparator());
  if (setup.graphs)
    OpenAppState(setup.state, setup.graphs->PanelP(), setup.graphs->PanelI(),
                 setup.graphs->PanelD());
  else
    OpenAppState(setup.state, nullptr, nullptr, nullptr);

  if (o.function) SelectCatalogueEntry(setup.state, *o.function);
  if (o.formula) return ChooseFormula(setup.state, *o.formula, dialogs);
  if (o.dataFile) {
    try {
      TPlainEdit editXB(t.XB), editXE(t.XE);
      if (!LoadTable(setup.state, *o.dataFile, editXB, editXE, dialogs)) return false;
      t.XB = editXB.Text();
      t.XE = editXE.Text();
    } catch (const std::bad_alloc&) {
      dialogs.Message(MsgKind::Error, kOutOfMemoryText);
      return false;
    }
  }
  return true;
}

// The convergence study of a run, made once for the journal's decay lines
// and the files.
struct TStudy {
  bool Done = false;    // computed (Rows may still be empty: no series)
  bool Failed = false;  // refused with a box (memory, the statistics)
  std::vector<TConvergenceRow> Rows;
};

// With --decay: the study of the run that went through, and the decay lines
// after its coefficient table (neither exponent estimated when the run
// computed no coefficients). A study that fails shows its box; the journal
// then goes without the lines.
void AddDecayLines(const TRunOptions& o, TRunOutcome& outcome, BatchDialogs& dialogs,
                   TProgress* progress, TStudy& study) {
  if (!o.DecayLines() || outcome.End != TRunEnd::Completed) return;
  if (!outcome.SeriesReady) {
    AddAfterCoeffTable(outcome, DecayLines({}, {}));
    return;
  }
  try {
    study.Rows = StudyConvergence(outcome.Tables, true, progress, o.summation);
    study.Done = true;
    AddAfterCoeffTable(outcome,
                       DecayLines(AmplitudeDecay(*outcome.Tables.Dtf), ErrorDecay(study.Rows)));
  } catch (const EFloatError& e) {
    dialogs.Message(MsgKind::Error, e.what());
    study.Failed = true;
  } catch (const std::bad_alloc&) {
    dialogs.Message(MsgKind::Error, kOutOfMemoryText);
    study.Failed = true;
  }
}

// Step 3: the run, its journal on standard output (and in the journal file).
// completed: the run went through; the result: the journal file was written.
bool Run(const TRunOptions& o, TRunSetup& setup, BatchDialogs& dialogs, TProgress* progress,
         bool& completed, TStudy& study) {
  // The sums report empties the journal after the other tables were added, so
  // in that mode the lines are held and written at the end.
  TBatchJournal journal(o.report == 0, o.journalFile);
  completed = false;
  try {
    BeginRun(setup.state, journal);
    if (const auto request = ReadRunRequest(setup.state, setup.texts, journal, dialogs)) {
      TRunOutcome outcome =
          ComputeRun(*request, std::move(static_cast<TRunTables&>(setup.state)), progress);
      AddDecayLines(o, outcome, dialogs, progress, study);
      completed = PresentRun(setup.state, std::move(outcome), journal, dialogs, nullptr, progress);
    }
  } catch (const EFloatError& e) {
    dialogs.Message(MsgKind::Error, e.what());
  } catch (const std::bad_alloc&) {
    dialogs.Message(MsgKind::Error, kOutOfMemoryText);
  }
  return journal.Finish(dialogs);
}

// Step 4: the files asked for after the run. False when one could not be
// written or there was nothing to write (said on standard error).
bool WriteRunFiles(const TRunOptions& o, TRunSetup& setup, BatchDialogs& dialogs,
                   TProgress* progress, bool completed, TStudy& study) {
  bool filesOk = true;
  TAppState& state = setup.state;
  // The spectral export works from the engine; only a run that went through
  // leaves harmonics worth writing.
  if (completed) {
    const int before = dialogs.shown;
    // Line 2 of the file holds the full name, as the window's dialog gives it.
    auto fullName = [](const std::string& name) {
      std::error_code ec;
      const auto p = std::filesystem::absolute(name, ec);
      return ec ? name : p.string();
    };
    // The window says nothing when there is no spectrum to export; a caller
    // who asked for the file is told why there is none.
    const bool noSpectrum = !state.Dtf || state.Dtf->NHarm <= 0;
    for (const std::string* name : {&o.harvex, &o.lumivar}) {
      if (name->empty()) continue;
      if (noSpectrum) {
        std::fprintf(
            stderr,
            "fourier-batch run: no spectrum to write to %s: the run computed no coefficients"
            " (fewer than 6 points)\n",
            name->c_str());
        filesOk = false;
        continue;
      }
      WriteSpectralFile(state.Dtf.get(), fullName(*name), name == &o.harvex ? 0 : 1, dialogs);
    }
    if (!o.csvName.empty()) {
      const TCsvFileNames names = CsvFileNames(o.csvName);
      if (!CsvTablesReady(state)) {
        std::fprintf(stderr,
                     "fourier-batch run: no tables to write to %s: the run computed no"
                     " coefficients (fewer than 6 points)\n",
                     names.Points.c_str());
        filesOk = false;
      } else {
        // Written as the window writes them; the replace question is answered Yes.
        const std::string question = CsvReplaceQuestion(names);
        if (question.empty() || dialogs.AskYesNo(question)) WriteCsvTables(state, names, dialogs);
      }
    }
    if (dialogs.shown != before) filesOk = false;
  }
  // The convergence study, computed only when asked for (once: the decay
  // lines may have made it already; a study refused there has shown its box
  // and writes nothing); after a run that ended early its graphs stay blank
  // and no table is written.
  if (study.Failed) filesOk = false;
  if (o.Study() && !study.Failed) {
    try {
      std::vector<TConvergenceRow>& rows = study.Rows;
      if (o.ConvergenceRows() && state.SeriesReady && !study.Done) {
        rows = StudyConvergence(state, state.SeriesReady, progress, o.summation);
        study.Done = true;
      }
      if (!o.convergenceFile.empty() && state.SeriesReady &&
          !WriteConvergenceTable(o.convergenceFile, rows, dialogs))
        filesOk = false;
      if (!o.convergenceCsv.empty() && state.SeriesReady &&
          !WriteConvergenceCsv(o.convergenceCsv, rows, dialogs))
        filesOk = false;
      // A run that went through without coefficients (fewer than 6 points)
      // has no series to study: the caller who asked for the table is told.
      for (const std::string* name : {&o.convergenceFile, &o.convergenceCsv}) {
        if (name->empty() || !completed || state.SeriesReady) continue;
        std::fprintf(stderr,
                     "fourier-batch run: no convergence table to write to %s: the run computed no"
                     " coefficients (fewer than 6 points)\n",
                     name->c_str());
        filesOk = false;
      }
      if (setup.graphs && state.SeriesReady) {
        // What a logarithmic axis can place: positive amplitudes and errors.
        TStudyPoints amplitudes, eMax, eRms;
        for (std::int32_t n = 0; n <= state.Dtf->NHarm; ++n) {
          const THarmonic* h = state.Dtf->Record(n);
          if (h != nullptr && h->Cn > 0) amplitudes.emplace_back(n, static_cast<double>(h->Cn));
        }
        for (const TConvergenceRow& r : rows) {
          if (r.EMax > 0) eMax.emplace_back(r.M, static_cast<double>(r.EMax));
          if (r.ERms > 0) eRms.emplace_back(r.M, static_cast<double>(r.ERms));
        }
        setup.graphs->ShowStudy(
            amplitudes, eMax, eRms,
            o.summation == TSummation::Partial ? std::string() : SummationName(o.summation));
      }
    } catch (const EFloatError& e) {
      dialogs.Message(MsgKind::Error, e.what());
      filesOk = false;
    } catch (const std::bad_alloc&) {
      dialogs.Message(MsgKind::Error, kOutOfMemoryText);
      filesOk = false;
    }
  }
  // The graphs as the run left them, also after a run that ended early.
  if (setup.graphs && !setup.graphs->Save(o.GraphFiles())) filesOk = false;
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
