#include "genfunc/genfunc.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

#include "genfunc/texts.h"
#include "numtext/numtext.h"
#include "base/dialogs.h"
#include "base/fp.h"

namespace fa::genfunc {

using namespace fa::base;
using namespace fa::numtext;

namespace {

// X counts as zero, +1 or -1 within this distance.
constexpr Extended kTol = 1e-16L;
// The circular functions work on arguments below this magnitude.
constexpr Extended kTwoPow63 = 0x1p63L;
constexpr Extended kInf = std::numeric_limits<Extended>::infinity();
constexpr Extended kHalfPi = std::numbers::pi_v<Extended> / 2;
// pi/180 and 180/pi, each rounded to extended once.
constexpr Extended kDegToRad = 0.0174532925199432957692369076848861271344287L;
constexpr Extended kRadToDeg = 57.2957795130823208767981548141051703324055L;

bool IsZero(Extended x) { return std::fabs(x) <= kTol; }
bool IsPlusOne(Extended x) { return std::fabs(x - 1) <= kTol; }
bool IsMinusOne(Extended x) { return std::fabs(x + 1) <= kTol; }

// Stops at an operation that failed, so that the first failing operation of a
// rule decides the kind of failure (as a trapping FPU would).
Extended Checked(Extended v) {
  FpBarrier(v);
  FpCheck();
  return v;
}

[[noreturn]] void FailInvalid() { throw EFloatError(EFloatError::Kind::Invalid); }

// e^x for every rule that takes an exponential. It overflows for every x from
// 16384*ln 2 on, and +inf (the value of an inner function in a formula) is such
// an x: std::exp returns +inf for it exactly, without raising the overflow flag,
// so that failure is raised here (after any failure that made the +inf, which
// came first). -inf quietly gives 0, as every very negative x does.
Extended ExpValue(Extended x) {
  if (x == kInf) {
    Checked(x);
    throw EFloatError(EFloatError::Kind::Overflow);
  }
  return std::exp(x);
}

// Power rule of entry 2.
Extended PowerValue(Extended x, Extended parm) {
  if (parm == 0) return 1;
  if (x == 0 && parm > 0) return 0;
  if (parm == std::trunc(parm) && std::fabs(parm) <= 2147483647.0L) {
    const auto n = static_cast<long long>(parm);
    unsigned long long m = static_cast<unsigned long long>(n < 0 ? -n : n);
    Extended result = 1;
    Extended base = x;
    while (m != 0) {
      if (m & 1u) result = result * base;
      m >>= 1;
      if (m != 0) base = base * base;  // only while higher bits remain
    }
    if (n < 0) return 1 / Checked(result);
    return result;
  }
  return ExpValue(parm * std::log(x));
}

Extended ArcCosValue(Extended x) { return std::atan2(std::sqrt(Checked(1 - Checked(x * x))), x); }

Extended SinHValue(Extended x) {
  if (IsZero(x)) return 0;
  return (Checked(ExpValue(x)) - Checked(ExpValue(-x))) / 2;
}

Extended CosHValue(Extended x) {
  if (IsZero(x)) return 1;
  return (Checked(ExpValue(x)) + Checked(ExpValue(-x))) / 2;
}

Extended TanHValue(Extended x) {
  if (IsZero(x)) return 0;
  const Extended s = Checked(SinHValue(x));
  const Extended c = Checked(CosHValue(x));
  return s / c;
}

// The inverse hyperbolic tangent, cotangent and secant, with their poles at
// +-1 (and 0 for the secant) as infinities.
Extended ArTanHValue(Extended x) {
  if (IsPlusOne(x)) return kInf;
  if (IsMinusOne(x)) return -kInf;
  return 0.5L * std::log(Checked((1 + x) / (1 - x)));
}

Extended ArCotHValue(Extended x) {
  if (IsPlusOne(x)) return kInf;
  if (IsMinusOne(x)) return -kInf;
  return 0.5L * std::log(Checked((x + 1) / (x - 1)));
}

Extended ArSecHValue(Extended x) {
  if (IsZero(x)) return kInf;
  if (IsPlusOne(x)) return 0;
  return std::log((Checked(std::sqrt(Checked(1 - x * x))) + 1) / x);
}

}  // namespace

Extended GenFuncRule(std::int32_t k, Extended x, Extended parm) {
  switch (k) {
    case 0: return x * x;
    case 1: return std::sqrt(x);
    case 2: return PowerValue(x, parm);
    case 3: return ExpValue(x);
    case 4: return std::log(x);
    case 5: return std::log2(x);
    case 6: return std::log10(x);
    case 7: return 20 * std::log10(x);
    case 8: return x * kDegToRad;
    case 9: return x * kRadToDeg;
    case 10: return std::fabs(x) >= kTwoPow63 ? 0 : std::sin(x);
    case 11: return std::atan2(x, std::sqrt(Checked(1 - Checked(x * x))));
    case 12: return std::fabs(x) >= kTwoPow63 ? 0 : std::cos(x);
    case 13: return ArcCosValue(x);
    case 14:
      if (std::fabs(x) >= kTwoPow63) FailInvalid();
      return std::tan(x);
    case 15: return std::atan(x);
    case 16:
      if (std::fabs(x) >= kTwoPow63) FailInvalid();
      return 1 / std::tan(x);
    case 17:
      if (IsZero(x)) return kHalfPi;
      return std::atan(Checked(1 / x));
    case 18:
      if (std::fabs(x) >= kTwoPow63) return 1 / x;
      return 1 / std::cos(x);
    case 19:
      if (IsZero(x)) return kInf;
      return ArcCosValue(Checked(1 / x));
    case 20: return SinHValue(x);
    case 21: return std::log(x + std::sqrt(x * x + 1));
    case 22: return CosHValue(x);
    case 23: {
      const Extended q = Checked((x - 1) / (x + 1));
      return std::log(x + Checked(std::sqrt(q)) * (x + 1));
    }
    case 24: return TanHValue(x);
    case 25: return ArTanHValue(x);
    case 26: return 1 / Checked(TanHValue(x));
    case 27: return ArCotHValue(x);
    case 28: return 1 / Checked(CosHValue(x));
    case 29: return ArSecHValue(x);
    default: break;
  }
  throw std::out_of_range("generating function index out of range: " + std::to_string(k));
}

Extended GenFuncValue(std::int32_t k, Extended x, Extended parm) {
  FpClear();
  // Keep the evaluation after the flags were cleared.
  FpBarrier(x);
  FpBarrier(parm);
  Extended y = GenFuncRule(k, x, parm);
  FpBarrier(y);
  FpCheck();
  return y;
}

TMessage EvalFailureMessage(Extended x) {
  return MakeMessage(MsgKind::Information, TGenFuncText::EvalFailure, {FloatToGeneral(x)});
}

std::string EvalFailureText(Extended x) { return MessageText(EvalFailureMessage(x)); }

bool EvalGenFunc(std::int32_t k, Extended& y, Extended x, Extended parm, IDialogs& dialogs) {
  if (k < 0 || k >= kGenFuncCount) return false;
  try {
    y = GenFuncValue(k, x, parm);
    return true;
  } catch (const EFloatError&) {
    dialogs.Raise(EvalFailureMessage(x));
    return false;
  }
}

}  // namespace fa::genfunc
