#include "core/datatable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>

#include "base/textfile.h"
#include "numtext/numtext.h"
#include "core/texts.h"

namespace fa::core {

using namespace fa::base;
using namespace fa::numtext;

namespace {

// A line is quoted in a message up to this many characters, as shown.
constexpr std::size_t kQuoteChars = 60;

// The file is read in pieces of this size (a line longer than that is kept
// whole in a buffer of its own).
constexpr std::size_t kReadChunk = std::size_t{1} << 22;

// The most values a table may have (the run counts its points in 32 bits).
constexpr std::size_t kMaxRows = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

// The memory check before an array grows.
class TMemoryCheck {
 public:
  explicit TMemoryCheck(const TMemoryRoom& room) : room_(room) {}
  // Whether `bytes` more fit in the room (always when the room is unknown).
  bool Fits(std::uint64_t bytes) const {
    if (!room_) return true;
    const std::uint64_t room = room_();
    return room == 0 || bytes <= room;
  }
  // Throws std::bad_alloc unless `bytes` more fit in the room.
  void Ensure(std::uint64_t bytes) const {
    if (!Fits(bytes)) throw std::bad_alloc();
  }

 private:
  const TMemoryRoom& room_;
};

// The flags of the caller's floating-point environment, put back as they were
// on leaving: the reader's own arithmetic (the difference of two far X may
// overflow, reading a number is inexact) is no failure of the caller's.
class TFpFlagsKept {
 public:
  TFpFlagsKept() { std::fegetexceptflag(&saved_, FE_ALL_EXCEPT); }
  ~TFpFlagsKept() { std::fesetexceptflag(&saved_, FE_ALL_EXCEPT); }
  TFpFlagsKept(const TFpFlagsKept&) = delete;
  TFpFlagsKept& operator=(const TFpFlagsKept&) = delete;

 private:
  std::fexcept_t saved_{};
};

// The length of the UTF-8 character that starts with byte b (valid text).
std::size_t Utf8Length(unsigned char b) { return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }

// How a control character is shown: \r, \n, \t, \0, or \xHH for the other C0
// controls and DEL. A backslash of the line is shown as it is, not doubled: a
// message only quotes, nobody reads the escapes back, and a path such as
// C:\data in a line stays readable.
std::string Escape(unsigned char c) {
  switch (c) {
    case '\r': return "\\r";
    case '\n': return "\\n";
    case '\t': return "\\t";
    case '\0': return "\\0";
    default: break;
  }
  static const char kHex[] = "0123456789ABCDEF";
  return std::string{'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A line's text for a message: UTF-8 (a file in Windows-1251 is converted),
// control characters escaped, at most kQuoteChars characters as shown (an
// escape counts as the characters it is written with and is never cut); a
// line cut short ends with "…". Only the head of a long line is looked at.
std::string Quote(std::string_view line) {
  std::string converted;
  std::string_view text = line;
  if (!IsValidUtf8(line)) {
    // A character a byte: one more than can be shown tells that it is cut.
    converted = Cp1251ToUtf8(line.substr(0, kQuoteChars + 1));
    text = converted;
  }
  std::string shown = "«";
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t len = std::min(Utf8Length(b), text.size() - i);
    const std::string unit = IsControl(b) ? Escape(b) : std::string(text.substr(i, len));
    const std::size_t width = IsControl(b) ? unit.size() : 1;
    if (chars + width > kQuoteChars) {
      shown += "…";
      break;
    }
    shown += unit;
    chars += width;
    i += len;
  }
  return shown + "»";
}

std::string LineText(std::size_t lineNo, const std::string& what) {
  return FormatText(Text(TCoreText::TableLine), {std::to_string(lineNo), what});
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool IsFieldSeparator(char c, char sep) {
  return c == ' ' || c == '\t' || c == '\r' || c == ';' || (c == ',' && sep != ',');
}

// Hands the lines of a text that arrives in pieces to f(lineNo, line): only
// the lines that are neither empty nor a comment, each without its line end
// and the blanks around it. f returns false to stop. A line cut at the end of
// a piece waits in a buffer for the rest; the buffer grows only as far as the
// memory check allows (a stream with no line end, such as /dev/zero, is one
// line that never ends).
template <class F>
class TLineSplitter {
 public:
  TLineSplitter(F& f, const TMemoryCheck& memory) : f_(f), memory_(memory) {}

  // The next piece; false once f has asked to stop.
  bool Feed(std::string_view piece) {
    if (stopped_) return false;
    const char* p = piece.data();
    const char* const end = p + piece.size();
    while (p < end) {
      const char* nl =
          static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (!nl) {
        Carry(p, end);
        return true;
      }
      if (!carry_.empty()) {
        Carry(p, nl);
        const bool more = Line(carry_);
        carry_.clear();
        if (!more) return false;
      } else if (!Line(std::string_view(p, static_cast<std::size_t>(nl - p)))) {
        return false;
      }
      p = nl + 1;
    }
    return true;
  }
  // The last line when the text does not end with a line end.
  void Finish() {
    if (!stopped_ && !carry_.empty()) Line(carry_);
  }

 private:
  void Carry(const char* b, const char* e) {
    const auto n = static_cast<std::size_t>(e - b);
    if (carry_.size() + n > carry_.capacity()) {
      const std::size_t want = std::max(2 * carry_.capacity(), carry_.size() + n);
      memory_.Ensure(want);
      carry_.reserve(want);
    }
    carry_.append(b, n);
  }

  bool Line(std::string_view raw) {
    if (++lineNo_ == 1 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);  // UTF-8 BOM
    std::size_t b = 0, e = raw.size();
    while (b < e && IsBlank(raw[b])) ++b;
    while (e > b && IsBlank(raw[e - 1])) --e;
    if (b == e || raw[b] == '#') return true;
    if (!f_(lineNo_, raw.substr(b, e - b))) stopped_ = true;
    return !stopped_;
  }

  F& f_;
  const TMemoryCheck& memory_;
  std::string carry_;
  std::size_t lineNo_ = 0;
  bool stopped_ = false;
};

// The bytes of a file held in memory.
class TBytesSource {
 public:
  explicit TBytesSource(std::string_view bytes) : bytes_(bytes) {}
  // An upper bound of the number of lines.
  std::size_t LineBound() const {
    return static_cast<std::size_t>(std::count(bytes_.begin(), bytes_.end(), '\n')) + 1;
  }
  // Hands the bytes to feed(piece); false when they cannot be read.
  template <class Feed>
  bool Read(Feed&& feed) {
    feed(bytes_);
    return true;
  }

 private:
  std::string_view bytes_;
};

// An open file, read once from its start. A regular file is read by position
// (pread), so that it can be counted first without a second open; a pipe, a
// FIFO or a device is read as its bytes come, only once.
class TFileSource {
 public:
  TFileSource(int fd, bool regular) : fd_(fd), regular_(regular), buf_(new char[kReadChunk]) {}

  // A regular file: an upper bound of the number of lines (a quick pass, after
  // which the file sits in the page cache). 0 when not known.
  std::size_t LineBound() {
    if (!regular_) return 0;
    std::size_t lines = 1;
    const bool read = Read([&](std::string_view piece) {
      lines += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
      return true;
    });
    return read ? lines : 0;
  }
  // Hands the file's bytes to feed(piece) until it returns false or the file
  // ends; false when the file cannot be read.
  template <class Feed>
  bool Read(Feed&& feed) {
    off_t pos = 0;
    while (true) {
      const ssize_t got = regular_ ? ::pread(fd_, buf_.get(), kReadChunk, pos)
                                   : ::read(fd_, buf_.get(), kReadChunk);
      if (got < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (got == 0) return true;
      pos += got;
      if (!feed(std::string_view(buf_.get(), static_cast<std::size_t>(got)))) return true;
    }
  }

 private:
  int fd_;
  bool regular_;
  std::unique_ptr<char[]> buf_;
};

class TFd {
 public:
  explicit TFd(int fd) : fd_(fd) {}
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The fields of a line; at most `max` are kept, count says how many there are.
struct TFields {
  static constexpr std::size_t kMax = 3;
  std::string_view f[kMax];
  std::size_t count = 0;
};

void Split(std::string_view line, char sep, TFields& out) {
  out.count = 0;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (true) {
    while (i < n && IsFieldSeparator(line[i], sep)) ++i;
    if (i >= n) return;
    const std::size_t start = i;
    while (i < n && !IsFieldSeparator(line[i], sep)) ++i;
    if (out.count < TFields::kMax) out.f[out.count] = line.substr(start, i - start);
    ++out.count;
  }
}

// Whether any field of the line is a number (a header has none).
bool HasNumber(std::string_view line, char sep) {
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n) {
    while (i < n && IsFieldSeparator(line[i], sep)) ++i;
    const std::size_t start = i;
    while (i < n && !IsFieldSeparator(line[i], sep)) ++i;
    Extended v = 0;
    if (i > start && ReadDecimal(line.substr(start, i - start), sep, v)) return true;
  }
  return false;
}

// A field that would be numbers were the comma between fields (as NumPy and
// pandas write them): the comma is the decimal separator in use.
bool CommaSeparatedNumbers(std::string_view field, char sep) {
  if (sep != ',' || field.find(',') == std::string_view::npos) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = std::min(field.find(',', start), field.size());
    Extended v = 0;
    if (!ReadDecimal(field.substr(start, comma - start), sep, v)) return false;
    if (comma == field.size()) return true;
    start = comma + 1;
  }
}

std::string CountText(std::size_t n) {
  return Text(n == 1 ? TCoreText::ExpectOneNumber : TCoreText::ExpectTwoNumbers);
}

// The Russian plural of "point" after n.
const char* PointsWord(std::size_t n) {
  const std::size_t mod100 = n % 100, mod10 = n % 10;
  if (mod100 >= 11 && mod100 <= 14) return Text(TCoreText::PointsMany);
  if (mod10 == 1) return Text(TCoreText::PointsOne);
  if (mod10 >= 2 && mod10 <= 4) return Text(TCoreText::PointsFew);
  return Text(TCoreText::PointsMany);
}

// How far a step may lie from a step h of X around max|X| = m.
Extended StepTolerance(Extended h, Extended m) {
  return kTableStepTolerance * h + kTableXRounding * m +
         4 * std::numeric_limits<Extended>::denorm_min();
}

// Builds the table from its lines in one pass: the header skipped, one or two
// numbers a row, the same count in every row; Y kept, X checked as it comes.
// The steps of X are compared with their mean only at the end, so the pass
// keeps the smallest and the largest step and, to name a line, the first one
// whose step departs from the first step (else the one farthest from it).
class TTableBuilder {
 public:
  TTableBuilder(char sep, const TMemoryCheck& memory, TD1ArrExt& ys)
      : sep_(sep), memory_(memory), ys_(ys) {}

  // One line (neither empty nor a comment); false with message set to stop.
  bool Line(std::size_t lineNo, std::string_view line, std::string& message) {
    Split(line, sep_, fields_);
    if (first_) {
      first_ = false;
      if (!HasNumber(line, sep_)) return true;  // the header
    }
    if (columns_ == 0) {
      if (fields_.count == 0 || fields_.count > 2) {
        message = LineText(lineNo, Text(TCoreText::ExpectOneOrTwoNumbers) + Quote(line));
        return false;
      }
      columns_ = fields_.count;
    } else if (fields_.count != columns_) {
      message = LineText(lineNo, CountText(columns_) + Quote(line));
      return false;
    }
    Extended v[2] = {0, 0};
    for (std::size_t i = 0; i < columns_; ++i) {
      if (!ReadDecimal(fields_.f[i], sep_, v[i])) {
        message = LineText(lineNo, Text(TCoreText::NotANumberField) + Quote(line));
        if (CommaSeparatedNumbers(fields_.f[i], sep_))
          message += Text(TCoreText::CommaSeparatorHint);
        return false;
      }
    }
    if (columns_ == 2 && !X(lineNo, v[0], message)) return false;
    if (ys_.size() == kMaxRows) {
      message = kTooManyPointsText;
      return false;
    }
    GrowForOne();
    ys_.push_back(v[columns_ - 1]);
    return true;
  }

  // After the last line: the checks of the whole table.
  bool Finish(std::string& message) const {
    if (ys_.empty()) {
      message = kTableNoNumbersText;
      return false;
    }
    if (ys_.size() < 2) {
      message = kTableOnePointText;
      return false;
    }
    if (columns_ == 2) {
      const Extended h = (xLast_ - xFirst_) / static_cast<Extended>(ys_.size() - 1);
      const Extended tol = StepTolerance(h, std::max(std::fabs(xFirst_), std::fabs(xLast_)));
      if (!(std::fabs(stepMin_ - h) <= tol) || !(std::fabs(stepMax_ - h) <= tol)) {
        const std::size_t line = departLine_ ? departLine_ : farLine_ ? farLine_ : firstStepLine_;
        message = LineText(line, Text(TCoreText::StepNotConstant));
        return false;
      }
    }
    return true;
  }

  bool HasX() const { return columns_ == 2; }
  Extended XFirst() const { return xFirst_; }
  Extended XLast() const { return xLast_; }

 private:
  bool X(std::size_t lineNo, Extended x, std::string& message) {
    if (ys_.empty()) {
      xFirst_ = xLast_ = x;
      return true;
    }
    if (!(x > xLast_)) {
      message = LineText(lineNo, Text(TCoreText::XNotIncreasing));
      return false;
    }
    // Xe - Xb must be a number for the grid.
    if (std::isinf(x - xFirst_)) {
      message = LineText(lineNo, Text(TCoreText::XOutOfRange));
      return false;
    }
    const Extended step = x - xLast_;
    xLast_ = x;
    if (ys_.size() == 1) {
      firstStep_ = stepMin_ = stepMax_ = step;
      firstStepLine_ = lineNo;
      return true;
    }
    stepMin_ = std::min(stepMin_, step);
    stepMax_ = std::max(stepMax_, step);
    const Extended off = std::fabs(step - firstStep_);
    if (departLine_ == 0 &&
        off > StepTolerance(firstStep_, std::max(std::fabs(xFirst_), std::fabs(x))))
      departLine_ = lineNo;
    if (off > farOff_) {
      farOff_ = off;
      farLine_ = lineNo;
    }
    return true;
  }

  // Room for one more value: a full array grows to twice its size, or by a
  // quarter when twice does not fit the memory left.
  void GrowForOne() {
    if (ys_.size() < ys_.capacity()) return;
    const std::size_t cap = ys_.capacity();
    std::size_t want = std::max<std::size_t>(2 * cap, 1024);
    if (!memory_.Fits(want * sizeof(Extended))) {
      want = cap + std::max<std::size_t>(cap / 4, 1024);
      memory_.Ensure(want * sizeof(Extended));
    }
    ys_.reserve(want);
  }

  const char sep_;
  const TMemoryCheck& memory_;
  TD1ArrExt& ys_;
  TFields fields_;
  bool first_ = true;
  std::size_t columns_ = 0;  // 0 until the first data row
  Extended xFirst_ = 0, xLast_ = 0;
  Extended firstStep_ = 0, stepMin_ = 0, stepMax_ = 0, farOff_ = 0;
  std::size_t firstStepLine_ = 0, departLine_ = 0, farLine_ = 0;
};

// Reads the table from source. False with message set when the table is
// refused; readError is the message when the source cannot be read.
template <class Source>
bool ParseTable(Source& source, const TMemoryRoom& room, const std::string& readError,
                const std::string& fileName, TDataTable& table, std::string& message) {
  const TFpFlagsKept flags;
  const TMemoryCheck memory(room);
  TD1ArrExt ys;
  if (const std::size_t bound = std::min(source.LineBound(), kMaxRows + 1); bound > 0) {
    memory.Ensure(std::uint64_t{bound} * sizeof(Extended));
    ys.reserve(bound);
  }
  TTableBuilder builder(DecimalSeparator(), memory, ys);
  std::string refusal;
  auto line = [&](std::size_t lineNo, std::string_view text) {
    return builder.Line(lineNo, text, refusal);
  };
  TLineSplitter<decltype(line)> split(line, memory);
  if (!source.Read([&](std::string_view piece) { return split.Feed(piece); })) {
    message = readError;
    return false;
  }
  split.Finish();
  if (!refusal.empty() || !builder.Finish(refusal)) {
    message = refusal;
    return false;
  }

  table.Y.swap(ys);
  table.FileName = fileName;
  table.HasX = builder.HasX();
  if (table.HasX) {
    table.Xb = builder.XFirst();
    table.Xe = builder.XLast();
    table.XbText = FloatToShortest(table.Xb);
    table.XeText = FloatToShortest(table.Xe);
  } else {
    table.Xb = table.Xe = 0;
    table.XbText.clear();
    table.XeText.clear();
  }
  return true;
}

}  // namespace

bool ParseDataTable(std::string_view bytes, const std::string& fileName, TDataTable& table,
                    std::string& message, const TMemoryRoom& room) {
  TBytesSource source(bytes);
  return ParseTable(source, room, std::string(), fileName, table, message);
}

bool ReadDataTable(const std::string& fileName, TDataTable& table, std::string& message,
                   const TMemoryRoom& room) {
  const std::string readError = kTableReadErrorText + fileName;
  // Opened once: a FIFO has no second writer to open it for.
  const TFd fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) {
    message = readError;
    return false;
  }
  TFileSource source(fd.get(), S_ISREG(st.st_mode));
  return ParseTable(source, room, readError, fileName, table, message);
}

std::string DataTableCaption(const TDataTable& table) {
  const std::string name = std::filesystem::path(table.FileName).filename().string();
  const std::size_t n = table.Y.size();
  return FormatText(Text(TCoreText::TableCaption), {name, std::to_string(n), PointsWord(n)});
}

}  // namespace fa::core
