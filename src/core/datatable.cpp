#include "core/datatable.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "base/textfile.h"
#include "core/run.h"
#include "numtext/numtext.h"

namespace {

// A line is quoted in a message up to this many characters.
constexpr std::size_t kQuoteChars = 60;

// The file is read in pieces of this size (a line longer than that grows it).
constexpr std::size_t kReadChunk = std::size_t{1} << 22;
// Large pages of the kernel: 2 MiB on x86-64.
constexpr std::size_t kLargePage = std::size_t{1} << 21;

// Asks the kernel to back [p, p + bytes) with large pages where it can: a
// long table touches hundreds of megabytes, and a page fault per 4 KiB costs
// more than reading the numbers. Only a hint; nothing changes if refused.
void HintLargePages(void* p, std::size_t bytes) {
  const auto begin = (reinterpret_cast<std::uintptr_t>(p) + kLargePage - 1) & ~(kLargePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kLargePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80                   ? 1
                      : (b >= 0xC2 && b <= 0xDF) ? 2
                      : (b >= 0xE0 && b <= 0xEF) ? 3
                      : (b >= 0xF0 && b <= 0xF4) ? 4
                                                 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t j = 1; j < len; ++j)
      if ((static_cast<unsigned char>(s[i + j]) & 0xC0u) != 0x80u) return false;
    i += len;
  }
  return true;
}

// A line's text for a message: UTF-8 (a file in Windows-1251 is converted),
// cut after kQuoteChars characters.
std::string Quote(std::string_view line) {
  std::string text = IsValidUtf8(line) ? std::string(line) : Cp1251ToUtf8(line);
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0u) == 0x80u) continue;
    if (chars++ == kQuoteChars) {
      text.resize(i);
      text += "…";
      break;
    }
  }
  return "«" + text + "»";
}

std::string LineText(std::size_t lineNo, const std::string& what) {
  return "Строка " + std::to_string(lineNo) + ": " + what;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool IsFieldSeparator(char c, char sep) {
  return c == ' ' || c == '\t' || c == '\r' || c == ';' || (c == ',' && sep != ',');
}

// Hands the lines of a text that arrives in pieces to f(lineNo, line): only
// the lines that are neither empty nor a comment, each without its line end
// and the blanks around it. f returns false to stop.
template <class F>
class TLineSplitter {
 public:
  explicit TLineSplitter(F& f) : f_(f) {}

  // The next piece; false once f has asked to stop. A line cut at the end of
  // the piece waits in `carry` for the rest.
  bool Feed(std::string_view piece) {
    if (stopped_) return false;
    if (first_) {
      first_ = false;
      if (piece.substr(0, 3) == "\xEF\xBB\xBF") piece.remove_prefix(3);  // UTF-8 byte order mark
    }
    const char* p = piece.data();
    const char* const end = p + piece.size();
    while (p < end) {
      const char* nl =
          static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (!nl) {
        carry_.append(p, end);
        return true;
      }
      if (!carry_.empty()) {
        carry_.append(p, nl);
        const std::string line = std::move(carry_);
        carry_.clear();
        if (!Line(line)) return false;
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
  bool Line(std::string_view raw) {
    ++lineNo_;
    std::size_t b = 0, e = raw.size();
    while (b < e && IsBlank(raw[b])) ++b;
    while (e > b && IsBlank(raw[e - 1])) --e;
    if (b == e || raw[b] == '#') return true;
    if (!f_(lineNo_, raw.substr(b, e - b))) stopped_ = true;
    return !stopped_;
  }

  F& f_;
  std::string carry_;
  std::size_t lineNo_ = 0;
  bool first_ = true;
  bool stopped_ = false;
};

// The lines of bytes held in memory.
struct TBytesSource {
  std::string_view bytes;
  // An upper bound of the number of lines.
  std::size_t LineBound() const {
    return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
  }
  template <class F>
  bool ForEachLine(F&& f) const {
    TLineSplitter<F> split(f);
    split.Feed(bytes);
    split.Finish();
    return true;
  }
};

// The lines of a file, read in pieces. False when the file cannot be read.
struct TFileSource {
  std::string name;
  // An upper bound of the number of lines (a quick pass over the file, which
  // then sits in the page cache); 0 when unknown (not a regular file).
  std::size_t LineBound() const {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st {};
    std::size_t lines = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      std::unique_ptr<char[]> buf(new char[kReadChunk]);
      lines = 1;
      ssize_t got = 0;
      while ((got = ::read(fd, buf.get(), kReadChunk)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0)
          lines += static_cast<std::size_t>(std::count(buf.get(), buf.get() + got, '\n'));
      if (got < 0) lines = 0;
    }
    ::close(fd);
    return lines;
  }
  template <class F>
  bool ForEachLine(F&& f) const {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      ::close(fd);
      return false;
    }
    std::unique_ptr<char[]> buf(new char[kReadChunk]);
    TLineSplitter<F> split(f);
    bool ok = true;
    while (true) {
      const ssize_t got = ::read(fd, buf.get(), kReadChunk);
      if (got < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      if (got == 0 || !split.Feed(std::string_view(buf.get(), static_cast<std::size_t>(got))))
        break;
    }
    ::close(fd);
    if (ok) split.Finish();
    return ok;
  }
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

std::string CountText(std::size_t n) {
  return n == 1 ? "ожидается 1 число " : "ожидается 2 числа ";
}

// Russian plural of "точка" after n.
const char* PointsWord(std::size_t n) {
  const std::size_t mod100 = n % 100, mod10 = n % 10;
  if (mod100 >= 11 && mod100 <= 14) return "точек";
  if (mod10 == 1) return "точка";
  if (mod10 >= 2 && mod10 <= 4) return "точки";
  return "точек";
}

}  // namespace

namespace {

// The data rows of a source: the header skipped, one or two numbers a row,
// the same count in every row. Calls row(lineNo, v, columns) for every row
// until it returns false; false with message set at the first bad row.
template <class Source, class F>
bool ForEachRow(const Source& source, char sep, bool& read, std::string& message, F&& row) {
  std::size_t columns = 0;  // 0 until the first data row
  bool first = true;
  bool failed = false;
  TFields fields;
  read = source.ForEachLine([&](std::size_t lineNo, std::string_view line) {
    Split(line, sep, fields);
    if (first) {
      first = false;
      if (!HasNumber(line, sep)) return true;  // the header
    }
    if (columns == 0) {
      if (fields.count > 2) {
        message = LineText(lineNo, "ожидается 1 или 2 числа " + Quote(line));
        failed = true;
        return false;
      }
      columns = fields.count;
    } else if (fields.count != columns) {
      message = LineText(lineNo, CountText(columns) + Quote(line));
      failed = true;
      return false;
    }
    Extended v[2] = {0, 0};
    for (std::size_t i = 0; i < columns; ++i) {
      if (!ReadDecimal(fields.f[i], sep, v[i])) {
        message = LineText(lineNo, "не число " + Quote(line));
        failed = true;
        return false;
      }
    }
    return row(lineNo, v, columns);
  });
  return read && !failed;
}

// Reads the table from the lines of source. False with message set when the
// table is refused; readError is the message when the source cannot be read.
// X is not kept: increase is checked row by row, the steps against the mean
// step from their smallest and largest, and only a table that fails the
// latter is read once more to name the first line that is off.
template <class Source>
bool ParseTable(const Source& source, const std::string& readError, const std::string& fileName,
                TDataTable& table, std::string& message) {
  const char sep = DecimalSeparator();
  TD1ArrExt ys;
  if (const std::size_t bound = source.LineBound(); bound > 0) {
    ys.reserve(bound);
    HintLargePages(ys.data(), bound * sizeof(Extended));
  }
  std::size_t columns = 0;
  Extended xFirst = 0, xLast = 0, stepMin = 0, stepMax = 0;
  bool read = true;
  bool increasing = true;
  const bool rowsOk = ForEachRow(source, sep, read, message,
                                 [&](std::size_t lineNo, const Extended* v, std::size_t cols) {
                                   columns = cols;
                                   if (cols == 2) {
                                     if (ys.empty()) {
                                       xFirst = v[0];
                                     } else {
                                       if (!(v[0] > xLast)) {
                                         message = LineText(lineNo, "X не возрастает");
                                         increasing = false;
                                         return false;
                                       }
                                       const Extended step = v[0] - xLast;
                                       if (ys.size() == 1 || step < stepMin) stepMin = step;
                                       if (ys.size() == 1 || step > stepMax) stepMax = step;
                                     }
                                     xLast = v[0];
                                     ys.push_back(v[1]);
                                   } else {
                                     ys.push_back(v[0]);
                                   }
                                   return true;
                                 });
  if (!read) {
    message = readError;
    return false;
  }
  if (!rowsOk) return false;
  if (!increasing) return false;
  if (ys.empty()) {
    message = kTableNoNumbersText;
    return false;
  }
  if (ys.size() < 2) {
    message = kTableOnePointText;
    return false;
  }
  if (ys.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    message = kTooManyPointsText;
    return false;
  }

  if (columns == 2) {
    // Every step within the tolerance of the mean step.
    const Extended h = (xLast - xFirst) / static_cast<Extended>(ys.size() - 1);
    const Extended tol = kTableStepTolerance * h;
    auto off = [&](Extended step) { return !(std::fabs(step - h) <= tol); };
    if (off(stepMin) || off(stepMax)) {
      std::size_t badLine = 0;
      bool again = true;
      std::string unused;
      bool firstRow = true;
      Extended prev = 0;
      ForEachRow(source, sep, again, unused,
                 [&](std::size_t lineNo, const Extended* v, std::size_t) {
                   if (!firstRow && off(v[0] - prev)) {
                     badLine = lineNo;
                     return false;
                   }
                   firstRow = false;
                   prev = v[0];
                   return true;
                 });
      message = LineText(badLine, "шаг по X не постоянен");
      return false;
    }
  }

  table.Y.swap(ys);
  table.FileName = fileName;
  table.HasX = columns == 2;
  if (table.HasX) {
    table.Xb = xFirst;
    table.Xe = xLast;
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
                    std::string& message) {
  return ParseTable(TBytesSource{bytes}, std::string(), fileName, table, message);
}

bool ReadDataTable(const std::string& fileName, TDataTable& table, std::string& message) {
  return ParseTable(TFileSource{fileName}, kTableReadErrorText + fileName, fileName, table,
                    message);
}

std::string DataTableCaption(const TDataTable& table) {
  const std::string name = std::filesystem::path(table.FileName).filename().string();
  const std::size_t n = table.Y.size();
  return "Таблица: " + name + " (" + std::to_string(n) + " " + PointsWord(n) + ")";
}
