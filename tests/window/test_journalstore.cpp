// The journal's store with the rows of a run's tables kept as values: the
// lines are those the tables' text gives, edits inside a table, and the
// pieces a saved journal is written from.
#include <gtest/gtest.h>

#include <cmath>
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
  dtf.Harm.resize(5000);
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
  store.Replace(100, "заменена");
  model[100] = "заменена";
  check("replace");
  store.Insert(5, "перед строкой таблицы");
  model.insert(model.begin() + 5, "перед строкой таблицы");
  check("insert in the first table");
  store.Insert(400, "x");
  model.insert(model.begin() + 400, "x");
  check("insert in the second table");
  // From the middle of the first table to the middle of the second.
  store.Erase(150, 250);
  model.erase(model.begin() + 150, model.begin() + 400);
  check("erase across both tables");
  store.Erase(0, 3);
  model.erase(model.begin(), model.begin() + 3);
  check("erase the head");
  store.Append("в конце");
  model.push_back("в конце");
  check("append");

  TJournalStore more;
  ReportFuncTable(MakeTables(50).func, more, -3, 3);
  TJournal moreText;
  ReportFuncTable(MakeTables(50).func, moreText, -3, 3);
  store.Splice(std::move(more));
  model.insert(model.end(), moreText.Lines.begin(), moreText.Lines.end());
  check("splice");
  EXPECT_EQ(more.Count(), 0u);

  store.Erase(0, store.Count());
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
        store.Insert(at, line);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), line);
        break;
      }
      case 1: {
        const std::size_t at = below(model.size());
        store.Replace(at, line);
        model[at] = line;
        break;
      }
      case 2: {
        const std::size_t at = below(model.size());
        const std::size_t count = std::min(model.size() - at, below(8) + 1);
        store.Erase(at, count);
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

}  // namespace
