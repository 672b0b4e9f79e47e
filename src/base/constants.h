// Constants that several layers share.
#pragma once

#include <cstdint>
#include <numbers>

#include "base/types.h"

namespace fa::base {

// pi and 2*pi rounded to the extended format.
inline constexpr Extended kPi = std::numbers::pi_v<Extended>;
inline constexpr Extended kTwoPi = 2 * kPi;
static_assert(kPi == 3.14159265358979323846264338327950288L);

// Narrowest interval the engine's series is evaluated on: a narrower one is
// widened to this width before the angular frequency is formed.
inline constexpr Extended kNarrowestInterval = 1e-10L;

// Highest harmonic the engine's accessors can address: they take a 16-bit
// number, so records past it are read from the harmonic table itself.
inline constexpr std::int32_t kLastAddressableHarmonic = 65535;

}  // namespace fa::base
