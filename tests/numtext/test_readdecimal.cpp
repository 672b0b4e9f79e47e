// The data file number reader and the shortest exact texts.
#include <gtest/gtest.h>

#include <locale.h>

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "numtext/numtext.h"

using namespace fa::base;
using namespace fa::numtext;

namespace {

std::string RoundTripText(Extended value) {
  std::string s;
  AppendRoundTrip(s, value);
  return s;
}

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

// A text of RoundTripText taken apart: |v| = 0.digits x 10^point, the digits
// without leading or trailing zeros.
struct TDecimalText {
  bool negative = false;
  std::string digits;
  int point = 0;
};

TDecimalText Parse(const std::string& text) {
  TDecimalText d;
  std::size_t i = 0;
  if (text[0] == '-') {
    d.negative = true;
    i = 1;
  }
  int beforePoint = -1;
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] == '.') {
      beforePoint = static_cast<int>(d.digits.size());
      continue;
    }
    d.digits += text[i];
  }
  if (beforePoint < 0) beforePoint = static_cast<int>(d.digits.size());
  int exp = 0;
  if (i < text.size()) exp = std::stoi(text.substr(i + 1));
  while (d.digits.size() > 1 && d.digits[0] == '0') {
    d.digits.erase(0, 1);
    --beforePoint;
  }
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  d.point = beforePoint + exp;
  return d;
}

// A random extended real of the given kind, every bit pattern of it alike.
Extended RandomValue(std::mt19937_64& rng, int kind) {
  std::uint64_t m = rng() | (std::uint64_t{1} << 63);
  int biased = 0;
  switch (kind) {
    case 0: biased = 1 + static_cast<int>(rng() % 0x7ffe); break;         // any normal
    case 1: biased = 16383 - 400 + static_cast<int>(rng() % 480); break;  // the usual range
    case 2:  // a power of two: the value below is nearer than the one above
      m = std::uint64_t{1} << 63;
      biased = 1 + static_cast<int>(rng() % 0x7ffe);
      break;
    case 3:  // few significant bits
      m = (std::uint64_t{1} << 63) | ((rng() % 4096) << (rng() % 52));
      biased = 16383 - 100 + static_cast<int>(rng() % 200);
      break;
    default:  // a subnormal
      m = rng() >> (rng() % 64);
      if (m == 0) m = 1;
      m &= ~(std::uint64_t{1} << 63);
      biased = 0;
  }
  unsigned char bytes[sizeof(Extended)] = {};
  std::memcpy(bytes, &m, 8);
  bytes[8] = static_cast<unsigned char>(biased & 0xff);
  bytes[9] = static_cast<unsigned char>((biased >> 8) | ((rng() & 1) ? 0x80 : 0));
  Extended v = 0;
  std::memcpy(&v, bytes, sizeof bytes);
  return v;
}

// Whether the decimal of `digits` (an integer) x 10^exp10 reads back as v.
bool ReadsBackAs(std::uint64_t digits, int exp10, bool negative, Extended v) {
  const std::string text =
      (negative ? "-" : "") + std::to_string(digits) + "e" + std::to_string(exp10);
  Extended back = 0;
  return ReadDecimal(text, '.', back) && SameBits(back, v);
}

TEST(RoundTripText, ChosenValues) {
  const struct {
    Extended value;
    const char* text;
  } cases[] = {
      {0.0L, "0"},
      {-0.0L, "-0"},
      {1, "1"},
      {-0.5L, "-0.5"},
      {0.1L, "0.1"},
      {-3.14159265358979L, "-3.14159265358979"},
      {1e20L, "100000000000000000000"},  // positional up to 1e21
      {1e21L, "1e+21"},
      {123456789012345678901.0L, "123456789012345678904"},
      {1e-6L, "0.000001"},  // positional from 1e-6
      {9.99e-7L, "9.99e-7"},
      {1e-7L, "1e-7"},
      {2.5e-300L, "2.5e-300"},
      {std::numeric_limits<Extended>::max(), "1.189731495357231765e+4932"},
      {std::numeric_limits<Extended>::min(), "3.3621031431120935063e-4932"},
      {std::numeric_limits<Extended>::denorm_min(), "4e-4951"},
      {std::numeric_limits<Extended>::infinity(), "inf"},
      {-std::numeric_limits<Extended>::infinity(), "-inf"},
      {std::numeric_limits<Extended>::quiet_NaN(), "nan"},
      {-std::numeric_limits<Extended>::quiet_NaN(), "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundTripText(c.value), c.text);
  // The form follows the shortest digits: the reals next to 1e-6 and 1e21.
  EXPECT_EQ(RoundTripText(std::nextafter(1e-6L, 0.0L)), "9.999999999999999999e-7");
  EXPECT_EQ(RoundTripText(std::nextafter(1e-6L, 1.0L)), "0.0000010000000000000000001");
  EXPECT_EQ(RoundTripText(std::nextafter(1e21L, 0.0L)), "999999999999999999940");
  // 2^64 - 1 needs every one of its 20 digits, the second value after 0.1 all 21
  // the format allows.
  EXPECT_EQ(RoundTripText(18446744073709551615.0L), "18446744073709551615");
  EXPECT_EQ(RoundTripText(std::nextafter(std::nextafter(0.1L, 1.0L), 1.0L)),
            "0.100000000000000000015");
}

TEST(RoundTripText, RandomBitPatternsReadBackWithTheFewestDigits) {
  // The separator in use never reaches these texts.
  const char prev = DecimalSeparator();
  SetDecimalSeparator(',');
  std::mt19937_64 rng(2026);
  for (int kind = 0; kind < 5; ++kind) {
    for (int n = 0; n < 40000; ++n) {
      const Extended v = RandomValue(rng, kind);
      const std::string text = RoundTripText(v);
      SCOPED_TRACE(text);
      ASSERT_EQ(text.find_first_not_of("0123456789.-+e"), std::string::npos);
      Extended back = 0;
      ASSERT_TRUE(ReadDecimal(text, ',', back));
      ASSERT_TRUE(SameBits(back, v));
      const TDecimalText d = Parse(text);
      ASSERT_LE(d.digits.size(), 21u);
      // Fewest: neither neighbour with one digit less reads back as v.
      if (d.digits.size() > 1) {
        const std::uint64_t shorter = std::stoull(d.digits.substr(0, d.digits.size() - 1));
        const int exp10 = d.point - static_cast<int>(d.digits.size()) + 1;
        ASSERT_FALSE(ReadsBackAs(shorter, exp10, d.negative, v));
        ASSERT_FALSE(ReadsBackAs(shorter + 1, exp10, d.negative, v));
      }
      // Nearest of the fewest: the digits of the library's shortest text.
      char buf[64];
      const auto lib = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
      const TDecimalText ref = Parse(std::string(buf, lib.ptr));
      ASSERT_EQ(d.digits, ref.digits);
      ASSERT_EQ(d.point, ref.point);
    }
  }
  SetDecimalSeparator(prev);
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
