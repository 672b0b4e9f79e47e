// The number texts of this tree against those of another revision, value by
// value: every fixed format the program uses and more ("%W.Pf" with 0 to 24,
// 30, 40 and 100 decimals in fields of 0 to 100, left and right; "%W.Pe"; the
// integer formats), the general text, over random bit patterns (invalid
// encodings included), random values of every exponent and of the usual
// range, and the values where the texts turn: halves at the 18th digit and at
// each decimal, runs of nines that carry, powers of ten and their
// neighbours, the ends of the fast range, denormals, zeros of both signs,
// infinities and not-a-number; and the readers (ReadDecimal, TextToFloat) on
// those texts and on random ones, and the shortest texts where the other
// revision has them. Built and run by bench/numtext_diff.sh, which
// compiles the other revision's numtext.cpp into the namespace
// fa::numtext_old.
//
//   numtext_diff [VALUES (default 2,000,000)] [SEED]
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "numtext/numtext.h"
#include "old_numtext.h"

using namespace fa::base;

using fa::base::Extended;

namespace {

struct TFormats {
  std::vector<std::string> floats, ints;
};

TFormats Formats() {
  TFormats f;
  for (const int w : {0, 3, 12, 22, 24, 100}) {
    for (const int p : {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                        14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 30, 40, 100}) {
      f.floats.push_back("%" + std::to_string(w) + "." + std::to_string(p) + "f");
      if (w == 12 || w == 0)
        f.floats.push_back("%-" + std::to_string(w) + "." + std::to_string(p) + "f");
    }
  }
  for (const char* g : {"%f", "%.2f", "%-0.2f", "%18.17f", "%24.16f", "%12.6f", "%22.16f", "%2.1e",
                        "%12.3e", "%-12.3e", "%e", "%.0e", "%30.17e", "%.20e"})
    f.floats.push_back(g);
  for (const char* g : {"%d", "%3d", "%4d", "%-4d", "%25d"}) f.ints.push_back(g);
  return f;
}

Extended FromBits(std::uint64_t mant, std::uint16_t signExp) {
  Extended v = 0;
  unsigned char b[sizeof(Extended)] = {};
  std::memcpy(b, &mant, 8);
  std::memcpy(b + 8, &signExp, 2);
  std::memcpy(&v, b, sizeof v);
  return v;
}

// The value with significand 1.f and binary exponent e2.
Extended Binary(std::uint64_t f, int e2) {
  return FromBits(f | (std::uint64_t{1} << 63), static_cast<std::uint16_t>(e2 + 16383));
}

void AddNeighbours(std::vector<Extended>& out, Extended v, int steps) {
  Extended up = v, down = v;
  out.push_back(v);
  for (int i = 0; i < steps; ++i) {
    up = std::nextafter(up, HUGE_VALL);
    down = std::nextafter(down, -HUGE_VALL);
    out.push_back(up);
    out.push_back(down);
  }
}

std::vector<Extended> Values(std::size_t count, std::uint64_t seed) {
  std::vector<Extended> v;
  std::mt19937_64 rng(seed);
  // Fixed points: zeros, extremes, the fast range's ends, powers of ten.
  for (const Extended x : {0.0L,
                           LDBL_MIN,
                           LDBL_MAX,
                           LDBL_TRUE_MIN,
                           LDBL_MIN / 3,
                           HUGE_VALL,
                           std::nanl(""),
                           std::ldexp(1.0L, -69),
                           std::ldexp(1.0L, -70),
                           std::ldexp(1.0L, 59),
                           std::ldexp(1.0L, 60),
                           std::ldexp(1.0L, 63),
                           std::ldexp(1.0L, 64),
                           999999999999999999.5L,
                           999999999999999999.0L,
                           99999999999999999.5L,
                           9.9999999999999999995L,
                           0.99999999999999999995L,
                           12.345L,
                           0.005L,
                           999.995L,
                           2.25L,
                           2.35L,
                           2.5L,
                           0.5L,
                           1.5L,
                           1e-21L,
                           1e-22L,
                           1.7e-21L})
    AddNeighbours(v, x, 4);
  for (int e = -4951; e <= 4932; ++e) {
    char text[32];
    std::snprintf(text, sizeof text, "1e%d", e);
    AddNeighbours(v, std::strtold(text, nullptr), e > -40 && e < 40 ? 4 : 1);
  }
  // Halves: d.ddd...5 at the 18th significant digit and at each decimal, and
  // runs of nines, written in decimal and read back (so neighbours both sides
  // of the exact half come along).
  for (int i = 0; i < 20000; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 20);
    std::string s;
    for (int d = 0; d < digits; ++d) s += static_cast<char>('0' + rng() % 10);
    if (i % 3 == 0) s.back() = '5';
    if (i % 5 == 0) s = std::string(static_cast<std::size_t>(digits), '9');
    if (i % 7 == 0) s += "5";
    const int exp10 = static_cast<int>(rng() % 46) - 26;
    const std::string text = "0." + s + "e" + std::to_string(exp10);
    AddNeighbours(v, std::strtold(text.c_str(), nullptr), 2);
  }
  // Integers near 2^64 and halves that are exact in binary.
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t m = rng();
    v.push_back(static_cast<Extended>(m));
    v.push_back(std::ldexp(static_cast<Extended>(m | 1), -static_cast<int>(rng() % 130)));
  }
  while (v.size() < count) {
    switch (rng() % 4) {
      case 0:  // any bit pattern, invalid encodings included
        v.push_back(FromBits(rng(), static_cast<std::uint16_t>(rng())));
        break;
      case 1:  // any exponent
        v.push_back(Binary(rng(), static_cast<int>(rng() % 32767) - 16383));
        break;
      default:  // the usual range and around it
        v.push_back(Binary(rng(), static_cast<int>(rng() % 150) - 85));
    }
  }
  const std::size_t n = v.size();
  for (std::size_t i = 0; i < n; ++i) v.push_back(-v[i]);
  return v;
}

std::string Show(Extended v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.21Lg", v);
  unsigned char b[10];
  std::memcpy(b, &v, 10);
  char hex[32];
  std::snprintf(hex, sizeof hex, " [%02x%02x:%02x%02x%02x%02x%02x%02x%02x%02x]", b[9], b[8], b[7],
                b[6], b[5], b[4], b[3], b[2], b[1], b[0]);
  return text + std::string(hex);
}

// Both revisions' readers on one text: the same verdict and the same bits.
// Counts a difference (printing the first ones) in differ.
void CompareRead(const std::string& text, char sep, std::size_t& compared, std::size_t& differ) {
  Extended a = 0, b = 0, c = 0, d = 0;
  const bool ra = fa::numtext::ReadDecimal(text, sep, a);
  const bool rb = fa::numtext_old::ReadDecimal(text, sep, b);
  const bool rc = fa::numtext::TextToFloat(text, c);
  const bool rd = fa::numtext_old::TextToFloat(text, d);
  compared += 2;
  if ((ra != rb || std::memcmp(&a, &b, 10) != 0) && ++differ <= 20)
    std::printf("ReadDecimal of \"%s\": %d %s was %d %s\n", text.c_str(), ra, Show(a).c_str(), rb,
                Show(b).c_str());
  if ((rc != rd || std::memcmp(&c, &d, 10) != 0) && ++differ <= 20)
    std::printf("TextToFloat of \"%s\": %d %s was %d %s\n", text.c_str(), rc, Show(c).c_str(), rd,
                Show(d).c_str());
}

// Texts that are not the program's own: random strings of the characters a
// number is written with, and long digit strings with exponents.
std::vector<std::string> ReadTexts(std::size_t count, std::uint64_t seed) {
  std::mt19937_64 rng(seed + 2);
  static const char kChars[] = "0123456789000000000+-.,eE ";
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) {
    std::string s;
    const std::size_t len = rng() % 40;
    if (i % 2 == 0) {
      for (std::size_t k = 0; k < len; ++k) s += kChars[rng() % (sizeof kChars - 1)];
    } else {
      if (rng() % 3 == 0) s += "-";
      for (std::size_t k = 0; k < len; ++k) s += static_cast<char>('0' + rng() % 10);
      if (rng() % 2 == 0) s += rng() % 2 == 0 ? "." : ",";
      for (std::size_t k = rng() % 30; k > 0; --k) s += static_cast<char>('0' + rng() % 10);
      if (rng() % 2 == 0) s += "e" + std::to_string(static_cast<long long>(rng() % 12000) - 6000);
    }
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2000000;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  const TFormats formats = Formats();
  const std::vector<Extended> values = Values(count, seed);
  std::size_t compared = 0, differ = 0;
  for (const char sep : {',', '.'}) {
    fa::numtext::SetDecimalSeparator(sep);
    fa::numtext_old::SetDecimalSeparator(sep);
    std::vector<fa::numtext::TNumberFormat> mine;
    std::vector<fa::numtext_old::TNumberFormat> theirs;
    for (const std::string& f : formats.floats) {
      mine.emplace_back(f);
      theirs.emplace_back(f);
    }
    std::string a, b;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const Extended x = values[i];
      // Every format for the special values, a few of them for the others.
      const bool all = i < 200000 || i % 97 == 0;
      for (std::size_t f = 0; f < mine.size(); ++f) {
        if (!all && f % 7 != i % 7 && formats.floats[f] != "%24.16f" &&
            formats.floats[f] != "%12.6f" && formats.floats[f] != "%22.16f" &&
            formats.floats[f] != "%18.17f" && formats.floats[f] != "%-0.2f")
          continue;
        a.clear();
        b.clear();
        mine[f].AppendFloat(a, x);
        theirs[f].AppendFloat(b, x);
        char field[fa::numtext::TNumberFormat::kRoom];
        char* end = mine[f].PutFloat(field, x);
        ++compared;
        if (a != b || std::string(field, static_cast<std::size_t>(end - field)) != b) {
          if (++differ <= 20)
            std::printf("%s of %s: \"%s\" was \"%s\"\n", formats.floats[f].c_str(), Show(x).c_str(),
                        a.c_str(), b.c_str());
        }
      }
      a = fa::numtext::FloatToGeneral(x);
      b = fa::numtext_old::FloatToGeneral(x);
      ++compared;
      if (a != b && ++differ <= 20)
        std::printf("general of %s: \"%s\" was \"%s\"\n", Show(x).c_str(), a.c_str(), b.c_str());
      if (i % 4 == 0) CompareRead(a, sep, compared, differ);
#ifdef FA_DIFF_SHORTEST
      a.clear();
      b.clear();
      fa::numtext::AppendRoundTrip(a, x);
      fa::numtext_old::AppendRoundTrip(b, x);
      ++compared;
      if (a != b && ++differ <= 20)
        std::printf("shortest of %s: \"%s\" was \"%s\"\n", Show(x).c_str(), a.c_str(), b.c_str());
      if (i % 4 == 1) CompareRead(a, sep, compared, differ);
#endif
    }
    for (const std::string& text : ReadTexts(values.size() / 4, seed))
      CompareRead(text, sep, compared, differ);
    std::mt19937_64 rng(seed + 1);
    for (const std::string& f : formats.ints) {
      const fa::numtext::TNumberFormat m(f);
      const fa::numtext_old::TNumberFormat t(f);
      for (int i = 0; i < 2000000; ++i) {
        long long x = static_cast<long long>(rng());
        if (i % 2 == 0) x >>= rng() % 64;
        if (i < 40) x = i < 20 ? i - 10 : (i < 30 ? LLONG_MIN + (i - 20) : LLONG_MAX - (i - 30));
        a.clear();
        b.clear();
        m.AppendInt(a, x);
        t.AppendInt(b, x);
        ++compared;
        if (a != b && ++differ <= 20)
          std::printf("%s of %lld: \"%s\" was \"%s\"\n", f.c_str(), x, a.c_str(), b.c_str());
      }
    }
  }
  std::printf("%zu values, %zu texts compared, %zu differ\n", values.size(), compared, differ);
  return differ == 0 ? 0 : 1;
}
