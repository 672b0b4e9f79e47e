// The fixed and general number texts against a reference written from their
// rules over the C library's correctly rounded 18 digits ("%.17Le"), on
// random values and on those where the texts turn; and the room the in-place
// writer uses.
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/separator_scope.h"
#include "numtext/numtext.h"

using namespace fa::base;
using namespace fa::numtext;

namespace {

constexpr char kSep = ',';

// |v| = 0.d1 d2 ... d18 x 10^e, by the C library (round to nearest, ties to even).
struct TRefDigits {
  std::string d;  // 18 digits
  int e;
};
TRefDigits RefDigits(Extended v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(v));
  const std::string s = buf;
  const auto at = s.find('e');
  std::string d = s.substr(0, 1) + s.substr(2, at - 2);
  return {d, std::atoi(s.c_str() + at + 1) + 1};
}

// Rounds the digits to keep of them, a next digit of 5 or more rounding up;
// true when the rounding carried out of the first digit.
bool RefRound(std::string& d, std::size_t keep) {
  if (keep >= d.size()) return false;
  const bool up = d[keep] >= '5';
  d.resize(keep);
  if (!up) return false;
  for (std::size_t i = keep; i-- > 0;) {
    if (d[i] != '9') {
      ++d[i];
      return false;
    }
    d[i] = '0';
  }
  d.insert(d.begin(), '1');
  d.pop_back();
  return true;
}

std::string RefGeneral(Extended v, int prec, int maxE) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  if (v == 0 || std::fabs(v) < LDBL_MIN) return "0";
  TRefDigits g = RefDigits(v);
  if (RefRound(g.d, static_cast<std::size_t>(prec))) ++g.e;
  while (g.d.size() > 1 && g.d.back() == '0') g.d.pop_back();
  const auto k = static_cast<int>(g.d.size());
  std::string out = v < 0 ? "-" : "";
  if (g.e >= -3 && g.e <= maxE) {
    if (g.e <= 0) return out + "0" + kSep + std::string(static_cast<std::size_t>(-g.e), '0') + g.d;
    if (k <= g.e) return out + g.d + std::string(static_cast<std::size_t>(g.e - k), '0');
    return out + g.d.substr(0, static_cast<std::size_t>(g.e)) + kSep +
           g.d.substr(static_cast<std::size_t>(g.e));
  }
  out += g.d.substr(0, 1);
  if (k > 1) out += kSep + g.d.substr(1);
  return out + "E" + std::to_string(g.e - 1);
}

// "%W.Pf" (left-justified when left).
std::string RefFixed(Extended v, int width, int prec, bool left) {
  std::string text;
  const std::string zero =
      "0" +
      (prec > 0 ? std::string(1, kSep) + std::string(static_cast<std::size_t>(prec), '0') : "");
  if (!std::isfinite(v)) {
    text = RefGeneral(v, 18, 18);
  } else if (v == 0) {
    text = zero;
  } else {
    TRefDigits g = RefDigits(v);
    // The digits of |v| * 10^prec after rounding.
    const int keep = g.e + prec;  // digits down to the P-th decimal
    std::string s;
    if (keep < 0 || (keep == 0 && g.d[0] < '5')) {
      s = "";
    } else if (keep == 0) {
      s = "1";
    } else if (keep < 18) {
      s = g.d;
      if (RefRound(s, static_cast<std::size_t>(keep))) s.push_back('0');
    } else {
      s = g.d + std::string(static_cast<std::size_t>(keep - 18), '0');
    }
    const int whole = static_cast<int>(s.size()) - prec;
    if (s.empty()) {
      text = zero;
    } else if (whole >= 19) {
      text = RefGeneral(v, 18, 18);
    } else {
      text = v < 0 ? "-" : "";
      text += whole > 0 ? s.substr(0, static_cast<std::size_t>(whole)) : "0";
      if (prec > 0) {
        text += kSep;
        if (whole < 0) text += std::string(static_cast<std::size_t>(-whole), '0');
        text += s.substr(static_cast<std::size_t>(whole > 0 ? whole : 0));
      }
    }
  }
  const auto pad = static_cast<std::size_t>(width) > text.size()
                       ? static_cast<std::size_t>(width) - text.size()
                       : 0;
  return left ? text + std::string(pad, ' ') : std::string(pad, ' ') + text;
}

Extended FromBits(std::uint64_t mant, std::uint16_t signExp) {
  Extended v = 0;
  unsigned char b[sizeof(Extended)] = {};
  std::memcpy(b, &mant, 8);
  std::memcpy(b + 8, &signExp, 2);
  std::memcpy(&v, b, sizeof v);
  return v;
}

void WithNeighbours(std::vector<Extended>& out, Extended v, int steps) {
  out.push_back(v);
  Extended up = v, down = v;
  for (int i = 0; i < steps; ++i) {
    out.push_back(up = std::nextafter(up, HUGE_VALL));
    out.push_back(down = std::nextafter(down, -HUGE_VALL));
  }
}

// Random values of the tables' range and of every exponent, and the values
// where the texts turn: halves and runs of nines at every digit count (read
// from decimal, so the neighbours on both sides of each half come along),
// powers of ten, the ends of the fast conversion (2^-69, 2^60), denormals.
std::vector<Extended> TestValues() {
  std::vector<Extended> v;
  std::mt19937_64 rng(20270103);
  for (const Extended x : {0.0L,
                           -0.0L,
                           LDBL_MIN,
                           LDBL_MAX,
                           LDBL_TRUE_MIN,
                           LDBL_MIN / 3,
                           HUGE_VALL,
                           std::ldexp(1.0L, -69),
                           std::ldexp(1.0L, -70),
                           std::ldexp(1.0L, 59),
                           std::ldexp(1.0L, 60),
                           std::ldexp(1.0L, 64),
                           999999999999999999.5L,
                           99999999999999999.5L,
                           9.9999999999999999995L,
                           0.99999999999999999995L,
                           999.995L,
                           0.005L,
                           2.5L,
                           1e-21L,
                           1.7e-21L,
                           5e-17L,
                           5e-18L})
    WithNeighbours(v, x, 3);
  for (int e = -25; e <= 20; ++e) WithNeighbours(v, std::pow(10.0L, e), 2);
  for (int i = 0; i < 6000; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 20);
    std::string s;
    for (int d = 0; d < digits; ++d) s += static_cast<char>('0' + rng() % 10);
    if (i % 3 == 0) s.back() = '5';
    if (i % 5 == 0) s = std::string(static_cast<std::size_t>(digits), '9');
    const std::string text = "0." + s + "e" + std::to_string(static_cast<int>(rng() % 46) - 26);
    WithNeighbours(v, std::strtold(text.c_str(), nullptr), 1);
  }
  for (int i = 0; i < 20000; ++i) {
    const int e2 =
        i % 10 == 0 ? static_cast<int>(rng() % 32766) - 16382 : static_cast<int>(rng() % 150) - 85;
    v.push_back(FromBits(rng() | (std::uint64_t{1} << 63), static_cast<std::uint16_t>(e2 + 16383)));
  }
  for (int i = 0; i < 2000; ++i) v.push_back(FromBits(rng() >> 1, 0));  // denormals
  const std::size_t n = v.size();
  for (std::size_t i = 0; i < n; ++i) v.push_back(-v[i]);
  return v;
}

TEST(FixedTextReference, EveryFormatOfTheProgramAndEveryDigitCount) {
  ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  SeparatorScope comma(kSep);
  struct TFormat {
    int width, prec;
    bool left;
  };
  std::vector<TFormat> formats = {{24, 16, false}, {12, 6, false}, {22, 16, false},
                                  {18, 17, false}, {0, 2, true},   {100, 100, false}};
  for (int p = 0; p <= 21; ++p) formats.push_back({p % 2 == 0 ? 8 : 0, p, p % 3 == 0});
  std::vector<TNumberFormat> made;
  for (const TFormat& f : formats)
    made.emplace_back((f.left ? "%-" : "%") + std::to_string(f.width) + "." +
                      std::to_string(f.prec) + "f");
  int bad = 0;
  for (const Extended v : TestValues()) {
    for (std::size_t f = 0; f < formats.size(); ++f) {
      std::string got;
      made[f].AppendFloat(got, v);
      const std::string want = RefFixed(v, formats[f].width, formats[f].prec, formats[f].left);
      if (got != want && ++bad <= 10)
        ADD_FAILURE() << "%" << formats[f].width << "." << formats[f].prec << "f of "
                      << RefGeneral(v, 18, 18) << ": \"" << got << "\", not \"" << want << '"';
    }
    const std::string general = FloatToGeneral(v), want = RefGeneral(v, 15, 15);
    if (general != want && ++bad <= 10)
      ADD_FAILURE() << "general: \"" << general << "\", not \"" << want << '"';
  }
  EXPECT_EQ(bad, 0);
}

// The in-place writer gives the same text and stays inside its room, for the
// widest fields a format can ask for.
TEST(FixedTextReference, InPlaceTextKeepsToItsRoom) {
  SeparatorScope comma(kSep);
  constexpr std::size_t kRoom = TNumberFormat::kRoom;
  for (const char* fmt : {"%100.100f", "%-100.100f", "%100.0f", "%-100.17e", "%24.16f", "%-0.2f",
                          "%2.1e", "%100d", "%-100d", "%d"}) {
    const TNumberFormat format(fmt);
    const bool integer = fmt[std::strlen(fmt) - 1] == 'd';
    for (const Extended v : {0.0L, -1.0L / 3, 999999999999999999.0L, -123456789012345678.9L, 1e300L,
                             -HUGE_VALL, 1e-30L, -4e-17L, 0.5L}) {
      char buf[kRoom + 64];
      std::memset(buf, '#', sizeof buf);
      std::string text;
      char* end = nullptr;
      if (integer) {
        const auto i = static_cast<long long>(v * 1e17L);
        end = format.PutInt(buf, i);
        format.AppendInt(text, i);
      } else {
        end = format.PutFloat(buf, v);
        format.AppendFloat(text, v);
      }
      EXPECT_EQ(std::string(buf, static_cast<std::size_t>(end - buf)), text) << fmt;
      EXPECT_LE(static_cast<std::size_t>(end - buf) + 16, kRoom) << fmt;
      EXPECT_EQ(std::string(buf + kRoom, 64), std::string(64, '#')) << fmt;
    }
  }
}

}  // namespace
