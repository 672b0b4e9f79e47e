// The operations journal as the reports see it: a list of whole lines that can
// be appended to or emptied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/progress.h"

namespace fa::base {

// The rows of a journal table, one line each, whose text can be made at any
// time, in any order and on several threads at once.
class IJournalRows {
 public:
  virtual ~IJournalRows() = default;
  virtual std::size_t Count() const = 0;
  // Appends the text of row i (one line, without its line break).
  virtual void Row(std::size_t i, std::string& line) const = 0;
  // Rows that give the same text and keep the values they need themselves
  // (these rows may read arrays that change after the report), for a journal
  // that keeps rows rather than their text. With a progress, a stopped run
  // ends the keeping at its next block (ECancelled).
  virtual std::shared_ptr<const IJournalRows> Keep(TProgress* progress = nullptr) const = 0;
  // Rows that give the same text from the same values, read where they are now
  // when the rows can (cheap), else kept (Keep): valid for as long as the
  // values they read neither change nor go.
  virtual std::shared_ptr<const IJournalRows> Share() const { return Keep(); }
  // An upper bound on the bytes of any row's text.
  virtual std::size_t LongestBytes() const = 0;
};

class IJournal {
 public:
  virtual ~IJournal() = default;
  virtual void Clear() = 0;
  virtual void Add(std::string line) = 0;
  // Appends the lines of text, each ended by '\n' (which is not part of the
  // line). The journal's lines are then those that Add of each would give;
  // this one adds them one by one.
  virtual void AddLines(std::string_view text);
  // Appends the lines of a table. This one makes their text (in blocks, on
  // all cores: see AddJournalRows) and adds it with AddLines; a journal that
  // can make the text of its lines when they are wanted keeps rows.Keep().
  virtual void AddRows(const IJournalRows& rows);
  // Bytes of memory the journal keeps for a table line while it holds it (0
  // for a journal that writes its lines out as they come), for the memory a
  // run needs. The default is measured on the window's journal: the text of a
  // table line (55 to 80 characters) and its record.
  virtual std::uint64_t HeldLineBytes() const { return kHeldLineBytes; }
  static constexpr std::uint64_t kHeldLineBytes = 88;
  // The same for a journal that keeps a table's rows (IJournalRows::Keep):
  // their values at 10 bytes a real, the function's points kept once for the
  // function table and the approximation table (about 35 bytes a point over
  // 2.25 lines a point).
  static constexpr std::uint64_t kKeptRowBytes = 16;
};

// A journal held in memory.
class TJournal : public IJournal {
 public:
  void Clear() override { Lines.clear(); }
  void Add(std::string line) override { Lines.push_back(std::move(line)); }
  std::vector<std::string> Lines;
};

// A journal written now and handed to another later: it records every Clear,
// line and table in order (tables as IJournalRows::Share gives them, so a
// table's text is made only when it is replayed, from values that must then
// still be in place).
class TRecordedJournal : public IJournal {
 public:
  // heldLineBytes: what the journal it is replayed into keeps per line.
  explicit TRecordedJournal(std::uint64_t heldLineBytes = kHeldLineBytes)
      : heldLineBytes_(heldLineBytes) {}
  void Clear() override;
  void Add(std::string line) override;
  void AddLines(std::string_view text) override;
  void AddRows(const IJournalRows& rows) override;
  std::uint64_t HeldLineBytes() const override { return heldLineBytes_; }

  // Entries recorded so far (a mark for Replay).
  std::size_t Size() const { return entries_.size(); }
  // Puts whole lines (each ended by '\n') in as entry `at` (at most Size()),
  // before what was recorded from there on.
  void Insert(std::size_t at, std::string lines);
  // Hands entries [from, to) to journal, in the order they were recorded;
  // the entries before the last Clear of the range are skipped (the Clear
  // empties the journal of them anyway).
  void Replay(IJournal& journal, std::size_t from, std::size_t to) const;
  void Replay(IJournal& journal) const { Replay(journal, 0, entries_.size()); }
  // The same, each table's rows reported to progress as the journal takes
  // their text (Row), in units of rows.
  void Replay(IJournal& journal, std::size_t from, std::size_t to, TProgress* progress) const;
  // The tables' values kept by the journal itself (IJournalRows::Keep): it
  // no longer reads them where they were.
  void KeepRows();
  // From now on each table is kept as it is recorded, following progress: a
  // table whose keeping is stopped is not recorded.
  void KeepAsRecorded(TProgress* progress) {
    keepNow_ = true;
    progress_ = progress;
  }

 private:
  struct TEntry {
    enum class Kind : std::uint8_t { Clear, Lines, Rows } kind;
    std::string lines;  // Lines: whole lines, each ended by '\n'
    std::shared_ptr<const IJournalRows> rows;
  };
  // The last entry when it holds lines, else a new one.
  std::string& Lines();

  std::vector<TEntry> entries_;
  std::uint64_t heldLineBytes_;
  bool keepNow_ = false;
  TProgress* progress_ = nullptr;
};

// Makes the text of rows 0..count-1 and hands it to take in order, a block of
// rows at a time (the text is valid during the call only): row(i, text)
// appends the text of row i, its line end included, to text. Large tables
// are made in blocks on all cores, so row must then be safe to call from
// several threads at once; at most a few blocks per core are held at a time.
void MakeRowBlocks(std::size_t count,
                   const std::function<void(std::size_t i, std::string& text)>& row,
                   const std::function<void(std::string_view text)>& take);

// Appends one line per row 0..count-1 to the journal, in order: row(i, text)
// appends the text of row i (which may itself hold several lines separated by
// '\n') to text. Large tables are made in blocks of rows on all cores and added
// a block at a time (AddLines); row must then be safe to call from several
// threads at once.
void AddJournalRows(IJournal& journal, std::size_t count,
                    const std::function<void(std::size_t i, std::string& text)>& row);

}  // namespace fa::base
