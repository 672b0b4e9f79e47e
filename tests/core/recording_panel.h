// A graph panel that records the calls it gets, for tests of the core.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/graphpanel.h"
#include "base/types.h"

using namespace fa::base;

// One shared call log for the three panels, so the order across panels shows.
struct TCall {
  std::string panel;  // "P", "I", "D"
  std::string what;   // "Clear", "Plot", "AddPlot", "SetTitle", "SetYFormat"
  std::string text;   // title or format
  TGraphArr points;
  TColor color;
};

class RecordingPanel : public IGraphPanel {
 public:
  RecordingPanel(std::string name, std::vector<TCall>& log) : name_(std::move(name)), log_(log) {}
  void SetTitle(const std::string& t) override { log_.push_back({name_, "SetTitle", t, {}, {}}); }
  void SetYFormat(const std::string& f) override {
    log_.push_back({name_, "SetYFormat", f, {}, {}});
  }
  void Clear() override { log_.push_back({name_, "Clear", "", {}, {}}); }
  void Plot(TGraphArr p, TColor c) override { log_.push_back({name_, "Plot", "", p, c}); }
  void AddPlot(TGraphArr p, TColor c) override { log_.push_back({name_, "AddPlot", "", p, c}); }

 private:
  std::string name_;
  std::vector<TCall>& log_;
};

inline std::vector<std::string> Names(const std::vector<TCall>& log) {
  std::vector<std::string> v;
  for (const auto& c : log) v.push_back(c.panel + ":" + c.what);
  return v;
}
