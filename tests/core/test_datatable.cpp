#include "core/datatable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/separator_scope.h"
#include "common/scratch_dir.h"
#include "numtext/numtext.h"

namespace {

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
      {"0\n1,2,3\n", "Строка 2: не число «1,2,3»"},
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

}  // namespace
