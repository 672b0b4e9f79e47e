// Reading typed numbers and writing reals: the accepted number text, the general
// number text and the fixed number text, all with the user's decimal separator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/dialogs.h"
#include "base/edit.h"
#include "base/types.h"
#include "numtext/texts.h"  // kNotANumberText

namespace fa::numtext {

// The decimal separator used for reading and writing: the one set last, else
// the separator of the environment's LC_NUMERIC, read when first asked.
char DecimalSeparator();
void SetDecimalSeparator(char sep);
// The separator of the user's regional settings (LC_NUMERIC of the environment),
// read without changing the process locale for good. '.' when it is not one byte.
char DecimalSeparatorFromEnvironment();

// Accepted number text: true and the value when text is a number.
bool TextToFloat(std::string_view text, base::Extended& value);

// A number of a data file: [+|-] digits [radix [digits]] [(E|e) [+|-] digits],
// or with the digits only after the radix, where the radix is '.' or `sep`.
// The whole of text must be the number. Rounded correctly (to nearest, ties to
// even); beyond the extended range it is no number, below it a denormal or 0.
// The caller's floating-point flags may gain an inexact flag, nothing else.
bool ReadDecimal(std::string_view text, char sep, base::Extended& value);

// The shortest text that reads back (TextToFloat) as exactly value: positional
// or with an exponent "E", with the decimal separator in use. Finite values.
std::string FloatToShortest(base::Extended value);

// The text of value for other programs to read, the same whatever the
// separator in use or the locale: the fewest significant digits (at most 21)
// that read back (ReadDecimal, or any correctly rounding reader) as exactly
// value, of those the nearest to it (on a tie the one ending in an even
// digit); '.' as the radix; positional from 1e-6 up to 1e21, else with an
// exponent ("1.5e-9", "6.02e+23"); "-0" for a negative zero; "inf", "-inf"
// and "nan" for the values the journal shows as INF, -INF and NAN.
void AppendRoundTrip(std::string& out, base::Extended value);

// General number text (15 significant digits, positional or exponent form).
std::string FloatToGeneral(base::Extended value);

// Fixed number text of a real: fmt is "%[-][W][.P]f" (such as "%22.16f",
// "%-0.2f", "%18.17f") or "%[-][W][.P]e" (such as "%2.1e").
std::string FormatFloat(std::string_view fmt, base::Extended value);
// Fixed number text of an integer: fmt is "%[-][W]d" (such as "%4d").
std::string FormatInt(std::string_view fmt, long long value);

// The general number text appended to out.
void AppendGeneral(std::string& out, base::Extended value);

// A format of FormatFloat or FormatInt parsed once, for writing many numbers
// straight onto the end of a text. The decimal separator is the one in use
// when the format is made. A bad format throws std::invalid_argument when made
// (a bad pattern) or when used (a float format for an integer or the reverse),
// as FormatFloat and FormatInt do.
class TNumberFormat {
 public:
  explicit TNumberFormat(std::string_view fmt);
  void AppendFloat(std::string& out, base::Extended value) const;  // "f" and "e" formats
  void AppendInt(std::string& out, long long value) const;         // "d" formats

  // The same text written at p, which must have kRoom bytes of room: returns
  // the end of the text. The bytes of the room past it are left undefined.
  static constexpr std::size_t kRoom = 160;
  char* PutFloat(char* p, base::Extended value) const;
  char* PutInt(char* p, long long value) const;

 private:
  std::string text_;
  char sep_;
  bool left_ = false;
  int width_ = 0;
  int prec_ = -1;
  char conv_ = 0;
};

// Reads the edit's text as a number. On failure: the edit turns cream, the plain
// box TNumText::NotANumber is raised through dialogs, value is untouched, false.
bool ReadEditFloat(base::IEdit& edit, base::Extended& value, base::IDialogs& dialogs);
// The same for a text that no edit shows: the box, no colour.
bool ReadTextFloat(std::string_view text, base::Extended& value, base::IDialogs& dialogs);

}  // namespace fa::numtext
