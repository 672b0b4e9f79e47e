/*
 * Checks two ways of evaluating a catalogue function by its index: GenFuncValue, which throws
 * EFloatError on failure, and EvalGenFunc, which answers with a bool, an output value and a
 * message box. The value tests are tables of Case rows, built by small helpers that each fix one
 * kind of expectation, and Check runs one row at a time. Many rows sit on either side of a limit,
 * so they rely on Extended having a 64-bit mantissa and the exponent range of the x87 format. The
 * EvalGenFunc tests use the dialog fixture to read back the boxes shown.
 */
#include "genfunc/genfunc.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "common/dialog_fixture.h"
#include "base/fp.h"

using namespace fa::base;
using namespace fa::genfunc;

namespace {

using Kind = EFloatError::Kind;

constexpr Extended kInf = std::numeric_limits<Extended>::infinity();
constexpr Extended kMax = std::numeric_limits<Extended>::max();
constexpr Extended kPi = std::numbers::pi_v<Extended>;
// Half-width of the band around a special point (0, 1 or -1) in which several entries answer as if
// X were that point. The bound belongs to the band: kTol itself counts as zero, Above(kTol) no
// longer does.
constexpr Extended kTol = 1e-16L;
// Neighbours of 16384*ln 2, where e^X starts to overflow.
constexpr Extended kExpOk = 0xb.17217f7d1cf79abp+10L;
// One unit in the last hex digit above kExpOk, so no Extended lies between the two. The pair pins
// the overflow limit exactly; rounding either constant to double would lose it.
constexpr Extended kExpOver = 0xb.17217f7d1cf79acp+10L;
// From this magnitude on Sin and Cos are expected to give 0 and Tan and CoTan to fail, while the
// value just below is still evaluated.
constexpr Extended kTwo63 = 0x1p63L;
// Spacing of the extended values just above and just below 1.
constexpr Extended kUp = 0x1p-63L;
// The step counts in the tables follow from kTol = 1e-16. Above 1, 922 steps make 9.996e-17
// (inside) and 923 make 1.0007e-16 (outside). Below 1 the steps are half as large, so the edge
// falls between 1844 and 1845.
constexpr Extended kDown = 0x1p-64L;

Extended Above(Extended x) { return std::nextafter(x, kInf); }
// Moves towards minus infinity, not towards zero: Below(1) is 1 - 2^-64, but Below(-1) is -1 -
// 2^-63, just outside the domain of ArcCos.
Extended Below(Extended x) { return std::nextafter(x, -kInf); }
Extended Pow2(int e) { return std::ldexp(1.0L, e); }

// One table row. The helpers fill it by position, so reordering the fields means changing all of
// them.
struct Case {
  const char* name;
  int k;
  Extended x;
  Extended parm;
  enum What { Exact, Near, Finite, Fails } what;
  Extended value = 0;                       // Exact / Near: expected value
  Extended relTol = 0;                      // Near: relative tolerance
  std::optional<Kind> kind = std::nullopt;  // Fails: the kind, when the rule fixes it
};

Case Is(const char* n, int k, Extended x, Extended v, Extended parm = 0) {
  return {n, k, x, parm, Case::Exact, v};
}
// Leaves parm at 0, so it can't describe a Power row. The tolerance is relative; the default 1e-17
// is roughly 90 times the spacing of the extended values at 1.
Case About(const char* n, int k, Extended x, Extended v, Extended tol = 1e-17L) {
  return {n, k, x, 0, Case::Near, v, tol};
}
Case Ok(const char* n, int k, Extended x, Extended parm = 0) {
  return {n, k, x, parm, Case::Finite};
}
// Without a kind, any EFloatError passes, as for ArcSin 1e3000. A row that needs parm has to state
// the kind too, because parm comes last.
Case Fail(const char* n, int k, Extended x, std::optional<Kind> kind = std::nullopt,
          Extended parm = 0) {
  return {n, k, x, parm, Case::Fails, 0, 0, kind};
}

// Runs one row and reports mismatches without stopping, so the remaining rows of a table are still
// checked. Only EFloatError is caught here; another exception type ends the test.
void Check(const Case& c) {
  SCOPED_TRACE(c.name);
  // Reading through volatile makes the compiler fetch both arguments at run time, so the
  // evaluation can't be folded into a constant and skip the floating-point exceptions under test.
  volatile Extended vx = c.x, vp = c.parm;
  if (c.what == Case::Fails) {
    try {
      const Extended y = GenFuncValue(c.k, vx, vp);
      ADD_FAILURE() << "no failure, value " << static_cast<double>(y);
    } catch (const EFloatError& e) {
      if (c.kind) {
        EXPECT_EQ(e.kind(), *c.kind) << e.what();
      }
    }
    return;
  }
  Extended y = 0;
  try {
    y = GenFuncValue(c.k, vx, vp);
  } catch (const EFloatError& e) {
    ADD_FAILURE() << "failed: " << e.what();
    // Leaves before the comparison: y is still 0 and would pass for a row that expects 0.
    return;
  }
  switch (c.what) {
    // Exact comparison also serves the infinite results, where a difference would be NaN. It does
    // not tell -0 from +0.
    case Case::Exact: EXPECT_EQ(y, c.value) << static_cast<double>(y); break;
    case Case::Near:
      // The allowance scales with the expected value, so an expected 0 would allow no error at
      // all. For RadToDeg pi it is 180 * 3e-19 = 5.4e-17, about four spacings of the extended
      // values near 180.
      EXPECT_LE(std::fabs(y - c.value), std::fabs(c.value) * c.relTol)
          << static_cast<double>(y) << " vs " << static_cast<double>(c.value);
      break;
    default: EXPECT_TRUE(std::isfinite(y)) << static_cast<double>(y); break;
  }
}

TEST(GenFuncCatalogue, ListTextsAreNumberedInOrder) {
  for (int k = 0; k < kGenFuncCount; ++k) {
    char head[8];
    std::snprintf(head, sizeof head, "%3d : ", k);
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test:
    // 0 on a match, npos otherwise.
    EXPECT_EQ(std::string(kGenFuncListTexts[k]).rfind(head, 0), 0u) << kGenFuncListTexts[k];
  }
  EXPECT_STREQ(kGenFuncListTexts[0], "  0 : Квадрат(X)");
  EXPECT_STREQ(kGenFuncListTexts[1], "  1 : Корень(X)");
  EXPECT_STREQ(kGenFuncListTexts[2], "  2 : Power(X, Parm)");
  EXPECT_STREQ(kGenFuncListTexts[3], "  3 : Exp (X)");
  EXPECT_STREQ(kGenFuncListTexts[7], "  7 : 20 * Log10(X)");
  EXPECT_STREQ(kGenFuncListTexts[8], "  8 : DegToRad (X)");
  EXPECT_STREQ(kGenFuncListTexts[9], "  9 : RadToDeg (X)");
  EXPECT_STREQ(kGenFuncListTexts[17], " 17 : ArcCoTan(X)");
  EXPECT_STREQ(kGenFuncListTexts[29], " 29 : ArcSecH(X)");
}

TEST(GenFuncValue, PowerRule) {
  // A negative whole exponent is expected to act as 1 / X^|Parm|, so the positive power decides
  // the outcome: 2^-16384 fails although it is representable as a denormal, and 0.5^-20000 divides
  // by an underflowed 0. Whole exponents reach to 2147483647 in magnitude; beyond that a negative
  // base is refused like a fractional power. For (2^5000)^3 the base is squared once to 2^10000
  // and multiplied in, giving 2^15000; one more squaring would reach 2^20000 and overflow.
  const std::vector<Case> cases = {
      Is("0^0", 2, 0, 1, 0),
      Is("(-5)^0", 2, -5, 1, 0),
      Is("0^2", 2, 0, 0, 2),
      Is("0^2.5", 2, 0, 0, 2.5L),
      Fail("0^-1", 2, 0, Kind::DivByZero, -1),
      Fail("0^-2.5", 2, 0, Kind::DivByZero, -2.5L),
      Is("(-2)^3", 2, -2, -8, 3),
      Fail("(-8)^0.5", 2, -8, Kind::Invalid, 0.5L),
      Is("2^10", 2, 2, 1024, 10),
      Is("10^-2", 2, 10, 0.01L, -2),
      Is("(-1)^2147483647", 2, -1, -1, 2147483647.0L),
      Is("(-1)^-2147483647", 2, -1, -1, -2147483647.0L),
      Fail("(-1)^2147483648 is no integer power", 2, -1, Kind::Invalid, 2147483648.0L),
      Is("1^2147483648", 2, 1, 1, 2147483648.0L),
      // No squaring of the base after the last bit.
      Is("(2^8000)^1", 2, Pow2(8000), Pow2(8000), 1),
      Is("(2^5000)^3", 2, Pow2(5000), Pow2(15000), 3),
      Is("2^16383", 2, 2, Pow2(16383), 16383),
      Fail("2^16384", 2, 2, Kind::Overflow, 16384),
      Fail("(-2)^2147483647", 2, -2, Kind::Overflow, 2147483647.0L),
      Is("2^-16383 (denormal)", 2, 2, Pow2(-16383), -16383),
      Fail("2^-16384: 2^16384 overflows", 2, 2, Kind::Overflow, -16384),
      Is("0.5^20000 underflows to 0", 2, 0.5L, 0, 20000),
      Fail("0.5^-20000: 0.5^20000 is 0", 2, 0.5L, Kind::DivByZero, -20000),
      Fail("0.5^-16384: 1/denormal overflows", 2, 0.5L, Kind::Overflow, -16384),
  };
  for (const auto& c : cases) Check(c);
  volatile Extended two = 2, half = 0.5L;
  const Extended r = GenFuncValue(2, two, half);
  // Checked apart from the table because About has no parm. The bound is absolute: the spacing
  // near 1.414 is 1.08e-19, so a result one step off passes and two steps off fails.
  EXPECT_LE(std::fabs(r - std::numbers::sqrt2_v<Extended>), 2e-19L);
}

TEST(GenFuncValue, ElementaryEntries) {
  // The overflow rows bracket limits derived from kMax, about 1.1897e4932: its square root is
  // about 1.09075e2466 for Sqr, and kMax * pi / 180 is about 2.07647e4930 for RadToDeg. Underflow
  // is no failure, so Exp -20000 gives a plain 0. The logarithms distinguish zero of either sign
  // (DivByZero) from negative X (Invalid).
  const std::vector<Case> cases = {
      Is("Sqr 3", 0, 3, 9),
      Ok("Sqr just below the overflow", 0, 1.0907e2466L),
      Fail("Sqr overflow", 0, 1.0908e2466L, Kind::Overflow),
      Fail("Sqr overflow negative", 0, -1.0908e2466L, Kind::Overflow),
      Is("Root 2.25", 1, 2.25L, 1.5L),
      Is("Root 0", 1, 0, 0),
      Fail("Root -1", 1, -1, Kind::Invalid),
      Fail("Root of a negative denormal", 1, -0x1p-16440L, Kind::Invalid),
      Is("Exp 0", 3, 0, 1),
      Ok("Exp below 16384 ln 2", 3, kExpOk),
      Fail("Exp above 16384 ln 2", 3, kExpOver, Kind::Overflow),
      Is("Exp -20000", 3, -20000, 0),
      Is("Ln 1", 4, 1, 0),
      Fail("Ln 0", 4, 0, Kind::DivByZero),
      Fail("Ln -0", 4, -0.0L, Kind::DivByZero),
      Fail("Ln -1", 4, -1, Kind::Invalid),
      Ok("Ln smallest denormal", 4, 0x1p-16445L),
      Is("Log2 8", 5, 8, 3),
      Fail("Log2 0", 5, 0, Kind::DivByZero),
      Fail("Log2 -1", 5, -1, Kind::Invalid),
      About("Log10 1000", 6, 1000, 3, 2e-19L),
      Fail("Log10 0", 6, 0, Kind::DivByZero),
      Is("20Log10 10", 7, 10, 20),
      Fail("20Log10 -3", 7, -3, Kind::Invalid),
      About("DegToRad 180", 8, 180, kPi, 3e-19L),
      Ok("DegToRad never fails", 8, kMax),
      About("RadToDeg pi", 9, kPi, 180, 3e-19L),
      Ok("RadToDeg just below the overflow", 9, 2.0764e4930L),
      Fail("RadToDeg overflow", 9, 2.0765e4930L, Kind::Overflow),
      Fail("RadToDeg overflow negative", 9, -2.0765e4930L, Kind::Overflow),
  };
  for (const auto& c : cases) Check(c);
}

TEST(GenFuncValue, CircularEntries) {
  // Rows with kPi / 2 can demand equality because halving only changes the exponent; kPi / 6 is
  // rounded and needs a tolerance. ArcCoTan jumps at the edge of its zero band: -1e-16 still gives
  // pi/2, the next value outward gives nearly -pi/2. That result is off by about 1e-16, hence the
  // wider tolerance. ArcSec answers +INF inside the band but refuses the rest of the gap between
  // -1 and 1.
  const std::vector<Case> cases = {
      About("Sin pi/6", 10, kPi / 6, 0.5L),
      Is("Sin 2^63", 10, kTwo63, 0),
      Is("Sin -2^63", 10, -kTwo63, 0),
      Is("Sin 1e30", 10, 1e30L, 0),
      Ok("Sin below 2^63", 10, Below(kTwo63)),
      Is("ArcSin 1", 11, 1, kPi / 2),
      Is("ArcSin -1", 11, -1, -kPi / 2),
      About("ArcSin 0.5", 11, 0.5L, kPi / 6),
      Fail("ArcSin above 1", 11, Above(1), Kind::Invalid),
      Fail("ArcSin -2", 11, -2, Kind::Invalid),
      Fail("ArcSin 1e3000", 11, 1e3000L),
      Is("Cos 0", 12, 0, 1),
      About("Cos pi/3", 12, kPi / 3, 0.5L),
      Is("Cos 2^63", 12, kTwo63, 0),
      Is("ArcCos -1", 13, -1, kPi),
      Is("ArcCos 1", 13, 1, 0),
      Is("ArcCos 0", 13, 0, kPi / 2),
      Fail("ArcCos below -1", 13, Below(-1), Kind::Invalid),
      About("Tan pi/4", 14, kPi / 4, 1),
      Ok("Tan below 2^63", 14, Below(kTwo63)),
      Fail("Tan 2^63", 14, kTwo63, Kind::Invalid),
      Fail("Tan -2^63", 14, -kTwo63, Kind::Invalid),
      About("ArcTan 1", 15, 1, kPi / 4),
      Is("ArcTan 1e4000", 15, 1e4000L, kPi / 2),
      Is("ArcTan -max", 15, -kMax, -kPi / 2),
      About("CoTan pi/4", 16, kPi / 4, 1),
      Fail("CoTan 0", 16, 0, Kind::DivByZero),
      Fail("CoTan -0", 16, -0.0L, Kind::DivByZero),
      Fail("CoTan 2^63", 16, kTwo63, Kind::Invalid),
      Is("ArcCoTan 0", 17, 0, kPi / 2),
      Is("ArcCoTan 1e-16", 17, kTol, kPi / 2),
      Is("ArcCoTan -1e-16 counts as zero", 17, -kTol, kPi / 2),
      About("ArcCoTan just outside the band", 17, -Above(kTol), -kPi / 2, 1e-16L),
      About("ArcCoTan -1", 17, -1, -kPi / 4),
      Is("Sec 0", 18, 0, 1),
      About("Sec pi/3", 18, kPi / 3, 2, 4e-18L),
      Is("Sec 2^63", 18, kTwo63, 0x1p-63L),
      Is("Sec -2^63", 18, -kTwo63, -0x1p-63L),
      Is("ArcSec 0", 19, 0, kInf),
      Is("ArcSec 1e-16", 19, kTol, kInf),
      Fail("ArcSec just outside the zero band", 19, Above(kTol), Kind::Invalid),
      Fail("ArcSec 0.5", 19, 0.5L, Kind::Invalid),
      Fail("ArcSec -0.5", 19, -0.5L, Kind::Invalid),
      Is("ArcSec 1", 19, 1, 0),
      Is("ArcSec -1", 19, -1, kPi),
      About("ArcSec 2", 19, 2, kPi / 3),
  };
  for (const auto& c : cases) Check(c);
}

TEST(GenFuncValue, HyperbolicEntries) {
  // The ArcSinH failures fit Ln(X + sqrt(X*X + 1)). At -2^32 the square is 2^64, where adding 1 is
  // lost to rounding, so the sum is 0 and the logarithm reports DivByZero; at -2^31 the 1 survives
  // and leaves 2^-32. ArcCosH -1 likewise ends in Ln 0. TanH and CoTanH share the overflow limit
  // of Exp, so they fail at large X even though the mathematical value is close to 1.
  const std::vector<Case> cases = {
      Is("SinH 1e-17", 20, 1e-17L, 0),
      Is("SinH 1e-16", 20, kTol, 0),
      About("SinH just outside the band", 20, Above(kTol), kTol, 1e-2L),
      About("SinH 1", 20, 1, 1.175201193643801456882381850595600815L),
      Ok("SinH below the overflow", 20, kExpOk),
      Fail("SinH overflow", 20, kExpOver, Kind::Overflow),
      Fail("SinH overflow negative", 20, -kExpOver, Kind::Overflow),
      Fail("ArcSinH -2^32", 21, -Pow2(32), Kind::DivByZero),
      About("ArcSinH 2^32", 21, Pow2(32), 22.87385695847819521078221253527589555L),
      Ok("ArcSinH -2^31", 21, -Pow2(31)),
      Fail("ArcSinH -6.1e9", 21, -6.1e9L, Kind::DivByZero),
      Is("ArcSinH 0", 21, 0, 0),
      Ok("ArcSinH below the overflow", 21, 1.0907e2466L),
      Fail("ArcSinH overflow", 21, 1.0908e2466L, Kind::Overflow),
      Fail("ArcSinH overflow negative", 21, -1.0908e2466L, Kind::Overflow),
      Is("CosH 0", 22, 0, 1),
      Is("CosH 1e-17", 22, 1e-17L, 1),
      About("CosH 1", 22, 1, 1.543080634815243778477905620757061683L),
      Fail("CosH overflow", 22, kExpOver, Kind::Overflow),
      Fail("CosH overflow negative", 22, -kExpOver, Kind::Overflow),
      Is("ArcCosH 1", 23, 1, 0),
      About("ArcCosH 2", 23, 2, 1.316957896924816708625046347307968444L),
      Fail("ArcCosH -1", 23, -1, Kind::DivByZero),
      Fail("ArcCosH below 1", 23, Below(1), Kind::Invalid),
      Fail("ArcCosH 0.5", 23, 0.5L, Kind::Invalid),
      Fail("ArcCosH -2", 23, -2, Kind::Invalid),
      Is("TanH 1e-17", 24, 1e-17L, 0),
      Is("TanH 50", 24, 50, 1),
      Is("TanH -50", 24, -50, -1),
      Is("TanH below the overflow", 24, kExpOk, 1),
      Fail("TanH overflow", 24, kExpOver, Kind::Overflow),
      Fail("TanH 20000", 24, 20000, Kind::Overflow),
      Fail("TanH -20000", 24, -20000, Kind::Overflow),
      Is("ArcTanH 1", 25, 1, kInf),
      Is("ArcTanH -1", 25, -1, -kInf),
      Is("ArcTanH 1 + 922 ulp", 25, 1 + 922 * kUp, kInf),
      Fail("ArcTanH 1 + 923 ulp", 25, 1 + 923 * kUp, Kind::Invalid),
      Is("ArcTanH 1 - 1844 ulp", 25, 1 - 1844 * kDown, kInf),
      Ok("ArcTanH 1 - 1845 ulp", 25, 1 - 1845 * kDown),
      Is("ArcTanH -1 - 922 ulp", 25, -1 - 922 * kUp, -kInf),
      Fail("ArcTanH -1 - 923 ulp", 25, -1 - 923 * kUp, Kind::Invalid),
      Ok("ArcTanH -1 + 1845 ulp", 25, -1 + 1845 * kDown),
      Is("ArcTanH 0", 25, 0, 0),
      About("ArcTanH 0.5", 25, 0.5L, 0.5493061443340548456976226184612628523L),
      Fail("ArcTanH 1.5", 25, 1.5L, Kind::Invalid),
      Fail("CoTanH 1e-17", 26, 1e-17L, Kind::DivByZero),
      Fail("CoTanH 1e-16", 26, kTol, Kind::DivByZero),
      Ok("CoTanH just outside the band", 26, Above(kTol)),
      About("CoTanH 1", 26, 1, 1.313035285499331303636161246930847833L),
      Is("CoTanH below the overflow", 26, kExpOk, 1),
      Fail("CoTanH overflow", 26, kExpOver, Kind::Overflow),
      Is("ArcCoTanH 1", 27, 1, kInf),
      Is("ArcCoTanH -1", 27, -1, -kInf),
      Is("ArcCoTanH 1 - 1844 ulp", 27, 1 - 1844 * kDown, kInf),
      Fail("ArcCoTanH 1 - 1845 ulp", 27, 1 - 1845 * kDown, Kind::Invalid),
      Ok("ArcCoTanH 1 + 923 ulp", 27, 1 + 923 * kUp),
      Fail("ArcCoTanH 0", 27, 0, Kind::Invalid),
      Fail("ArcCoTanH 0.5", 27, 0.5L, Kind::Invalid),
      About("ArcCoTanH 2", 27, 2, 0.5493061443340548456976226184612628523L),
      Is("SecH 0", 28, 0, 1),
      Is("SecH 1e-17", 28, 1e-17L, 1),
      About("SecH 1", 28, 1, 0.6480542736638853995749773532261503231L),
      Ok("SecH below the overflow", 28, kExpOk),
      Fail("SecH overflow", 28, kExpOver, Kind::Overflow),
      Is("ArcSecH 0", 29, 0, kInf),
      Is("ArcSecH -1e-16", 29, -kTol, kInf),
      Fail("ArcSecH just below the zero band", 29, -Above(kTol), Kind::Invalid),
      Is("ArcSecH 1", 29, 1, 0),
      Is("ArcSecH 1 + 922 ulp", 29, 1 + 922 * kUp, 0),
      Fail("ArcSecH 1 + 923 ulp", 29, 1 + 923 * kUp, Kind::Invalid),
      About("ArcSecH 0.5", 29, 0.5L, 1.316957896924816708625046347307968444L),
      Fail("ArcSecH -0.5", 29, -0.5L, Kind::Invalid),
      Fail("ArcSecH 2", 29, 2, Kind::Invalid),
  };
  for (const auto& c : cases) Check(c);
}

TEST(GenFuncValue, FlagsRaisedEarlierDoNotCount) {
  // Floating-point exception flags are sticky. If they were tested without being cleared first,
  // the harmless 3 * 3 below would be reported as a failure.
  std::feraiseexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  volatile Extended three = 3;
  EXPECT_EQ(GenFuncValue(0, three, 0), 9);
  // A failure leaves nothing behind for the next evaluation.
  volatile Extended zero = 0;
  EXPECT_THROW(GenFuncValue(4, zero, 0), EFloatError);
  // three - 2 is computed at run time and gives 1, whose logarithm is 0. The same entry has just
  // failed, so a leftover DivByZero flag would show here.
  EXPECT_EQ(GenFuncValue(4, three - 2, 0), 0);
}

class EvalGenFuncTest : public DialogTest {};

TEST_F(EvalGenFuncTest, SuccessWritesTheValueSilently) {
  // A start value that differs from both expected results, so a call that returns true without
  // writing y is noticed.
  Extended y = -7;
  EXPECT_TRUE(EvalGenFunc(3, y, 0, 0, dialogs));
  EXPECT_EQ(y, 1);
  EXPECT_TRUE(EvalGenFunc(19, y, 0, 0, dialogs));  // +INF is a plain result
  EXPECT_EQ(y, kInf);
}

TEST_F(EvalGenFuncTest, FailureShowsTheMessageWithX) {
  struct {
    int k;
    Extended x, parm;
    // X as the message prints it: decimal comma, no sign on negative zero, and an exponent for
    // very large values. The Power row shows that X is reported, not Parm.
    const char* xText;
  } const cases[] = {
      {4, 0, 0, "0"},           {4, -0.0L, 0, "0"},
      {4, -1, 0, "-1"},         {1, -2.5L, 0, "-2,5"},
      {2, 0, -1, "0"},          {21, -4294967296.0L, 0, "-4294967296"},
      {3, 20000, 0, "20000"},   {0, 1.0908e2466L, 0, "1,0908E2466"},
      {19, 0.125L, 0, "0,125"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xText);
    Extended y = 42;
    EXPECT_FALSE(EvalGenFunc(c.k, y, c.x, c.parm, dialogs));
    EXPECT_EQ(y, 42);
    // Compares the whole list of boxes, so a second box for the same failure would fail the test
    // as well.
    EXPECT_EQ(TakeBoxes(),
              std::vector{Info(std::string("Ошибка вычисления функции\r\nпри X = ") + c.xText)});
  }
}

TEST_F(EvalGenFuncTest, IndexOutsideTheCatalogueIsRefusedSilently) {
  // -1 and kGenFuncCount are the nearest indices outside the catalogue, which exposes a bound that
  // is off by one.
  for (int k : {-1, -100, kGenFuncCount, 1000}) {
    Extended y = 42;
    EXPECT_FALSE(EvalGenFunc(k, y, 0, 0, dialogs)) << k;  // X = 0 would fail for Ln
    EXPECT_EQ(y, 42);
  }
}

}  // namespace
