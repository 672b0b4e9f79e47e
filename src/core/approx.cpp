#include "core/approx.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/fp.h"
#include "dtf/parallel.h"

namespace {
// Points handed to a thread at a time.
constexpr std::size_t kChunk = 32;
}  // namespace

// The points are independent: the series value of point i depends only on X_i
// and the engine, which the threads only read once the first point has been
// evaluated on the calling thread (that first call is the one that may widen a
// narrow interval). Results go to scratch arrays and are copied in point order,
// so after a floating-point failure at point k the outputs hold points 0..k-1
// (and the approximation of point k when only its error failed), exactly as a
// point-by-point loop leaves them.
void BuildApproximation(const TD1ArrT& funcTab, TDTF03* dtf, TGraphArr& approxTab,
                        TGraphArr& errorTab) {
  if (dtf == nullptr || funcTab.size() < 5) return;
  const std::size_t n = funcTab.size();
  approxTab.resize(n);
  errorTab.resize(n);

  const unsigned threads = WorkerCount(static_cast<std::uint64_t>(n) * (dtf->Harm.size() + 1));
  if (threads <= 1) {
    for (std::size_t i = 0; i < n; ++i) {
      const TGraphPoint& p = funcTab[i];
      approxTab[i] = {p.X, dtf->SeriesValue(p.X)};
      FpClear();
      Extended e = approxTab[i].Y - p.Y;
      FpBarrier(e);
      FpCheck();
      errorTab[i] = {p.X, e};
    }
    return;
  }

  // Point 0 on this thread: settles the interval for the readers below.
  std::vector<Extended> s(n), e(n);
  s[0] = dtf->SeriesValue(funcTab[0].X);
  const TDTF03& engine = *dtf;

  // Failure at a point: stage 0 = its series value, 1 = its error.
  std::atomic<std::size_t> nextChunk{0};
  std::atomic<std::size_t> firstFailure{n};
  std::mutex failureLock;
  int failureStage = 0;
  EFloatError::Kind failureKind = EFloatError::Kind::Invalid;
  auto fail = [&](std::size_t i, int stage, EFloatError::Kind kind) {
    std::lock_guard<std::mutex> lock(failureLock);
    if (i < firstFailure.load()) {
      firstFailure.store(i);
      failureStage = stage;
      failureKind = kind;
    }
  };

  RunOnWorkers(threads, [&] {
    FpClear();
    for (;;) {
      const std::size_t begin = nextChunk.fetch_add(1) * kChunk;
      if (begin >= n || begin > firstFailure.load()) return;
      const std::size_t end = std::min(n, begin + kChunk);
      for (std::size_t i = begin; i < end; ++i) {
        if (i == 0) {
          FpClear();
        } else {
          s[i] = engine.SeriesAt(funcTab[i].X);
          FpBarrier(s[i]);
          try {
            FpCheck();
          } catch (const EFloatError& ex) {
            fail(i, 0, ex.kind());
            return;
          }
        }
        e[i] = s[i] - funcTab[i].Y;
        FpBarrier(e[i]);
        try {
          FpCheck();
        } catch (const EFloatError& ex) {
          fail(i, 1, ex.kind());
          return;
        }
      }
    }
  });

  const std::size_t failed = firstFailure.load();
  for (std::size_t i = 0; i < failed; ++i) {
    approxTab[i] = {funcTab[i].X, s[i]};
    errorTab[i] = {funcTab[i].X, e[i]};
  }
  if (failed < n) {
    if (failureStage == 1) approxTab[failed] = {funcTab[failed].X, s[failed]};
    FpClear();
    throw EFloatError(failureKind);
  }
}
