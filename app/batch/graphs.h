// The three graph panels of a batch run, drawn off screen and saved as the
// window's save buttons save them. They live in a module of their own
// (fourier-batch-graphs.so, beside the tool), loaded only when a graph image
// is asked for: without --graph-* options the tool never loads the window
// toolkit. The module holds its own copies of the lower layers; what they
// share with the tool (the message boxes, the decimal separator) is handed
// over when the module is opened.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/dialogs.h"
#include "base/graphpanel.h"
#include "base/types.h"
#include "report/reportdata.h"

// Image files asked for on the command line; an empty name is not saved.
struct TBatchGraphFiles {
  std::string Function;     // GraphP
  std::string Approx;       // GraphI
  std::string Error;        // GraphD
  std::string Spectrum;     // the spectrum graph of the convergence study
  std::string Convergence;  // its convergence graph
  bool Any() const {
    return !Function.empty() || !Approx.empty() || !Error.empty() || !Spectrum.empty() ||
           !Convergence.empty();
  }
};

// A curve of the convergence study's graphs: (key, value) points, the keys
// ascending.
using TStudyPoints = std::vector<std::pair<double, double>>;
// A curve with its name in the legend.
struct TNamedPoints {
  std::string Name;
  TStudyPoints Points;
};

// An off-screen application with the three host panels and graphs of the
// window (577 x 545 panels, 557 x 501 fields), and the two graphs of the
// convergence study as the study window draws them (TStudyPlot), of the
// field's size. Only one may exist at a time.
class IBatchGraphs {
 public:
  virtual ~IBatchGraphs() = default;
  virtual fa::base::IGraphPanel* PanelP() = 0;
  virtual fa::base::IGraphPanel* PanelI() = 0;
  virtual fa::base::IGraphPanel* PanelD() = 0;
  // Draws the curves of the convergence study: the amplitudes (n, Cn) and
  // the errors (M, Emax), (M, Erms) of the series summed by the method named
  // (empty: the partial sums). Empty curves leave a graph blank.
  virtual void ShowStudy(const TStudyPoints& amplitudes, const TStudyPoints& eMax,
                         const TStudyPoints& eRms, const std::string& method) = 0;
  // The study window's approximation graph ("Приближение": linear axes X
  // and Y) of the function and of the series truncated after M, named as
  // the window names them ("Частичные суммы, M = 64"): the partial sums, then
  // the series summed by a method, in the window's pens; saved as a PNG image
  // under fileName (replacing it as every file is). False after its error box.
  virtual bool SaveApproxFrame(const TStudyPoints& function,
                               const std::vector<TNamedPoints>& series,
                               const std::string& fileName) = 0;
  // Writes the requested graphs. The three fields as JPEG (the name rules of
  // the graph's SaveToFile apply); the study's graphs as the study window
  // saves them: PNG, JPEG, SVG or PDF as the name's extension says (.png,
  // .jpg, .jpeg, .svg, .pdf, any case), else JPEG under the name with .jpg
  // appended. Failures are shown as error boxes; false after any.
  virtual bool Save(const TBatchGraphFiles& files) = 0;
  // Writes the report of the run as a PDF file under fileName, replacing it
  // only when complete; a failure is shown as the error box of a failed
  // save. False then.
  virtual bool SaveReport(const fa::report::TReportDocument& doc, const std::string& fileName) = 0;
};

// The module's entry points (C names, looked up with dlsym).
extern "C" {
// False when a graph image could never be written under name (its name part
// is empty or begins with a dot: the graph's SaveToFile would save nothing).
using TFaGraphNameUsable = bool(const char* name);
// Starts the toolkit and makes the panels; message boxes go to dialogs and
// numbers are written with separator.
using TFaGraphsOpen = IBatchGraphs*(fa::base::IDialogs* dialogs, char separator);
}
inline constexpr const char* kGraphNameUsableSymbol = "FaGraphNameUsable";
inline constexpr const char* kGraphsOpenSymbol = "FaGraphsOpen";
inline constexpr const char* kGraphModuleName = "fourier-batch-graphs.so";

// The tool's side: the module, loaded on first use and kept until the end.
class TGraphModule {
 public:
  // Loads the module (beside the tool, else in the installed library folder);
  // false with a reason when it cannot be loaded.
  bool Load(std::string& why);
  bool NameUsable(const std::string& name) const { return nameUsable_(name.c_str()); }
  // Starts the toolkit (see TFaGraphsOpen). Without a runtime folder of the
  // caller's, a private one is made first; it goes with the module, and is
  // removed should a signal end the program.
  std::unique_ptr<IBatchGraphs> Open(fa::base::IDialogs& dialogs, char separator);
  TGraphModule() = default;
  ~TGraphModule();
  TGraphModule(const TGraphModule&) = delete;
  TGraphModule& operator=(const TGraphModule&) = delete;

 private:
  TFaGraphNameUsable* nameUsable_ = nullptr;
  TFaGraphsOpen* open_ = nullptr;
  std::string runtimeDir_;  // made here, removed at the end
  int runtimeSlot_ = -1;
};
