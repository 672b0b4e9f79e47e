/*
 * Checks that formula texts are refused at the right character with the right reason, and that
 * accepted ones compute exactly what the function catalogue computes. A text goes through
 * TFormula::Compile, which gives either a formula or a filled TFormulaError; the formula is then
 * evaluated at chosen points. The helpers turn a thrown EFloatError into an empty optional, so a
 * failed evaluation can be compared like a value. The decimal separator decides what reads as a
 * number, so tests that depend on it set a SeparatorScope before they compile. The last test goes
 * through EvalFormula, where a failure becomes a message box instead of an exception.
 */
#include "genfunc/formula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "common/separator_scope.h"
#include "base/fp.h"
#include "common/dialog_fixture.h"
#include "genfunc/genfunc.h"

using namespace fa::base;
using namespace fa::genfunc;

namespace {

constexpr Extended kInf = std::numeric_limits<Extended>::infinity();
// Kept in Extended precision because the "pI" case compares bits; a constant rounded to double
// would not match.
constexpr Extended kPi = std::numbers::pi_v<Extended>;

// A text that does not compile is recorded as a failure without stopping the test, and the formula
// "0" stands in so that callers have something to evaluate. The message is built before the second
// Compile reuses err.
TFormula MustCompile(const std::string& text) {
  TFormulaError err;
  auto f = TFormula::Compile(text, err);
  if (!f) ADD_FAILURE() << text << ": " << FormulaErrorText(err);
  return f ? *f : *TFormula::Compile("0", err);
}

// The value, or nullopt when the evaluation failed.
std::optional<Extended> ValueOf(const TFormula& f, Extended x, Extended parm) {
  try {
    return f.Value(x, parm);
  } catch (const EFloatError&) {
    return std::nullopt;
  }
}

// The catalogue's counterpart of ValueOf: k is the zero-based entry number, and a failure becomes
// nullopt here too, so both sides can be compared in the same way.
std::optional<Extended> EntryValue(int k, Extended x, Extended parm) {
  try {
    return GenFuncValue(k, x, parm);
  } catch (const EFloatError&) {
    return std::nullopt;
  }
}

// Compares the 10 bytes that hold an x87 extended value; the rest of the object is padding with no
// defined content. Unlike ==, this tells +0 from -0.
bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

// std::string's own fill constructor repeats a single char, while a Cyrillic letter takes two
// bytes in UTF-8, so such letters are repeated as strings.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(FormulaParse, ErrorsNamePositionInCharactersAndWhatWasExpected) {
  SeparatorScope sep('.');
  // The parentheses are balanced, so only the depth can be refused. The expected position 201 is
  // the 201st opening one: 200 levels pass and the next is too many.
  const std::string deep = std::string(300, '(') + "X" + std::string(300, ')');
  const struct {
    std::string text;
    int pos;
    std::string what;
  } cases[] = {
      {"Sign(X", 7, "ожидается ')'"},
      {"Sin(X 2)", 7, "ожидается ')'"},
      {"(X + 1", 7, "ожидается ')'"},
      {"X +", 4, "ожидается число, имя или '('"},
      {"2 * )", 5, "ожидается число, имя или '('"},
      {"X 2", 3, "ожидается знак действия или конец формулы"},
      {"Sin(X))", 7, "ожидается знак действия или конец формулы"},
      {"X(2)", 2, "ожидается знак действия или конец формулы"},
      {"Sin X", 5, "ожидается '('"},
      {"Pi()", 3, "ожидается знак действия или конец формулы"},
      {"Power(X)", 8, "ожидается ';'"},
      {"Min(X; 1; 2)", 9, "ожидается ')'"},
      {"Sinn(X)", 1, "неизвестное имя «Sinn»"},
      {"X + Кос(X)", 5, "неизвестное имя «Кос»"},
      // Cyrillic letters take two bytes each; positions count characters.
      {"Квадрат(X", 10, "ожидается ')'"},
      {"Корень(X) $", 11, "ожидается знак действия или конец формулы"},
      {"1E5000 + X", 1, "число вне допустимого диапазона «1E5000»"},
      // Names and numbers are quoted with at most 60 characters.
      {std::string(60, 'q'), 1, "неизвестное имя «" + std::string(60, 'q') + "»"},
      {Repeat("ы", 61) + "(X)", 1, "неизвестное имя «" + Repeat("ы", 60) + "…»"},
      {"1" + std::string(5000, '0'), 1,
       "число вне допустимого диапазона «1" + std::string(59, '0') + "…»"},
      {"\xff + X", 1, "ожидается число, имя или '('"},
      {"2E", 2, "ожидается знак действия или конец формулы"},
      {deep, 201, "слишком глубокая вложенность"},
  };
  // Positions count from 1, and an error at the end of the text lies one past it: "Sign(X" has 6
  // characters, so the missing parenthesis is at 7. In "Корень(X) $" the dollar sign is character
  // 11, though it is byte 17.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TFormulaError err;
    EXPECT_FALSE(TFormula::Compile(c.text, err));
    EXPECT_EQ(err.Position, c.pos);
    EXPECT_EQ(err.What, c.what);
  }
  TFormulaError err;
  // The result is ignored because only err matters here: the full message puts the position and
  // the reason into one sentence.
  TFormula::Compile("Sign(X", err);
  EXPECT_EQ(FormulaErrorText(err), "Ошибка в формуле, позиция 7: ожидается ')'");
}

// A text without a formula, and a number written with the decimal separator
// that is not in use, are told so rather than what the parser expected.
TEST(FormulaParse, NoFormulaAndTheOtherDecimalSeparatorAreNamed) {
  // Position 0 is kept for a text with nothing in it but blanks; the other refusals point at a
  // character, counted from 1.
  for (const char* blank : {"", "   ", " \t\r\n"}) {
    TFormulaError err;
    EXPECT_FALSE(TFormula::Compile(blank, err));
    EXPECT_EQ(err.Position, 0);
    EXPECT_EQ(FormulaErrorText(err), "Формула не задана");
  }
  const struct {
    char sep;
    const char* text;
    int pos;
    const char* what;
  } cases[] = {
      {',', "1.5*X", 2, "десятичный разделитель — запятая"},
      {',', "X * .5", 5, "десятичный разделитель — запятая"},
      {',', "Sin(2.)", 6, "десятичный разделитель — запятая"},
      {'.', "1,5 * X", 2, "десятичный разделитель — точка"},
      {'.', "Sin(1,5)", 6, "десятичный разделитель — точка"},
      {':', "1.5", 2, "десятичный разделитель — «:»"},
      // Without a digit beside it the character is not taken for a separator.
      {',', "Sin(X).", 7, "ожидается знак действия или конец формулы"},
      {'.', "Sin(X,2)", 6, "ожидается ')'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Has to be in force before Compile, since each row is read under its own separator. With a
    // comma in use, "1.5*X" stops being a number after the 1, so the point at position 2 is
    // reported. A digit on either side is enough, as ".5" and "2." show.
    SeparatorScope sep(c.sep);
    TFormulaError err;
    EXPECT_FALSE(TFormula::Compile(c.text, err));
    EXPECT_EQ(err.Position, c.pos);
    EXPECT_EQ(err.What, c.what);
  }
  SeparatorScope sep(',');
  TFormulaError err;
  TFormula::Compile("1.5*X", err);
  EXPECT_EQ(FormulaErrorText(err), "Ошибка в формуле, позиция 2: десятичный разделитель — запятая");
}

TEST(FormulaParse, ArgumentSeparatorDependsOnTheDecimalSeparator) {
  {
    SeparatorScope sep(',');
    // With a comma separator "X,2" holds the number ",2".
    TFormulaError err;
    EXPECT_FALSE(TFormula::Compile("Power(X,2)", err));
    EXPECT_EQ(err.Position, 8);
    EXPECT_EQ(err.What, "ожидается ';'");
    // 4 squared is 16, times 15 is 240, plus 0.25 gives 240.25. The semicolon still parts the
    // arguments when the comma belongs to numbers.
    EXPECT_EQ(ValueOf(MustCompile("Power(X; 2) * 1,5E1 + 0,25"), 4, 0), 240.25L);
    EXPECT_FALSE(TFormula::Compile("1.5", err));  // only the separator in use
  }
  {
    SeparatorScope sep('#');
    // When the comma is not the decimal separator, both it and the semicolon part arguments: Max
    // gives 2.25, Min gives 0.5, together 2.75. These are exact in binary, so plain equality is
    // enough.
    EXPECT_EQ(ValueOf(MustCompile("Max(1#5, 2#25) + Min(1; 0#5)"), 0, 0), 2.75L);
    TFormulaError err;
    EXPECT_FALSE(TFormula::Compile("1.5", err));
  }
}

TEST(FormulaValue, GrammarAndTheExtraFunctions) {
  SeparatorScope sep('.');
  const struct {
    const char* text;
    Extended x, parm, value;
  } cases[] = {
      {"2^3^2", 0, 0, 512},  // right-associative
      {"-X^2", 3, 0, -9},    // the power binds before the sign
      {"2^-1", 0, 0, 0.5L},
      {"1 - 2 - 3", 0, 0, -4},
      {"8 / 4 / 2", 0, 0, 1},
      {"2 + 3 * 4", 0, 0, 14},
      {"(2 + 3) * 4", 0, 0, 20},
      {"--X + +X", 2, 0, 4},
      {"Parm * X", 3, 0.5L, 1.5L},
      {"2E1 + 5e-1", 0, 0, 20.5L},
      {"2 * E", 0, 0, 2 * std::numbers::e_v<Extended>},
      {"pI", 0, 0, kPi},
      {"Abs(-2) + Abs(X)", -1, 0, 3},
      {"Sign(X)", -0.0L, 0, 0},
      {"Sign(X)", -3, 0, -1},
      {"Sign(X)", 1e-4000L, 0, 1},
      {"Step(X)", -1e-4000L, 0, 0},
      {"Step(X)", 0, 0, 1},
      {"Floor(X)", -0.5L, 0, -1},
      {"Floor(X)", 2.5L, 0, 2},
      {"Min(X; 2) + Max(X, 2)", 1, 0, 3},
      {"КВАДРАТ(x) + корень(4)", 3, 0, 11},
      {"ArcSec(X)", 0, 0, kInf},  // a special result of the catalogue, no failure
      {" \tX ", 7, 0, 7},
  };
  // Bits are compared so that the sign of zero counts: Sign(-0.0) has to give +0. The ASSERT comes
  // before the optional is dereferenced.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto v = ValueOf(MustCompile(c.text), c.x, c.parm);
    ASSERT_TRUE(v);
    EXPECT_TRUE(SameBits(*v, c.value)) << static_cast<double>(*v);
  }
  // The formula keeps its text without the blanks around it.
  EXPECT_EQ(MustCompile("  Sin(X) \t").Text(), "Sin(X)");
}

TEST(FormulaValue, FailuresFollowTheCatalogueRules) {
  SeparatorScope sep('.');
  const struct {
    const char* text;
    Extended x;
  } fails[] = {
      {"1 / X", 0},
      {"0 / X", 0},
      {"X * X * X", 1e2000L},
      {"(-8)^(1/3)", 0},
      {"Ln(X)", -1},
      {"ArcSec(X) * 0", 0},   // infinity times zero
      {"1 / 0 + Sin(X)", 1},  // a catalogue call does not clear an earlier failure
      {"Exp(X) - Exp(X)", 20000},
      {"Tan(X)", 0x1p63L},
      {"Power(X; -1)", 0},
  };
  // A failure in any step fails the whole formula, whatever follows. For X * X * X at 1e2000 the
  // first product, 1e4000, still fits; the second, 1e6000, is beyond the largest extended value,
  // about 1.19e4932.
  for (const auto& c : fails) {
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(ValueOf(MustCompile(c.text), c.x, 0));
  }
  // Underflow is no failure.
  EXPECT_EQ(ValueOf(MustCompile("X * X"), 1e-3000L, 0), 0);
}

// An argument that is already infinite (the value of an inner function, or X)
// follows the catalogue's rule: the exponential overflows for every argument
// from about 11356.5 on, +inf too, and quietly gives 0 for -inf.
TEST(FormulaValue, InfiniteArgumentsFollowTheExponentialsRule) {
  SeparatorScope sep('.');
  const struct {
    const char* text;
    Extended x;
    std::optional<Extended> value;  // nullopt: the evaluation fails
  } cases[] = {
      {"Exp(X)", kInf, std::nullopt},
      {"Exp(X)", -kInf, 0},
      {"SinH(X)", kInf, std::nullopt},
      {"SinH(X)", -kInf, std::nullopt},
      {"CosH(X)", kInf, std::nullopt},
      {"CosH(X)", -kInf, std::nullopt},
      {"TanH(X)", kInf, std::nullopt},
      {"CoTanH(X)", -kInf, std::nullopt},
      {"SecH(X)", kInf, std::nullopt},
      {"SecH(X)", -kInf, std::nullopt},
      // Power's branch e^(Parm*ln X); its integer branch only multiplies.
      {"Power(X; 0.5)", kInf, std::nullopt},
      {"Power(X; -0.5)", kInf, 0},
      {"Power(2; X)", kInf, std::nullopt},
      {"2 ^ X", -kInf, 0},
      {"Power(X; 2)", kInf, kInf},
      // The infinity made by an inner function.
      {"SecH(ArcSec(X - X))", -2, std::nullopt},
      {"Exp(ArcTanH(X))", 1, std::nullopt},
      {"Exp(ArcTanH(X))", -1, 0},
      {"CosH(ArcCoTanH(X))", -1, std::nullopt},
      // Finite and huge, as before.
      {"Exp(1E4000)", 0, std::nullopt},
      {"Exp(-1E4000)", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + (" at " + std::to_string(static_cast<double>(c.x))));
    const auto got = ValueOf(MustCompile(c.text), c.x, 0);
    // Two failures count as agreement, so the bits are compared only when there is a value. In
    // "SecH(ArcSec(X - X))" at -2 the inner difference is 0, ArcSec(0) gives +inf without failing,
    // and SecH then fails on it.
    ASSERT_EQ(got.has_value(), c.value.has_value());
    if (got) {
      EXPECT_TRUE(SameBits(*got, *c.value)) << static_cast<double>(*got);
    }
  }
  // The catalogue's own entries at an infinite X agree.
  EXPECT_FALSE(EntryValue(3, kInf, 0));
  // Entry numbers follow the list in the next test: 2 is Power, 3 is Exp, 28 is SecH.
  EXPECT_FALSE(EntryValue(28, -kInf, 0));
  EXPECT_FALSE(EntryValue(2, kInf, 0.5L));
  EXPECT_EQ(EntryValue(3, -kInf, 0), 0);
}

// Every catalogue entry written as a formula gives the entry's bits, and fails
// where the entry fails.
TEST(FormulaValue, CatalogueEntriesBitForBit) {
  SeparatorScope sep('.');
  // The place in this array is the catalogue's entry number, so the order must match
  // GenFuncValue's; a swapped pair would compare two different functions.
  const char* const texts[kGenFuncCount] = {
      "Квадрат(X)", "Корень(X)",     "Power(X; Parm)", "Exp(X)",       "Ln(X)",    "Log2(X)",
      "Log10(X)",   "20 * Log10(X)", "DegToRad(X)",    "RadToDeg(X)",  "Sin(X)",   "ArcSin(X)",
      "Cos(X)",     "ArcCos(X)",     "Tan(X)",         "ArcTan(X)",    "CoTan(X)", "ArcCoTan(X)",
      "Sec(X)",     "ArcSec(X)",     "SinH(X)",        "ArcSinH(X)",   "CosH(X)",  "ArcCosH(X)",
      "TanH(X)",    "ArcTanH(X)",    "CoTanH(X)",      "ArcCoTanH(X)", "SecH(X)",  "ArcSecH(X)"};
  // Chosen for the edges: both zeros, values just inside and outside ±1 (1e-17 is lost in a double
  // but not in an extended), the 2^63 limit of the trigonometric functions, and the exponential's
  // overflow near 11356.5. 1e2466 squared still fits, while 1e4000 squared does not.
  std::vector<Extended> xs = {0,
                              -0.0L,
                              1e-17L,
                              -1e-17L,
                              1,
                              -1,
                              1 + 1e-17L,
                              -1 - 1e-17L,
                              0.5L,
                              -0.5L,
                              2,
                              -2,
                              3.14159265358979L,
                              0x1p63L,
                              -0x1p63L,
                              1e300L,
                              -1e300L,
                              11356.5L,
                              11357,
                              -4294967296.0L,
                              1e2466L,
                              1e4000L};
  // A regular grid as well, from -3.46 to 3.46, slightly more than one full period of the sine.
  for (int i = -200; i <= 200; ++i) xs.push_back(static_cast<Extended>(i) * 0.0173L);
  const Extended parms[] = {0, 1, 2.5L, -1, 3, -2, 0.5L};
  for (int k = 0; k < kGenFuncCount; ++k) {
    SCOPED_TRACE(texts[k]);
    const TFormula f = MustCompile(texts[k]);
    // Only entry 2, Power, names Parm in its text; the others are run once with 1. The parameters
    // for Power mix whole, fractional, negative and zero exponents.
    for (Extended parm : k == 2 ? std::vector<Extended>(std::begin(parms), std::end(parms))
                                : std::vector<Extended>{1}) {
      for (Extended x : xs) {
        const auto want = EntryValue(k, x, parm);
        const auto got = ValueOf(f, x, parm);
        ASSERT_EQ(want.has_value(), got.has_value())
            << static_cast<double>(x) << " " << static_cast<double>(parm);
        if (want) {
          EXPECT_TRUE(SameBits(*want, *got)) << static_cast<double>(x);
        }
      }
    }
  }
  // '^' is the catalogue's Power too.
  const TFormula pow = MustCompile("X ^ Parm");
  // The operator has to match entry 2 over the same points and parameters, including where it
  // fails.
  for (Extended parm : parms)
    for (Extended x : xs) {
      const auto want = EntryValue(2, x, parm);
      const auto got = ValueOf(pow, x, parm);
      ASSERT_EQ(want.has_value(), got.has_value());
      if (want) {
        EXPECT_TRUE(SameBits(*want, *got));
      }
    }
}

using FormulaBox = DialogTest;

TEST_F(FormulaBox, AFailingPointShowsTheCataloguesMessage) {
  const TFormula f = MustCompile("1 / X");
  // A marker value: the failing call must leave y as it was.
  Extended y = 42;
  EXPECT_FALSE(EvalFormula(f, y, 0, 0, dialogs));
  EXPECT_EQ(y, 42);
  Extended x = -2.5L;
  EXPECT_TRUE(EvalFormula(f, y, x, 0, dialogs));
  EXPECT_EQ(y, -0.4L);
  // Exactly one box is expected for the two calls, so the successful one at -2.5 must have shown
  // nothing.
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{Info("Ошибка вычисления функции\r\nпри X = 0")});
}

}  // namespace
