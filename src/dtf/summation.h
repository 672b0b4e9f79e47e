// Summation of the truncated series with factors: each harmonic's amplitude
// of the series truncated after M is multiplied by a factor that falls from 1
// at n = 0 towards 0 past M, which tames the overshoot next to a jump.
#pragma once

#include <cstdint>

#include "base/types.h"
#include "dtf/dtf03.h"

namespace fa::dtf {

using namespace fa::base;

// Partial: the plain partial sums (every factor 1). Fejer: 1 - n/(M + 1).
// Lanczos: sinc(n/(M + 1)) with sinc(t) = sin(pi t)/(pi t). Hann: the raised
// cosine (1 + cos(pi n/(M + 1)))/2.
enum class TSummation : std::uint8_t { Partial, Fejer, Lanczos, Hann };

// The factor of harmonic n in the series truncated after harmonic m
// (0 <= n <= m); 1 for n = 0 whatever the method.
Extended SummationFactor(TSummation method, std::int64_t n, std::int64_t m);

// The Russian name of the method, as the journal and the window show it:
// "Частичные суммы", "Фейер", "Ланцош (σ-множители)", "Приподнятый косинус".
const char* SummationName(TSummation method);

// SeriesAndError with the factors of method applied to the amplitudes of
// harmonics 0..M (M = lastHarmonic, or NHarm for kAllHarmonics), on whichever
// path the series takes. Partial is SeriesAndError itself.
void SeriesAndError(TDTF03& dtf, const TD1ArrT& funcTab, TGraphArr& approxTab, TGraphArr& errorTab,
                    std::int32_t lastHarmonic, TSummation method);

}  // namespace fa::dtf
