#include "core/datatable.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <future>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "base/dialogs.h"
#include "common/fifo_writer.h"
#include "common/separator_scope.h"
#include "common/scratch_dir.h"
#include "core/appstate.h"
#include "core/tabulate.h"
#include "numtext/numtext.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::core;

namespace {

using namespace std::string_literals;

std::string Repeat(const std::string& s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(DataTable, RefusalsNameTheLineAndItsText) {
  SeparatorScope sep(',');
  const std::string longLine(100, 'z');
  const struct {
    std::string bytes;
    std::string message;
  } cases[] = {
      {"", "В файле нет чисел"},
      {"# comment only\n\n   \n", "В файле нет чисел"},
      {"time value\n", "В файле нет чисел"},
      {"1\n", "В файле меньше двух точек"},
      // Commas between the numbers while the comma is the decimal separator
      // (NumPy, pandas): the message says how fields are separated then.
      {"0\n1,2,3\n",
       "Строка 2: не число «1,2,3»; десятичный разделитель — запятая, числа в строке разделяются "
       "знаком «;», табуляцией или пробелами"},
      {"x,y\n0.00,1.0000\n",
       "Строка 2: не число «0.00,1.0000»; десятичный разделитель — запятая, числа в строке "
       "разделяются знаком «;», табуляцией или пробелами"},
      {"1\n1,5 2,5,5\n", "Строка 2: ожидается 1 число «1,5 2,5,5»"},
      {"1 1\n2 2,5,5\n",
       "Строка 2: не число «2 2,5,5»; десятичный разделитель — запятая, числа в строке "
       "разделяются знаком «;», табуляцией или пробелами"},
      {"1\n1,2x\n", "Строка 2: не число «1,2x»"},
      {"1\n,5,\n", "Строка 2: не число «,5,»"},
      {"1\n2\n\n  abc  \r\n", "Строка 4: не число «abc»"},
      {"1\nnan\n", "Строка 2: не число «nan»"},
      {"1\n-inf\n", "Строка 2: не число «-inf»"},
      {"1\n1e5000\n", "Строка 2: не число «1e5000»"},
      {"1\n" + longLine + "\n", "Строка 2: не число «" + std::string(60, 'z') + "…»"},
      {"1\n\xc1\xe5\xe4\n", "Строка 2: не число «Бед»"},  // Windows-1251
      {"X Y\n1 2\nx 3\n", "Строка 3: не число «x 3»"},
      {"1 2\n3\n", "Строка 2: ожидается 2 числа «3»"},
      {"1\n2 3\n", "Строка 2: ожидается 1 число «2 3»"},
      {"1 2 3\n", "Строка 1: ожидается 1 или 2 числа «1 2 3»"},
      {"0 1\n1 2\n1 3\n", "Строка 3: X не возрастает"},
      {"0 1\n-1 2\n", "Строка 2: X не возрастает"},
      {"# steps\n0 1\n\n1 2\n2 3\n3 4\n4,001 5\n5 6\n", "Строка 7: шаг по X не постоянен"},
      // The first line whose step departs from the first step, however late.
      {"0 1\n1 2\n2 3\n3 4\n4 5\n5 6\n6 7\n7,5 8\n8,5 9\n", "Строка 8: шаг по X не постоянен"},
      {"x y\n0 0\n2 0\n4 0\n6 0\n7 0\n8 0\n9 0\n", "Строка 6: шаг по X не постоянен"},
      // Xe - Xb beyond the extended range is no step to blame.
      {"-1e4932 1\n0 2\n1e4932 3\n", "Строка 3: X вне допустимого диапазона"},
      {"-1e4932 1\n1e4932 3\n1,1e4932 4\n", "Строка 2: X вне допустимого диапазона"},
      // Control characters are shown as escapes, a backslash as it is; the
      // limit of 60 counts what is shown and never cuts an escape.
      {"1\nz\0q\x01\x7F\\\n"s, "Строка 2: не число «z\\0q\\x01\\x7F\\»"},
      {"1\n2\r3\n", "Строка 2: ожидается 1 число «2\\r3»"},
      {"1\n" + std::string(40, '\0') + "\n", "Строка 2: не число «" + Repeat("\\0", 30) + "…»"},
      {"1\n" + std::string(59, 'z') + "\x1b\n",
       "Строка 2: не число «" + std::string(59, 'z') + "…»"},
      {"1\n" + std::string(56, 'z') + "\x1b\n",
       "Строка 2: не число «" + std::string(56, 'z') + "\\x1B»"},
      {"1\n\xc1\t\xe5\x01\n", "Строка 2: ожидается 1 число «Б\\tе\\x01»"},  // Windows-1251
      // A line of separators only is no row.
      {"X\n;\n1\n2\n", "Строка 2: ожидается 1 или 2 числа «;»"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    TDataTable t;
    t.FileName = "untouched";
    std::string message;
    EXPECT_FALSE(ParseDataTable(c.bytes, "f.txt", t, message));
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(t.FileName, "untouched");
  }
}

TEST(DataTable, FilesThatCannotBeRead) {
  ScratchDir tmp;
  for (const std::string& name : {tmp / "missing.txt", tmp.path().string()}) {
    TDataTable t;
    std::string message;
    EXPECT_FALSE(ReadDataTable(name, t, message));
    EXPECT_EQ(message, "Не удалось прочитать файл " + name);
  }
}

TEST(DataTable, OneColumnWithHeaderCommentsAndEitherRadix) {
  SeparatorScope sep('#');
  TDataTable t;
  std::string message;
  const std::string bytes =
      "\xEF\xBB\xBF  Значения\r\n# a comment\r\n\r\n1.5\r\n  -2#25 \t\r\n3e2\r\n+.5E-1\r\n7";
  ASSERT_TRUE(ParseDataTable(bytes, "/data/y.dat", t, message)) << message;
  EXPECT_EQ(t.Y, (TD1ArrExt{1.5L, -2.25L, 300, 0.05L, 7}));
  EXPECT_FALSE(t.HasX);
  EXPECT_EQ(DataTableCaption(t), "Таблица: y.dat (5 точек)");
}

TEST(DataTable, TwoColumnsGiveTheIntervalAndItsExactTexts) {
  SeparatorScope sep(',');
  TDataTable t;
  std::string message;
  // Blanks, tabs and ';' separate; a comma is the decimal separator here. The
  // steps differ from the mean within 10^-9 of it.
  const std::string bytes =
      "x;y\n"
      "-0,1\t1\n"
      "0,0000000000000000001 ; 2\n"
      "0,1000000000000000002 3\n";
  ASSERT_TRUE(ParseDataTable(bytes, "xy.csv", t, message)) << message;
  EXPECT_TRUE(t.HasX);
  EXPECT_EQ(t.Y, (TD1ArrExt{1, 2, 3}));
  EXPECT_EQ(t.Xb, -0.1L);
  EXPECT_EQ(t.Xe, 0.1000000000000000002L);
  EXPECT_EQ(t.XbText, "-0,1");
  Extended back = 0;
  ASSERT_TRUE(TextToFloat(t.XeText, back));
  EXPECT_EQ(back, t.Xe);
  EXPECT_EQ(DataTableCaption(t), "Таблица: xy.csv (3 точки)");

  // With '.' as the separator a comma separates fields.
  SeparatorScope dot('.');
  ASSERT_TRUE(ParseDataTable("0,10\n1,20\n2,30\n", "c.txt", t, message)) << message;
  EXPECT_EQ(t.Y, (TD1ArrExt{10, 20, 30}));
  EXPECT_EQ(t.XeText, "2");
}

TEST(DataTable, CaptionCountsInRussian) {
  const struct {
    std::size_t n;
    const char* caption;
  } cases[] = {{2, "Таблица: a.txt (2 точки)"},       {5, "Таблица: a.txt (5 точек)"},
               {11, "Таблица: a.txt (11 точек)"},     {21, "Таблица: a.txt (21 точка)"},
               {112, "Таблица: a.txt (112 точек)"},   {257, "Таблица: a.txt (257 точек)"},
               {1001, "Таблица: a.txt (1001 точка)"}, {34, "Таблица: a.txt (34 точки)"}};
  for (const auto& c : cases) {
    TDataTable t;
    t.FileName = "dir/a.txt";
    t.Y.resize(c.n);
    EXPECT_EQ(DataTableCaption(t), c.caption);
  }
}

// ReadDataTable(path) on a thread of its own while writer feeds the FIFO at
// path. A reader still busy after 20 s is a failure; it is then released (the
// writer stopped, the write end opened and closed until it returns) so that a
// reader that waits for ever fails the test instead of hanging it.
struct TReadOutcome {
  bool ok = false;
  bool outOfMemory = false;
  std::string message;
  TDataTable table;
};

TReadOutcome ReadBounded(const std::string& path, const TMemoryRoom& room, TFifoWriter& writer) {
  TReadOutcome r;
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  std::thread reader([&] {
    try {
      r.ok = ReadDataTable(path, r.table, r.message, room);
    } catch (const std::bad_alloc&) {
      r.outOfMemory = true;
    }
    done.set_value();
  });
  if (finished.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the reader of " << path << " still waits after 20 s";
    writer.Stop();
    while (finished.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
    }
  }
  reader.join();
  return r;
}

std::uint64_t NoLimit() { return 0; }

// Opened twice, a FIFO made the reader wait for a second writer for ever; and
// a refusal found on a second pass named line 0.
TEST(DataTable, AFifoIsReadInOnePass) {
  SeparatorScope sep('.');
  ScratchDir tmp;
  const struct {
    std::string content;
    std::string message;
  } cases[] = {
      {"\xEF\xBB\xBFx y\n0 1\n1 2\n# c\n2 3\n3 4", ""},
      {"x y\n0 1\n1 2\n2 3\n3 4\n4 5\n5.5 6\n6.5 7\n", "Строка 7: шаг по X не постоянен"},
      {"1\n2\n3 4\n", "Строка 3: ожидается 1 число «3 4»"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const std::string path = tmp / "table.fifo";
    std::filesystem::remove(path);
    TFifoWriter writer(path, c.content, 1, 2);  // two bytes a write: pieces split lines and the BOM
    ASSERT_TRUE(writer.Made());
    const TReadOutcome r = ReadBounded(path, NoLimit, writer);
    EXPECT_EQ(r.ok, c.message.empty());
    EXPECT_EQ(r.message, c.message);
    if (r.ok) {
      EXPECT_EQ(r.table.Y, (TD1ArrExt{1, 2, 3, 4}));
      EXPECT_EQ(r.table.Xb, 0);
      EXPECT_EQ(r.table.Xe, 3);
    }
  }
}

TEST(DataTable, MemoryIsCheckedBeforeTheValuesOrALineGrow) {
  ScratchDir tmp;
  // A file counted first: its values are sized once, in advance, for every
  // line (1000 and the one after the last line end).
  const std::string rows = Repeat("1\n", 1000);
  PutBytes(tmp / "rows.txt", rows);
  const std::uint64_t need = 1001 * sizeof(Extended);
  for (const std::uint64_t room : {need - 1, need}) {
    SCOPED_TRACE(room);
    const TMemoryRoom fixed = [room] { return room; };
    TDataTable t;
    std::string message;
    if (room < need) {
      EXPECT_THROW(ParseDataTable(rows, "rows.txt", t, message, fixed), std::bad_alloc);
      EXPECT_THROW(ReadDataTable(tmp / "rows.txt", t, message, fixed), std::bad_alloc);
    } else {
      EXPECT_TRUE(ParseDataTable(rows, "rows.txt", t, message, fixed)) << message;
      EXPECT_TRUE(ReadDataTable(tmp / "rows.txt", t, message, fixed)) << message;
      EXPECT_EQ(t.Y.size(), 1000u);
    }
  }

  // A stream is checked as it grows: rows without end, and one line without
  // end (as /dev/zero gives); what fits is read.
  const std::uint64_t room = std::uint64_t{1} << 20;
  const struct {
    const char* name;
    std::string piece;
    std::size_t times;  // 0: without end
    bool refused;
  } streams[] = {
      {"rows", Repeat("1\n", 4096), 0, true},
      {"zeros", std::string(65536, '\0'), 0, true},
      {"fits", Repeat("1\n", 4096), 4, false},
  };
  for (const auto& c : streams) {
    SCOPED_TRACE(c.name);
    const std::string path = tmp / (std::string(c.name) + ".fifo");
    TFifoWriter writer(path, c.piece, c.times);
    ASSERT_TRUE(writer.Made());
    const TReadOutcome r = ReadBounded(
        path, [room] { return room; }, writer);
    EXPECT_EQ(r.outOfMemory, c.refused);
    if (c.refused) {
      // Refused at the first growth past the room, not when memory ran out.
      EXPECT_LT(writer.Written(), 4 * room);
    } else {
      EXPECT_TRUE(r.ok) << r.message;
      EXPECT_EQ(r.table.Y.size(), 4u * 4096u);
    }
  }
}

// Exactly 21 significant digits, with '.' (which the reader takes besides
// the separator in use).
std::string Digits21(Extended v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.20Le", v);
  return buf;
}

// A two-column file of a run's own X and Y, written with 21 significant
// digits or as the shortest texts that read back the same (which the interval
// edits get), on narrow grids away from 0: the steps differ by the rounding
// of X (about |X|*2^-63), far more than 10^-9 of such a step, and are even
// all the same; a step off by a hundredth is not.
TEST(DataTable, ARunsOwnNarrowGridsAwayFromZeroAreEven) {
  SeparatorScope sep(',');
  ScriptedDialogs none;
  for (const Extended xb : {1.0L, -1.0L, 3.7L, 1000.0L, -25000.0L, 1e6L}) {
    for (const Extended width : {1e-12L, 7e-13L, 3e-11L}) {
      for (const std::int32_t n : {10, 11, 37, 100}) {
        const Extended xe = xb + std::fabs(xb) * width;
        SCOPED_TRACE(Digits21(xb) + " .. " + Digits21(xe) + ", " + std::to_string(n) + " points");
        TAppState s;
        SelectCatalogueEntry(s, 0);
        TabulateGenFunc(s, 0, n, xb, xe, 1, none);
        ASSERT_EQ(s.FuncTab.size(), static_cast<std::size_t>(n));
        for (std::string (*text)(Extended) : {Digits21, FloatToShortest}) {
          auto file = [&](std::size_t moved, Extended by) {
            std::string bytes = "X\tY\n";
            for (std::size_t i = 0; i < s.FuncTab.size(); ++i) {
              const Extended x = s.FuncTab[i].X + (i == moved ? by : 0);
              bytes += text(x) + "\t" + text(s.FuncTab[i].Y) + "\n";
            }
            return bytes;
          };
          TDataTable t;
          std::string message;
          ASSERT_TRUE(ParseDataTable(file(s.FuncTab.size(), 0), "own.txt", t, message, NoLimit))
              << message;
          EXPECT_EQ(t.Xb, s.FuncTab[0].X);
          EXPECT_EQ(t.Xe, s.FuncTab[s.FuncTab.size() - 1].X);
          ASSERT_EQ(t.Y.size(), s.FuncTab.size());
          for (std::size_t i = 0; i < t.Y.size(); ++i) EXPECT_EQ(t.Y[i], s.FuncTab[i].Y);

          const std::size_t k = s.FuncTab.size() / 2;
          const Extended step = s.FuncTab[k + 1].X - s.FuncTab[k].X;
          EXPECT_FALSE(ParseDataTable(file(k, step / 100), "own.txt", t, message, NoLimit));
          EXPECT_EQ(message, "Строка " + std::to_string(k + 2) + ": шаг по X не постоянен");
        }
      }
    }
  }
}

// The step check far from 0, where 10^-9 of a short step is below one unit u of
// X's last bit: a step may differ from the mean step h = (X_last - X_first)/(N - 1)
// by 10^-9 h + (2^-60 + 2*10^-20) max|X|, that is 8.18 u at max|X| = 2^e and
// 12.28 u at 1.5 * 2^e. Each case gives the most units that pass; one more is
// refused. An inner X moved by k units puts its two steps k units off h; a
// step made k units longer (every X after it moved) moves h with it, by
// k/(N - 1), so that step is k (N - 2)/(N - 1) units off h.
TEST(DataTable, StepToleranceFarFromZeroToTheUnit) {
  SeparatorScope sep(',');
  enum class Move { InnerX, OneStep };
  const struct {
    Extended lead;  // X_first = lead * 2^e (negative: the grid runs up to -lead * 2^e)
    int e;
    int n;
    Extended units;  // the step in units of X's last bit
    Move move;
    int most;  // units that still pass
  } cases[] = {
      {1.0L, 40, 11, 1000, Move::InnerX, 8},
      {1.5L, 40, 11, 1000, Move::InnerX, 12},
      {1.875L, 40, 11, 1000, Move::InnerX, 15},
      // 2^-60 alone would give 12.875 units here, 2*10^-20 more give 13.17.
      {1.609375L, 40, 11, 1000, Move::InnerX, 13},
      {1.5L, 62, 11, 1000, Move::InnerX, 12},
      {1.5L, 4000, 11, 1000, Move::InnerX, 12},
      {-1.5L, 100, 11, 1000, Move::InnerX, 12},
      // 10^-9 of a step of 2^33 units adds its 8.59 units.
      {1.5L, 40, 11, 0x1p33L, Move::InnerX, 20},
      {1.5L, 40, 11, 1000, Move::OneStep, 13},
      {1.5L, 40, 3, 1000, Move::OneStep, 24},
  };
  for (const auto& c : cases) {
    const Extended u = std::ldexp(1.0L, c.e - 63);
    const Extended first =
        c.lead > 0 ? std::ldexp(c.lead, c.e) : -std::ldexp(-c.lead, c.e) - c.units * u * (c.n - 1);
    auto file = [&](int k) {
      std::string bytes;
      for (int i = 0; i < c.n; ++i) {
        Extended x = first + c.units * u * i;
        if (c.move == Move::InnerX ? i == c.n / 2 : i >= c.n / 2) x += k * u;
        bytes += Digits21(x) + "\t" + std::to_string(i) + "\n";
      }
      return bytes;
    };
    SCOPED_TRACE(Digits21(first) + ", " + std::to_string(c.n) + " points, " +
                 (c.move == Move::InnerX ? "inner X" : "one step") + " moved by " +
                 std::to_string(c.most) + " units");
    TDataTable t;
    std::string message;
    EXPECT_TRUE(ParseDataTable(file(c.most), "far.txt", t, message, NoLimit)) << message;
    EXPECT_FALSE(ParseDataTable(file(c.most + 1), "far.txt", t, message, NoLimit));
    EXPECT_EQ(message.substr(message.find(':')), ": шаг по X не постоянен");
    // Moved the other way the same units pass.
    EXPECT_TRUE(ParseDataTable(file(-c.most), "far.txt", t, message, NoLimit)) << message;
    EXPECT_FALSE(ParseDataTable(file(-c.most - 1), "far.txt", t, message, NoLimit));
  }
}

}  // namespace
