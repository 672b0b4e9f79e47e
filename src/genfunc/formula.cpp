#include "genfunc/formula.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "base/dialogs.h"
#include "base/fp.h"
#include "base/textfile.h"
#include "genfunc/genfunc.h"
#include "genfunc/texts.h"
#include "numtext/numtext.h"

namespace fa::genfunc {

using namespace fa::base;
using namespace fa::numtext;

std::string FormulaErrorText(const TFormulaError& e) {
  if (e.Position == 0) return e.What;
  return FormatText(Text(TGenFuncText::FormulaErrorAt), {std::to_string(e.Position), e.What});
}

namespace {

using Op = TFormula::Op;

constexpr Extended kPi = std::numbers::pi_v<Extended>;
constexpr Extended kE = std::numbers::e_v<Extended>;
// Deeper nesting of brackets, signs and powers is refused (the parser recurses).
constexpr int kMaxDepth = 400;

// A name or number quoted in a message is cut after this many characters.
constexpr std::size_t kQuoteChars = 60;

// What a name stands for.
struct TName {
  const char* lower;  // the name in lower case, UTF-8
  enum Kind { Variable, Parameter, Constant, Entry, Unary, Binary } kind;
  Op op;               // Unary, Binary: the instruction
  std::int32_t entry;  // Entry: the catalogue index
  Extended value;      // Constant
};

const TName kNames[] = {
    {"x", TName::Variable, Op::X, 0, 0},
    {"parm", TName::Parameter, Op::Parm, 0, 0},
    {"pi", TName::Constant, Op::Const, 0, kPi},
    {"e", TName::Constant, Op::Const, 0, kE},
    {Text(TGenFuncText::NameSquare), TName::Entry, Op::Entry, 0, 0},
    {Text(TGenFuncText::NameRoot), TName::Entry, Op::Entry, 1, 0},
    {"power", TName::Binary, Op::Power, 2, 0},
    {"exp", TName::Entry, Op::Entry, 3, 0},
    {"ln", TName::Entry, Op::Entry, 4, 0},
    {"log2", TName::Entry, Op::Entry, 5, 0},
    {"log10", TName::Entry, Op::Entry, 6, 0},
    // Entry 7, 20 * Log10(X), has no name of its own.
    {"degtorad", TName::Entry, Op::Entry, 8, 0},
    {"radtodeg", TName::Entry, Op::Entry, 9, 0},
    {"sin", TName::Entry, Op::Entry, 10, 0},
    {"arcsin", TName::Entry, Op::Entry, 11, 0},
    {"cos", TName::Entry, Op::Entry, 12, 0},
    {"arccos", TName::Entry, Op::Entry, 13, 0},
    {"tan", TName::Entry, Op::Entry, 14, 0},
    {"arctan", TName::Entry, Op::Entry, 15, 0},
    {"cotan", TName::Entry, Op::Entry, 16, 0},
    {"arccotan", TName::Entry, Op::Entry, 17, 0},
    {"sec", TName::Entry, Op::Entry, 18, 0},
    {"arcsec", TName::Entry, Op::Entry, 19, 0},
    {"sinh", TName::Entry, Op::Entry, 20, 0},
    {"arcsinh", TName::Entry, Op::Entry, 21, 0},
    {"cosh", TName::Entry, Op::Entry, 22, 0},
    {"arccosh", TName::Entry, Op::Entry, 23, 0},
    {"tanh", TName::Entry, Op::Entry, 24, 0},
    {"arctanh", TName::Entry, Op::Entry, 25, 0},
    {"cotanh", TName::Entry, Op::Entry, 26, 0},
    {"arccotanh", TName::Entry, Op::Entry, 27, 0},
    {"sech", TName::Entry, Op::Entry, 28, 0},
    {"arcsech", TName::Entry, Op::Entry, 29, 0},
    {"abs", TName::Unary, Op::Abs, 0, 0},
    {"sign", TName::Unary, Op::Sign, 0, 0},
    {"step", TName::Unary, Op::Step, 0, 0},
    {"floor", TName::Unary, Op::Floor, 0, 0},
    {"min", TName::Binary, Op::Min, 0, 0},
    {"max", TName::Binary, Op::Max, 0, 0},
};

// --- characters ---

// The text as code points; a byte that does not start a valid UTF-8 sequence
// counts as one character of its own.
std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + i;
    const std::size_t len = Utf8SequenceLength(p, s.size() - i);
    if (len == 0) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Indexed by sequence length: the mask keeps the payload bits of the lead byte, and each
    // following byte adds six more. For "Я" (D0 AF) the lead gives 0x10, and 0x10 << 6 | 0x2F is
    // 0x42F.
    constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = p[0] & kLeadBits[len];
    for (std::size_t j = 1; j < len; ++j) c = (c << 6) | (p[j] & 0x3Fu);
    out.push_back(c);
    i += len;
  }
  return out;
}

// The inverse of DecodeUtf8 for valid text. A byte that was decoded as 0xFFFD comes out as the
// three bytes EF BF BD, so the stored text stays valid UTF-8.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
// Besides Latin letters and '_' this takes the Cyrillic block 0x400 to 0x4FF. Any other letter
// becomes Tok::Other and is refused by the parser.
bool IsLetter(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0x400 && c <= 0x4FF);
}
bool IsBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0; }

// A name or number as typed (UTF-8) in «», its first kQuoteChars characters
// and "…" when it is longer.
std::string Quote(std::string text) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes (10xxxxxx) are not counted, so the cut falls on the first byte of the
    // 61st character and never inside a sequence. A text of exactly 60 characters stays whole.
    if ((static_cast<unsigned char>(text[i]) & 0xC0u) == 0x80u) continue;
    if (chars++ == kQuoteChars) {
      text.resize(i);
      text += "…";
      break;
    }
  }
  return "«" + text + "»";
}

// What a '.' or ',' that stands for the decimal separator in use is told.
std::string SeparatorInUseText(char sep) {
  std::string what = Text(TGenFuncText::SeparatorInUse);
  if (sep == ',') return what + Text(TGenFuncText::SeparatorComma);
  if (sep == '.') return what + Text(TGenFuncText::SeparatorPoint);
  return what + "«" + std::string(1, sep) + "»";
}

// Lower case of the Latin and the Russian letters.
char32_t Lower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  // The letters before "А" lie 0x50 from their lower case, not 0x20: "Ё" is 0x401 and "ё" is
  // 0x451.
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

// --- tokens ---

enum class Tok {
  End,
  Number,
  BadNumber,
  Name,
  Plus,
  Minus,
  Star,
  Slash,
  Caret,
  LParen,
  RParen,
  ArgSep,
  Other
};

struct TToken {
  Tok kind = Tok::End;
  int pos = 0;         // 1-based character position
  std::string text;    // Name, BadNumber: the text as typed
  std::string lower;   // Name: in lower case
  Extended value = 0;  // Number
  // A '.' or ',' next to digits that is not the decimal separator in use: a
  // number was most likely written with the other separator.
  bool foreignSeparator = false;
};

// An exponent at cs[i] ("E" [sign] digits) appended to num, when a digit
// follows; else nothing is taken.
void ScanExponent(const std::u32string& cs, std::size_t& i, std::string& num) {
  const std::size_t n = cs.size();
  std::size_t j = i + 1;
  if (j < n && (cs[j] == '+' || cs[j] == '-')) ++j;
  if (j < n && IsDigit(cs[j])) {
    while (i < j) num += static_cast<char>(cs[i++]);
    while (i < n && IsDigit(cs[i])) num += static_cast<char>(cs[i++]);
  }
}

// A number at cs[i]: [digits] [sep digits] [E [sign] digits], the exponent
// only when a digit follows. Leaves i past it.
void ScanNumber(const std::u32string& cs, char32_t sep, std::size_t& i, TToken& t) {
  const std::size_t n = cs.size();
  std::string num;
  while (i < n && IsDigit(cs[i])) num += static_cast<char>(cs[i++]);
  if (i < n && cs[i] == sep) {
    AppendUtf8(num, cs[i++]);
    while (i < n && IsDigit(cs[i])) num += static_cast<char>(cs[i++]);
  }
  if (i < n && (cs[i] == 'E' || cs[i] == 'e')) ScanExponent(cs, i, num);
  Extended v = 0;
  if (TextToFloat(num, v)) {
    t.kind = Tok::Number;
    t.value = v;
  } else {
    t.kind = Tok::BadNumber;
    t.text = std::move(num);
  }
}

// A name at cs[i]: a letter, then letters and digits. Leaves i past it.
void ScanName(const std::u32string& cs, std::size_t& i, TToken& t) {
  for (; i < cs.size() && (IsLetter(cs[i]) || IsDigit(cs[i])); ++i) {
    AppendUtf8(t.text, cs[i]);
    AppendUtf8(t.lower, Lower(cs[i]));
  }
  t.kind = Tok::Name;
}

Tok SymbolKind(char32_t c, char32_t sep) {
  switch (c) {
    case '+': return Tok::Plus;
    case '-': return Tok::Minus;
    case '*': return Tok::Star;
    case '/': return Tok::Slash;
    case '^': return Tok::Caret;
    case '(': return Tok::LParen;
    case ')': return Tok::RParen;
    case ';': return Tok::ArgSep;
    case ',': return sep == ',' ? Tok::Other : Tok::ArgSep;
    default: return Tok::Other;
  }
}

// A one-character token at cs[i]. Leaves i past it.
void ScanSymbol(const std::u32string& cs, char32_t sep, std::size_t& i, TToken& t) {
  const std::size_t n = cs.size();
  const char32_t c = cs[i++];
  t.kind = SymbolKind(c, sep);
  // c is at i - 1. A '.' has no meaning of its own, so one digit beside it
  // will do; a ',' between two arguments is common, so it needs digits on
  // both sides ("Sin(1,5)").
  const bool before = i >= 2 && IsDigit(cs[i - 2]);
  const bool after = i < n && IsDigit(cs[i]);
  if (c == '.' && sep != '.') t.foreignSeparator = before || after;
  if (c == ',' && sep != ',') t.foreignSeparator = before && after;
}

std::vector<TToken> Tokenize(const std::u32string& cs) {
  const char32_t sep = static_cast<unsigned char>(DecimalSeparator());
  std::vector<TToken> out;
  std::size_t i = 0;
  const std::size_t n = cs.size();
  while (true) {
    while (i < n && IsBlank(cs[i])) ++i;
    TToken t;
    t.pos = static_cast<int>(i) + 1;
    if (i >= n) {
      t.kind = Tok::End;
      out.push_back(std::move(t));
      return out;
    }
    const char32_t c = cs[i];
    if (IsDigit(c) || (c == sep && i + 1 < n && IsDigit(cs[i + 1])))
      ScanNumber(cs, sep, i, t);
    else if (IsLetter(c))
      ScanName(cs, i, t);
    else
      ScanSymbol(cs, sep, i, t);
    out.push_back(std::move(t));
  }
}

struct TParseFailure {
  TFormulaError error;
};

}  // namespace

// Recursive descent over the tokens, emitting postfix code.
class TFormulaParser {
 public:
  TFormulaParser(std::vector<TToken> tokens, TFormula& f) : toks_(std::move(tokens)), f_(f) {}

  void Parse() {
    Expr();
    if (Peek().kind != Tok::End) Fail(Text(TGenFuncText::ExpectOperator));
  }

 private:
  const TToken& Peek() const { return toks_[at_]; }
  // Stays on the End token once it is reached, so Peek always has a token to return. The reference
  // remains valid after the step because toks_ is not changed during parsing.
  const TToken& Next() { return toks_[at_ < toks_.size() - 1 ? at_++ : at_]; }

  // Fails at the next token; one that looks like the other decimal separator
  // is told which separator is in use instead.
  [[noreturn]] void Fail(const std::string& what) {
    Fail(Peek().pos, Peek().foreignSeparator ? SeparatorInUseText(DecimalSeparator()) : what);
  }
  [[noreturn]] static void Fail(int pos, const std::string& what) {
    throw TParseFailure{{pos, what}};
  }

  // Follows the stack height Run will have after this instruction: operands add one, two-operand
  // instructions take one off, and the rest replace the top. "1+2*3" becomes 1 2 3 * +, with a
  // peak of 3. An instruction added to Op with another effect on the stack needs its case here, or
  // Run may write past its storage.
  void Emit(Op op, std::int32_t entry = 0, Extended value = 0) {
    f_.code_.push_back({op, entry, value});
    switch (op) {
      case Op::Const:
      case Op::X:
      case Op::Parm: ++stack_; break;
      case Op::Add:
      case Op::Sub:
      case Op::Mul:
      case Op::Div:
      case Op::Power:
      case Op::Min:
      case Op::Max: --stack_; break;
      default: break;
    }
    if (stack_ > f_.maxStack_) f_.maxStack_ = stack_;
  }

  // Counts the nesting of the recursive rules.
  struct TDepth {
    explicit TDepth(TFormulaParser& p) : p_(p) {
      if (++p_.depth_ > kMaxDepth) p_.Fail(Text(TGenFuncText::TooDeep));
    }
    ~TDepth() { --p_.depth_; }
    TFormulaParser& p_;
  };

  void Expr() {
    TDepth d(*this);
    Term();
    // A loop rather than recursion makes equal operators group from the left: 8-3-2 is (8-3)-2 =
    // 3. Term does the same for '*' and '/'.
    while (Peek().kind == Tok::Plus || Peek().kind == Tok::Minus) {
      const Op op = Next().kind == Tok::Plus ? Op::Add : Op::Sub;
      Term();
      Emit(op);
    }
  }

  void Term() {
    Unary();
    while (Peek().kind == Tok::Star || Peek().kind == Tok::Slash) {
      const Op op = Next().kind == Tok::Star ? Op::Mul : Op::Div;
      Unary();
      Emit(op);
    }
  }

  // A sign binds more loosely than '^', since its operand is parsed by Unary and so includes the
  // power: -2^2 is -(2^2) = -4. Depth is counted here too because runs of signs recurse without
  // passing through Expr.
  void Unary() {
    TDepth d(*this);
    if (Peek().kind == Tok::Minus) {
      Next();
      Unary();
      Emit(Op::Neg);
      return;
    }
    if (Peek().kind == Tok::Plus) {
      Next();
      Unary();
      return;
    }
    Power();
  }

  void Power() {
    Primary();
    if (Peek().kind == Tok::Caret) {
      Next();
      // Taking the exponent through Unary allows a sign in it, as in 2^-1, and groups powers from
      // the right: 2^3^2 is 2^9 = 512.
      Unary();
      Emit(Op::Power);
    }
  }

  void Expect(Tok kind, const char* what) {
    if (Peek().kind != kind) Fail(what);
    Next();
  }

  void Primary() {
    const TToken& t = Peek();
    switch (t.kind) {
      case Tok::Number:
        Emit(Op::Const, 0, t.value);
        Next();
        return;
      case Tok::BadNumber: Fail(Text(TGenFuncText::NumberOutOfRange) + Quote(t.text));
      case Tok::LParen:
        Next();
        Expr();
        Expect(Tok::RParen, Text(TGenFuncText::ExpectRParen));
        return;
      case Tok::Name: break;
      default: Fail(Text(TGenFuncText::ExpectOperand));
    }
    const TName* name = nullptr;
    for (const TName& candidate : kNames)
      if (t.lower == candidate.lower) name = &candidate;
    if (!name) Fail(Text(TGenFuncText::UnknownName) + Quote(t.text));
    Next();
    switch (name->kind) {
      case TName::Variable:
      case TName::Parameter: Emit(name->op); return;
      case TName::Constant: Emit(Op::Const, 0, name->value); return;
      case TName::Entry:
      case TName::Unary:
        Expect(Tok::LParen, Text(TGenFuncText::ExpectLParen));
        Expr();
        Expect(Tok::RParen, Text(TGenFuncText::ExpectRParen));
        Emit(name->op, name->entry);
        return;
      case TName::Binary:
        Expect(Tok::LParen, Text(TGenFuncText::ExpectLParen));
        Expr();
        Expect(Tok::ArgSep, Text(TGenFuncText::ExpectArgSep));
        Expr();
        Expect(Tok::RParen, Text(TGenFuncText::ExpectRParen));
        Emit(name->op, name->entry);
        return;
    }
  }

  std::vector<TToken> toks_;
  std::size_t at_ = 0;
  TFormula& f_;
  std::size_t stack_ = 0;
  int depth_ = 0;
};

std::optional<TFormula> TFormula::Compile(std::string_view text, TFormulaError& err) {
  const std::u32string cs = DecodeUtf8(text);
  TFormula f;
  if (std::all_of(cs.begin(), cs.end(), IsBlank)) {
    err = {0, genfunc::Text(TGenFuncText::NoFormula)};
    return std::nullopt;
  }
  try {
    TFormulaParser(Tokenize(cs), f).Parse();
  } catch (const TParseFailure& failure) {
    err = failure.error;
    return std::nullopt;
  }
  // The text for display, without the blanks around it.
  std::size_t b = 0, e = cs.size();
  while (b < e && IsBlank(cs[b])) ++b;
  while (e > b && IsBlank(cs[e - 1])) --e;
  for (std::size_t i = b; i < e; ++i) AppendUtf8(f.text_, cs[i]);
  return f;
}

// Keeps the operands in st[0..sp-1], with no bounds checks: maxStack_, computed by Emit, is the
// guarantee. Up to 32 values live in the local array, which spares an allocation at each evaluated
// point.
Extended TFormula::Run(Extended x, Extended parm) const {
  constexpr std::size_t kLocal = 32;
  Extended local[kLocal];
  local[0] = 0;  // a compiled program is never empty; this keeps the compiler calm
  std::unique_ptr<Extended[]> heap;
  Extended* st = local;
  if (maxStack_ > kLocal) {
    heap = std::make_unique<Extended[]>(maxStack_);
    st = heap.get();
  }
  std::size_t sp = 0;
  for (const Instr& in : code_) {
    switch (in.op) {
      case Op::Const: st[sp++] = in.value; break;
      case Op::X: st[sp++] = x; break;
      case Op::Parm: st[sp++] = parm; break;
      case Op::Neg: st[sp - 1] = -st[sp - 1]; break;
      case Op::Add:
        --sp;
        st[sp - 1] = st[sp - 1] + st[sp];
        break;
      case Op::Sub:
        --sp;
        st[sp - 1] = st[sp - 1] - st[sp];
        break;
      case Op::Mul:
        --sp;
        st[sp - 1] = st[sp - 1] * st[sp];
        break;
      case Op::Div:
        --sp;
        st[sp - 1] = st[sp - 1] / st[sp];
        break;
      case Op::Power:
        --sp;
        // Here the second argument of the rule is the exponent from the stack, whereas for
        // Op::Entry it is the formula's Parm.
        st[sp - 1] = GenFuncRule(2, st[sp - 1], st[sp]);
        break;
      case Op::Entry: st[sp - 1] = GenFuncRule(in.entry, st[sp - 1], parm); break;
      case Op::Abs: st[sp - 1] = std::fabs(st[sp - 1]); break;
      case Op::Sign: {
        const Extended v = st[sp - 1];
        st[sp - 1] = v > 0 ? 1 : v < 0 ? -1 : 0;
        break;
      }
      // Zero counts as not negative, so Step(0) is 1, while Sign(0) is 0.
      case Op::Step: st[sp - 1] = st[sp - 1] < 0 ? 0 : 1; break;
      case Op::Floor: st[sp - 1] = std::floor(st[sp - 1]); break;
      case Op::Min:
        --sp;
        // Equal values leave the first operand in place, and so does a comparison with NaN, which
        // is false. Max behaves alike.
        if (st[sp] < st[sp - 1]) st[sp - 1] = st[sp];
        break;
      case Op::Max:
        --sp;
        if (st[sp] > st[sp - 1]) st[sp - 1] = st[sp];
        break;
    }
  }
  // A complete expression leaves exactly one value, so the result is at the bottom of the stack.
  return st[0];
}

// Run does not check its steps. The flags are cleared first so that older failures do not count,
// and since a raised flag stays up, the one check at the end covers the whole program, even where
// a later step turned a bad value into an ordinary one. The barriers keep the arithmetic between
// the clearing and the check.
Extended TFormula::Value(Extended x, Extended parm) const {
  FpClear();
  FpBarrier(x);
  FpBarrier(parm);
  Extended y = Run(x, parm);
  FpBarrier(y);
  FpCheck();
  return y;
}

bool EvalFormula(const TFormula& f, Extended& y, Extended x, Extended parm, IDialogs& dialogs) {
  try {
    y = f.Value(x, parm);
    return true;
  } catch (const EFloatError&) {
    dialogs.Raise(EvalFailureMessage(x));
    return false;
  }
}

}  // namespace fa::genfunc
