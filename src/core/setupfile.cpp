/*
 * Converts a setup to "key = value" text and back. Reading goes from ReadSetupFile through
 * ParseSetup to a TSetupParser that serves one parse: it checks the first line, takes the later
 * lines one by one, then checks what can be judged only at the end. Its steps return a fault's
 * text, empty meaning go on, and the first fault ends the reading, so the caller gets a setup or
 * an error. The parser starts from the shipped settings, which is what a left-out key keeps.
 * Writing uses the same choice tables as reading, so a name changed there changes both directions.
 */
#include "core/setupfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <new>

#include "base/dialogs.h"
#include "base/textfile.h"
#include "core/datatable.h"
#include "core/texts.h"
#include "genfunc/formula.h"
#include "genfunc/genfunc.h"
#include "numtext/numtext.h"

namespace fa::core {

using namespace fa::base;
using fa::dtf::TDTF03;
using fa::dtf::TSummation;

namespace {

// The names of a choice's values in their index order; "none" is index -1
// (a typed text in the window's combo box).
struct TChoice {
  const char* Key;
  std::array<const char*, 4> Names;
  // Names has room for four; places from Count on are null pointers, so loops must stop at Count.
  std::size_t Count;
  bool NoneIsMinusOne;
};
constexpr TChoice kMethod{"method", {"trapezoid", "simpson", "none"}, 3, true};
constexpr TChoice kCoeff{"coeff", {"cn-pn", "an-bn", "none"}, 3, true};
constexpr TChoice kReport{"report", {"sums", "errors", "none"}, 3, true};
constexpr TChoice kExtension{"extension", {"periodic", "even", "odd"}, 3, false};
constexpr TChoice kSummation{"summation", {"partial", "fejer", "lanczos", "hann"}, 4, false};
constexpr TChoice kPath{"path", {"auto", "direct", "spectral"}, 3, false};
constexpr TChoice kDegrees{"degrees", {"no", "yes"}, 2, false};

// The match is exact, case included. For kMethod "simpson" gives 1 and "none" gives -1 rather than
// its place 2; nullopt means an unknown name, so a caller must not mix it up with -1.
std::optional<int> PickChoice(const TChoice& c, std::string_view value) {
  for (std::size_t i = 0; i < c.Count; ++i) {
    if (value != c.Names[i]) continue;
    if (c.NoneIsMinusOne && value == "none") return -1;
    return static_cast<int>(i);
  }
  return std::nullopt;
}

// The way back from PickChoice: -1 fails the range test and is written as "none".
const char* ChoiceName(const TChoice& c, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= c.Count) return "none";
  return c.Names[static_cast<std::size_t>(index)];
}

std::string AllowedNames(const TChoice& c) {
  std::string s;
  for (std::size_t i = 0; i < c.Count; ++i) s += (i ? ", " : "") + std::string(c.Names[i]);
  return s;
}

// A piece of the file as a box shows it: at most 60 characters, control
// characters as '?'.
std::string Shown(std::string_view text) {
  std::string s;
  std::size_t i = 0;
  // The limit counts characters while i counts bytes, so the cut falls between whole UTF-8
  // sequences: 60 two-byte characters keep 120 bytes.
  for (std::size_t chars = 0; i < text.size() && chars < 60; ++chars) {
    const std::size_t n =
        Utf8SequenceLength(reinterpret_cast<const unsigned char*>(&text[i]), text.size() - i);
    // A length of 0 gives nothing to step over; the text is cut here and gets the "..." below, as
    // i is still short of the end.
    if (n == 0) break;
    const auto c = static_cast<unsigned char>(text[i]);
    if (n == 1 && (c < 0x20 || c == 0x7F))
      s += '?';
    else
      s.append(text.substr(i, n));
    i += n;
  }
  if (i < text.size()) s += "...";
  return s;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A text value: as it stands, or between double quotes with \\ \" \t \r \n.
// The fault's text, empty when the value is read.
std::string Unquote(std::string_view raw, std::string& value) {
  if (raw.empty() || raw.front() != '"') {
    value.assign(raw);
    return {};
  }
  value.clear();
  for (std::size_t i = 1; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '"') {
      // Blanks may follow the closing quote, but a second word may not: "a" b is a fault.
      if (!Trim(raw.substr(i + 1)).empty()) return Text(TCoreText::SetupTextAfterQuote);
      return {};
    }
    if (c != '\\') {
      value += c;
      continue;
    }
    // Steps to the escaped character, so that \" does not close the text. A backslash at the very
    // end leaves the loop and is reported as a missing closing quote.
    if (++i == raw.size()) break;
    switch (raw[i]) {
      case '\\': value += '\\'; break;
      case '"': value += '"'; break;
      case 't': value += '\t'; break;
      case 'r': value += '\r'; break;
      case 'n': value += '\n'; break;
      default: return FormatText(Text(TCoreText::SetupBadEscape), {Shown(raw.substr(i, 1))});
    }
  }
  return Text(TCoreText::SetupNoClosingQuote);
}

// A text as a value: quoted when reading it as it stands would change it.
std::string Quoted(const std::string& text) {
  // Outer blanks would be lost to Trim and a leading quote would start a quoted value. A backslash
  // or a quote further in needs no quoting, since Unquote leaves unquoted text alone.
  bool plain =
      !text.empty() && !IsBlank(text.front()) && !IsBlank(text.back()) && text.front() != '"';
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) plain = false;
  if (plain) return text;
  std::string q = "\"";
  for (const char c : text) {
    // A line feed has to be escaped because Parse splits the file at line feeds before Unquote
    // looks at quotes. Control characters without a case here are written as they are between the
    // quotes.
    switch (c) {
      case '\\': q += "\\\\"; break;
      case '"': q += "\\\""; break;
      case '\t': q += "\\t"; break;
      case '\r': q += "\\r"; break;
      case '\n': q += "\\n"; break;
      default: q += c; break;
    }
  }
  return q + "\"";
}

// The reading of one file: the setup as its keys fill it, the line of each
// key given, and the ignored keys.
class TSetupParser {
 public:
  explicit TSetupParser(const std::string& fileName) : fileName_(fileName) {}

  TSetupRead Parse(std::string_view bytes);

 private:
  // The refusal's text for line (0: none).
  std::string Fault(std::size_t line, const std::string& what) const {
    return FormatText(Text(TCoreText::SetupFault), {fileName_, std::to_string(line), what});
  }
  // Builds the message from the inside out: what is wrong, then the key, then the file and line_.
  // Whoever calls it must have line_ on the line to blame.
  std::string KeyFault(std::string_view key, const std::string& what) const {
    return Fault(line_, FormatText(Text(TCoreText::SetupKeyFault), {Shown(key), what}));
  }
  std::string BadValue(std::string_view key, std::string_view value,
                       const std::string& allowed = {}) const {
    std::string what = FormatText(Text(TCoreText::SetupBadValue), {Shown(value)});
    if (!allowed.empty()) what += FormatText(Text(TCoreText::SetupAllowed), {allowed});
    return KeyFault(key, what);
  }
  std::string FirstLine(std::string_view line);
  std::string Line(std::string_view line);
  std::string Key(std::string_view key, std::string_view raw);
  std::string Value(std::string_view value);
  std::string Separator(const std::string& value);
  std::string Choice(const TChoice& c, std::string_view value, int& index);
  std::string Function(std::string_view key, const std::string& value);
  std::string Finish();

  // A reference, not a copy: the name given to the constructor must outlive the parser.
  const std::string& fileName_;
  TSetup setup_ = ShippedSetup();
  // Counted from 1; Parse raises it before it handles a line, and Finish sets it back to blame an
  // earlier one.
  std::size_t line_ = 0;
  // The line where a known key was first given, for the message about a repeated key. The
  // transparent std::less<> lets a string_view be looked up without building a string.
  std::map<std::string, std::size_t, std::less<>> given_;
  // The line of the key that chose the function, whichever of the three it was; 0 while there is
  // none.
  std::size_t functionLine_ = 0;
  std::string warning_;
};

std::string TSetupParser::FirstLine(std::string_view line) {
  const std::string magic = kSetupMagic;
  const std::string expected = magic + " " + std::to_string(kSetupVersion);
  const std::string_view t = Trim(line);
  // The size test comes before the index, so t[magic.size()] exists. As t is trimmed, a blank
  // after the magic also means that a version text follows and is not empty.
  if (t.substr(0, magic.size()) != magic || t.size() == magic.size() || !IsBlank(t[magic.size()]))
    return Fault(1, FormatText(Text(TCoreText::SetupExpected), {expected}));
  const std::string_view version = Trim(t.substr(magic.size()));
  int v = 0;
  for (const char c : version) {
    // The test on v runs before the next digit is added, so v stays at 999999 or less and cannot
    // overflow: 1234567 is refused at its seventh digit. A smaller number other than kSetupVersion
    // gets the version message below instead.
    if (c < '0' || c > '9' || v > 99999)
      return Fault(1, FormatText(Text(TCoreText::SetupExpected), {expected}));
    v = v * 10 + (c - '0');
  }
  if (v != kSetupVersion)
    return Fault(1, FormatText(Text(TCoreText::SetupVersion),
                               {Shown(version), std::to_string(kSetupVersion)}));
  return {};
}

// On a fault index keeps its old value, so the caller must look at the fault before using it.
std::string TSetupParser::Choice(const TChoice& c, std::string_view value, int& index) {
  const std::optional<int> i = PickChoice(c, value);
  if (!i) return BadValue(c.Key, value, AllowedNames(c));
  index = *i;
  return {};
}

std::string TSetupParser::Function(std::string_view key, const std::string& value) {
  if (functionLine_ != 0)
    return KeyFault(
        key, FormatText(Text(TCoreText::SetupFunctionGiven), {std::to_string(functionLine_)}));
  functionLine_ = line_;
  if (key == "function") {
    int k = -1;
    // At most two digits reach std::stoi, so it can neither throw nor overflow. Other texts, a
    // sign included, leave k at -1 and fail the range test; "07" is read as 7.
    if (!value.empty() && value.size() <= 2 &&
        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
      k = std::stoi(value);
    if (k < 0 || k >= genfunc::kGenFuncCount)
      return BadValue(key, value, "0.." + std::to_string(genfunc::kGenFuncCount - 1));
    setup_.Source = TFuncSource::Catalogue;
    setup_.FuncIndex = k;
    return {};
  }
  if (key == "formula") {
    genfunc::TFormulaError err;
    // Compiling here serves as a check, so a bad formula is refused with its line; the setup keeps
    // the text, not the compiled form.
    if (!genfunc::TFormula::Compile(value, err)) return KeyFault(key, FormulaErrorText(err));
    setup_.Source = TFuncSource::Formula;
    setup_.FormulaText = value;
    return {};
  }
  if (value.empty()) return KeyFault(key, Text(TCoreText::SetupNoFileName));
  setup_.Source = TFuncSource::Table;
  setup_.DataFile = value;
  // Kept because the data file is opened after the parse, when line_ is gone; SetupDataErrorText
  // shows it.
  setup_.DataLine = line_;
  return {};
}

// Adds one number per "value" line, in file order. The decimal sign is '.' here whatever the
// "separator" key says, as that key concerns the typed texts.
std::string TSetupParser::Value(std::string_view value) {
  Extended v = 0;
  if (!numtext::ReadDecimal(Trim(value), '.', v)) return BadValue("value", value);
  if (!setup_.DataValues) setup_.DataValues.emplace();
  setup_.DataValues->push_back(v);
  given_.emplace("value", line_);  // the first value's line stays
  return {};
}

std::string TSetupParser::Separator(const std::string& value) {
  // An empty or longer text becomes 0 and falls to the first test below. Blanks, control
  // characters, digits and bytes from 0x7F up are refused too, so "," passes and "5" does not.
  const auto c = value.size() == 1 ? static_cast<unsigned char>(value[0]) : 0;
  if (c <= 0x20 || c >= 0x7F || (c >= '0' && c <= '9'))
    return BadValue("separator", value, Text(TCoreText::SetupSeparatorAllowed));
  setup_.Separator = value[0];
  return {};
}

// The keys of texts and of choices: where each goes.
struct TTextKey {
  const char* Name;
  std::string TRunSettings::*Field;
};
constexpr TTextKey kTextKeys[] = {{"points", &TRunSettings::Points},
                                  {"xb", &TRunSettings::XB},
                                  {"xe", &TRunSettings::XE},
                                  {"parm", &TRunSettings::Parm}};
struct TChoiceKey {
  const TChoice* Choice;
  // Index i is the place of the name in its TChoice. Extension, summation and path cast it
  // straight to the enum, so the order of names in those tables must match the enumerators'
  // values; SetupText casts the other way.
  void (*Set)(TSetup& s, int index);
};
const TChoiceKey kChoiceKeys[] = {
    {&kMethod, [](TSetup& s, int i) { s.Run.MethodIndex = i; }},
    {&kCoeff, [](TSetup& s, int i) { s.Run.CoeffStyleIndex = i; }},
    {&kReport, [](TSetup& s, int i) { s.Run.ReportStyleIndex = i; }},
    {&kDegrees, [](TSetup& s, int i) { s.Run.OutDeg = i == 1; }},
    {&kExtension, [](TSetup& s, int i) { s.Run.Extension = static_cast<TDTF03::TExtension>(i); }},
    {&kSummation, [](TSetup& s, int i) { s.Run.Summation = static_cast<TSummation>(i); }},
    {&kPath, [](TSetup& s, int i) { s.Run.Evaluation = static_cast<TDTF03::TEvaluation>(i); }},
};

// Unquotes, then finds the setting the key belongs to. The order matters: "value" may repeat, so
// it is handled before the test for a key already given.
std::string TSetupParser::Key(std::string_view key, std::string_view raw) {
  std::string value;
  if (std::string fault = Unquote(raw, value); !fault.empty()) return KeyFault(key, fault);
  if (key == "value") return Value(value);
  if (const auto it = given_.find(key); it != given_.end())
    return KeyFault(key, FormatText(Text(TCoreText::SetupKeyGiven), {std::to_string(it->second)}));
  const auto known = [&] { given_.emplace(key, line_); };
  for (const TTextKey& t : kTextKeys) {
    if (key != t.Name) continue;
    known();
    setup_.Run.*t.Field = value;
    return {};
  }
  for (const TChoiceKey& c : kChoiceKeys) {
    if (key != c.Choice->Key) continue;
    known();
    int index = 0;
    std::string fault = Choice(*c.Choice, value, index);
    if (fault.empty()) c.Set(setup_, index);
    return fault;
  }
  if (key == "function" || key == "formula" || key == "data") {
    known();
    return Function(key, value);
  }
  // Giving the key sets Harmonics even when its text is empty, which differs from leaving the key
  // out.
  if (key == "harmonics") {
    known();
    setup_.Run.Harmonics = value;
    return {};
  }
  if (key == "separator") {
    known();
    return Separator(value);
  }
  // An unknown key is no fault: it adds to the warning and reading goes on. It is not put in
  // given_, so repeating it warns again instead of being refused.
  warning_ += FormatText(Text(TCoreText::SetupUnknownKey), {std::to_string(line_), Shown(key)});
  return {};
}

std::string TSetupParser::Line(std::string_view line) {
  if (!IsValidUtf8(line)) return Fault(line_, Text(TCoreText::SetupNotUtf8));
  const std::string_view t = Trim(line);
  // A '#' starts a comment only as the first character after blanks; in "xb = 1 # start" it
  // belongs to the value.
  if (t.empty() || t.front() == '#') return {};
  // The first '=' splits the line, so a value may contain more of them, and an '=' inside quotes
  // needs no escape.
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos)
    return Fault(line_, FormatText(Text(TCoreText::SetupExpectedKeyValue), {Shown(t)}));
  const std::string_view key = Trim(t.substr(0, eq));
  if (key.empty()) return Fault(line_, Text(TCoreText::SetupNoKey));
  return Key(key, Trim(t.substr(eq + 1)));
}

// These checks wait for the end because keys may come in any order: "value" lines may stand above
// the "data" line they belong to.
std::string TSetupParser::Finish() {
  if (setup_.DataValues && setup_.Source != TFuncSource::Table) {
    // The lookup cannot miss, since Value fills DataValues and given_ together. Setting line_
    // makes KeyFault name the first "value" line rather than the last line of the file.
    line_ = given_.find("value")->second;
    return KeyFault("value", Text(TCoreText::SetupValuesWithoutData));
  }
  if (setup_.DataValues && setup_.DataValues->size() < 2) {
    line_ = given_.find("value")->second;
    return KeyFault("value", kTableOnePointText);
  }
  return {};
}

TSetupRead TSetupParser::Parse(std::string_view bytes) {
  TSetupRead read;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);  // a byte-order mark
  std::string fault;
  // With <= an empty file still yields one empty line, which FirstLine refuses. A file ending in a
  // line feed yields a last empty line, which Line skips; end + 1 then passes the size and stops
  // the loop.
  for (std::size_t start = 0; fault.empty() && start <= bytes.size();) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    // Drops the carriage return of a CR LF ending, which Trim would leave in the value.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++line_;
    fault = line_ == 1 ? FirstLine(line) : Line(line);
    start = end + 1;
  }
  if (fault.empty()) fault = Finish();
  // Setup stays empty on a fault, and warnings gathered so far are dropped.
  if (!fault.empty()) {
    read.Error = std::move(fault);
    return read;
  }
  if (!warning_.empty())
    read.Warning = FormatText(Text(TCoreText::SetupWarning), {fileName_, warning_});
  read.Setup = std::move(setup_);
  return read;
}

}  // namespace

TSetup SetupOfRunSettings(const TRunSettings& run) {
  TSetup s;
  s.Run = run;
  // Because ShippedSetup is built here, a file without a "separator" key takes the separator in
  // use at reading time, not the '.' of the struct's default.
  s.Separator = numtext::DecimalSeparator();
  return s;
}

TSetup ShippedSetup() { return SetupOfRunSettings(ShippedRunSettings()); }

TSetupRead ParseSetup(std::string_view bytes, const std::string& fileName) {
  return TSetupParser(fileName).Parse(bytes);
}

TSetupRead ReadSetupFile(const std::string& fileName) {
  TSetupRead read;
  const std::string cannot = Text(TCoreText::SetupReadError) + fileName;
  std::FILE* f = std::fopen(fileName.c_str(), "rb");
  if (!f) {
    read.Error = cannot;
    return read;
  }
  std::string bytes;
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    // Tested before appending, so bytes stays within kSetupMaxBytes; a file of just that size is
    // accepted.
    if (bytes.size() + n > kSetupMaxBytes) {
      ok = false;
      break;
    }
    bytes.append(buffer, n);
    // A short read means the end or an error, and ferror tells which. When the size is a multiple
    // of the buffer, one more read returns 0 and ends here.
    if (n < sizeof buffer) {
      ok = std::ferror(f) == 0;
      break;
    }
  }
  std::fclose(f);
  if (!ok) {
    read.Error = cannot;
    return read;
  }
  return ParseSetup(bytes, fileName);
}

std::string SetupText(const TSetup& s) {
  std::string t = std::string(kSetupMagic) + " " + std::to_string(kSetupVersion) + "\n";
  // Added as it stands, so the text must bring its own '#' signs and final line feed, or Line
  // would take it for a key.
  t += Text(TCoreText::SetupFileComment);
  const auto put = [&t](const char* key, const std::string& value) {
    t.append(key).append(" = ").append(value).append("\n");
  };
  switch (s.Source) {
    case TFuncSource::Catalogue:
      // A setup without a function writes no function key; reading it back leaves FuncIndex at -1.
      if (s.FuncIndex >= 0) put("function", std::to_string(s.FuncIndex));
      break;
    case TFuncSource::Formula: put("formula", Quoted(s.FormulaText)); break;
    case TFuncSource::Table: put("data", Quoted(s.DataFile)); break;
  }
  put("points", Quoted(s.Run.Points));
  put("xb", Quoted(s.Run.XB));
  put("xe", Quoted(s.Run.XE));
  put("parm", Quoted(s.Run.Parm));
  put("separator", std::string(1, s.Separator));
  put("method", ChoiceName(kMethod, s.Run.MethodIndex));
  put("coeff", ChoiceName(kCoeff, s.Run.CoeffStyleIndex));
  put("report", ChoiceName(kReport, s.Run.ReportStyleIndex));
  put("degrees", s.Run.OutDeg ? "yes" : "no");
  put("extension", ChoiceName(kExtension, static_cast<int>(s.Run.Extension)));
  if (s.Run.Harmonics) put("harmonics", Quoted(*s.Run.Harmonics));
  put("summation", ChoiceName(kSummation, static_cast<int>(s.Run.Summation)));
  put("path", ChoiceName(kPath, static_cast<int>(s.Run.Evaluation)));
  // Values go out only with a data file, since Finish refuses them otherwise.
  if (s.Source == TFuncSource::Table && s.DataValues) {
    t += FormatText(Text(TCoreText::SetupValuesComment), {std::to_string(s.DataValues->size())});
    for (const Extended v : *s.DataValues) {
      t += "value = ";
      numtext::AppendRoundTrip(t, v);
      t += '\n';
    }
  }
  return t;
}

bool WriteSetupFile(const std::string& fileName, const TSetup& setup) {
  try {
    // SetupText builds the whole file in memory first, so running out of memory there is reported
    // like a failed write and the target is not touched.
    return WriteFileBytes(fileName, SetupText(setup));
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::string WithSetupExtension(const std::string& fileName) {
  const std::string ext = kSetupExtension;
  // The name must be longer than the ending: ".fas" alone has no stem and becomes ".fas.fas".
  if (fileName.size() > ext.size()) {
    std::string tail = fileName.substr(fileName.size() - ext.size());
    // Lowers A to Z in a copy of the tail, so "Run.FAS" is recognised and returned with its own
    // capitals.
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    // A '/' just before the ending means an empty stem again: "dir/.fas" becomes "dir/.fas.fas".
    if (tail == ext && fileName[fileName.size() - ext.size() - 1] != '/') return fileName;
  }
  return fileName + ext;
}

// With setup "/a/b/run.fas" the name "t.txt" gives "/a/b/t.txt". An empty or absolute name stays
// as it is, and so does a relative one when the setup's own name has no folder.
std::string SetupDataPath(const std::string& setupFile, const std::string& dataFile) {
  if (dataFile.empty() || dataFile.front() == '/') return dataFile;
  const std::size_t slash = setupFile.rfind('/');
  if (slash == std::string::npos) return dataFile;
  return setupFile.substr(0, slash + 1) + dataFile;
}

TDataTable SetupTable(const TSetup& setup) {
  TDataTable table;
  table.FileName = setup.DataFile;
  if (setup.DataValues) table.Y.assign(setup.DataValues->begin(), setup.DataValues->end());
  return table;
}

std::string SetupDataErrorText(const std::string& setupFile, const TSetup& setup,
                               const std::string& message) {
  return FormatText(Text(TCoreText::SetupFault),
                    {setupFile, std::to_string(setup.DataLine),
                     FormatText(Text(TCoreText::SetupKeyFault), {"data", message})});
}

// Turns "0,5" into "0.5" when the setup has ',' and '.' is in use. The formula, the file name and
// DataValues are not changed.
void AdaptSetupSeparator(TSetup& setup, char inUse) {
  if (setup.Separator == inUse) return;
  const auto adapt = [&](std::string& text) {
    std::replace(text.begin(), text.end(), setup.Separator, inUse);
  };
  for (std::string* text : {&setup.Run.Points, &setup.Run.XB, &setup.Run.XE, &setup.Run.Parm})
    adapt(*text);
  if (setup.Run.Harmonics) adapt(*setup.Run.Harmonics);
  // Keeps the separator true to the changed texts, so SetupText writes a matching pair and a
  // second call does nothing.
  setup.Separator = inUse;
}

}  // namespace fa::core
