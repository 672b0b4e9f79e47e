// The data file number reader and the shortest exact text.
#include <gtest/gtest.h>

#include <locale.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "numtext/numtext.h"

using namespace fa::base;
using namespace fa::numtext;

namespace {

// The library's correctly rounded reading of a text with '.'.
Extended Reference(const std::string& text) {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtold_l(text.c_str(), nullptr, c);
}

bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

TEST(ReadDecimal, AcceptedAndRefusedTexts) {
  const struct {
    const char* text;
    char sep;
    bool ok;
    Extended value;
  } cases[] = {
      {"1.5", ',', true, 1.5L},     {"1,5", ',', true, 1.5L}, {"-2#25", '#', true, -2.25L},
      {"+.5", '.', true, 0.5L},     {"5.", '.', true, 5},     {"1e3", '.', true, 1000},
      {"1E-2", '.', true, 0.01L},   {"-0", '.', true, -0.0L}, {"0000.000", '.', true, 0},
      {"1e-5000", '.', true, 0},  // below the range: zero
      {"", '.', false, 0},          {".", '.', false, 0},     {"-", '.', false, 0},
      {"1e", '.', false, 0},        {"1e+", '.', false, 0},   {"1,5", '.', false, 0},
      {"1.5.", '.', false, 0},      {"nan", '.', false, 0},   {"inf", '.', false, 0},
      {"-infinity", '.', false, 0}, {"0x10", '.', false, 0},  {"1e5000", '.', false, 0},
      {"1 ", '.', false, 0},        {"--1", '.', false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Extended v = 12345;
    EXPECT_EQ(ReadDecimal(c.text, c.sep, v), c.ok);
    if (c.ok) {
      EXPECT_TRUE(SameBits(v, c.value)) << static_cast<double>(v);
    } else {
      EXPECT_EQ(v, 12345);
    }
  }
}

// Random texts of up to 25 digits and exponents around the fast range, read
// both ways: every result rounds as the library does.
TEST(ReadDecimal, RoundsCorrectly) {
  std::mt19937_64 rng(12);
  std::uniform_int_distribution<int> digitCount(1, 25), digit(0, 9), exp10(-60, 60), point(0, 25);
  for (int n = 0; n < 200000; ++n) {
    std::string text = rng() % 2 ? "-" : "";
    const int digits = digitCount(rng);
    const int at = point(rng) % (digits + 1);
    for (int i = 0; i < digits; ++i) {
      if (i == at) text += '.';
      text += static_cast<char>('0' + digit(rng));
    }
    if (rng() % 3 != 0) text += "e" + std::to_string(exp10(rng));
    Extended v = 0;
    ASSERT_TRUE(ReadDecimal(text, ',', v)) << text;
    ASSERT_TRUE(SameBits(v, Reference(text))) << text;
  }
  // Halfway cases and the largest exact mantissas.
  for (const char* text : {"9007199254740993", "18446744073709551615", "18446744073709551617",
                           "1844674407370955161.5", "9223372036854775808.5e5", "0.1",
                           "3.14159265358979000000", "1e27", "1e-27", "123456789012345678e-27"}) {
    Extended v = 0;
    ASSERT_TRUE(ReadDecimal(text, '.', v)) << text;
    EXPECT_TRUE(SameBits(v, Reference(text))) << text;
  }
}

TEST(ReadDecimal, LeavesNoFailureFlags) {
  std::feclearexcept(FE_ALL_EXCEPT);
  Extended v = 0;
  ASSERT_TRUE(ReadDecimal("1e-4950", '.', v));
  ASSERT_FALSE(ReadDecimal("1e99999", '.', v));
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW), 0);
}

TEST(FloatToShortest, ReadsBackExactlyWithTheSeparatorInUse) {
  const char prev = DecimalSeparator();
  SetDecimalSeparator('#');
  EXPECT_EQ(FloatToShortest(-3.14159265358979L), "-3#14159265358979");
  EXPECT_EQ(FloatToShortest(1e-5L), "1E-05");
  EXPECT_EQ(FloatToShortest(0.0L), "0");
  std::mt19937_64 rng(7);
  for (int n = 0; n < 20000; ++n) {
    Extended x = std::ldexp(static_cast<Extended>(rng()), static_cast<int>(rng() % 400) - 260);
    if (rng() % 2) x = -x;
    const std::string text = FloatToShortest(x);
    Extended back = 0;
    ASSERT_TRUE(TextToFloat(text, back)) << text;
    ASSERT_TRUE(SameBits(back, x)) << text;
  }
  SetDecimalSeparator(prev);
}

}  // namespace
