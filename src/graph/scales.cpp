#include "graph/scales.h"

#include <climits>
#include <cmath>

namespace fa::graph {

using namespace fa::base;

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

constexpr Extended kTwo63 = 9223372036854775808.0L;
constexpr Extended kTwo62 = 4611686018427387904.0L;

bool FitsInt64(i128 v) { return v >= INT64_MIN && v <= INT64_MAX; }

}  // namespace

bool RoundToInt64(Extended v, std::int64_t& out) {
  // Written so that a NaN fails too.
  if (!(v > -kTwo63 - 1 && v < kTwo63)) return false;
  // Well inside the range the rounding cannot leave it: one instruction
  // (nearest, ties to even, as below).
  if (v > -kTwo62 && v < kTwo62) {
    out = std::llrint(v);
    return true;
  }
  const Extended r = std::nearbyint(v);  // the default mode: nearest, ties to even
  if (!(r >= -kTwo63 && r < kTwo63)) return false;
  out = static_cast<std::int64_t>(r);
  return true;
}

bool ValueToColumn(Extended x, Extended low, Extended scale, std::int64_t& col) {
  if (!(scale > 0)) {
    col = 0;
    return true;
  }
  return RoundToInt64((x - low) * scale, col);
}

bool ValueToRow(Extended y, Extended low, Extended scale, int height, std::int64_t& row) {
  if (!(scale > 0)) {
    row = 0;
    return true;
  }
  std::int64_t r = 0;
  if (!RoundToInt64((y - low) * scale, r)) return false;
  const i128 v = static_cast<i128>(height) - 1 - r;
  if (!FitsInt64(v)) return false;
  row = static_cast<std::int64_t>(v);
  return true;
}

bool AxisPosition(Extended low, Extended high, Extended& axis) {
  if (high > 0 && low < 0) {
    axis = 0;
  } else if (low >= 0 && high > 0) {
    axis = low;
  } else if (low < 0 && high <= 0) {
    axis = high;
  } else {
    return false;
  }
  return true;
}

std::vector<Extended> GridPositions(Extended axis, Extended range, unsigned divisions, Extended low,
                                    Extended high) {
  std::vector<Extended> out;
  if (!(range > 0) || divisions == 0) return out;
  const Extended step = range / static_cast<Extended>(divisions);
  // The walk ends at the bounds; the cap only matters when the step is close to
  // the resolution of the values and each addition moves by a rounding.
  const std::size_t cap = 64u * divisions + 64u;
  std::size_t n = 0;
  for (Extended x = axis - step; x > low && n < cap; ++n) {
    out.push_back(x);
    const Extended next = x - step;
    if (next == x) break;
    x = next;
  }
  n = 0;
  for (Extended x = axis + step; x < high && n < cap; ++n) {
    out.push_back(x);
    const Extended next = x + step;
    if (next == x) break;
    x = next;
  }
  return out;
}

std::int32_t PointIndex(long long x, std::size_t n, int width) {
  if (x < 0 || n < 2 || width <= 0) return -1;
  const Extended v =
      (static_cast<Extended>(n) / static_cast<Extended>(width)) * static_cast<Extended>(x);
  const std::size_t last = n - 1;
  const std::size_t lastClamped = std::min<std::size_t>(last, INT32_MAX);
  if (v >= static_cast<Extended>(lastClamped)) return static_cast<std::int32_t>(lastClamped);
  return static_cast<std::int32_t>(v);  // v >= 0: truncation is the integer part
}
}  // namespace fa::graph
