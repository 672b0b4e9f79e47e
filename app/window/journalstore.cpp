#include "journalstore.h"

#include <algorithm>
#include <utility>
#include <cstring>
#include <stdexcept>

using namespace fa::base;

namespace {
// Text is kept in blocks of this size; a longer line gets a block of its own.
constexpr std::size_t kBlockBytes = std::size_t{1} << 22;

// Hands the text AddJournalRows makes, a block of whole lines at a time, on.
class TBlockJournal : public IJournal {
 public:
  explicit TBlockJournal(const std::function<void(std::string_view)>& block) : block_(block) {}
  void Clear() override {}
  void Add(std::string line) override {
    line += '\n';
    block_(line);
  }
  void AddLines(std::string_view text) override { block_(text); }

 private:
  const std::function<void(std::string_view)>& block_;
};
}  // namespace

void TJournalStore::Clear() {
  segments_.clear();
  segments_.shrink_to_fit();
  starts_.clear();
  starts_.shrink_to_fit();
  blocks_.clear();
  free_ = nullptr;
  room_ = 0;
  count_ = 0;
  longest_ = 0;
  scratch_.clear();
  scratch_.shrink_to_fit();
}

TJournalStore::TSpan TJournalStore::Keep(std::string_view s) {
  if (s.size() > UINT32_MAX) throw std::length_error("journal line too long");
  if (s.empty()) return {nullptr, 0};
  if (s.size() > room_) {
    const std::size_t size = std::max(kBlockBytes, s.size());
    blocks_.push_back(std::unique_ptr<char[]>(new char[size]));
    free_ = blocks_.back().get();
    room_ = size;
  }
  char* at = free_;
  std::memcpy(at, s.data(), s.size());
  free_ += s.size();
  room_ -= s.size();
  longest_ = std::max(longest_, s.size());
  return {at, static_cast<std::uint32_t>(s.size())};
}

std::size_t TJournalStore::SegmentOf(std::size_t i, std::size_t& local) const {
  const auto it = std::upper_bound(starts_.begin(), starts_.end(), i);
  const auto k = static_cast<std::size_t>(it - starts_.begin()) - 1;
  local = i - starts_[k];
  return k;
}

void TJournalStore::Reindex() {
  // Segments left empty by an edit go; neighbouring lines of text join.
  std::vector<TSegment> kept;
  kept.reserve(segments_.size());
  for (TSegment& g : segments_) {
    if (g.count == 0) continue;
    if (!g.rows && !kept.empty() && !kept.back().rows) {
      TSegment& last = kept.back();
      last.text.insert(last.text.end(), g.text.begin(), g.text.end());
      last.count += g.count;
      continue;
    }
    kept.push_back(std::move(g));
  }
  segments_ = std::move(kept);
  starts_.resize(segments_.size());
  std::size_t at = 0;
  for (std::size_t k = 0; k < segments_.size(); ++k) {
    starts_[k] = at;
    at += segments_[k].count;
  }
  count_ = at;
}

std::string_view TJournalStore::Line(std::size_t i) const {
  std::size_t local = 0;
  const TSegment& g = segments_[SegmentOf(i, local)];
  if (!g.rows) return {g.text[local].p, g.text[local].n};
  scratch_.clear();
  g.rows->Row(g.first + local, scratch_);
  return scratch_;
}

void TJournalStore::Append(std::string_view s) {
  if (segments_.empty() || segments_.back().rows) {
    // Room for the records first, so that text is kept only when they fit.
    segments_.reserve(segments_.size() + 1);
    starts_.reserve(starts_.size() + 1);
    TSegment g;
    g.text.reserve(64);
    g.text.push_back(Keep(s));
    g.count = 1;
    segments_.push_back(std::move(g));
    starts_.push_back(count_);
  } else {
    TSegment& g = segments_.back();
    if (g.text.size() == g.text.capacity()) g.text.reserve(2 * g.text.capacity());
    g.text.push_back(Keep(s));
    ++g.count;
  }
  ++count_;
}

void TJournalStore::AppendRows(std::shared_ptr<const IJournalRows> rows) {
  if (!rows || rows->Count() == 0) return;
  segments_.reserve(segments_.size() + 1);
  starts_.reserve(starts_.size() + 1);
  TSegment g;
  g.count = rows->Count();
  longest_ = std::max(longest_, rows->LongestBytes());
  g.rows = std::move(rows);
  segments_.push_back(std::move(g));
  starts_.push_back(count_);
  count_ += segments_.back().count;
}

std::size_t TJournalStore::Detach(std::size_t i, std::size_t& local) {
  std::size_t k = SegmentOf(i, local);
  TSegment& g = segments_[k];
  if (!g.rows) return k;
  std::string text;
  g.rows->Row(g.first + local, text);
  TSegment line;
  line.count = 1;
  line.text.push_back(Keep(text));
  TSegment after;
  after.rows = g.rows;
  after.first = g.first + local + 1;
  after.count = g.count - local - 1;
  g.count = local;
  const auto at = segments_.begin() + static_cast<std::ptrdiff_t>(k);
  segments_.insert(at + 1, {std::move(line), std::move(after)});
  Reindex();
  return SegmentOf(i, local);
}

void TJournalStore::Insert(std::size_t i, std::string_view s) {
  if (i >= count_) {
    Append(s);
    return;
  }
  std::size_t local = 0;
  const std::size_t k = Detach(i, local);
  TSegment& g = segments_[k];
  g.text.insert(g.text.begin() + static_cast<std::ptrdiff_t>(local), Keep(s));
  ++g.count;
  Reindex();
}

// An edited line's old text stays in its block until the store is cleared:
// edits by hand are few.
void TJournalStore::Replace(std::size_t i, std::string_view s) {
  std::size_t local = 0;
  const std::size_t k = Detach(i, local);
  segments_[k].text[local] = Keep(s);
}

void TJournalStore::Erase(std::size_t first, std::size_t count) {
  while (count > 0) {
    std::size_t local = 0;
    const std::size_t k = SegmentOf(first, local);
    TSegment& g = segments_[k];
    const std::size_t take = std::min(count, g.count - local);
    if (!g.rows) {
      const auto from = g.text.begin() + static_cast<std::ptrdiff_t>(local);
      g.text.erase(from, from + static_cast<std::ptrdiff_t>(take));
      g.count -= take;
    } else {
      TSegment after;
      after.rows = g.rows;
      after.first = g.first + local + take;
      after.count = g.count - local - take;
      g.count = local;
      segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::move(after));
    }
    count -= take;
    Reindex();
  }
}

void TJournalStore::Splice(TJournalStore&& other) {
  if (segments_.empty() && blocks_.empty()) {
    *this = std::exchange(other, TJournalStore());
    return;
  }
  for (TSegment& g : other.segments_) segments_.push_back(std::move(g));
  for (auto& b : other.blocks_) blocks_.push_back(std::move(b));
  longest_ = std::max(longest_, other.longest_);
  // The other store's partly used block now belongs here, but new text still
  // goes to this store's own free room.
  other.blocks_.clear();
  other.Clear();
  Reindex();
}

void TJournalStore::ForEachRowBlock(const TSegment& g,
                                    const std::function<void(std::string_view)>& block) const {
  TBlockJournal out(block);
  const IJournalRows& rows = *g.rows;
  const std::size_t first = g.first;
  AddJournalRows(out, g.count,
                 [&rows, first](std::size_t i, std::string& line) { rows.Row(first + i, line); });
}
