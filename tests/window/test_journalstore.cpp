// The journal's store with the rows of a run's tables kept as values: the
// lines are those the tables' text gives, edits inside a table, and the
// pieces a saved journal is written from; ranges of lines swapped without
// copying their text, and the undo history built on that.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/separator_scope.h"
#include "core/reports.h"
#include "dtf/dtf03.h"
#include "journalstore.h"
#include "numtext/numtext.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::dtf;
using namespace fa::core;
using namespace fa::window;

namespace {

struct Tables {
  TD1ArrT func;
  TGraphArr approx;
};

// n points of a function with values far apart in size (long and short
// texts, negative numbers, an infinity in the series).
Tables MakeTables(std::size_t n) {
  Tables t;
  t.func.resize(n);
  t.approx.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Extended x = -3 + 6 * static_cast<Extended>(i) / static_cast<Extended>(n - 1);
    t.func[i] = {x, std::sin(x) * std::pow(10.0L, static_cast<Extended>(i % 40) - 10)};
    t.approx[i] = {x, t.func[i].Y * (1 + 1e-12L)};
  }
  return t;
}

std::vector<std::string> Lines(const TJournalStore& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.Count(); ++i) out.emplace_back(s.Line(i));
  return out;
}

std::string Joined(const TJournalStore& s) {
  std::string text;
  s.ForEachPiece("\r\n", [&text](std::string_view piece) { text.append(piece); });
  return text;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}

class JournalStoreTables : public ::testing::Test {
 protected:
  SeparatorScope sep{';'};  // an odd separator: the rows keep the one of the report

  // The same reports into a journal of text and into a store.
  void Report(const Tables& t) {
    ReportFuncTable(t.func, text, -3, 3);
    ReportApproxTable(t.func, t.approx, text);
    ReportFuncTable(t.func, store, -3, 3);
    ReportApproxTable(t.func, t.approx, store);
  }
  TJournal text;
  TJournalStore store;
};

TEST_F(JournalStoreTables, TablesKeptAsValuesGiveTheLinesOfTheirText) {
  Tables t = MakeTables(10007);  // several blocks of rows
  Report(t);
  ASSERT_EQ(store.Count(), text.Lines.size());
  // The values were kept: the arrays may change after the report.
  for (auto& p : t.func) p = {7, 7};
  t.approx.clear();
  SetDecimalSeparator('.');
  EXPECT_EQ(Lines(store), text.Lines);
  EXPECT_EQ(Joined(store), Joined(text.Lines));
  EXPECT_NE(text.Lines[6].find(';'), std::string::npos);
  std::size_t longest = 0;
  for (const auto& l : text.Lines) longest = std::max(longest, l.size());
  EXPECT_GE(store.LongestBytes(), longest);
  EXPECT_LE(store.LongestBytes(), longest + 12);  // one digit to spare a column
}

TEST_F(JournalStoreTables, CoefficientTablesKeptInEveryStyleGiveTheirText) {
  TDTF03 dtf;
  dtf.NHarm = 4999;
  dtf.HarmCount = 5000;
  dtf.Harm.resize(5000, THarmonic{});
  for (std::size_t n = 0; n < dtf.Harm.size(); ++n) {
    const Extended v = std::pow(10.0L, static_cast<Extended>(n % 30) - 12);
    dtf.Harm[n].An = -v;
    dtf.Harm[n].Bn = v / 3;
    dtf.Harm[n].Cn = v * 2;
    dtf.Harm[n].Pn = static_cast<Extended>(n) / 1000;
  }
  for (const int style : {0, 1, -1}) {
    TJournal coeffText;
    TJournalStore coeffStore;
    ReportCoeffTable(&dtf, style, coeffText);
    ReportCoeffTable(&dtf, style, coeffStore);
    dtf.Harm[7].An = dtf.Harm[7].Cn = 99;  // the store kept its own values
    ASSERT_EQ(coeffStore.Count(), coeffText.Lines.size()) << style;
    EXPECT_EQ(Lines(coeffStore), coeffText.Lines) << style;
    EXPECT_EQ(Joined(coeffStore), Joined(coeffText.Lines)) << style;
    dtf.Harm[7].An = -1e-5L;
    dtf.Harm[7].Cn = 2e-5L;
  }
}

TEST_F(JournalStoreTables, EditsInsideATableChangeOnlyTheLinesEdited) {
  Report(MakeTables(300));
  std::vector<std::string> model = text.Lines;
  const auto check = [&](const char* what) {
    ASSERT_EQ(store.Count(), model.size()) << what;
    EXPECT_EQ(Lines(store), model) << what;
    EXPECT_EQ(Joined(store), Joined(model)) << what;
  };
  store.ReplaceLines(100, 1, std::vector<std::string>{"заменена"});
  model[100] = "заменена";
  check("replace");
  store.ReplaceLines(5, 0, std::vector<std::string>{"перед строкой таблицы"});
  model.insert(model.begin() + 5, "перед строкой таблицы");
  check("insert in the first table");
  store.ReplaceLines(400, 0, std::vector<std::string>{"x"});
  model.insert(model.begin() + 400, "x");
  check("insert in the second table");
  // From the middle of the first table to the middle of the second.
  store.ReplaceLines(150, 250, std::vector<std::string>{});
  model.erase(model.begin() + 150, model.begin() + 400);
  check("erase across both tables");
  store.ReplaceLines(0, 3, std::vector<std::string>{});
  model.erase(model.begin(), model.begin() + 3);
  check("erase the head");
  store.Append("в конце");
  model.push_back("в конце");
  check("append");

  TJournalStore more;
  ReportFuncTable(MakeTables(50).func, more, -3, 3);
  TJournal moreText;
  ReportFuncTable(MakeTables(50).func, moreText, -3, 3);
  store.ReplaceLines(store.Count(), 0, std::move(more));
  model.insert(model.end(), moreText.Lines.begin(), moreText.Lines.end());
  check("append a store");
  EXPECT_EQ(more.Count(), 0u);

  store.ReplaceLines(0, store.Count(), std::vector<std::string>{});
  EXPECT_EQ(store.Count(), 0u);
  EXPECT_EQ(Joined(store), "");
}

TEST_F(JournalStoreTables, RandomEditsMatchTheSameEditsOnPlainLines) {
  // Inserts, replacements and erasures of single lines and of ranges, at
  // random places among text lines and two tables, checked against the same
  // edits on a list of strings after every step.
  Report(MakeTables(700));
  std::vector<std::string> model = text.Lines;
  std::mt19937 random(20261216);
  const auto below = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  for (int step = 0; step < 600 && !model.empty(); ++step) {
    const std::string line = "правка " + std::to_string(step);
    switch (below(4)) {
      case 0: {
        const std::size_t at = below(model.size() + 1);
        store.ReplaceLines(at, 0, std::vector<std::string>{line});
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), line);
        break;
      }
      case 1: {
        const std::size_t at = below(model.size());
        store.ReplaceLines(at, 1, std::vector<std::string>{line});
        model[at] = line;
        break;
      }
      case 2: {
        const std::size_t at = below(model.size());
        const std::size_t count = std::min(model.size() - at, below(8) + 1);
        store.ReplaceLines(at, count, std::vector<std::string>{});
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at),
                    model.begin() + static_cast<std::ptrdiff_t>(at + count));
        break;
      }
      default:
        store.Append(line);
        model.push_back(line);
        break;
    }
    ASSERT_EQ(store.Count(), model.size()) << "step " << step;
    if (model.empty()) break;
    const std::size_t probe = below(model.size());
    ASSERT_EQ(store.Line(probe), model[probe]) << "step " << step << ", line " << probe;
  }
  EXPECT_EQ(Lines(store), model);
  EXPECT_EQ(Joined(store), Joined(model));
}

TEST_F(JournalStoreTables, ReplacedRangesComeBackAsTheyWereAndGoBackInPlace) {
  // Ranges of any size, inside a table, across both tables and text, or
  // empty (pure insertions), replaced by new text; the lines returned are the
  // range's, and put back they restore the store line for line.
  Report(MakeTables(700));
  std::vector<std::string> model = text.Lines;
  std::mt19937 random(7041);
  const auto below = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  for (int step = 0; step < 300; ++step) {
    const std::size_t first = below(model.size() + 1);
    const std::size_t count = std::min(model.size() - first, below(3) == 0 ? below(900) : below(3));
    std::vector<std::string> fresh(below(4), "новая " + std::to_string(step));
    if (fresh.empty() && count == model.size()) fresh.emplace_back("последняя");
    const std::vector<std::string> before = model;
    TJournalStore old = store.ReplaceLines(first, count, fresh);
    const auto at = model.begin() + static_cast<std::ptrdiff_t>(first);
    EXPECT_EQ(Lines(old), std::vector<std::string>(at, at + static_cast<std::ptrdiff_t>(count)))
        << "step " << step;
    model.erase(at, at + static_cast<std::ptrdiff_t>(count));
    model.insert(model.begin() + static_cast<std::ptrdiff_t>(first), fresh.begin(), fresh.end());
    ASSERT_EQ(Lines(store), model) << "step " << step;
    if (step % 3 == 0) {  // and back again
      TJournalStore again = store.ReplaceLines(first, fresh.size(), std::move(old));
      EXPECT_EQ(Lines(again), fresh) << "step " << step;
      ASSERT_EQ(Lines(store), before) << "step " << step;
      model = before;
    }
  }
  EXPECT_EQ(Joined(store), Joined(model));
}

TEST(JournalStore, ReplacedLinesKeepTheirTextWhereItIs) {
  // No text is copied when lines are taken out and put back, even after the
  // store they came from was emptied.
  TJournalStore store;
  for (int i = 0; i < 100000; ++i) store.Append("строка " + std::to_string(i));
  std::vector<const char*> at;
  for (std::size_t i = 0; i < store.Count(); ++i) at.push_back(store.Line(i).data());
  TJournalStore old = store.ReplaceLines(0, store.Count(), std::vector<std::string>{"x"});
  store.Clear();
  store.Append("x");
  TJournalStore x = store.ReplaceLines(0, 1, std::move(old));
  ASSERT_EQ(store.Count(), at.size());
  EXPECT_EQ(store.Line(99999), "строка 99999");
  for (std::size_t i = 0; i < store.Count(); ++i) ASSERT_EQ(store.Line(i).data(), at[i]) << i;
  EXPECT_EQ(Lines(x), std::vector<std::string>{"x"});
}

// Rows that cost nothing to hold however many there are (a stand-in for a
// huge run's tables).
class TManyRows : public IJournalRows, public std::enable_shared_from_this<TManyRows> {
 public:
  explicit TManyRows(std::size_t n) : n_(n) {}
  std::size_t Count() const override { return n_; }
  void Row(std::size_t i, std::string& line) const override { line += std::to_string(i); }
  std::shared_ptr<const IJournalRows> Keep(TProgress* = nullptr) const override {
    return shared_from_this();
  }
  std::size_t LongestBytes() const override { return 20; }

 private:
  std::size_t n_;
};

TJournalStore Journal(const std::string& name, std::size_t rows = 0) {
  TJournalStore s;
  s.Append(name);
  if (rows > 0) s.AppendRows(std::make_shared<TManyRows>(rows));
  return s;
}

using TKind = TJournalHistory::TKind;

// Replaces the whole journal as a run does, recording the step.
void ReplaceWhole(TJournalHistory& history, TJournalStore& journal, TJournalStore next) {
  TJournalStore old = std::exchange(journal, std::move(next));
  history.Record(TKind::Whole, 0, journal.Count(), std::move(old), {}, {});
}

// Replaces lines [first, first + count) as an edit does, recording the step.
void Edit(TJournalHistory& history, TJournalStore& journal, TKind kind, std::size_t first,
          std::size_t count, const std::vector<std::string>& lines,
          const TJournalSelection& before = {}, const TJournalSelection& after = {}) {
  TJournalStore old = journal.ReplaceLines(first, count, lines);
  history.Record(kind, first, lines.size(), std::move(old), before, after);
}

TEST(JournalHistory, EditsAndWholeJournalsUndoAndRedoInTurn) {
  TJournalHistory history;
  TJournalStore journal = Journal("начало");
  std::vector<std::vector<std::string>> seen = {Lines(journal)};
  const auto keep = [&] { seen.push_back(Lines(journal)); };
  Edit(history, journal, TKind::Edit, 1, 0, {"a", "b", "c"});
  keep();
  ReplaceWhole(history, journal, Journal("прогон", 30));
  keep();
  Edit(history, journal, TKind::Edit, 5, 20, {"вместо"});
  keep();
  Edit(history, journal, TKind::Edit, 0, journal.Count(), {});
  keep();
  ReplaceWhole(history, journal, Journal("ещё"));
  keep();
  for (std::size_t i = seen.size() - 1; i > 0; --i) {
    ASSERT_TRUE(history.CanUndo()) << i;
    history.Undo(journal);
    EXPECT_EQ(Lines(journal), seen[i - 1]) << "undo to " << i - 1;
  }
  EXPECT_FALSE(history.CanUndo());
  for (std::size_t i = 1; i < seen.size(); ++i) {
    ASSERT_TRUE(history.CanRedo()) << i;
    history.Redo(journal);
    EXPECT_EQ(Lines(journal), seen[i]) << "redo to " << i;
  }
  // A new edit after an undo: what was undone can no longer be redone.
  history.Undo(journal);
  Edit(history, journal, TKind::Edit, 0, 0, {"другое"});
  EXPECT_FALSE(history.CanRedo());
  history.Undo(journal);
  EXPECT_EQ(Lines(journal), seen[seen.size() - 2]);
}

TEST(JournalHistory, TypingInOneLineIsOneStepUntilSealed) {
  TJournalHistory history;
  TJournalStore journal = Journal("");
  const auto typed = [](int col) { return TJournalSelection{{0, col}, {0, col}}; };
  Edit(history, journal, TKind::Typing, 0, 1, {"a"}, typed(0), typed(1));
  Edit(history, journal, TKind::Typing, 0, 1, {"ab"}, typed(1), typed(2));
  Edit(history, journal, TKind::Typing, 0, 1, {"abc"}, typed(2), typed(3));
  EXPECT_EQ(history.UndoSteps(), 1u);
  // Typing elsewhere than where the run ended, deleting, or after Seal (the
  // cursor moved): new steps.
  Edit(history, journal, TKind::Typing, 0, 1, {"xabc"}, typed(0), typed(1));
  Edit(history, journal, TKind::Deleting, 0, 1, {"abc"}, typed(1), typed(0));
  history.Seal();
  Edit(history, journal, TKind::Typing, 0, 1, {"yabc"}, typed(0), typed(1));
  EXPECT_EQ(history.UndoSteps(), 4u);
  const std::vector<std::vector<std::string>> back = {{"abc"}, {"xabc"}, {"abc"}, {""}};
  for (const auto& lines : back) {
    history.Undo(journal);
    EXPECT_EQ(Lines(journal), lines);
  }
  // What Undo returns is where the cursor stood before the step.
  history.Redo(journal);
  EXPECT_EQ(history.Undo(journal), typed(0));
}

TEST(JournalHistory, OnlyTheLastFewLargeStepsAreKept) {
  // Whole journals replaced one after another, with small edits between:
  // undo goes back over the last kMaxLargeSteps only, and no further.
  TJournalHistory history;
  TJournalStore journal = Journal("0");
  const std::size_t runs = TJournalHistory::kMaxLargeSteps + 2;
  for (std::size_t i = 1; i <= runs; ++i) {
    ReplaceWhole(history, journal, Journal(std::to_string(i)));
    Edit(history, journal, TKind::Edit, 1, 0, {"заметка"});
  }
  std::size_t undone = 0;
  while (history.CanUndo()) {
    history.Undo(journal);
    ++undone;
  }
  // Back to the oldest journal kept, its note taken back too.
  EXPECT_EQ(undone, 2 * TJournalHistory::kMaxLargeSteps + 1);
  EXPECT_EQ(Lines(journal), Lines(Journal(std::to_string(runs - TJournalHistory::kMaxLargeSteps))));

  // A hand edit of very many lines is as costly as a whole journal; the
  // steps besides the newest keep no more than kLargeStepBytes of lines.
  TJournalHistory h2;
  TJournalStore j2 = Journal("a", TJournalHistory::kLargeStepLines);
  Edit(h2, j2, TKind::Edit, 0, j2.Count(), {"всё удалено"});
  ReplaceWhole(h2, j2, Journal("b"));
  ReplaceWhole(h2, j2, Journal("c"));
  ReplaceWhole(h2, j2, Journal("d"));
  EXPECT_EQ(h2.UndoSteps(), 3u);  // the edit was the oldest of four large steps
  const std::size_t huge = TJournalHistory::kLargeStepBytes / IJournal::kKeptRowBytes + 1;
  ReplaceWhole(h2, j2, Journal("огромный", huge));
  ReplaceWhole(h2, j2, Journal("e"));
  EXPECT_EQ(h2.UndoSteps(), 3u);  // the step holding the huge journal is the newest
  ReplaceWhole(h2, j2, Journal("f"));
  EXPECT_EQ(h2.UndoSteps(), 1u);  // now it is not: it goes, and the steps before it
  h2.Undo(j2);
  EXPECT_EQ(Lines(j2), std::vector<std::string>{"e"});
}

}  // namespace
