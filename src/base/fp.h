// Floating-point failures: invalid operation, division by zero and overflow are
// detected from the <cfenv> flags (clear, compute, test) and raised as EFloatError.
// Underflow and inexact results are no failure.
#pragma once

#include <stdexcept>
#include <string>

#include "base/texts.h"

namespace fa::base {

class EFloatError : public std::runtime_error {
 public:
  enum class Kind { Invalid, DivByZero, Overflow };
  EFloatError(Kind k);
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// The runtime's texts for the three failures (base/texts.h): kInvalidOpText,
// kDivByZeroText, kOverflowText.

// Clears the invalid, division-by-zero and overflow flags (and the others).
void FpClear();
// Throws EFloatError when invalid, division by zero or overflow is raised
// (in this order of precedence); otherwise does nothing.
void FpCheck();

// The invalid, division-by-zero and overflow flags now raised (<cfenv> bits).
int FpRaisedFlags();
// Clears the flags and throws EFloatError for the given <cfenv> bits, in the
// precedence of FpCheck; does nothing when none of the three is among them.
void FpThrowFlags(int flags);

// Keeps the compiler from moving the computation of v past a later FpCheck():
// GCC does not model the floating-point environment as a side effect.
template <class T>
inline void FpBarrier(T& v) {
  asm volatile("" : "+m"(v));
}

// True when invalid, division by zero or overflow has been raised.
bool FpFailed();

// Checkpoints for computations written once and run in two ways. FpNoSteps
// does nothing, so the computation runs at full speed with one check at its end;
// FpSteps checks the flags after the operation whose result it is handed and
// throws at once, as a trapping floating-point unit would. A computation that
// failed is repeated with FpSteps to learn which failure came first: an overflow
// that makes a later operation invalid (an infinite angle whose sine is taken)
// is reported as the overflow.
struct FpNoSteps {
  template <class T>
  void operator()(T&) const {}
};
struct FpSteps {
  template <class T>
  void operator()(T& v) const {
    FpBarrier(v);
    FpCheck();
  }
};

// Throws EFloatError for a computation that raised a failure: clears the
// flags, runs replay(FpSteps{}), which repeats the computation with a check
// after every operation and so throws the kind of the first failing one; should
// the replay go through, the flags raised the first time decide, as FpCheck does.
template <class F>
[[noreturn]] void FpThrowFirst(F&& replay) {
  const int raised = FpRaisedFlags();
  FpClear();
  replay(FpSteps{});
  FpThrowFlags(raised);
  throw EFloatError(EFloatError::Kind::Invalid);  // called without a failure: a fault of the caller
}

// When a failure has been raised, FpThrowFirst(replay); otherwise nothing.
template <class F>
void FpCheckFirst(F&& replay) {
  if (FpFailed()) FpThrowFirst(static_cast<F&&>(replay));
}

// Clears the flags, evaluates f(), then checks the flags; returns f()'s value.
template <class F>
auto FpGuarded(F&& f) {
  FpClear();
  auto v = f();
  FpBarrier(v);
  FpCheck();
  return v;
}

}  // namespace fa::base
