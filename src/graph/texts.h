// The user-visible texts of the graph panels, each written once (texts.cpp)
// and looked up by its identifier.
#pragma once

#include <cstdint>

namespace fa::graph {

enum class TGraphText : std::uint16_t {
  NoArray,
  ZeroScale,
  BadScales,
  FewPoints,
  CannotDraw,
  BadXRange,
  NoYScale,
  ZeroXRange,
  ZeroYRange,
  DefaultCaption,  // the caption of a panel no one has named
  // The boxes of a graph that is not drawn: %1 the graph's title, %2
  // PlotCancelled.
  NoPlotPoints,
  FewPlotPoints,
  InversePlotRange,
  PlotCancelled,
  // The boxes of a graph whose values were limited: %1 the graph's title
  // (for Y, %2 the limit's general text).
  XLimited,
  YLimited,
};

// The text of id, exactly as it is shown.
const char* Text(TGraphText id);

}  // namespace fa::graph
