#include "core/reports.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/bigmem.h"
#include "base/fp.h"
#include "base/parallel.h"
#include "numtext/numtext.h"
#include "core/texts.h"

namespace fa::core {

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::dtf;

// Extended reals kept in the 10 bytes of their format (the value without the
// padding of its 16-byte object), several to a row.
class TPackedValues {
 public:
  static constexpr std::size_t kBytes = 10;
  TPackedValues(std::size_t rows, std::size_t columns)
      : columns_(columns), bytes_(rows * columns * kBytes) {}
  void Set(std::size_t row, std::size_t column, Extended v) {
    std::memcpy(&bytes_[(row * columns_ + column) * kBytes], &v, kBytes);
  }
  Extended Get(std::size_t row, std::size_t column) const {
    Extended v = 0;
    std::memcpy(&v, &bytes_[(row * columns_ + column) * kBytes], kBytes);
    return v;
  }
  // Whether the value kept there is v, bit for bit.
  bool Holds(std::size_t row, std::size_t column, Extended v) const {
    return std::memcmp(&bytes_[(row * columns_ + column) * kBytes], &v, kBytes) == 0;
  }

 private:
  std::size_t columns_;
  std::vector<unsigned char, TBigAllocator<unsigned char>> bytes_;
};
static_assert(sizeof(Extended) >= TPackedValues::kBytes);

namespace {

// Digits of the integer part of |v| as a fixed text shows it (one more in
// case rounding carries), for an upper bound on a row's length.
std::size_t IntegerDigits(Extended v) {
  v = std::fabs(v);
  if (!(v >= 10)) return 2;
  return static_cast<std::size_t>(std::log10(v)) + 2;
}

// An upper bound on the texts of a column in a fixed format. Finite values
// below 10^18 are written with their integer digits (the largest |value|
// gives their count), larger ones in the exponent form of at most 18
// significant digits (26 characters at most); infinities and not-a-number
// have short texts that the field's width covers.
struct TColumnBound {
  Extended maxAbs = 0;
  void Add(Extended v) {
    if (std::isfinite(v)) maxAbs = std::max(maxAbs, std::fabs(v));
  }
  void Merge(const TColumnBound& other) { maxAbs = std::max(maxAbs, other.maxAbs); }
  std::size_t Fixed(int width, int precision) const {
    const std::size_t digits = 1 + std::min<std::size_t>(IntegerDigits(maxAbs), 19) + 1 +
                               static_cast<std::size_t>(precision);
    return std::max(
        {static_cast<std::size_t>(width), digits, maxAbs >= 1e17L ? std::size_t{26} : 0});
  }
};

std::size_t IndexBound(int width, std::size_t count) {
  return std::max<std::size_t>(static_cast<std::size_t>(width), std::to_string(count).size() + 1);
}

// Rows kept at a time: the keeping of a large table is spread over the
// cores in blocks of rows, and a stopped run ends it at the next block.
constexpr std::size_t kKeepRows = 65536;
// A row costs about as much to keep as a sine.
// Each block is reported as its rows done (none with `counted` false: a
// pass that takes the place of another already counted).
template <class Body>
void InRowBlocks(std::size_t count, TProgress* progress, const Body& body, bool counted = true) {
  const std::size_t blocks = (count + kKeepRows - 1) / kKeepRows;
  RunIndexed(WorkerCount(count), blocks, 1, [&](std::size_t b) {
    const std::size_t begin = b * kKeepRows;
    const std::size_t end = std::min(count, begin + kKeepRows);
    ProgressStep(progress, counted ? end - begin : 0);
    body(b, begin, end);
  });
}

// Column bounds gathered block by block (one set of `columns` per block) and
// merged.
class TBlockBounds {
 public:
  TBlockBounds(std::size_t count, std::size_t columns)
      : columns_(columns), bounds_((count + kKeepRows - 1) / kKeepRows * columns) {}
  TColumnBound* Of(std::size_t block) { return &bounds_[block * columns_]; }
  TColumnBound Merged(std::size_t column) const {
    TColumnBound all;
    for (std::size_t i = column; i < bounds_.size(); i += columns_) all.Merge(bounds_[i]);
    return all;
  }

 private:
  std::size_t columns_;
  std::vector<TColumnBound> bounds_;
};

// The points (Xi, Yi) packed.
std::shared_ptr<const TPackedValues> PackPoints(const TGraphPoint* points, std::size_t count,
                                                TProgress* progress, bool counted = true) {
  auto packed = std::make_shared<TPackedValues>(count, 2);
  InRowBlocks(
      count, progress,
      [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
          packed->Set(i, 0, points[i].X);
          packed->Set(i, 1, points[i].Y);
        }
      },
      counted);
  return packed;
}

// The packed points of the first count points: those kept, when they hold the
// same values bit for bit; else packed afresh (and kept, with a keeper).
std::shared_ptr<const TPackedValues> KeptPoints(const TKeptFuncPoints* keeper,
                                                const TGraphPoint* points, std::size_t count,
                                                TProgress* progress) {
  return keeper ? keeper->Get(points, count, progress) : PackPoints(points, count, progress);
}

// A row's text is made in a buffer of its own and appended whole: each
// number is written in place (TNumberFormat::PutFloat), the fields then
// copied once.
template <std::size_t Fields>
class TRowText {
 public:
  template <std::size_t N>
  void Put(const char (&literal)[N]) {
    std::memcpy(end_, literal, N - 1);
    end_ += N - 1;
  }
  void Put(const TNumberFormat& format, Extended v) { end_ = format.PutFloat(end_, v); }
  void PutIndex(const TNumberFormat& format, std::size_t i) {
    end_ = format.PutInt(end_, static_cast<long long>(i));
  }
  void AppendTo(std::string& line) const {
    line.append(buf_, static_cast<std::size_t>(end_ - buf_));
  }

 private:
  // Each field and the separator after it fit in the room of one number.
  char buf_[Fields * TNumberFormat::kRoom];
  char* end_ = buf_;
};

// The function table: i, Xi, Yi.
struct TFuncRowFormat {
  TNumberFormat index{"%3d"}, value{"%24.16f"};
  void Row(std::string& line, std::size_t i, Extended x, Extended y) const {
    TRowText<3> row;
    row.PutIndex(index, i);
    row.Put("   ");
    row.Put(value, x);
    row.Put("   ");
    row.Put(value, y);
    row.AppendTo(line);
  }
};

class TFuncRowsKept : public IJournalRows, public std::enable_shared_from_this<TFuncRowsKept> {
 public:
  TFuncRowsKept(const TFuncRowFormat& format, const TGraphPoint* tab, std::size_t count,
                const TKeptFuncPoints* keeper, TProgress* progress)
      : format_(format), points_(KeptPoints(keeper, tab, count, progress)), count_(count) {
    TBlockBounds bounds(count, 2);
    InRowBlocks(count, progress, [&](std::size_t b, std::size_t begin, std::size_t end) {
      TColumnBound* bound = bounds.Of(b);
      for (std::size_t i = begin; i < end; ++i) {
        bound[0].Add(tab[i].X);
        bound[1].Add(tab[i].Y);
      }
    });
    longest_ =
        IndexBound(3, count_) + 6 + bounds.Merged(0).Fixed(24, 16) + bounds.Merged(1).Fixed(24, 16);
  }
  std::size_t Count() const override { return count_; }
  void Row(std::size_t i, std::string& line) const override {
    format_.Row(line, i, points_->Get(i, 0), points_->Get(i, 1));
  }
  std::shared_ptr<const IJournalRows> Keep(TProgress* = nullptr) const override {
    return shared_from_this();
  }
  std::size_t LongestBytes() const override { return longest_; }

 private:
  TFuncRowFormat format_;
  std::shared_ptr<const TPackedValues> points_;
  std::size_t count_;
  std::size_t longest_ = 0;
};

// The rows read the points in place: they are valid while those neither
// change nor go.
class TFuncRows : public IJournalRows {
 public:
  TFuncRows(const TD1ArrT& tab, const TKeptFuncPoints* keeper)
      : tab_(tab.data()),
        count_(tab.size()),
        keeper_(keeper ? *keeper : TKeptFuncPoints()),
        kept_(keeper != nullptr) {}
  std::size_t Count() const override { return count_; }
  void Row(std::size_t i, std::string& line) const override {
    format_.Row(line, i, tab_[i].X, tab_[i].Y);
  }
  std::shared_ptr<const IJournalRows> Keep(TProgress* progress = nullptr) const override {
    return std::make_shared<const TFuncRowsKept>(format_, tab_, count_, kept_ ? &keeper_ : nullptr,
                                                 progress);
  }
  std::shared_ptr<const IJournalRows> Share() const override {
    return std::make_shared<const TFuncRows>(*this);
  }
  std::size_t LongestBytes() const override { return Keep()->LongestBytes(); }

 private:
  TFuncRowFormat format_;
  const TGraphPoint* tab_;
  std::size_t count_;
  TKeptFuncPoints keeper_;
  bool kept_;
};

// The approximation table: i, Xi, Yi, DTF-Yi, AbsError (the series minus the
// function).
struct TApproxRowFormat {
  TNumberFormat index{"%4d"}, shortValue{"%12.6f"}, error{"%22.16f"};
  void Row(std::string& line, std::size_t i, Extended x, Extended y, Extended s) const {
    TRowText<5> row;
    row.PutIndex(index, i);
    row.Put("   ");
    row.Put(shortValue, x);
    row.Put("   ");
    row.Put(shortValue, y);
    row.Put("   ");
    row.Put(shortValue, s);
    row.Put("   ");
    row.Put(error, s - y);
    row.AppendTo(line);
  }
};

class TApproxRowsKept : public IJournalRows, public std::enable_shared_from_this<TApproxRowsKept> {
 public:
  TApproxRowsKept(const TApproxRowFormat& format, const TGraphPoint* funcTab,
                  const TGraphPoint* approxTab, std::size_t count, const TKeptFuncPoints* keeper,
                  TProgress* progress)
      : format_(format),
        points_(KeptPoints(keeper, funcTab, count, progress)),
        series_(count, 1),
        count_(count) {
    TBlockBounds bounds(count, 4);
    InRowBlocks(count, progress, [&](std::size_t b, std::size_t begin, std::size_t end) {
      TColumnBound* bound = bounds.Of(b);
      for (std::size_t i = begin; i < end; ++i) {
        const Extended x = funcTab[i].X, y = funcTab[i].Y, s = approxTab[i].Y;
        series_.Set(i, 0, s);
        bound[0].Add(x);
        bound[1].Add(y);
        bound[2].Add(s);
        bound[3].Add(s - y);
      }
    });
    longest_ = IndexBound(4, count_) + 12 + bounds.Merged(0).Fixed(12, 6) +
               bounds.Merged(1).Fixed(12, 6) + bounds.Merged(2).Fixed(12, 6) +
               bounds.Merged(3).Fixed(22, 16);
  }
  std::size_t Count() const override { return count_; }
  void Row(std::size_t i, std::string& line) const override {
    format_.Row(line, i, points_->Get(i, 0), points_->Get(i, 1), series_.Get(i, 0));
  }
  std::shared_ptr<const IJournalRows> Keep(TProgress* = nullptr) const override {
    return shared_from_this();
  }
  std::size_t LongestBytes() const override { return longest_; }

 private:
  TApproxRowFormat format_;
  std::shared_ptr<const TPackedValues> points_;
  TPackedValues series_;
  std::size_t count_;
  std::size_t longest_ = 0;
};

class TApproxRows : public IJournalRows {
 public:
  TApproxRows(const TD1ArrT& funcTab, const TGraphArr& approxTab, std::size_t count,
              const TKeptFuncPoints* keeper)
      : funcTab_(funcTab.data()),
        approxTab_(approxTab.data()),
        count_(count),
        keeper_(keeper ? *keeper : TKeptFuncPoints()),
        kept_(keeper != nullptr) {}
  std::size_t Count() const override { return count_; }
  void Row(std::size_t i, std::string& line) const override {
    format_.Row(line, i, funcTab_[i].X, funcTab_[i].Y, approxTab_[i].Y);
  }
  std::shared_ptr<const IJournalRows> Keep(TProgress* progress = nullptr) const override {
    return std::make_shared<const TApproxRowsKept>(format_, funcTab_, approxTab_, count_,
                                                   kept_ ? &keeper_ : nullptr, progress);
  }
  std::shared_ptr<const IJournalRows> Share() const override {
    return std::make_shared<const TApproxRows>(*this);
  }
  std::size_t LongestBytes() const override { return Keep()->LongestBytes(); }

 private:
  TApproxRowFormat format_;
  const TGraphPoint* funcTab_;
  const TGraphPoint* approxTab_;
  std::size_t count_;
  TKeptFuncPoints keeper_;
  bool kept_;
};

// The coefficient table: n, Cn, Pn (style 0) or n, An, Bn (style 1); any
// other style gives empty lines.
struct TCoeffRowFormat {
  explicit TCoeffRowFormat(int form) : style(form), index(form == 0 ? "%4d" : "%3d") {}
  bool Values() const { return style == 0 || style == 1; }
  void Row(std::string& line, std::size_t n, Extended a, Extended b) const {
    TRowText<3> row;
    row.PutIndex(index, n);
    row.Put("  ");
    row.Put(value, a);
    row.Put("   ");
    row.Put(value, b);
    row.AppendTo(line);
  }
  int style;
  TNumberFormat index, value{"%22.16f"};
};

class TCoeffRowsKept : public IJournalRows, public std::enable_shared_from_this<TCoeffRowsKept> {
 public:
  TCoeffRowsKept(const TCoeffRowFormat& format, const TDTF03& dtf, std::size_t count,
                 TProgress* progress)
      : format_(format), values_(format.Values() ? count : 0, 2), count_(count) {
    if (!format_.Values()) return;
    TBlockBounds bounds(count, 2);
    InRowBlocks(count, progress, [&](std::size_t block, std::size_t begin, std::size_t end) {
      TColumnBound* bound = bounds.Of(block);
      for (std::size_t n = begin; n < end; ++n) {
        const TDTF03::TCoeffRow row = dtf.Coefficients(static_cast<std::int32_t>(n));
        const Extended a = format_.style == 0 ? row.C : row.A;
        const Extended b = format_.style == 0 ? row.P : row.B;
        values_.Set(n, 0, a);
        values_.Set(n, 1, b);
        bound[0].Add(a);
        bound[1].Add(b);
      }
    });
    longest_ =
        IndexBound(4, count_) + 5 + bounds.Merged(0).Fixed(22, 16) + bounds.Merged(1).Fixed(22, 16);
  }
  std::size_t Count() const override { return count_; }
  void Row(std::size_t n, std::string& line) const override {
    if (format_.Values()) format_.Row(line, n, values_.Get(n, 0), values_.Get(n, 1));
  }
  std::shared_ptr<const IJournalRows> Keep(TProgress* = nullptr) const override {
    return shared_from_this();
  }
  std::size_t LongestBytes() const override { return longest_; }

 private:
  TCoeffRowFormat format_;
  TPackedValues values_;
  std::size_t count_;
  std::size_t longest_ = 0;
};

class TCoeffRows : public IJournalRows {
 public:
  TCoeffRows(const TDTF03& dtf, int style, std::size_t count)
      : format_(style), dtf_(dtf), count_(count) {}
  std::size_t Count() const override { return count_; }
  void Row(std::size_t n, std::string& line) const override {
    if (!format_.Values()) return;
    const TDTF03::TCoeffRow row = dtf_.Coefficients(static_cast<std::int32_t>(n));
    format_.Row(line, n, format_.style == 0 ? row.C : row.A, format_.style == 0 ? row.P : row.B);
  }
  std::shared_ptr<const IJournalRows> Keep(TProgress* progress = nullptr) const override {
    return std::make_shared<const TCoeffRowsKept>(format_, dtf_, count_, progress);
  }
  std::shared_ptr<const IJournalRows> Share() const override {
    return std::make_shared<const TCoeffRows>(*this);
  }
  std::size_t LongestBytes() const override { return Keep()->LongestBytes(); }

 private:
  TCoeffRowFormat format_;
  const TDTF03& dtf_;
  std::size_t count_;
};

}  // namespace

std::string FuncTableHeading(TDTF03::TExtension extension) {
  std::string line = Text(TCoreText::FuncTableHeading);
  switch (extension) {
    case TDTF03::TExtension::Periodic: break;
    case TDTF03::TExtension::Even: line += Text(TCoreText::ExtensionEven); break;
    case TDTF03::TExtension::Odd: line += Text(TCoreText::ExtensionOdd); break;
  }
  return line + " ===";
}

void ReportFuncTable(const TD1ArrT& funcTab, IJournal& journal, Extended xb, Extended xe,
                     const TKeptFuncPoints* keeper, TDTF03::TExtension extension) {
  if (funcTab.empty()) {
    journal.Add(Text(TCoreText::NoPolynomial));
    return;
  }
  const std::size_t n = funcTab.size();
  // One point has no step; it is written as 0 rather than dividing by zero.
  const Extended step = n > 1 ? (xe - xb) / static_cast<Extended>(n - 1) : Extended(0);
  journal.Add(FuncTableHeading(extension));
  journal.Add(FormatText(Text(TCoreText::FuncTableStep), {FloatToGeneral(step)}));
  journal.Add(Text(TCoreText::FuncTableIndex));
  journal.Add(Text(TCoreText::FuncTableColumns));
  journal.Add("");
  journal.AddRows(TFuncRows(funcTab, keeper));
}

void ReportCoeffTable(const TDTF03* dtf, int style, IJournal& journal) {
  if (!dtf || dtf->NHarm < 0) return;
  journal.Add("");
  journal.Add(Text(TCoreText::CoeffTableHeading));
  journal.Add(Text(TCoreText::CoeffTableIndex));
  journal.Add(style == 0   ? Text(TCoreText::CoeffColumnsCnPn)
              : style == 1 ? Text(TCoreText::CoeffColumnsAnBn)
                           : "");
  journal.Add("");
  journal.AddRows(TCoeffRows(*dtf, style, static_cast<std::size_t>(dtf->NHarm) + 1));
}

std::vector<std::string> ErrorStatisticsLines(const TErrorStatistics& st) {
  return {
      "",
      FormatText(Text(TCoreText::StatMaxIndex), {FormatInt("%d", static_cast<long long>(st.IMax))}),
      FormatText(Text(TCoreText::StatMax), {FloatToGeneral(st.EMax)}),
      FormatText(Text(TCoreText::StatMean), {FloatToGeneral(st.EMean)}),
      FormatText(Text(TCoreText::StatSpread), {FloatToGeneral(st.Spread)}),
      FormatText(Text(TCoreText::StatRelative), {FloatToGeneral(st.ERel)}),
  };
}

std::optional<TErrorStatistics> ReportApproxTable(const TD1ArrT& funcTab,
                                                  const TGraphArr& approxTab, IJournal& journal,
                                                  const TKeptFuncPoints* keeper,
                                                  TProgress* progress) {
  if (funcTab.empty() || approxTab.empty()) return std::nullopt;
  const std::size_t n = funcTab.size() < approxTab.size() ? funcTab.size() : approxTab.size();
  journal.Add("");
  journal.Add(Text(TCoreText::ApproxTableHeading));
  journal.Add(Text(TCoreText::ApproxTableIndex));
  journal.Add(Text(TCoreText::ApproxTableColumns));
  journal.Add("");

  // A failure while the errors are walked ends the table after the line of
  // the point before the one that failed; one after the walk (of the last
  // steps) after the last line. It is thrown then.
  const TGraphPoint* func = funcTab.data();
  const TGraphPoint* approx = approxTab.data();
  TErrorStatistics st;
  std::exception_ptr failure;
  std::size_t rows = n;
  try {
    st = ErrorStatistics(
        n, [func](std::size_t i) { return func[i].Y; },
        [func, approx](std::size_t i) { return approx[i].Y - func[i].Y; }, progress, &rows,
        /*rms=*/false);
  } catch (const EFloatError&) {
    failure = std::current_exception();
  }
  journal.AddRows(TApproxRows(funcTab, approxTab, rows, keeper));
  if (failure) std::rethrow_exception(failure);
  for (const std::string& line : ErrorStatisticsLines(st)) journal.Add(line);
  return st;
}

// The keeper's state, shared by its copies (the rows that hold one).
struct TKeptFuncPoints::TShared {
  std::mutex mutex;
  std::weak_ptr<const TPackedValues> points;
  std::size_t count = 0;
};

TKeptFuncPoints::TKeptFuncPoints() : shared_(std::make_shared<TShared>()) {}

std::shared_ptr<const TPackedValues> TKeptFuncPoints::Get(const TGraphPoint* points,
                                                          std::size_t count,
                                                          TProgress* progress) const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  if (auto kept = shared_->points.lock(); kept && shared_->count >= count) {
    std::atomic<bool> same{true};
    InRowBlocks(count, progress, [&](std::size_t, std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end && same.load(std::memory_order_relaxed); ++i)
        if (!kept->Holds(i, 0, points[i].X) || !kept->Holds(i, 1, points[i].Y)) same.store(false);
    });
    if (same.load()) return kept;
    // The comparison counted as the pass over the points.
    auto fresh = PackPoints(points, count, progress, false);
    shared_->points = fresh;
    shared_->count = count;
    return fresh;
  }
  auto fresh = PackPoints(points, count, progress);
  shared_->points = fresh;
  shared_->count = count;
  return fresh;
}

}  // namespace fa::core
