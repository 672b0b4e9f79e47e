#include "core/datatable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "base/textfile.h"
#include "core/run.h"
#include "numtext/numtext.h"

namespace {

// A line is quoted in a message up to this many characters.
constexpr std::size_t kQuoteChars = 60;

// The whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& name, std::string& out) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string data;
  // A regular file is read into a block of its size; anything else (a pipe)
  // in growing pieces.
  std::size_t capacity = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : 1 << 16;
  data.resize(capacity);
  std::size_t used = 0;
  bool ok = true;
  while (true) {
    if (used == data.size()) data.resize(data.size() * 2);
    const ssize_t got = ::read(fd, data.data() + used, data.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (!ok) return false;
  data.resize(used);
  out.swap(data);
  return true;
}

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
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

// Calls f(lineNo, line) for every line that is neither empty nor a comment,
// the line without its line end and the blanks around it; stops when f
// returns false.
template <class F>
void ForEachLine(std::string_view text, F&& f) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // UTF-8 byte order mark
  std::size_t lineNo = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    ++lineNo;
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* lineEnd = nl ? nl : end;
    const char* b = p;
    const char* e = lineEnd;
    p = nl ? nl + 1 : end;
    while (b < e && IsBlank(*b)) ++b;
    while (e > b && IsBlank(e[-1])) --e;
    if (b == e || *b == '#') continue;
    if (!f(lineNo, std::string_view(b, static_cast<std::size_t>(e - b)))) return;
  }
}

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

std::string CountText(std::size_t n) { return n == 1 ? "ожидается 1 число " : "ожидается 2 числа "; }

// The line number of data row `row` (0-based), for the messages about X that
// are found once every row is read.
std::size_t LineOfRow(std::string_view text, char sep, std::size_t row) {
  std::size_t seen = 0, found = 0;
  bool first = true;
  ForEachLine(text, [&](std::size_t lineNo, std::string_view line) {
    const bool header = first && !HasNumber(line, sep);
    first = false;
    if (header) return true;
    if (seen++ == row) {
      found = lineNo;
      return false;
    }
    return true;
  });
  return found;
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

bool ParseDataTable(std::string_view bytes, const std::string& fileName, TDataTable& table,
                    std::string& message) {
  const char sep = DecimalSeparator();
  TD1ArrExt ys, xs;
  // Room for one row per line, so that a long file is not copied while it grows.
  const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
  ys.reserve(lines);
  std::size_t columns = 0;  // 0 until the first data row
  bool first = true;
  bool failed = false;
  TFields fields;
  ForEachLine(bytes, [&](std::size_t lineNo, std::string_view line) {
    Split(line, sep, fields);
    if (first) {
      first = false;
      if (!HasNumber(line, sep)) return true;  // the header
    }
    if (columns == 0) {
      if (fields.count == 2) xs.reserve(lines);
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
    if (columns == 2) {
      xs.push_back(v[0]);
      ys.push_back(v[1]);
    } else {
      ys.push_back(v[0]);
    }
    return true;
  });
  if (failed) return false;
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
    // X increases, and every step is within the tolerance of the mean step.
    for (std::size_t i = 1; i < xs.size(); ++i) {
      if (!(xs[i] > xs[i - 1])) {
        message = LineText(LineOfRow(bytes, sep, i), "X не возрастает");
        return false;
      }
    }
    const Extended h = (xs.back() - xs.front()) / static_cast<Extended>(xs.size() - 1);
    const Extended tol = kTableStepTolerance * h;
    for (std::size_t i = 1; i < xs.size(); ++i) {
      if (!(std::fabs((xs[i] - xs[i - 1]) - h) <= tol)) {
        message = LineText(LineOfRow(bytes, sep, i), "шаг по X не постоянен");
        return false;
      }
    }
  }

  table.FileName = fileName;
  table.Y.swap(ys);
  table.HasX = columns == 2;
  if (table.HasX) {
    table.Xb = xs.front();
    table.Xe = xs.back();
    table.XbText = FloatToShortest(table.Xb);
    table.XeText = FloatToShortest(table.Xe);
  } else {
    table.Xb = table.Xe = 0;
    table.XbText.clear();
    table.XeText.clear();
  }
  return true;
}

bool ReadDataTable(const std::string& fileName, TDataTable& table, std::string& message) {
  std::string bytes;
  if (!ReadWholeFile(fileName, bytes)) {
    message = kTableReadErrorText + fileName;
    return false;
  }
  return ParseDataTable(bytes, fileName, table, message);
}

std::string DataTableCaption(const TDataTable& table) {
  const std::string name = std::filesystem::path(table.FileName).filename().string();
  const std::size_t n = table.Y.size();
  return "Таблица: " + name + " (" + std::to_string(n) + " " + PointsWord(n) + ")";
}
