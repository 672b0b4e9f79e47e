// What the study of the partial sums (convergence.cpp) and that of a
// summation method (summation.cpp) share: the statistics of the orders summed
// point by point, their errors made block by block, and the rows made of
// both kinds of order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "base/fp.h"
#include "base/parallel.h"
#include "base/types.h"
#include "dtf/convergence.h"
#include "dtf/spectral.h"

namespace fa::dtf {

// Points summed together by the orders that go point by point; each order's
// statistics walk the points in ascending order whatever thread made their
// errors, so the result does not depend on the number of threads.
inline constexpr std::size_t kStudyBlock = 64;

// An order's statistics, or the floating-point failure that refused them: a
// study raises it when it makes the rows, in the order of the rows, after
// every order's series has been evaluated.
struct TOrderStatistics {
  TErrorStatistics Statistics;
  bool Failed = false;
  base::EFloatError::Kind Failure = base::EFloatError::Kind::Invalid;
};

// ErrorStatistics of the errors error(i) at the points of funcTab, the
// failure kept.
template <class Error>
TOrderStatistics OrderStatisticsOf(const base::TD1ArrT& funcTab, const Error& error) {
  TOrderStatistics st;
  try {
    st.Statistics = ErrorStatistics(
        funcTab.size(), [&funcTab](std::size_t i) { return funcTab[i].Y; }, error);
  } catch (const base::EFloatError& e) {
    base::FpClear();
    st.Failed = true;
    st.Failure = e.kind();
  }
  return st;
}

// Errors held at a time by the orders that go point by point: the points
// are taken in waves of blocks, the errors of a wave made on the cores, then
// each order's statistics walked on from them, the orders side by side.
inline constexpr std::size_t kStudyWaveValues = std::size_t{1} << 18;
// Makes the errors of every order at the size points from begin (at most
// kStudyBlock): errors[j * stride + p] for order j and point begin + p.
// A failure is thrown (EFloatError).
using TBlockErrors = std::function<void(std::size_t begin, std::size_t size, base::Extended* errors,
                                        std::size_t stride)>;
// The statistics of `orders` orders of funcTab's points whose errors
// blockErrors makes block by block, on `threads` threads. The first block
// that fails raises its EFloatError, the flags cleared; the statistics'
// own failures are kept in their orders. The result does not depend on the
// number of threads.
std::vector<TOrderStatistics> BlockStudyStatistics(const base::TD1ArrT& funcTab, std::size_t orders,
                                                   unsigned threads,
                                                   const TBlockErrors& blockErrors);

// The statistics of the errors S_i - Y_i at the points of funcTab of the
// series whose transform coefficients are g (SpectralSeriesValues' series),
// added to stats straight from the transform's output in scratch: no array
// of the series or of the errors is made. Before the statistics (a long
// pass) a stop asked for through progress is heard. False, with nothing
// added and the flags cleared, where SpectralSeriesValues is false: the
// caller then goes point by point.
bool SpectralErrorStats(const base::TD1ArrT& funcTab, std::span<const TSpectralTerm> g,
                        TSpectralScratch& scratch, TTransformKind kind, base::TProgress* progress,
                        TOrderStatistics& stats);

// The study's order workers, and the threads each one's transforms may use,
// for orders of a grid of `points` on `threads` threads: as many orders at
// once as kStudyWorkspaceBytes holds the working storage of, and at least
// kStudyOrderWorkers (as the threads and orders allow), the threads shared
// among them; so the study's memory does not grow with the cores.
struct TStudyWorkers {
  unsigned Orders = 1;
  unsigned Share = 1;
};
TStudyWorkers StudyWorkers(std::size_t points, std::size_t orders, unsigned threads,
                           TTransformKind kind);
// Bytes of working storage an order worker holds for a grid of `points`: its
// transform's scratch and FFTW's workspace.
std::uint64_t StudyWorkerBytes(std::size_t points, TTransformKind kind);
inline constexpr std::uint64_t kStudyWorkspaceBytes = std::uint64_t{256} << 20;
inline constexpr std::uint64_t kStudyOrderWorkers = 4;

// The rows of a study of `orders`: order i's statistics are the next of
// `spectral` where isSpectral[i], else the next of `direct`; the first order
// whose statistics failed raises its failure. Leaves the flags clear.
std::vector<TConvergenceRow> StudyRows(const std::vector<std::int32_t>& orders,
                                       const std::vector<bool>& isSpectral,
                                       const std::vector<TOrderStatistics>& direct,
                                       const std::vector<TOrderStatistics>& spectral);

}  // namespace fa::dtf
