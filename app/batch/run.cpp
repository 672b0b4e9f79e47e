// fourier-batch run: the approximation run of the window on a fresh state,
// its journal on standard output and, on request, the journal and spectral
// export files.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "batch.h"
#include "base/edit.h"
#include "numtext/numtext.h"
#include "core/appstate.h"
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
    "                    is small (up to 512 points), spectral above\n"
    "  --degrees         phases in degrees\n"
    "  --harmonics TEXT  truncate the series after harmonic M = TEXT (0..NHarm; default:\n"
    "                    every harmonic, NHarm = (points - 1) div 4)\n"
    "  --separator C     decimal separator for reading and writing numbers\n"
    "                    (one printable ASCII character other than a blank,\n"
    "                    a digit, E, e, + - * / ^ ( ) ; #)\n"
    "  --harvex FILE     write the spectrum in the Harvex layout after the run\n"
    "  --lumivar FILE    write the spectrum in the Lumivar layout after the run\n"
    "  --journal FILE    save the journal (Windows-1251, CR LF)\n"
    "  --graph-function FILE  save the function graph as a JPEG image after the run\n"
    "  --graph-approx FILE    save the graph of the function and its approximation\n"
    "  --graph-error FILE     save the graph of the absolute error\n"
    "  --convergence FILE     write the convergence table: a header line, then\n"
    "                         M<TAB>Emax<TAB>Erms for each truncation order M\n"
    "  --graph-spectrum FILE    save the spectrum graph (lg Cn) as a JPEG image\n"
    "  --graph-convergence FILE save the convergence graph (lg Emax, lg Erms)\n"
    "  --help            this text\n"
    "\n"
    "Numbers are typed as in the window, with the decimal separator in use.\n"
    "Each option may be given once.\n"
    "Message boxes go to standard error, one line each.\n"
    "Graph images are 557 x 501 pixels, as in the window; everything from the first\n"
    "dot of the file name on is replaced by .jpg (plot.png is written as plot.jpg).\n"
#ifndef FA_BATCH_GRAPHS
    "This build has no window toolkit: the --graph options are refused.\n"
#endif
    "Exit status: 0 the run went through, 1 it ended early or a file could not be\n"
    "written, 2 bad usage.\n";

const char* kJournalWriteErrorHead = "ОШИБКА СОХРАНЕНИЯ ЖУРНАЛА В ФАЙЛ:\r\n";
const char* kJournalWriteErrorTail =
    "\r\nВозможно диск переполнен или защищен.\r\nПроверьте также права доступа ...";

int UsageError(const std::string& why) {
  std::fprintf(stderr, "fourier-batch run: %s\n", why.c_str());
  std::fputs(kRunUsage, stderr);
  return kExitUsage;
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
// after writing to it. The journal file is written as every file of the system
// is, through a temporary file that replaces it only when complete.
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
  // an older file of that name is then as it was).
  bool Finish() {
    if (hold_) {
      for (const auto& text : held_) Emit(text);
    }
    if (file_ && !file_->Commit()) fileFailed_ = true;
    file_.reset();
    if (fileFailed_) {
      Dialogs().Message(MsgKind::Error,
                        kJournalWriteErrorHead + fileName_ + kJournalWriteErrorTail);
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
      file_ = std::make_unique<TFileReplacer>(fileName_);
      if (!file_->Open()) {
        fileFailed_ = true;
        return;
      }
    }
    // Windows-1251 with CR LF line ends.
    const std::string converted = Utf8ToCp1251(text);
    std::string bytes;
    bytes.reserve(converted.size() + converted.size() / 16);
    for (const char c : converted) {
      if (c == '\n') bytes += '\r';
      bytes += c;
    }
    if (!file_->Write(bytes)) fileFailed_ = true;
  }

  bool hold_;
  std::string fileName_;
  std::vector<std::string> held_;
  std::unique_ptr<TFileReplacer> file_;
  bool fileFailed_ = false;
};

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

int BatchRun(int argc, char** argv) {
  std::optional<int> function;
  std::optional<std::string> formula, dataFile;
  std::optional<std::string> points, xb, xe, parm;
  int method = kShippedMethodIndex, coeff = kShippedCoeffStyleIndex,
      report = kShippedReportStyleIndex;
  bool degrees = false;
  TDTF03::TEvaluation path = TDTF03::TEvaluation::Auto;
  std::optional<std::string> harmonics;
  std::string harvex, lumivar, journalFile, convergenceFile;
  std::string graphFunction, graphApprox, graphError, graphSpectrum, graphConvergence;
  std::set<std::string> seen;  // each option once
  TGraphModule graphModule;

  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    if (opt == "--help") {
      std::fputs(kRunUsage, stdout);
      return kExitOk;
    }
    if (!seen.insert(opt).second) return UsageError(opt + " given more than once");
    if (opt == "--degrees") {
      degrees = true;
      continue;
    }
    if (i + 1 >= argc) return UsageError("missing value after " + opt);
    const std::string value = argv[++i];
    if (opt == "--function") {
      function = ParseFunctionIndex(value);
      if (!function) return UsageError("function index must be 0..29: " + value);
    } else if (opt == "--formula") {
      formula = value;
    } else if (opt == "--data") {
      dataFile = value;
    } else if (opt == "--points") {
      points = value;
    } else if (opt == "--xb") {
      xb = value;
    } else if (opt == "--xe") {
      xe = value;
    } else if (opt == "--parm") {
      parm = value;
    } else if (opt == "--method") {
      const auto m = PickIndex(value, {"trapezoid", "simpson", "none"});
      if (!m) return UsageError("unknown method: " + value);
      method = *m;
    } else if (opt == "--coeff") {
      const auto c = PickIndex(value, {"cn-pn", "an-bn", "none"});
      if (!c) return UsageError("unknown coefficient form: " + value);
      coeff = *c;
    } else if (opt == "--report") {
      const auto r = PickIndex(value, {"sums", "errors", "none"});
      if (!r) return UsageError("unknown report: " + value);
      report = *r;
    } else if (opt == "--path") {
      if (value == "auto")
        path = TDTF03::TEvaluation::Auto;
      else if (value == "direct")
        path = TDTF03::TEvaluation::Direct;
      else if (value == "spectral")
        path = TDTF03::TEvaluation::Spectral;
      else
        return UsageError("unknown path: " + value);
    } else if (opt == "--separator") {
      if (!ApplySeparatorOption(value))
        return UsageError("--separator \"" + value + "\": must be " + kSeparatorRule);
    } else if (opt == "--harvex") {
      harvex = value;
    } else if (opt == "--lumivar") {
      lumivar = value;
    } else if (opt == "--journal") {
      journalFile = value;
    } else if (opt == "--harmonics") {
      harmonics = value;
    } else if (opt == "--convergence") {
      convergenceFile = value;
    } else if (opt == "--graph-function" || opt == "--graph-approx" || opt == "--graph-error" ||
               opt == "--graph-spectrum" || opt == "--graph-convergence") {
#ifdef FA_BATCH_GRAPHS
      std::string why;
      if (!graphModule.Load(why))
        return UsageError(std::string(opt).append(" needs the graph module: ").append(why));
      if (!graphModule.NameUsable(value))
        return UsageError("no file name to save the graph under: " + value);
      std::string& target = opt == "--graph-function"   ? graphFunction
                            : opt == "--graph-approx"   ? graphApprox
                            : opt == "--graph-error"    ? graphError
                            : opt == "--graph-spectrum" ? graphSpectrum
                                                        : graphConvergence;
      target = value;
#else
      return UsageError(opt + " needs a build with the window toolkit");
#endif
    } else {
      return UsageError("unknown option: " + opt);
    }
  }
  const int sources = (function ? 1 : 0) + (formula ? 1 : 0) + (dataFile ? 1 : 0);
  if (sources != 1)
    return UsageError("exactly one of --function K, --formula TEXT, --data FILE is required");

  // The window's shipped texts, written with the separator in use.
  const TShippedRunTexts shipped = ShippedRunTexts();
  TPlainEdit editNumP(points.value_or(shipped.Points));
  TPlainEdit editXB(xb.value_or(shipped.XB));
  TPlainEdit editXE(xe.value_or(shipped.XE));
  TPlainEdit editParm(parm.value_or(shipped.Parm));
  TPlainEdit editHarmonics(harmonics.value_or(""));
  TRunInputs in{editNumP, editXB, editXE, editParm, degrees, method, coeff, report};
  if (harmonics) in.Harmonics = &editHarmonics;
  TDTF03::SetEvaluation(path);

  BatchDialogs dialogs;
  ScopedDialogs scoped(dialogs);

  static char outBuffer[1 << 20];
  std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);

  // The toolkit is loaded and started only when a graph is asked for: without
  // these options the tool needs no display and no toolkit.
  const TBatchGraphFiles graphFiles{graphFunction, graphApprox, graphError, graphSpectrum,
                                    graphConvergence};
  std::unique_ptr<IBatchGraphs> graphs;
  if (graphFiles.Any()) graphs = graphModule.Open(dialogs, DecimalSeparator());

  TAppState state;
  if (graphs)
    OpenAppState(state, graphs->PanelP(), graphs->PanelI(), graphs->PanelD());
  else
    OpenAppState(state, nullptr, nullptr, nullptr);
  // The function, as the list, the formula dialog or the table command
  // choose it; a refused formula or file has shown its box.
  bool chosen = true;
  if (function) SelectCatalogueEntry(state, *function);
  if (formula) chosen = ChooseFormula(state, *formula, dialogs);
  if (dataFile) {
    try {
      chosen = LoadTable(state, *dataFile, editXB, editXE, dialogs);
    } catch (const std::bad_alloc&) {
      dialogs.Message(MsgKind::Error, kOutOfMemoryText);
      chosen = false;
    }
  }
  if (!chosen) {
    CloseAppState(state);
    return kExitFailed;
  }

  // The sums report empties the journal after the other tables were added, so
  // in that mode the lines are held and written at the end.
  TBatchJournal journal(report == 0, journalFile);
  bool completed = false, filesOk = false;
  try {
    try {
      completed = RunApproximation(state, in, journal);
    } catch (const EFloatError& e) {
      dialogs.Message(MsgKind::Error, e.what());
    } catch (const std::bad_alloc&) {
      dialogs.Message(MsgKind::Error, kOutOfMemoryText);
    }
    filesOk = journal.Finish();
  } catch (const EStdoutFailed&) {
    CloseAppState(state);
    return kExitFailed;  // the caller reports standard output
  }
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
    for (const std::string* name : {&harvex, &lumivar}) {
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
      WriteSpectralFile(state.Dtf.get(), fullName(*name), name == &harvex ? 0 : 1, dialogs);
    }
    if (dialogs.shown != before) filesOk = false;
  }
  // The convergence study, computed only when asked for; after a run that
  // ended early its graphs stay blank and no table is written.
  if (!convergenceFile.empty() || !graphSpectrum.empty() || !graphConvergence.empty()) {
    try {
      std::vector<TConvergenceRow> rows;
      if (!convergenceFile.empty() || !graphConvergence.empty()) rows = StudyConvergence(state);
      if (!convergenceFile.empty() && state.SeriesReady &&
          !WriteConvergenceTable(convergenceFile, rows))
        filesOk = false;
      // A run that went through without coefficients (fewer than 6 points)
      // has no series to study: the caller who asked for the table is told.
      if (!convergenceFile.empty() && completed && !state.SeriesReady) {
        std::fprintf(stderr,
                     "fourier-batch run: no convergence table to write to %s: the run computed no"
                     " coefficients (fewer than 6 points)\n",
                     convergenceFile.c_str());
        filesOk = false;
      }
      if (graphs && state.SeriesReady) {
        const TConvergenceCurves curves = ConvergenceCurves(rows);
        graphs->ShowStudy(SpectrumCurve(*state.Dtf), curves.EMax, curves.ERms);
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
  if (graphs && !graphs->Save(graphFiles)) filesOk = false;
  CloseAppState(state);

  // Standard output is flushed and checked by the caller.
  return completed && filesOk ? kExitOk : kExitFailed;
}
