/*
 * Holds the journal's lines compactly and keeps the undo history of edits to them. A store is a
 * sequence of segments, each either spans of text in shared blocks or a range of rows whose text
 * is made on request; starts_ gives each segment's first line, and an edit must keep it, count_
 * and the segments in step. ReplaceLines puts new lines in place of a range and returns the old
 * ones as a store, which TJournalHistory keeps in a step. Undo and Redo exchange the step's lines
 * with the journal's, so one step serves both directions.
 */
#include "journalstore.h"

#include <algorithm>
#include <utility>
#include <cstring>
#include <functional>
#include <iterator>
#include <stdexcept>

using namespace fa::base;

namespace fa::window {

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

// The source is left empty, with free_ null and room_ 0; a leftover write position would let two
// stores write into the same block.
TJournalStore& TJournalStore::operator=(TJournalStore&& other) noexcept {
  if (this == &other) return *this;
  blocks_ = std::exchange(other.blocks_, {});
  free_ = std::exchange(other.free_, nullptr);
  room_ = std::exchange(other.room_, 0);
  segments_ = std::exchange(other.segments_, {});
  starts_ = std::exchange(other.starts_, {});
  count_ = std::exchange(other.count_, 0);
  longest_ = std::exchange(other.longest_, 0);
  scratch_ = std::exchange(other.scratch_, {});
  return *this;
}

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

// Copies s into the current block and returns its span. When it does not fit, the rest of that
// block is given up: with 100 bytes left, a 150-byte line opens a new 4 MiB block, and a 5 MiB
// line gets a block of exactly its size. Blocks never grow or move, so earlier spans stay valid.
TJournalStore::TSpan TJournalStore::Keep(std::string_view s) {
  if (s.size() > UINT32_MAX) throw std::length_error("journal line too long");
  if (s.empty()) return {nullptr, 0};
  if (s.size() > room_) {
    const std::size_t size = std::max(kBlockBytes, s.size());
    blocks_.push_back(std::shared_ptr<char[]>(new char[size]));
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

// For a row segment the view points into scratch_, so the next such call overwrites it; use or
// copy the text before that. The index is not checked.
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
  // An empty segment would share its start with the next one and confuse the search in SegmentOf.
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

// Takes over other's blocks without copying text, so that spans moved from it stay valid. Sorting
// does not disturb free_, which points into a block and not at a place in blocks_.
void TJournalStore::TakeBlocks(TJournalStore& other) {
  if (other.blocks_.empty()) return;
  blocks_.insert(blocks_.end(), std::make_move_iterator(other.blocks_.begin()),
                 std::make_move_iterator(other.blocks_.end()));
  other.blocks_.clear();
  // Lines taken out of this store and put back bring its own blocks along.
  std::sort(blocks_.begin(), blocks_.end(),
            [](const auto& a, const auto& b) { return std::less<>()(a.get(), b.get()); });
  blocks_.erase(std::unique(blocks_.begin(), blocks_.end()), blocks_.end());
}

std::size_t TJournalStore::SplitAt(std::size_t i) {
  if (i >= count_) return segments_.size();
  std::size_t local = 0;
  const std::size_t k = SegmentOf(i, local);
  if (local == 0) return k;
  TSegment after;
  TSegment& g = segments_[k];
  after.rows = g.rows;
  after.count = g.count - local;
  if (g.rows) {
    after.first = g.first + local;
  } else {
    after.text.assign(g.text.begin() + static_cast<std::ptrdiff_t>(local), g.text.end());
    g.text.resize(local);
  }
  g.count = local;
  segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::move(after));
  starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(k) + 1, i);
  return k + 1;
}

TJournalStore TJournalStore::ReplaceLines(std::size_t first, std::size_t count,
                                          TJournalStore&& lines) {
  if (first > count_ || count > count_ - first) throw std::out_of_range("journal lines");
  TJournalStore old;
  // The old lines share the blocks their spans point into but get no write position, so only this
  // store fills the free room.
  old.blocks_ = blocks_;
  old.longest_ = longest_;  // an upper bound, as it is here
  longest_ = std::max(longest_, lines.longest_);
  // As many lines of text for as many lines within one run of text (typing,
  // deleting within a line): the records change places.
  if (count > 0 && count == lines.count_ && lines.segments_.size() == 1 &&
      !lines.segments_.front().rows) {
    std::size_t local = 0;
    TSegment& g = segments_[SegmentOf(first, local)];
    if (!g.rows && count <= g.count - local) {
      TSegment replaced;
      replaced.count = count;
      const auto at = g.text.begin() + static_cast<std::ptrdiff_t>(local);
      replaced.text.assign(at, at + static_cast<std::ptrdiff_t>(count));
      // The line counts are equal, so starts_ and count_ stay right and Reindex, which walks all
      // segments, is not needed.
      std::copy(lines.segments_.front().text.begin(), lines.segments_.front().text.end(), at);
      old.segments_.push_back(std::move(replaced));
      old.starts_.push_back(0);
      old.count_ = count;
      TakeBlocks(lines);
      lines.Clear();
      return old;
    }
  }
  const std::size_t k0 = SplitAt(first);
  // The second split falls at or after the first, so k0 stays valid; in the reverse order k1 could
  // shift.
  const std::size_t k1 = SplitAt(first + count);
  const auto from = segments_.begin() + static_cast<std::ptrdiff_t>(k0);
  const auto to = segments_.begin() + static_cast<std::ptrdiff_t>(k1);
  old.segments_.assign(std::make_move_iterator(from), std::make_move_iterator(to));
  const auto at = segments_.erase(from, to);
  segments_.insert(at, std::make_move_iterator(lines.segments_.begin()),
                   std::make_move_iterator(lines.segments_.end()));
  TakeBlocks(lines);
  lines.Clear();
  Reindex();
  old.Reindex();
  return old;
}

TJournalStore TJournalStore::ReplaceLines(std::size_t first, std::size_t count,
                                          const std::vector<std::string>& lines) {
  TJournalStore fresh;
  if (!lines.empty()) {
    TSegment g;
    g.text.reserve(lines.size());
    for (const std::string& line : lines) {
      // If fresh kept the text itself, each typed character would allocate a 4 MiB block.
      g.text.push_back(Keep(line));  // in this store's blocks
      fresh.longest_ = std::max(fresh.longest_, line.size());
    }
    g.count = lines.size();
    fresh.segments_.push_back(std::move(g));
    fresh.starts_.push_back(0);
    fresh.count_ = lines.size();
  }
  return ReplaceLines(first, count, std::move(fresh));
}

std::uint64_t TJournalStore::HeldBytes() const {
  std::uint64_t bytes = 0;
  for (const TSegment& g : segments_) {
    if (g.rows) {
      bytes += std::uint64_t{g.count} * kKeptRowBytes;
    } else {
      for (const TSpan& span : g.text) bytes += span.n + sizeof(TSpan);
    }
  }
  return bytes;
}

void TJournalStore::ForEachRowBlock(const TSegment& g,
                                    const std::function<void(std::string_view)>& block) const {
  TBlockJournal out(block);
  const IJournalRows& rows = *g.rows;
  const std::size_t first = g.first;
  // AddJournalRows counts from 0, while a segment cut by SplitAt may begin at a later row; first
  // makes up the difference.
  AddJournalRows(out, g.count,
                 [&rows, first](std::size_t i, std::string& line) { rows.Row(first + i, line); });
}

// --- the undo history ---

void TJournalHistory::Record(TKind kind, std::size_t first, std::size_t count,
                             TJournalStore&& replaced, const TJournalSelection& before,
                             const TJournalSelection& after) {
  ++serial_;
  // The undone steps hold line positions that this new edit may have shifted, so they cannot be
  // redone.
  redo_.clear();
  if ((kind == TKind::Typing || kind == TKind::Deleting) && open_ && !undo_.empty()) {
    TStep& last = undo_.back();
    // Typing on in the same line, with the cursor where the last step left it, extends that step:
    // ten letters typed in a row are undone together.
    if (last.kind == kind && last.first == first && last.count == 1 && count == 1 &&
        replaced.Count() == 1 && last.after.cursor == before.cursor &&
        last.after.anchor == before.anchor) {
      last.after = after;  // the line as it was before the run stays in the step
      return;
    }
  }
  // The lines put in are the journal's until the step is undone: only one of
  // the two holds them at a time.
  const std::uint64_t bytes = replaced.HeldBytes();
  const bool large = kind == TKind::Whole || std::max(count, replaced.Count()) >= kLargeStepLines;
  undo_.push_back({kind, large, bytes, first, count, std::move(replaced), before, after});
  open_ = kind == TKind::Typing || kind == TKind::Deleting;
  Bound();
}

// Drops steps from the old end until the large ones fit both limits. Small steps older than a
// dropped one go too, since undoing them needs the journal as it was before the later step. Each
// round removes the oldest large step, so the loop ends.
void TJournalHistory::Bound() {
  while (undo_.size() > kMaxSteps) undo_.pop_front();
  for (;;) {
    std::size_t large = 0;
    std::uint64_t bytes = 0;
    std::size_t oldest = undo_.size();
    for (std::size_t i = 0; i < undo_.size(); ++i) {
      if (!undo_[i].large) continue;
      if (oldest == undo_.size()) oldest = i;
      ++large;
      if (i + 1 < undo_.size()) bytes += undo_[i].bytes;  // the newest step is always kept
    }
    if (large <= kMaxLargeSteps && bytes <= kLargeStepBytes) return;
    undo_.erase(undo_.begin(), undo_.begin() + static_cast<std::ptrdiff_t>(oldest) + 1);
  }
}

// Exchanges the step's lines with the journal's, so a second call reverses the first. After 2
// lines were replaced by 5, count is 5; undo puts the 2 back, keeps the 5 and sets count to 2, the
// number redo must take out.
void TJournalHistory::Swap(TStep& step, TJournalStore& journal) {
  if (step.kind == TKind::Whole) {
    std::swap(step.lines, journal);
    return;
  }
  // Read beforehand, because ReplaceLines empties the store it is given.
  const std::size_t count = step.lines.Count();
  step.lines = journal.ReplaceLines(step.first, step.count, std::move(step.lines));
  step.count = count;
}

// Gives back the selection from before the edit. With nothing to undo, the journal and serial_
// stay as they are and a default selection is returned.
TJournalSelection TJournalHistory::Undo(TJournalStore& journal) {
  if (undo_.empty()) return {};
  ++serial_;
  open_ = false;
  Swap(undo_.back(), journal);
  redo_.push_back(std::move(undo_.back()));
  undo_.pop_back();
  return redo_.back().before;
}

TJournalSelection TJournalHistory::Redo(TJournalStore& journal) {
  if (redo_.empty()) return {};
  ++serial_;
  open_ = false;
  Swap(redo_.back(), journal);
  undo_.push_back(std::move(redo_.back()));
  redo_.pop_back();
  return undo_.back().after;
}

}  // namespace fa::window
