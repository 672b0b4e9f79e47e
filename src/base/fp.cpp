#include "base/fp.h"

#include <cfenv>

namespace fa::base {

namespace {
const char* TextOf(EFloatError::Kind k) {
  switch (k) {
    case EFloatError::Kind::Invalid: return kInvalidOpText;
    case EFloatError::Kind::DivByZero: return kDivByZeroText;
    case EFloatError::Kind::Overflow: return kOverflowText;
  }
  return kInvalidOpText;
}
}  // namespace

EFloatError::EFloatError(Kind k) : std::runtime_error(TextOf(k)), kind_(k) {}

void FpClear() {
#if defined(__x86_64__)
  // feclearexcept saves and reloads the whole x87 environment; clearing the
  // x87 status flags and the SSE flags directly is four times faster, and this
  // runs once per tabulated point.
  asm volatile("fnclex" ::: "memory");
  unsigned int csr;
  asm volatile("stmxcsr %0" : "=m"(csr));
  csr &= ~0x3fu;
  asm volatile("ldmxcsr %0" : : "m"(csr) : "memory");
#else
  std::feclearexcept(FE_ALL_EXCEPT);
#endif
}

int FpRaisedFlags() { return std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW); }

bool FpFailed() { return FpRaisedFlags() != 0; }

void FpThrowFlags(int f) {
  f &= FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
  if (f == 0) return;
  std::feclearexcept(FE_ALL_EXCEPT);
  if (f & FE_INVALID) throw EFloatError(EFloatError::Kind::Invalid);
  if (f & FE_DIVBYZERO) throw EFloatError(EFloatError::Kind::DivByZero);
  throw EFloatError(EFloatError::Kind::Overflow);
}

void FpCheck() { FpThrowFlags(FpRaisedFlags()); }

}  // namespace fa::base
