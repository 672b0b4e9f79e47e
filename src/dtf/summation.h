// Summation of the truncated series with factors: each harmonic's amplitude
// of the series truncated after M is multiplied by a factor that falls from 1
// at n = 0 towards 0 past M, which tames the overshoot next to a jump.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/types.h"
#include "dtf/convergence.h"
#include "dtf/dtf03.h"

namespace fa::dtf {

// Partial: the plain partial sums (every factor 1). Fejer: 1 - n/(M + 1).
// Lanczos: sinc(n/(M + 1)) with sinc(t) = sin(pi t)/(pi t). Hann: the raised
// cosine (1 + cos(pi n/(M + 1)))/2.
enum class TSummation : std::uint8_t { Partial, Fejer, Lanczos, Hann };

// The factor of harmonic n in the series truncated after harmonic m
// (0 <= n <= m); 1 for n = 0 whatever the method.
base::Extended SummationFactor(TSummation method, std::int64_t n, std::int64_t m);

// The Russian name of the method, as the window shows it (TDtfText::Summation*).
const char* SummationName(TSummation method);
// The name as the journal writes it: the same in letters that Windows-1251
// has, in which the journal is saved (TDtfText::SummationLanczosJournal).
const char* SummationJournalName(TSummation method);

// SeriesAndError with the factors of method applied to the amplitudes of
// harmonics 0..M (M = lastHarmonic, or NHarm for kAllHarmonics), on whichever
// path the series takes. Partial is SeriesAndError itself.
void SeriesAndError(TDTF03& dtf, const base::TD1ArrT& funcTab, base::TGraphArr& approxTab,
                    base::TGraphArr& errorTab, std::int32_t lastHarmonic, TSummation method);

// The convergence study of a summation method: one row per order M of
// ConvergenceOrders(dtf.NHarm, funcTab.size()), S_M the series of harmonics
// 0..M weighted with the factors of method for that M. Each order is its own
// weighted series, evaluated exactly as SeriesAndError(..., M, method)
// evaluates it (the same path and operations), so a row's Emax is that
// series' largest |error| and the row of M = NHarm that of the weighted
// series of every harmonic. The orders summed point by point share each
// point's sines; each order that goes by transform has its own transform
// coefficients, made by the thread that transforms it. Progress, failures
// and statistics as SeriesConvergence(dtf, funcTab), which Partial is.
std::vector<TConvergenceRow> SeriesConvergence(TDTF03& dtf, const base::TD1ArrT& funcTab,
                                               TSummation method);

// Bytes that study adds at its peak (ConvergenceMemoryEstimate for Partial):
// besides the arrays of the plain study, each thread's weighted amplitudes
// and transform coefficients of its order, and for the orders summed point
// by point their weighted amplitudes and each thread's sines of a point.
std::uint64_t ConvergenceMemoryEstimate(std::size_t points, std::int32_t nharm, unsigned threads,
                                        TSummation method, bool halfRange = false);

}  // namespace fa::dtf
