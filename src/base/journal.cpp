#include "base/journal.h"

#include <algorithm>

#include "base/parallel.h"

namespace fa::base {

namespace {
// Rows per block of a table.
constexpr std::size_t kRowsPerBlock = 4096;
// A row of a table costs about as much as three sines (its two to four numbers).
constexpr std::uint64_t kRowCost = 3;
// The line of the processor's data cache.
constexpr std::size_t kCacheLine = 64;
}  // namespace

void IJournal::AddLines(std::string_view text) {
  // A final line break adds no empty line, but a doubled one in the middle does: "a\n\nb\n" gives
  // a, an empty line and b.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      Add(std::string(text));
      return;
    }
    Add(std::string(text.substr(0, end)));
    text.remove_prefix(end + 1);
  }
}

void IJournal::AddRows(const IJournalRows& rows) {
  AddJournalRows(*this, rows.Count(),
                 [&rows](std::size_t i, std::string& line) { rows.Row(i, line); });
}

void MakeRowBlocks(std::size_t count, const std::function<void(std::size_t, std::string&)>& row,
                   const std::function<void(std::string_view)>& take) {
  if (count == 0) return;
  const std::size_t blocks = (count + kRowsPerBlock - 1) / kRowsPerBlock;
  const unsigned threads =
      blocks > 1 ? WorkerCount(static_cast<std::uint64_t>(count) * kRowCost) : 1;
  // Each slot's text on a cache line of its own: threads filling
  // neighbouring texts at once would otherwise contend for the line that
  // holds their sizes.
  struct alignas(kCacheLine) TSlot {
    std::string text;
  };
  std::vector<TSlot> slots(threads > 1 ? 4 * static_cast<std::size_t>(threads) : 1);
  RunOrdered(
      threads, blocks, slots.size(),
      [&](std::size_t slot, std::size_t b) {
        std::string& text = slots[slot].text;
        text.clear();
        const std::size_t end = std::min(count, (b + 1) * kRowsPerBlock);
        for (std::size_t i = b * kRowsPerBlock; i < end; ++i) row(i, text);
      },
      [&](std::size_t slot, std::size_t) { take(slots[slot].text); });
}

void AddJournalRows(IJournal& journal, std::size_t count,
                    const std::function<void(std::size_t, std::string&)>& row) {
  MakeRowBlocks(
      count,
      [&row](std::size_t i, std::string& text) {
        row(i, text);
        text += '\n';
      },
      [&journal](std::string_view text) { journal.AddLines(text); });
}

std::string& TRecordedJournal::Lines() {
  // Consecutive lines share one entry; a Clear or a table in between starts a new one, which keeps
  // the order for Replay.
  if (entries_.empty() || entries_.back().kind != TEntry::Kind::Lines)
    entries_.push_back({TEntry::Kind::Lines, {}, nullptr});
  return entries_.back().lines;
}

void TRecordedJournal::Clear() { entries_.push_back({TEntry::Kind::Clear, {}, nullptr}); }

void TRecordedJournal::Add(std::string line) {
  std::string& lines = Lines();
  lines += line;
  lines += '\n';
}

void TRecordedJournal::AddLines(std::string_view text) {
  if (!text.empty()) Lines() += text;
}

void TRecordedJournal::AddRows(const IJournalRows& rows) {
  // Keep runs before the entry is added, so a keeping that throws leaves the entries as they were.
  entries_.push_back({TEntry::Kind::Rows, {}, keepNow_ ? rows.Keep(progress_) : rows.Share()});
}

void TRecordedJournal::Insert(std::size_t at, std::string lines) {
  at = std::min(at, entries_.size());
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at),
                  TEntry{TEntry::Kind::Lines, std::move(lines), nullptr});
}

void TRecordedJournal::KeepRows() {
  for (TEntry& e : entries_)
    if (e.kind == TEntry::Kind::Rows) e.rows = e.rows->Keep();
}

void TRecordedJournal::Replay(IJournal& journal, std::size_t from, std::size_t to) const {
  Replay(journal, from, to, nullptr);
}

namespace {

// Rows that report their text being made: a step of kStepRows rows at the
// first of each run of them.
class TReportedRows final : public IJournalRows {
 public:
  TReportedRows(const IJournalRows& rows, TProgress& progress) : rows_(rows), progress_(progress) {}
  std::size_t Count() const override { return rows_.Count(); }
  void Row(std::size_t i, std::string& line) const override {
    if (i % kStepRows == 0) progress_.Step(std::min(kStepRows, rows_.Count() - i));
    rows_.Row(i, line);
  }
  std::shared_ptr<const IJournalRows> Keep(TProgress* progress) const override {
    return rows_.Keep(progress);
  }
  std::shared_ptr<const IJournalRows> Share() const override { return rows_.Share(); }
  std::size_t LongestBytes() const override { return rows_.LongestBytes(); }

 private:
  static constexpr std::size_t kStepRows = 4096;
  const IJournalRows& rows_;
  TProgress& progress_;
};

}  // namespace

void TRecordedJournal::Replay(IJournal& journal, std::size_t from, std::size_t to,
                              TProgress* progress) const {
  to = std::min(to, entries_.size());
  // What comes before the last emptying of the range is emptied with it:
  // those tables are not made at all.
  for (std::size_t i = to; i > from; --i)
    if (entries_[i - 1].kind == TEntry::Kind::Clear) {
      from = i - 1;
      break;
    }
  for (std::size_t i = from; i < to; ++i) {
    const TEntry& e = entries_[i];
    switch (e.kind) {
      case TEntry::Kind::Clear: journal.Clear(); break;
      case TEntry::Kind::Lines: journal.AddLines(e.lines); break;
      case TEntry::Kind::Rows:
        if (progress)
          journal.AddRows(TReportedRows(*e.rows, *progress));
        else
          journal.AddRows(*e.rows);
        break;
    }
  }
}

}  // namespace fa::base
