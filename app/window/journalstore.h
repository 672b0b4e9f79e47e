// The journal's lines held compactly. Lines of text are kept in large blocks
// of memory with one small record per line; the rows of a large table are
// kept as the table's own values (IJournalRows) and their text is made only
// when a line is wanted, so a journal of millions of lines costs little more
// than the numbers it shows and is filled, moved and cleared quickly. A line
// of a table that is edited becomes a line of text. Plain C++: a run fills
// one on its worker thread and the view takes it over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/journal.h"

using namespace fa::base;

class TJournalStore : public IJournal {
 public:
  TJournalStore() = default;
  TJournalStore(TJournalStore&&) noexcept = default;
  TJournalStore& operator=(TJournalStore&&) noexcept = default;

  // IJournal: empties, appends one line (UTF-8), or appends a table's rows.
  void Clear() override;
  void Add(std::string line) override { Append(line); }
  void AddRows(const IJournalRows& rows) override { AppendRows(rows.Keep()); }
  // What the store keeps for a line of a run's tables: their values, not
  // their text.
  std::uint64_t HeldLineBytes() const override { return kKeptRowBytes; }

  std::size_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  // The text of line i; valid until the next call of Line or of a change.
  std::string_view Line(std::size_t i) const;
  // The longest line in bytes (an upper bound on its characters).
  std::size_t LongestBytes() const { return longest_; }

  void Append(std::string_view s);
  void AppendRows(std::shared_ptr<const IJournalRows> rows);
  void Insert(std::size_t i, std::string_view s);
  void Replace(std::size_t i, std::string_view s);
  void Erase(std::size_t first, std::size_t count);
  // Appends every line of other (which is left empty).
  void Splice(TJournalStore&& other);

  // Every line in order, with sep between two lines: sink(piece) for each
  // line's text and each separator. The rows of a large table are turned
  // into text in blocks on all cores.
  template <class Sink>
  void ForEachPiece(std::string_view sep, Sink&& sink) const {
    bool first = true;
    for (const TSegment& g : segments_) {
      if (!g.rows) {
        for (const TSpan& span : g.text) {
          if (!first) sink(sep);
          first = false;
          sink(std::string_view(span.p, span.n));
        }
      } else if (g.count > 0) {
        ForEachRowBlock(g, [&](std::string_view block) {
          // block: whole lines, each ended by '\n'
          while (!block.empty()) {
            const std::size_t end = block.find('\n');
            if (!first) sink(sep);
            first = false;
            sink(block.substr(0, end));
            block.remove_prefix(end + 1);
          }
        });
      }
    }
  }

 private:
  struct TSpan {
    const char* p;
    std::uint32_t n;
  };
  // A run of lines: lines of text (rows empty), or rows first .. first +
  // count - 1 of a table.
  struct TSegment {
    std::shared_ptr<const IJournalRows> rows;
    std::size_t first = 0;
    std::size_t count = 0;
    std::vector<TSpan> text;
  };

  TSpan Keep(std::string_view s);
  // The segment holding line i and the line's place in it.
  std::size_t SegmentOf(std::size_t i, std::size_t& local) const;
  // Makes line i a line of text of its own (splitting the table's segment
  // around it); returns its segment.
  std::size_t Detach(std::size_t i, std::size_t& local);
  void Reindex();
  void ForEachRowBlock(const TSegment& g, const std::function<void(std::string_view)>& block) const;

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t room_ = 0;
  std::vector<TSegment> segments_;
  std::vector<std::size_t> starts_;  // the first line of each segment
  std::size_t count_ = 0;
  std::size_t longest_ = 0;
  mutable std::string scratch_;
};
