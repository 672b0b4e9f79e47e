// The shortest decimal text of an extended real that reads back as exactly
// that real, with '.' as the radix whatever the separator in use.
//
// Most values (1e-100 to 1e21) are converted with exact integer arithmetic:
// the value and the two ends of the interval of texts that round to it are
// scaled by a power of ten to about 21 digits, and the fewest digits that fall
// in the interval are read off. Values outside that range (and subnormals) go
// through the library's shortest conversion, which is correct but some ten
// times slower.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "numtext/numtext.h"

namespace fa::numtext {

using namespace fa::base;

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// A non-negative integer in 64-bit limbs, the lowest first; n limbs in use.
constexpr int kLimbs = 10;
struct TLimbs {
  std::array<u64, kLimbs> w;  // w[n] and above are not set
  int n;
};

// The largest power of ten the exact path scales by: values down to about
// 1e-100 stay on it. 10^120 < 2^399 fits seven limbs; times the significand
// and four, eight.
constexpr int kMaxPow10 = 120;

constexpr std::array<TLimbs, kMaxPow10 + 1> MakePowers() {
  std::array<TLimbs, kMaxPow10 + 1> t{};
  t[0].w[0] = 1;
  t[0].n = 1;
  for (std::size_t p = 1; p < t.size(); ++p) {
    u64 carry = 0;
    int n = t[p - 1].n;
    for (int i = 0; i < n; ++i) {
      const u128 v = static_cast<u128>(t[p - 1].w[static_cast<std::size_t>(i)]) * 10 + carry;
      t[p].w[static_cast<std::size_t>(i)] = static_cast<u64>(v);
      carry = static_cast<u64>(v >> 64);
    }
    if (carry != 0) t[p].w[static_cast<std::size_t>(n++)] = carry;
    t[p].n = n;
  }
  return t;
}
constexpr std::array<TLimbs, kMaxPow10 + 1> kPowers = MakePowers();

// a * m * 2^bits (0 <= bits < 64), from the limbs in use.
TLimbs MulShift(const TLimbs& a, u64 m, int bits) {
  TLimbs r;
  u64 carry = 0;
  for (int i = 0; i < a.n; ++i) {
    const u128 v = static_cast<u128>(a.w[static_cast<std::size_t>(i)]) * m + carry;
    r.w[static_cast<std::size_t>(i)] = static_cast<u64>(v);
    carry = static_cast<u64>(v >> 64);
  }
  r.w[static_cast<std::size_t>(a.n)] = carry;
  r.n = a.n + 1;
  if (bits > 0) {
    r.w[static_cast<std::size_t>(r.n)] = 0;
    ++r.n;
    for (int i = r.n; i-- > 0;)
      r.w[static_cast<std::size_t>(i)] =
          (r.w[static_cast<std::size_t>(i)] << bits) |
          (i > 0 ? r.w[static_cast<std::size_t>(i - 1)] >> (64 - bits) : 0);
  }
  return r;
}

// a + b or a - b (a >= b) with b shorter than a.
TLimbs AddSub(const TLimbs& a, const TLimbs& b, bool add) {
  TLimbs r;
  r.n = a.n;
  u64 carry = 0;
  for (int i = 0; i < a.n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const u64 x = a.w[k], y = i < b.n ? b.w[k] : 0;
    if (add) {
      const u128 v = static_cast<u128>(x) + y + carry;
      r.w[k] = static_cast<u64>(v);
      carry = static_cast<u64>(v >> 64);
    } else {
      const u64 d = x - y;
      r.w[k] = d - carry;
      carry = (x < y || d < carry) ? 1 : 0;
    }
  }
  return r;
}

// What lies below the integer part of a scaled value.
enum class TFrac : std::uint8_t { Zero, BelowHalf, Half, AboveHalf };

// floor(a * 2^shift), shift >= 0, as a 128-bit integer; false when it does
// not fit 128 bits.
bool ScaleUp(const TLimbs& a, int shift, u128& floorOut) {
  if (shift >= 64) return false;
  for (int i = 2; i < a.n; ++i)
    if (a.w[static_cast<std::size_t>(i)] != 0) return false;
  const u128 v = (static_cast<u128>(a.n > 1 ? a.w[1] : 0) << 64) | a.w[0];
  if (shift > 0 && (v >> (128 - shift)) != 0) return false;
  floorOut = v << shift;
  return true;
}

// What lies below bit s (s >= 1) of a: the half bit is bit s - 1, the sticky
// bits are those below it.
TFrac FractionBelow(const TLimbs& a, int s) {
  const auto at = [&a](int i) { return i < a.n ? a.w[static_cast<std::size_t>(i)] : u64{0}; };
  const int h = s - 1;
  const bool half = (at(h / 64) >> (h % 64)) & 1;
  bool sticky = (at(h / 64) & ((u64{1} << (h % 64)) - 1)) != 0;
  for (int i = 0; i < h / 64 && !sticky; ++i) sticky = at(i) != 0;
  return half ? (sticky ? TFrac::AboveHalf : TFrac::Half)
              : (sticky ? TFrac::BelowHalf : TFrac::Zero);
}

// floor(a * 2^shift) as a 128-bit integer and its fraction; false when the
// integer part does not fit 128 bits.
bool Scale(const TLimbs& a, int shift, u128& floorOut, TFrac& frac) {
  frac = TFrac::Zero;
  if (shift >= 0) return ScaleUp(a, shift, floorOut);
  const int s = -shift;
  if (s >= 64 * (kLimbs - 2)) return false;
  const int limb = s / 64, bit = s % 64;
  for (int i = limb + 3; i < a.n; ++i)
    if (a.w[static_cast<std::size_t>(i)] != 0) return false;
  const auto at = [&a](int i) { return i < a.n ? a.w[static_cast<std::size_t>(i)] : u64{0}; };
  const u64 w0 = at(limb), w1 = at(limb + 1), w2 = at(limb + 2);
  if (bit == 0) {
    if (w2 != 0) return false;
    floorOut = (static_cast<u128>(w1) << 64) | w0;
  } else {
    if ((w2 >> bit) != 0) return false;
    const u64 lo = (w0 >> bit) | (w1 << (64 - bit));
    const u64 hi = (w1 >> bit) | (w2 << (64 - bit));
    floorOut = (static_cast<u128>(hi) << 64) | lo;
  }
  frac = FractionBelow(a, s);
  return true;
}

constexpr u64 kTen19 = 10000000000000000000ULL;
constexpr u128 kTen20 = static_cast<u128>(kTen19) * 10;

// The shortest digits of a finite positive value: |v| = digits x 10^exp10
// (digits without trailing zeros).
struct TShortest {
  char digits[48];
  int count = 0;
  int exp10 = 0;  // of the first digit: v = d0.d1d2... x 10^exp10
};

// "00" to "99".
constexpr std::array<char, 200> MakeDigitPairs() {
  std::array<char, 200> t{};
  for (std::size_t i = 0; i < 100; ++i) {
    t[2 * i] = static_cast<char>('0' + i / 10);
    t[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}
constexpr std::array<char, 200> kDigitPairs = MakeDigitPairs();

// Appends the decimal digits of u, without leading zeros.
void PutUnsigned(TShortest& out, u64 u) {
  char tmp[24];
  int k = 24;
  while (u >= 100) {
    k -= 2;
    std::memcpy(tmp + k, &kDigitPairs[2 * (u % 100)], 2);
    u /= 100;
  }
  if (u >= 10) {
    k -= 2;
    std::memcpy(tmp + k, &kDigitPairs[2 * u], 2);
  } else {
    tmp[--k] = static_cast<char>('0' + u);
  }
  std::memcpy(out.digits + out.count, tmp + k, static_cast<std::size_t>(24 - k));
  out.count += 24 - k;
}

// Writes the 2k digits of u < 100^k, with leading zeros.
template <int k>
void PutPairs(char* d, std::uint32_t u) {
  for (int i = 2 * (k - 1); i >= 0; i -= 2) {
    std::memcpy(d + i, &kDigitPairs[2 * std::size_t{u % 100}], 2);
    u /= 100;
  }
}

// Appends the 19 digits of u < 10^19, with leading zeros: three groups of 9,
// 5 and 5 digits, made independently of one another.
void PutNineteen(TShortest& out, u64 u) {
  char* d = out.digits + out.count;
  const auto high = static_cast<std::uint32_t>(u / 10000000000ULL);  // 9 digits
  const u64 low = u % 10000000000ULL;
  d[0] = static_cast<char>('0' + high / 100000000u);
  PutPairs<4>(d + 1, high % 100000000u);
  const auto mid = static_cast<std::uint32_t>(low / 100000u),
             last = static_cast<std::uint32_t>(low % 100000u);
  d[9] = static_cast<char>('0' + mid / 10000u);
  PutPairs<2>(d + 10, mid % 10000u);
  d[14] = static_cast<char>('0' + last / 10000u);
  PutPairs<2>(d + 15, last % 10000u);
  out.count += 19;
}

// The value v = m * 2^e and the ends of the interval of texts that read
// back as v, scaled by 10^p: the integer part c of v * 10^p and its
// fraction, and the least and the greatest integers lo, hi in the interval.
struct TScaled {
  u128 c = 0, lo = 0, hi = 0;
  TFrac cFrac = TFrac::Zero;
};

// False when a scaled value does not fit 128 bits.
bool ScaleInterval(u64 m, int e, bool lowerCloser, int p, TScaled& s) {
  const TLimbs& t = kPowers[static_cast<std::size_t>(p)];
  // In quarter units of the last place: the value 4m, the upper end 4m + 2,
  // the lower end 4m - 2 (4m - 1 when the value below is nearer, at a power
  // of two), each times 10^p and then times 2^(e - 2).
  const TLimbs c4 = MulShift(t, m, 2);
  const TLimbs t2 = MulShift(t, 2, 0);
  const TLimbs w4 = AddSub(c4, t2, true);
  const TLimbs a4 = AddSub(c4, lowerCloser ? t : t2, false);
  u128 aInt = 0, wInt = 0;
  TFrac aFrac{}, wFrac{};
  if (!Scale(c4, e - 2, s.c, s.cFrac) || !Scale(w4, e - 2, wInt, wFrac) ||
      !Scale(a4, e - 2, aInt, aFrac))
    return false;
  // An even significand reads back from the ends themselves (ties go to
  // even); an odd one only from inside.
  const bool inclusive = (m & 1) == 0;
  s.lo = aInt + ((aFrac == TFrac::Zero && inclusive) ? 0 : 1);
  s.hi = wInt - ((wFrac == TFrac::Zero && !inclusive) ? 1 : 0);
  return true;
}

// The scaled value c = cHigh * 10^19 + cLow cut at its j-th digit: r, the
// remainder of c by pow = 10^j, and nextDigit, digit j of c.
struct TCut {
  u128 r = 0, pow = 1;
  int j = 0;
  int nextDigit = 0;
};

// The largest j for which a multiple of 10^j lies in [c - dLo, c + dHi]: the
// remainder is grown digit by digit from the lowest 19 digits of c, then
// from the ones above. False past 24 digits.
bool FindCut(u64 cHigh, u64 cLow, u128 dLo, u128 dHi, TCut& cut) {
  u64 rest = cLow;
  cut.nextDigit = static_cast<int>(rest % 10);
  for (;;) {
    const u128 r1 = cut.r + static_cast<u128>(cut.nextDigit) * cut.pow, pow1 = cut.pow * 10;
    if (!(r1 <= dLo || pow1 - r1 <= dHi)) return true;
    cut.r = r1;
    cut.pow = pow1;
    ++cut.j;
    rest /= 10;
    if (cut.j == 19) rest = cHigh;
    cut.nextDigit = static_cast<int>(rest % 10);
    if (cut.j > 24) return false;
  }
}

// Of the multiples of 10^j on either side of the value, those inside the
// interval: the nearer, on a tie the one whose last digit is even. True for
// the one above.
bool RoundsUp(const TCut& cut, TFrac cFrac, u128 dLo, u128 dHi) {
  const bool downIn = cut.r <= dLo, upIn = cut.pow - cut.r <= dHi;
  if (!(downIn && upIn)) return !downIn;
  // (distance down) - (distance up) = 2r - 10^j + 2 * fraction.
  const auto d = static_cast<__int128>(2 * cut.r) - static_cast<__int128>(cut.pow);
  int cmp = 0;
  switch (cFrac) {
    case TFrac::Zero: cmp = d > 0 ? 1 : d < 0 ? -1 : 0; break;
    case TFrac::Half: cmp = d + 1 > 0 ? 1 : d + 1 < 0 ? -1 : 0; break;
    case TFrac::BelowHalf: cmp = d >= 0 ? 1 : -1; break;
    case TFrac::AboveHalf: cmp = d >= -1 ? 1 : -1; break;
  }
  return cmp > 0 || (cmp == 0 && (cut.nextDigit & 1) != 0);
}

// The chosen multiple of 10^j as high * 10^19 + low, from the value's.
void ChooseMultiple(const TCut& cut, bool up, u64& high, u64& low) {
  if (cut.j <= 19) {
    low -= static_cast<u64>(cut.r);
    if (up) {
      low += static_cast<u64>(cut.pow);
      if (low >= kTen19) {
        low -= kTen19;
        ++high;
      }
    }
  } else {
    const auto unit = static_cast<u64>(cut.pow / kTen19);
    low = 0;
    high -= high % unit;
    if (up) high += unit;
  }
}

// The digits of high * 10^19 + low, a value scaled by 10^p, without
// trailing zeros.
void PutChosen(TShortest& out, u64 high, u64 low, int p) {
  out.count = 0;
  if (high != 0) {
    PutUnsigned(out, high);
    PutNineteen(out, low);
  } else {
    PutUnsigned(out, low);
  }
  const int total = out.count;
  while (out.count > 1 && out.digits[out.count - 1] == '0') --out.count;
  out.exp10 = total - 1 - p;
}

// The exact path for v = m * 2^e, m with its top bit set (a normal value).
// False when v lies outside the range it handles.
bool ShortestExact(u64 m, int e, bool lowerCloser, TShortest& out) {
  const int e2 = e + 63;  // 2^e2 <= v < 2^(e2 + 1)
  // floor(e2 * log10(2)), or one more in rare cases; checked below.
  int k = (e2 * 78913) >> 18;
  for (int tries = 0; tries < 2; ++tries) {
    // v * 10^p in [10^20, 10^22): there the interval of texts that read back
    // as v is at least 4 units wide (the significand has 64 bits).
    const int p = 20 - k;
    if (p < 0 || p > kMaxPow10) return false;
    TScaled s;
    if (!ScaleInterval(m, e, lowerCloser, p, s)) return false;
    if (s.c < kTen20) {  // the estimate of k was one too high
      --k;
      continue;
    }
    if (s.lo > s.c || s.hi < s.c) return false;  // cannot happen at this scale
    const u128 dLo = s.c - s.lo, dHi = s.hi - s.c;
    const u64 cHigh = static_cast<u64>(s.c / kTen19);
    const u64 cLow = static_cast<u64>(s.c - static_cast<u128>(cHigh) * kTen19);
    TCut cut;
    if (!FindCut(cHigh, cLow, dLo, dHi, cut)) return false;
    u64 high = cHigh, low = cLow;
    ChooseMultiple(cut, RoundsUp(cut, s.cFrac, dLo, dHi), high, low);
    PutChosen(out, high, low, p);
    return true;
  }
  return false;
}

// The library's shortest scientific text, taken apart.
void ShortestLibrary(Extended v, TShortest& out) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  out.count = 0;
  const char* p = buf;
  for (; p < res.ptr && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') out.digits[out.count++] = *p;
  while (out.count > 1 && out.digits[out.count - 1] == '0') --out.count;
  int e = 0;
  bool neg = false;
  if (p < res.ptr) ++p;
  if (p < res.ptr && (*p == '+' || *p == '-')) neg = *p++ == '-';
  for (; p < res.ptr; ++p) e = e * 10 + (*p - '0');
  out.exp10 = neg ? -e : e;
}

}  // namespace

namespace {

// Positional: "0.00125", "1250", "12.5".
void AppendPositional(std::string& out, const TShortest& s) {
  const int x = s.exp10;
  char buf[64];
  int n = 0;
  if (x < 0) {
    buf[n++] = '0';
    buf[n++] = '.';
    for (int i = 0; i < -x - 1; ++i) buf[n++] = '0';
    for (int i = 0; i < s.count; ++i) buf[n++] = s.digits[i];
  } else {
    for (int i = 0; i <= x; ++i) buf[n++] = i < s.count ? s.digits[i] : '0';
    if (s.count > x + 1) {
      buf[n++] = '.';
      for (int i = x + 1; i < s.count; ++i) buf[n++] = s.digits[i];
    }
  }
  out.append(buf, static_cast<std::size_t>(n));
}

// With an exponent: "1.25e-9", "6.02e+23".
void AppendScientific(std::string& out, const TShortest& s) {
  const int x = s.exp10;
  char buf[64];
  int n = 0;
  buf[n++] = s.digits[0];
  if (s.count > 1) {
    buf[n++] = '.';
    for (int i = 1; i < s.count; ++i) buf[n++] = s.digits[i];
  }
  buf[n++] = 'e';
  buf[n++] = x < 0 ? '-' : '+';
  const auto res = std::to_chars(buf + n, buf + sizeof buf, x < 0 ? -x : x);
  out.append(buf, static_cast<std::size_t>(res.ptr - buf));
}

}  // namespace

void AppendRoundTrip(std::string& out, Extended value) {
  unsigned char bytes[sizeof(Extended)];
  std::memcpy(bytes, &value, sizeof bytes);
  u64 m = 0;
  std::memcpy(&m, bytes, sizeof m);
  const int biased = (bytes[8] | (bytes[9] << 8)) & 0x7fff;
  const bool negative = (bytes[9] & 0x80) != 0;
  const bool integerBit = (m >> 63) != 0;
  // Classified by the bits alone, so no floating-point flag is raised. An
  // exponent of all ones is an infinity with the significand 1.000..., else
  // (like a non-zero exponent without the integer bit, which the processor
  // refuses as an operand) not a number.
  if (biased == 0x7fff || (biased != 0 && !integerBit)) {
    if (biased == 0x7fff && m == (u64{1} << 63))
      out += negative ? "-inf" : "inf";
    else
      out += "nan";
    return;
  }
  if (negative) out += '-';
  if (m == 0) {
    out += '0';
    return;
  }
  TShortest s;
  const bool lowerCloser = m == (u64{1} << 63) && biased > 1;
  if (biased == 0 || !ShortestExact(m, biased - 16383 - 63, lowerCloser, s))
    ShortestLibrary(std::fabs(value), s);

  // Positional from 1e-6 up to 1e21 (as JavaScript writes numbers), else
  // with an exponent.
  if (s.exp10 >= -6 && s.exp10 <= 20)
    AppendPositional(out, s);
  else
    AppendScientific(out, s);
}

}  // namespace fa::numtext
