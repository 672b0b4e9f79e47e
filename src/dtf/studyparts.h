// What the study of the partial sums (convergence.cpp) and that of a
// summation method (summation.cpp) share: the statistics of the orders summed
// point by point, gathered block by block, and the rows made of both kinds
// of order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/parallel.h"
#include "base/types.h"
#include "dtf/convergence.h"

namespace fa::dtf {

using namespace fa::base;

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
                                         const TFirstFailure& failure);

// The rows of a study of `orders`: order i's statistics are the next of
// `spectral` where isSpectral[i], else the next of `direct`; each is checked
// as the journal checks its errors (CheckStatistics, with the largest |Y| of
// funcTab). Leaves the flags clear.
std::vector<TConvergenceRow> StudyRows(const std::vector<std::int32_t>& orders,
                                       const std::vector<bool>& isSpectral,
                                       const std::vector<TErrorStats>& direct,
                                       const std::vector<TErrorStats>& spectral,
                                       const TD1ArrT& funcTab);

}  // namespace fa::dtf
