// What the computation needs of a graph panel. The window's graph panels
// implement it; the batch tool and tests may use recording or null panels.
#pragma once

#include <string>

#include "base/types.h"

namespace fa::base {

class IGraphPanel {
 public:
  virtual ~IGraphPanel() = default;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetYFormat(const std::string& format) = 0;
  virtual void Clear() = 0;
  // The panel keeps a shared reference to points and may limit values in place.
  virtual void Plot(TGraphArr points, TColor color) = 0;
  virtual void AddPlot(TGraphArr points, TColor color) = 0;
};

}  // namespace fa::base
