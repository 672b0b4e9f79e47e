// The journal's lines held compactly. Lines of text are kept in large blocks
// of memory with one small record per line; the rows of a large table are
// kept as the table's own values (IJournalRows) and their text is made only
// when a line is wanted, so a journal of millions of lines costs little more
// than the numbers it shows and is filled, moved and cleared quickly. A line
// of a table that is edited becomes a line of text. Plain C++: a run fills
// one on its worker thread and the view takes it over.
//
// Text once kept is never changed or moved, so the blocks can be shared: a
// run of lines taken out of a store (ReplaceLines) shares the blocks its
// text lies in rather than copying the text. The journal's undo history
// (TJournalHistory) is built on that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/journal.h"

namespace fa::window {

class TJournalStore : public base::IJournal {
 public:
  TJournalStore() = default;
  // The store moved from is left empty.
  TJournalStore(TJournalStore&& other) noexcept { *this = std::move(other); }
  TJournalStore& operator=(TJournalStore&& other) noexcept;
  TJournalStore(const TJournalStore&) = delete;
  TJournalStore& operator=(const TJournalStore&) = delete;
  ~TJournalStore() override = default;

  // IJournal: empties, appends one line (UTF-8), or appends a table's rows.
  void Clear() override;
  void Add(std::string line) override { Append(line); }
  void AddRows(const base::IJournalRows& rows) override { AppendRows(rows.Keep()); }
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
  void AppendRows(std::shared_ptr<const base::IJournalRows> rows);
  // Puts the lines of `lines` (left empty) in place of lines [first, first +
  // count) and returns the lines replaced. No text is copied either way: the
  // lines returned share this store's blocks. Costs little for a few lines
  // in a run of text, and a few records per table or run of text touched
  // otherwise, however many lines the range holds.
  TJournalStore ReplaceLines(std::size_t first, std::size_t count, TJournalStore&& lines);
  // The same with new lines of text (kept in this store's blocks).
  TJournalStore ReplaceLines(std::size_t first, std::size_t count,
                             const std::vector<std::string>& lines);
  // The memory the lines keep, roughly: their text and records, and the
  // tables' values (kKeptRowBytes a row); blocks shared with another store
  // are counted in both.
  std::uint64_t HeldBytes() const;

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
    std::shared_ptr<const base::IJournalRows> rows;
    std::size_t first = 0;
    std::size_t count = 0;
    std::vector<TSpan> text;
  };

  TSpan Keep(std::string_view s);
  // The segment holding line i and the line's place in it.
  std::size_t SegmentOf(std::size_t i, std::size_t& local) const;
  // Splits the segment holding line i so that a segment starts at it;
  // returns that segment (the number of segments for i == Count()).
  std::size_t SplitAt(std::size_t i);
  // Takes other's blocks over as well (each block held once).
  void TakeBlocks(TJournalStore& other);
  void Reindex();
  void ForEachRowBlock(const TSegment& g, const std::function<void(std::string_view)>& block) const;

  // The blocks the text of this store's lines lies in; new text goes to the
  // room left in the one this store last made (free_, room_).
  std::vector<std::shared_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t room_ = 0;
  std::vector<TSegment> segments_;
  std::vector<std::size_t> starts_;  // the first line of each segment
  std::size_t count_ = 0;
  std::size_t longest_ = 0;
  mutable std::string scratch_;
};

// Where the journal view's cursor stands (line, UTF-16 unit within it), where
// the selection it makes started (the same place: no selection), and the
// first line in sight.
struct TJournalCaret {
  std::size_t line = 0;
  int col = 0;
  friend bool operator==(const TJournalCaret&, const TJournalCaret&) = default;
};
struct TJournalSelection {
  TJournalCaret cursor, anchor;
  std::size_t top = 0;
  friend bool operator==(const TJournalSelection&, const TJournalSelection&) = default;
};

// The changes made to a journal, to be undone and redone. A step records the
// lines a change put in (first, count) and the lines they replaced, moved out
// of the journal's store, never a copy of the journal; undoing it swaps the
// two, so it is then ready to be redone. A step that replaced the whole
// journal (a run, clearing, setting its text) holds the whole store it
// replaced.
//
// Steps that hold a great many lines, or a whole journal, are the costly
// ones: only the last kMaxLargeSteps of them are kept, and of those only as
// many as fit into kLargeStepBytes besides the newest; the steps before a
// step that goes go with it (they could no longer be reached).
class TJournalHistory {
 public:
  enum class TKind : std::uint8_t {
    Edit,      // any other edit: a step of its own
    Typing,    // typed characters: a run of them is one step
    Deleting,  // Backspace or Delete without a selection: likewise
    Whole,     // the whole journal replaced
  };
  static constexpr std::size_t kMaxSteps = 1000;
  static constexpr std::size_t kMaxLargeSteps = 3;
  static constexpr std::size_t kLargeStepLines = 10000;
  static constexpr std::uint64_t kLargeStepBytes = std::uint64_t{256} << 20;

  // Records a change just made to journal: lines [first, first + count) now
  // stand where `replaced` stood (Whole: replaced is the journal before; first
  // and count are not used). A Typing or Deleting change within one line that
  // goes on where the last one of its kind ended joins it, unless Seal was
  // called since. The steps that could be redone go.
  void Record(TKind kind, std::size_t first, std::size_t count, TJournalStore&& replaced,
              const TJournalSelection& before, const TJournalSelection& after);
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // Takes the last step back in journal; returns the selection before it.
  TJournalSelection Undo(TJournalStore& journal);
  // Makes the last step undone again; returns the selection after it.
  TJournalSelection Redo(TJournalStore& journal);
  // The next change starts a step of its own.
  void Seal() { open_ = false; }
  std::size_t UndoSteps() const { return undo_.size(); }
  // Counts every change of the history (records, undos and redos).
  std::uint64_t Serial() const { return serial_; }

 private:
  struct TStep {
    TKind kind;
    bool large;
    std::uint64_t bytes;  // what the step held when recorded
    std::size_t first, count;
    TJournalStore lines;  // the lines to put back in place of [first, first + count)
    TJournalSelection before, after;
  };
  static void Swap(TStep& step, TJournalStore& journal);
  void Bound();

  std::deque<TStep> undo_;
  std::vector<TStep> redo_;
  bool open_ = false;
  std::uint64_t serial_ = 0;
};

}  // namespace fa::window
