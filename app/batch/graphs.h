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

#include "base/dialogs.h"
#include "base/graphpanel.h"
#include "base/types.h"

using namespace fa::base;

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

// An off-screen application with the three host panels and graphs of the
// window (577 x 545 panels, 557 x 501 fields), and the two graphs of the
// convergence study, of the same size. Only one may exist at a time.
class IBatchGraphs {
 public:
  virtual ~IBatchGraphs() = default;
  virtual IGraphPanel* PanelP() = 0;
  virtual IGraphPanel* PanelI() = 0;
  virtual IGraphPanel* PanelD() = 0;
  // Draws the curves of the convergence study (core/study.h) on its two
  // graphs; empty curves leave a graph blank.
  virtual void ShowStudy(const TGraphArr& spectrum, const TGraphArr& eMax,
                         const TGraphArr& eRms) = 0;
  // Writes the requested fields as JPEG (the name rules of the graph's
  // SaveToFile apply). Failures are shown as error boxes; false after any.
  virtual bool Save(const TBatchGraphFiles& files) = 0;
};

// The module's entry points (C names, looked up with dlsym).
extern "C" {
// False when a graph image could never be written under name (its name part
// is empty or begins with a dot: the graph's SaveToFile would save nothing).
using TFaGraphNameUsable = bool(const char* name);
// Starts the toolkit and makes the panels; message boxes go to dialogs and
// numbers are written with separator.
using TFaGraphsOpen = IBatchGraphs*(IDialogs* dialogs, char separator);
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
  std::unique_ptr<IBatchGraphs> Open(IDialogs& dialogs, char separator);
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
