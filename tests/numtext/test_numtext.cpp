// Reading typed numbers and the general and fixed number texts.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <optional>
#include <random>
#include <vector>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "common/separator_scope.h"
#include "numtext/numtext.h"
#include "common/dialog_fixture.h"
#include "base/fp.h"

using namespace fa::base;
using namespace fa::numtext;

// glibc keeps the LOCPATH search list of a locale lookup for good; the comma
// locale tests below set LOCPATH, so a leak checker would report it.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

namespace {

constexpr Extended kPi = std::numbers::pi_v<long double>;

// ---------------------------------------------------------------------------
// Accepted number text

struct TextCase {
  const char* text;
  bool ok;
  Extended value;  // when ok
};

// GoogleTest finds this by argument type, so it must sit in the same namespace as TextCase. A
// failed case then shows its text instead of raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class AcceptedText : public ::testing::TestWithParam<TextCase> {};

TEST_P(AcceptedText, ReadsOrRefuses) {
  SeparatorScope comma(',');
  const TextCase& c = GetParam();
  Extended v = 12345;  // must stay untouched on refusal
  const bool ok = TextToFloat(c.text, v);
  // Stops here on a mismatch, since the checks below depend on whether the text was accepted.
  ASSERT_EQ(ok, c.ok);
  if (ok) {
    EXPECT_EQ(v, c.value);
    // -0 and 0 compare equal, so the sign needs its own check. Without it the case "-0" would pass
    // with the minus lost.
    EXPECT_EQ(std::signbit(v), std::signbit(c.value));
  } else {
    EXPECT_EQ(v, 12345);
  }
}

// Far above the largest double, so a reader that goes through double can't produce it.
const Extended kTenTo4000 = 1e4000L;

// A separator alone counts as zero, with or without an exponent after it, but an exponent with
// nothing before it is refused. An exponent letter without digits is ignored. Only blanks may
// surround the number, not tabs. The range is one-sided: too large is refused, while too small
// reads as 0, as with 1E-4999.
INSTANTIATE_TEST_SUITE_P(
    CommaSetting, AcceptedText,
    ::testing::Values(
        // blanks, sign, separator
        TextCase{"  3,5  ", true, 3.5L}, TextCase{"3.5", false, 0}, TextCase{"1 000", false, 0},
        TextCase{",", true, 0}, TextCase{"5,", true, 5}, TextCase{",5", true, 0.5L},
        TextCase{"-,5", true, -0.5L}, TextCase{"+7", true, 7}, TextCase{"-0", true, -0.0L},
        TextCase{"\t1", false, 0}, TextCase{"1\t", false, 0}, TextCase{"1,2,3", false, 0},
        TextCase{"- 1", false, 0}, TextCase{"--1", false, 0}, TextCase{"1-", false, 0},
        TextCase{"", false, 0}, TextCase{"   ", false, 0}, TextCase{"+", false, 0},
        TextCase{"-", false, 0}, TextCase{"1a", false, 0}, TextCase{"1,5x", false, 0},
        // exponent
        TextCase{"1e3", true, 1000}, TextCase{"1E+3", true, 1000}, TextCase{"1E", true, 1},
        TextCase{"1E-", true, 1}, TextCase{"2,5E-1", true, 0.25L}, TextCase{",E2", true, 0},
        TextCase{"E5", false, 0}, TextCase{"1E5,0", false, 0}, TextCase{"1EE5", false, 0},
        TextCase{"1E0000000000000003", true, 1000},
        // words and other radices
        TextCase{"0x10", false, 0}, TextCase{"inf", false, 0}, TextCase{"INF", false, 0},
        TextCase{"nan", false, 0}, TextCase{"1e3f", false, 0},
        // range: 500 stops the exponent, beyond the extended range is refused
        TextCase{"1E4000", true, kTenTo4000}, TextCase{"1E5000", false, 0},
        TextCase{"1E4999", false, 0}, TextCase{"1E-4999", true, 0},
        TextCase{"1E0500", true, 1e500L}, TextCase{"-1E4933", false, 0},
        TextCase{"1,18973149535723176502E4932", true, LDBL_MAX},
        TextCase{"0,000001E-4946", true, 0},
        // many digits are rounded once, correctly
        TextCase{"0,1000000000000000000000000000000000001", true, 0.1L},
        TextCase{"3,14159265358979323846264338327950288", true, kPi}));

TEST(AcceptedTextRange, UnderflowGivesDenormalAndKeepsCallerFlags) {
  SeparatorScope comma(',');
  Extended v = 0;
  // Drops anything raised earlier, so the check at the end speaks only for the two reads below.
  FpClear();
  ASSERT_TRUE(TextToFloat("1E-4940", v));
  // 1E-4940 lies below the smallest normal value, about 3.4E-4932, but above the smallest
  // denormal. It must come back as a denormal and not be flushed to zero.
  EXPECT_GT(v, 0);
  EXPECT_LT(v, LDBL_MIN);
  // The overflowing read comes before the single check, so that check covers underflow and
  // overflow together.
  ASSERT_FALSE(TextToFloat("1E4999", v));
  // Reading raises no failure of its own for a later check to find.
  EXPECT_NO_THROW(FpCheck());
}

// ---------------------------------------------------------------------------
// General number text

struct GeneralCase {
  Extended value;
  const char* text;
};
void PrintTo(const GeneralCase& c, std::ostream* os) { *os << c.text; }

class GeneralText : public ::testing::TestWithParam<GeneralCase> {};

// The text is compared whole, so a stray blank, a trailing zero or a padded exponent fails the
// case.
TEST_P(GeneralText, Writes) {
  SeparatorScope comma(',');
  EXPECT_EQ(FloatToGeneral(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    CommaSetting, GeneralText,
    ::testing::Values(
        GeneralCase{0, "0"}, GeneralCase{-0.0L, "0"}, GeneralCase{100, "100"},
        GeneralCase{-2.25L, "-2,25"}, GeneralCase{1.0L / 3, "0,333333333333333"},
        GeneralCase{2.0L / 3, "0,666666666666667"}, GeneralCase{kPi, "3,14159265358979"},
        GeneralCase{0.0001L, "0,0001"}, GeneralCase{0.00001L, "1E-5"},
        GeneralCase{-1.5e-7L, "-1,5E-7"}, GeneralCase{123456789012345.0L, "123456789012345"},
        GeneralCase{999999999999999.5L, "1E15"},
        GeneralCase{1234567890123456.0L, "1,23456789012346E15"}, GeneralCase{1e300L, "1E300"},
        // the 16th digit 5 rounds up, not to even
        GeneralCase{1.000000000000005L, "1,00000000000001"},
        GeneralCase{0.12345678901234549L, "0,123456789012345"},
        // positional bounds and carries
        GeneralCase{0.000099999999999999999L, "0,0001"},
        GeneralCase{99999999999999.99L, "100000000000000"}, GeneralCase{1e14L, "100000000000000"},
        GeneralCase{1e15L, "1E15"}, GeneralCase{-4e-17L, "-4E-17"}, GeneralCase{1024, "1024"},
        GeneralCase{1e4000L, "1E4000"},
        // ends of the range
        GeneralCase{LDBL_MAX, "1,18973149535723E4932"},
        GeneralCase{LDBL_MIN, "3,36210314311209E-4932"}, GeneralCase{LDBL_MIN / 2, "0"},
        GeneralCase{-LDBL_TRUE_MIN, "0"}, GeneralCase{HUGE_VALL, "INF"},
        GeneralCase{-HUGE_VALL, "-INF"}, GeneralCase{NAN, "NAN"}));

// Writing a number between a computation and its failure check must not make
// the check fail.
TEST(NumberTexts, WritingRaisesNoFloatingPointFailure) {
  // Values that tempt a conversion to raise a flag: NaN, infinity, the smallest denormal, the
  // largest finite value, and 0.1, which is inexact in binary.
  for (volatile Extended v :
       {static_cast<Extended>(NAN), -HUGE_VALL, LDBL_TRUE_MIN, LDBL_MAX, 0.1L}) {
    // Cleared on each pass, so a failure belongs to the value being written and not to an earlier
    // one.
    FpClear();
    (void)FloatToGeneral(v);
    (void)FormatFloat("%22.16f", v);
    (void)FormatFloat("%2.1e", v);
    // FpCheck throws when a failure is pending. The text after it is built only if the expectation
    // fails, so it can't disturb the check.
    EXPECT_NO_THROW(FpCheck()) << FloatToGeneral(v);
  }
}

// ---------------------------------------------------------------------------
// Fixed number text

struct FixedCase {
  const char* fmt;
  Extended value;
  // The blanks are part of the expectation because the field width is under test too.
  const char* text;  // blanks included
};
void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.fmt << " -> \"" << c.text << '"'; }

class FixedText : public ::testing::TestWithParam<FixedCase> {};

// Shared by the three groups below. The format string travels with each case, so the fixed and
// exponent forms need no separate test body.
TEST_P(FixedText, Writes) {
  SeparatorScope comma(',');
  EXPECT_EQ(FormatFloat(GetParam().fmt, GetParam().value), GetParam().text);
}

// The value is cut to 18 significant digits before the decimals are filled: 1234.567890123456789
// becomes 1234,56789012345679 and two zeros make up the 16 decimals. The minus stays only if a
// digit survives: -6e-17 rounds to -1e-16, but -4e-17 becomes an unsigned zero.
INSTANTIATE_TEST_SUITE_P(Examples, FixedText,
                         ::testing::Values(FixedCase{"%22.16f", kPi, "    3,1415926535897932"},
                                           FixedCase{"%22.16f", 1234.567890123456789L,
                                                     " 1234,5678901234567900"},
                                           FixedCase{"%22.16f", -6e-17L, "   -0,0000000000000001"},
                                           FixedCase{"%22.16f", -4e-17L, "    0,0000000000000000"},
                                           FixedCase{"%12.6f", 0.1L, "    0,100000"},
                                           FixedCase{"%22.16f", 1e18L, "                  1E18"}));

// Rounding happens twice, first to 18 digits and then to the asked decimals, where a half goes
// away from zero: 2.25 gives 2,3 and 2.5 gives 3. The switch to the exponent form is decided after
// rounding, so 999999999999999999.9 becomes 1E18 while 999999999999999999 keeps its positional
// form. Text wider than the field is written whole, as 10,000 is for width 2.
INSTANTIATE_TEST_SUITE_P(
    Rounding, FixedText,
    ::testing::Values(
        // 18 digits first: 12.345 is 12.3449999... in binary, 12.3450000... at 18 digits
        FixedCase{"%-0.2f", 12.345L, "12,35"}, FixedCase{"%-0.2f", -0.004L, "0,00"},
        FixedCase{"%-0.2f", -0.005L, "-0,01"}, FixedCase{"%-0.2f", 0.0049L, "0,00"},
        FixedCase{"%-0.2f", 999.995L, "1000,00"}, FixedCase{"%-0.2f", 0, "0,00"},
        FixedCase{"%-0.2f", -0.0L, "0,00"}, FixedCase{"%-0.2f", 1e-4000L, "0,00"},
        FixedCase{"%-0.2f", -123456.5L, "-123456,50"},
        // 10^18 and more after rounding: the general text with 18 digits
        FixedCase{"%-0.2f", 1e20L, "1E20"}, FixedCase{"%-0.2f", 1.5e18L, "1,5E18"},
        FixedCase{"%-0.2f", -123456789012345678901.0L, "-1,23456789012345679E20"},
        FixedCase{"%-0.2f", 999999999999999999.9L, "1E18"},
        FixedCase{"%-0.2f", 999999999999999999.0L, "999999999999999999,00"},
        FixedCase{"%-0.2f", HUGE_VALL, "INF"}, FixedCase{"%8.2f", -HUGE_VALL, "    -INF"},
        // the graph's error labels: 17 decimals, digits past the 18th written as 0
        FixedCase{"%18.17f", 0.5L, "0,50000000000000000"},
        FixedCase{"%18.17f", -1.25L, "-1,25000000000000000"},
        FixedCase{"%18.17f", 1.0L / 3, "0,33333333333333333"},
        FixedCase{"%18.17f", 123.456789012345678901L, "123,45678901234567900"},
        FixedCase{"%18.17f", -4e-18L, "0,00000000000000000"},
        FixedCase{"%18.17f", 5e-18L, "0,00000000000000001"},
        // field width and left justification
        FixedCase{"%8.1f", 2.25L, "     2,3"}, FixedCase{"%8.1f", 2.35L, "     2,4"},
        FixedCase{"%-8.1f", -2.5L, "-2,5    "}, FixedCase{"%2.3f", 10, "10,000"},
        FixedCase{"%5.0f", 2.5L, "    3"}));

// The exponent has a sign and at least three digits, and grows when it needs four. A carry in the
// mantissa raises it: 9.96 at one decimal is 10.0, written 1,0E+001. The width counts the whole
// text, exponent included.
INSTANTIATE_TEST_SUITE_P(Exponent, FixedText,
                         ::testing::Values(FixedCase{"%2.1e", 2e-100L, "2,0E-100"},
                                           FixedCase{"%2.1e", 5e-5L, "5,0E-005"},
                                           FixedCase{"%2.1e", 0, "0,0E+000"},
                                           FixedCase{"%2.1e", -12345, "-1,2E+004"},
                                           FixedCase{"%2.1e", 9.96L, "1,0E+001"},
                                           FixedCase{"%2.1e", 1e4000L, "1,0E+4000"},
                                           FixedCase{"%2.1e", -0.15L, "-1,5E-001"},
                                           FixedCase{"%12.3e", 1, "  1,000E+000"},
                                           FixedCase{"%-12.3e", 1, "1,000E+000  "}));

// The 18 significant digits every text starts from, checked against the C
// library's exact conversion over the whole range (ties included).
std::string Reference18(Extended v) {
  char buf[64];
  // One digit before the point and 17 after it make the 18 significant digits.
  std::snprintf(buf, sizeof buf, "%.17Le", v);  // the test runs in the C locale
  std::string r = buf;
  // The C library writes a small e, a point and an exponent of at least two digits, so 5.0e-05 has
  // to become 5,0E-005 before the texts can be compared.
  const auto e = r.find('e');
  std::string mant = r.substr(0, e), exp = r.substr(e + 1);
  for (char& c : mant)
    if (c == '.') c = ',';
  // The sign is taken off first so that the padding zeros go between it and the digits.
  const char sign = exp[0];
  exp.erase(0, 1);
  while (exp.size() < 3) exp.insert(0, "0");
  return mant + "E" + sign + exp;
}

TEST(Digits, EighteenDigitsAreCorrectlyRounded) {
  // snprintf follows the process locale. Under a comma locale the reference text would differ, so
  // the test stops at once if an earlier one left the locale changed.
  ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  SeparatorScope comma(',');
  // The first values are exact ties at the 18th digit and go to the even side: 1000000000000000005
  // drops to ...00 and 1000000000000000015 rises to ...02. This differs from the later rounding to
  // fewer digits, which takes a half away from zero. The nines force a carry through every digit,
  // and the limits cover both ends of the range.
  std::vector<Extended> values = {1000000000000000005.0L,
                                  1000000000000000015.0L,
                                  123456789012345678.5L,
                                  123456789012345677.5L,
                                  999999999999999999.5L,
                                  9999999999999999999.0L,
                                  0.1L,
                                  1e-21L,
                                  1e-22L,
                                  3.4e38L,
                                  3.5e38L,
                                  1e17L,
                                  1e18L,
                                  LDBL_MAX,
                                  LDBL_MIN,
                                  LDBL_TRUE_MIN,
                                  5e-4940L,
                                  1.0L / 3,
                                  2.0L / 3,
                                  7e22L};
  std::mt19937_64 rng(20240611);
  for (int i = 0; i < 60000; ++i) {
    // Random significands over every exponent, with a bias to the usual range.
    const int exp2 =
        i % 8 == 0 ? static_cast<int>(rng() % 32700) - 16350 : static_cast<int>(rng() % 200) - 80;
    // The shift leaves 63 random bits, and dividing by 2^63 gives a fraction below 1. Adding 1
    // makes a full 64-bit significand in [1, 2) with nothing rounded off.
    const Extended mant = 1 + static_cast<Extended>(rng() >> 1) / 9223372036854775808.0L;
    // The exponent stays between -16350 and 16349, inside the normal range, so scaling by a power
    // of two is exact and the random values are neither denormal nor infinite.
    values.push_back(std::ldexp(mant, exp2));
  }
  // Thousandths below 10^8, the kind of short decimal a person types, which random significands
  // would hardly hit.
  for (int i = 0; i < 20000; ++i)
    values.push_back(static_cast<Extended>(rng() % 100000000000ULL) / 1000);
  int bad = 0;
  for (Extended v : values) {
    for (Extended w : {v, -v}) {
      const std::string got = FormatFloat("%2.17e", w);
      // bad counts each mismatch but only the first nine are reported, so a broad failure among
      // some 160000 conversions doesn't flood the log. The increment sits behind the comparison
      // and runs only when the texts differ.
      if (got != Reference18(w) && ++bad < 10)
        ADD_FAILURE() << Reference18(w) << " written as " << got;
    }
  }
  EXPECT_EQ(bad, 0);
}

// The width is a minimum, so longer numbers push past it. LLONG_MIN is included because its
// magnitude doesn't fit long long, and negating it to get the digits would overflow.
TEST(FixedInt, RightJustifiedNeverCut) {
  EXPECT_EQ(FormatInt("%4d", 7), "   7");
  EXPECT_EQ(FormatInt("%4d", -12), " -12");
  EXPECT_EQ(FormatInt("%4d", 123456), "123456");
  EXPECT_EQ(FormatInt("%-4d", 5), "5   ");
  EXPECT_EQ(FormatInt("%d", LLONG_MIN), "-9223372036854775808");
}

TEST(FixedFormat, MalformedFormatIsRefused) {
  // In turn: empty, no percent sign, no conversion letter, an unsupported letter, text after the
  // letter, and an integer format given to the float writer.
  for (const char* f : {"", "22.16f", "%22.16", "%22.16g", "%22.16fx", "%4.2d"})
    EXPECT_THROW(FormatFloat(f, 1), std::invalid_argument) << f;
  EXPECT_THROW(FormatInt("%4f", 1), std::invalid_argument);
}

// A format parsed once writes onto the end of a text, as FormatFloat and
// FormatInt would, with the separator in use when it was made.
TEST(FixedFormat, ParsedOnceAppendsOntoText) {
  SeparatorScope comma(',');
  // The formats are made while the comma is in force and keep it.
  const TNumberFormat value("%12.6f"), index("%4d"), sci("%-12.3e");
  // Changed after the formats exist, so the expected text tells the two apart: the parsed formats
  // still write 0,100000, while AppendGeneral takes the current setting and writes -2#25.
  SetDecimalSeparator('#');
  // Starts with a character in place, so a writer that assigns instead of appending would lose the
  // x.
  std::string line = "x";
  index.AppendInt(line, 7);
  value.AppendFloat(line, 0.1L);
  sci.AppendFloat(line, 1);
  AppendGeneral(line, -2.25L);
  EXPECT_EQ(line,
            "x   7    0,100000"
            "1,000E+000  "
            "-2#25");
  // A format serves one kind of number. A well-formed format used for the other kind throws when
  // it writes, not when it is made.
  EXPECT_THROW(value.AppendInt(line, 1), std::invalid_argument);
  EXPECT_THROW(index.AppendFloat(line, 1), std::invalid_argument);
  EXPECT_THROW(TNumberFormat("%4.2q").AppendFloat(line, 1), std::invalid_argument);
  // Without the percent sign the constructor itself throws, before anything is written.
  EXPECT_THROW(TNumberFormat("4.2f"), std::invalid_argument);
}

// ---------------------------------------------------------------------------
// Separator

// An unusual separator proves that neither the C locale nor a fixed ',' or '.'
// is used anywhere on the way in or out.
TEST(Separator, OddSeparatorIsUsedEverywhere) {
  SeparatorScope hash('#');
  Extended v = 0;
  // Blanks, sign, separator and exponent in one text: -3#5 times 10 is -35.
  EXPECT_TRUE(TextToFloat(" -3#5E1 ", v));
  EXPECT_EQ(v, -35);
  EXPECT_FALSE(TextToFloat("3,5", v));
  EXPECT_FALSE(TextToFloat("3.5", v));
  EXPECT_EQ(FloatToGeneral(-2.25L), "-2#25");
  EXPECT_EQ(FloatToGeneral(1.5e-7L), "1#5E-7");
  EXPECT_EQ(FormatFloat("%12.6f", 0.1L), "    0#100000");
  EXPECT_EQ(FormatFloat("%2.1e", 5e-5L), "5#0E-005");
  // This value is too large for the fixed form and takes the exponent form instead, which must use
  // the separator too.
  EXPECT_EQ(FormatFloat("%-0.2f", 1.5e18L), "1#5E18");

  // The setting changes while the scope is still open and applies from the next call on.
  SetDecimalSeparator('.');
  EXPECT_TRUE(TextToFloat("3.5", v));
  EXPECT_EQ(v, 3.5L);
  EXPECT_FALSE(TextToFloat("3,5", v));
  EXPECT_EQ(FloatToGeneral(kPi), "3.14159265358979");
}

// Restores an environment variable when it goes out of scope.
class EnvScope {
 public:
  explicit EnvScope(const char* name) : name_(name) {
    // The text is copied at once, because a later setenv may change or free what getenv returned.
    // A variable that isn't set leaves old_ without a value, which differs from one set to an
    // empty text.
    const char* v = std::getenv(name);
    if (v) old_ = v;
  }
  ~EnvScope() {
    // A variable that was absent is removed again rather than left empty, since programs can tell
    // the two apart.
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object. The string literals used below
  // do.
  const char* name_;
  std::optional<std::string> old_;
};

// A comma locale (ru_RU.UTF-8) built once into a private folder, when the
// machine can build one; the process locale itself is never left changed.
class CommaLocale : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test runs going on at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("numtext-loc-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    const std::string cmd =
        "localedef -i ru_RU -f UTF-8 '" + (dir_ / "ru_RU.UTF-8").string() + "' >/dev/null 2>&1";
    // localedef can end with a non-zero status after mere warnings and still have written the
    // locale, so its presence on disk counts as success.
    built_ = std::system(cmd.c_str()) == 0 || std::filesystem::exists(dir_ / "ru_RU.UTF-8");
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }
  void SetUp() override {
    // Copied into a string because later setlocale calls may overwrite the returned text. It is
    // taken before the skip, since GoogleTest runs TearDown for a skipped test as well and
    // restores from it.
    before_ = std::setlocale(LC_ALL, nullptr);
    if (!built_) GTEST_SKIP() << "localedef could not build ru_RU.UTF-8";
    // LOCPATH points glibc at the private folder. Setting the variables alone doesn't switch the
    // process locale; that takes a setlocale call.
    setenv("LOCPATH", dir_.c_str(), 1);
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
  }
  void TearDown() override { std::setlocale(LC_ALL, before_.c_str()); }

  // Built with the fixture before SetUp and destroyed after TearDown, so both variables are saved
  // before they change and put back at the end of each test, also when it fails or is skipped.
  EnvScope all_{"LC_ALL"}, path_{"LOCPATH"};
  std::string before_;
  // Static because GoogleTest makes a new fixture object for each test, while the locale is built
  // once for the suite.
  static inline std::filesystem::path dir_;
  static inline bool built_ = false;
};

TEST_F(CommaLocale, SeparatorFromEnvironmentLeavesProcessLocale) {
  EXPECT_EQ(DecimalSeparatorFromEnvironment(), ',');
  // The function has to look at a locale other than the current one, so this checks that the
  // process locale is the same afterwards.
  EXPECT_EQ(before_, std::setlocale(LC_ALL, nullptr));
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(DecimalSeparatorFromEnvironment(), '.');
  // A locale that doesn't exist falls back to the point instead of failing.
  setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
  EXPECT_EQ(DecimalSeparatorFromEnvironment(), '.');
}

// The window's toolkit switches the process to the user's locale: reading and
// writing must not follow it.
TEST_F(CommaLocale, ProcessLocaleDoesNotLeakIn) {
  // setlocale returns null and changes nothing if it fails. Going on then would test the old
  // locale and prove nothing.
  ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr);
  // The opposite of what the locale now says, so library conversions that follow the locale would
  // refuse 3.5 and write a comma.
  SeparatorScope point('.');
  Extended v = 0;
  EXPECT_TRUE(TextToFloat("3.5", v));
  EXPECT_EQ(v, 3.5L);
  EXPECT_FALSE(TextToFloat("3,5", v));
  EXPECT_EQ(FloatToGeneral(-2.25L), "-2.25");
  EXPECT_EQ(FormatFloat("%12.6f", 0.1L), "    0.100000");
  EXPECT_EQ(FormatFloat("%2.1e", 5e-5L), "5.0E-005");
}

// ---------------------------------------------------------------------------
// ReadEditFloat

class ReadEdit : public DialogTest {};

TEST_F(ReadEdit, RefusedTextMarksTheBoxUntilTheNextGoodRead) {
  TPlainEdit edit("3.5");
  Extended v = 7;
  ScriptedDialogs* d = &dialogs;
  // Starts as the ordinary colour, so the check below also fails if no box was shown.
  TEditColor colorWhileShown = TEditColor::Window;
  // Runs while the box is being shown and notes the colour at that moment. Looking only after
  // ReadEditFloat returns couldn't tell whether the colour came before or after the box.
  d->onShow = [&](const TShownBox&) { colorWhileShown = edit.Color(); };

  EXPECT_FALSE(ReadEditFloat(edit, v, dialogs));
  // A refused read leaves the caller's value alone.
  EXPECT_EQ(v, 7);
  EXPECT_EQ(edit.Color(), TEditColor::Cream);
  EXPECT_EQ(colorWhileShown, TEditColor::Cream);  // cream before the box shows
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{Plain("НЕ МОГУ ПРЕОБРАЗОВАТЬ В ЦИФРУ")});

  // Editing alone does not change the colour; the next good read does.
  edit.SetText(" 3,5 ");
  EXPECT_EQ(edit.Color(), TEditColor::Cream);
  EXPECT_TRUE(ReadEditFloat(edit, v, dialogs));
  EXPECT_EQ(v, 3.5L);
  EXPECT_EQ(edit.Color(), TEditColor::Window);
  // The first box was taken out above, so an empty list here means the good read showed none.
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ReadEdit, OverflowIsRefusedWithoutFloatingPointFailure) {
  TPlainEdit edit("1E4999");
  Extended v = 1;
  // The refusal has to arrive as a false result and a box, not as an exception from the overflow.
  EXPECT_NO_THROW(EXPECT_FALSE(ReadEditFloat(edit, v, dialogs)));
  EXPECT_EQ(v, 1);
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{Plain(kNotANumberText)});
  // Too small is not an error: the text is accepted and reads as 0, in contrast to the overflow
  // above.
  edit.SetText("1E-4999");
  EXPECT_TRUE(ReadEditFloat(edit, v, dialogs));
  EXPECT_EQ(v, 0);
}

}  // namespace
