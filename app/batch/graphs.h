// The three graph panels of a batch run, drawn off screen and saved as the
// window's save buttons save them. Built only with the window toolkit.
#pragma once

#include <memory>
#include <string>

#include "base/graphpanel.h"
#include "base/types.h"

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

// False when a graph image could never be written under name (its name part is
// empty or begins with a dot: the graph's SaveToFile would save nothing).
bool GraphFileNameUsable(const std::string& name);

// An off-screen application with the three host panels and graphs of the
// window (577 x 545 panels, 557 x 501 fields), and the two graphs of the
// convergence study, of the same size. Only one may exist at a time.
class TBatchGraphs {
 public:
  TBatchGraphs();
  ~TBatchGraphs();
  TBatchGraphs(const TBatchGraphs&) = delete;
  TBatchGraphs& operator=(const TBatchGraphs&) = delete;

  IGraphPanel* PanelP();
  IGraphPanel* PanelI();
  IGraphPanel* PanelD();
  // Draws the curves of the convergence study (core/study.h) on its two
  // graphs; empty curves leave a graph blank.
  void ShowStudy(const TGraphArr& spectrum, const TGraphArr& eMax, const TGraphArr& eRms);

  // Writes the requested fields as JPEG (the name rules of the graph's
  // SaveToFile apply). Failures are shown as error boxes; false after any.
  bool Save(const TBatchGraphFiles& files);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
