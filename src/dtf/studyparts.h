// What the study of the partial sums (convergence.cpp) and that of a
// summation method (summation.cpp) share: the statistics of the orders summed
// point by point, gathered block by block, and the rows made of both kinds
// of order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/parallel.h"
#include "base/types.h"
#include "dtf/convergence.h"
#include "dtf/spectral.h"

namespace fa::dtf {

// Points summed together by the orders that go point by point; the
// statistics of the blocks are merged in block order, so the result does not
// depend on the number of threads.
inline constexpr std::size_t kStudyBlock = 64;

// The statistics of `orders` orders from those of `blocks` blocks
// (perBlock[b * orders + j]: order j in block b), merged in block order. A
// block that failed (failure, as RunIndexed reports it) raises its
// EFloatError, the flags cleared.
std::vector<TErrorStats> MergeBlockStats(const std::vector<TErrorStats>& perBlock,
                                         std::size_t blocks, std::size_t orders,
                                         const base::TFirstFailure& failure);

// The rows of a study of `orders`: order i's statistics are the next of
// `spectral` where isSpectral[i], else the next of `direct`; each is checked
// as the journal checks its errors (CheckStatistics, with the largest |Y| of
// funcTab). Leaves the flags clear.
// The statistics of the errors S_i - Y_i at the points of funcTab of the
// series whose transform coefficients are g (SpectralSeriesValues' series),
// added to stats straight from the transform's output in scratch: no array
// of the series or of the errors is made. Before the statistics (a long
// pass) a stop asked for through progress is heard. False, with nothing
// added and the flags cleared, where SpectralSeriesValues is false: the
// caller then goes point by point.
bool SpectralErrorStats(const base::TD1ArrT& funcTab, std::span<const TSpectralTerm> g,
                        TSpectralScratch& scratch, TTransformKind kind, base::TProgress* progress,
                        TErrorStats& stats);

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

std::vector<TConvergenceRow> StudyRows(const std::vector<std::int32_t>& orders,
                                       const std::vector<bool>& isSpectral,
                                       const std::vector<TErrorStats>& direct,
                                       const std::vector<TErrorStats>& spectral,
                                       const base::TD1ArrT& funcTab);

}  // namespace fa::dtf
