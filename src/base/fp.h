// Floating-point failures: invalid operation, division by zero and overflow are
// detected from the <cfenv> flags (clear, compute, test) and raised as EFloatError.
// Underflow and inexact results are no failure.
#pragma once

#include <stdexcept>
#include <string>

class EFloatError : public std::runtime_error {
 public:
  enum class Kind { Invalid, DivByZero, Overflow };
  EFloatError(Kind k);
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// The runtime's texts for the three failures.
inline constexpr const char* kInvalidOpText = "Invalid floating point operation";
inline constexpr const char* kDivByZeroText = "Floating point division by zero";
inline constexpr const char* kOverflowText = "Floating point overflow";

// Clears the invalid, division-by-zero and overflow flags (and the others).
void FpClear();
// Throws EFloatError when invalid, division by zero or overflow is raised
// (in this order of precedence); otherwise does nothing.
void FpCheck();

// Keeps the compiler from moving the computation of v past a later FpCheck():
// GCC does not model the floating-point environment as a side effect.
template <class T>
inline void FpBarrier(T& v) {
  asm volatile("" : "+m"(v));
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
