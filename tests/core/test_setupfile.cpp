// Setup files: what is written reads back the same, edited files are read by
// their keys, and every hostile file is refused with the key and the line.
#include "core/setupfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/scratch_dir.h"
#include "common/separator_scope.h"
#include "core/datatable.h"

using namespace fa::core;
using fa::dtf::TDTF03;
using fa::dtf::TSummation;

namespace {

// The trailing newline belongs to the constant, which makes it 23 characters long; the substr(0,
// 23) check below depends on that length.
constexpr const char* kHead = "fourier-approx setup 1\n";

// For texts that must be accepted. The checks are non-fatal, so after a refusal value_or hands
// back a default TSetup instead of reading an empty optional, and the caller's own comparison
// still runs.
TSetup Parsed(const std::string& text) {
  const TSetupRead r = ParseSetup(text, "t.fas");
  EXPECT_EQ(r.Error, "") << text;
  return r.Setup.value_or(TSetup());
}

// For texts that must be refused: a setup handed back is already a failure, whatever the message
// says.
std::string Refusal(const std::string& text) {
  const TSetupRead r = ParseSetup(text, "t.fas");
  EXPECT_FALSE(r.Setup) << text;
  return r.Error;
}

// Each setup is written, parsed and written again. Equal setups show that the reader restores what
// the writer was given; equal texts also catch differences that the comparison of setups would let
// pass.
TEST(SetupFile, EverySettingReadsBackAsWritten) {
  // Has to come before the first ShippedSetup(): the text expected at the end has decimal commas
  // in xb and xe and a comma as the separator.
  SeparatorScope sep(',');
  TSetup full = ShippedSetup();
  full.Source = TFuncSource::Table;
  // Quotes, a backslash and a trailing blank are all kept only if the writer quotes and escapes
  // the value, since the reader trims blanks around a bare one.
  full.DataFile = "/data/with \"quotes\" and \\ ";
  // Numbers that are easy to damage in text: 0.1 and 1/3 have no finite binary form, and 1e-4000
  // is far below the range of double. Numerically -0 equals 0, so a sign lost in reading would
  // show in the rewritten text, not in a comparison of numbers.
  full.DataValues = std::vector<fa::base::Extended>{0.1L, -0.0L, 1e-4000L, 3.25L, 1.0L / 3.0L};
  full.Run.Points = " 513 ";
  // An empty text must still be written under its key: a key left out would bring back the shipped
  // xb on reading.
  full.Run.XB = "";
  // Here the quotes are part of the value, so they must not be taken for the quoting of the file
  // format.
  full.Run.XE = "\"6,28\"";
  full.Run.Parm = "2\t5";
  full.Run.OutDeg = true;
  full.Run.MethodIndex = -1;
  full.Run.CoeffStyleIndex = 1;
  full.Run.ReportStyleIndex = 0;
  // Harmonics is optional, and the catalogue text below has no such key when it is unset. It is
  // given a value here so that the search for the key of each run setting can find it.
  full.Run.Harmonics = "12";
  full.Run.Summation = TSummation::Hann;
  full.Run.Evaluation = TDTF03::TEvaluation::Spectral;
  full.Run.Extension = TDTF03::TExtension::Odd;
  TSetup formula = ShippedSetup();
  formula.Source = TFuncSource::Formula;
  formula.FormulaText = "Power(X; Parm) + 1";
  TSetup catalogue = ShippedSetup();
  // The highest index the reader accepts; 30 is refused in the table of bad files below.
  catalogue.FuncIndex = 29;
  catalogue.Run.MethodIndex = 1;
  // The loop takes copies because DataLine is changed in the body. The last setup, the shipped
  // one, has no function chosen and must survive the round trip as well.
  for (TSetup s : {full, formula, catalogue, ShippedSetup()}) {
    const std::string text = SetupText(s);
    EXPECT_EQ(text.substr(0, 23), kHead);
    const TSetupRead r = ParseSetup(text, "t.fas");
    ASSERT_TRUE(r.Setup) << r.Error << "\n" << text;
    EXPECT_EQ(r.Warning, "");
    // The parser records the line where it found the data key, which a setup built in memory
    // doesn't know. Taking it over leaves the comparison to the settings themselves.
    s.DataLine = r.Setup->DataLine;
    EXPECT_EQ(*r.Setup, s) << text;
    EXPECT_EQ(SetupText(*r.Setup), text);
  }
  // Every setting of a run has its key (a setting added to the run's record
  // is written too).
  ForEachRunSetting([&, text = SetupText(full)](const char* key, auto) {
    EXPECT_NE(text.find("\n" + std::string(key) + " = "), std::string::npos) << key;
  });
  // The texts a person reads: the shipped setup written out.
  EXPECT_EQ(SetupText(catalogue),
            "fourier-approx setup 1\n"
            "# Задание fourier-approx: функция, интервал и настройки расчёта.\n"
            "# Формат: docs/setup-format.md\n"
            "function = 29\npoints = 257\nxb = -3,14159265358979\nxe = 3,14159265358979\n"
            "parm = 1\nseparator = ,\nmethod = simpson\ncoeff = cn-pn\nreport = errors\n"
            "degrees = no\nextension = periodic\nsummation = partial\npath = auto\n");
}

TEST(SetupFile, EditedFilesAreReadByTheirKeys) {
  // Keys in any order, blanks, comments, CR LF, a byte-order mark; the keys
  // left out keep the shipped settings.
  const TSetup s = Parsed(
      "\xEF\xBB\xBF"
      "fourier-approx setup 1\r\n\r\n  # a comment\r\n\tpoints=  65 \r\nformula = Sin(X)\r\n"
      "degrees = yes\r\nxb = 1#2\r\n");
  // Starting from the shipped setup makes the comparison cover the keys left out of the text too:
  // a setting changed by accident fails the test.
  TSetup expected = ShippedSetup();
  expected.Source = TFuncSource::Formula;
  expected.FormulaText = "Sin(X)";
  expected.Run.Points = "65";
  // A # opens a comment only as the first non-blank character of a line; inside a value it is
  // ordinary text.
  expected.Run.XB = "1#2";
  expected.Run.OutDeg = true;
  EXPECT_EQ(s, expected);
  // Nothing but the first line: no function, the shipped settings.
  EXPECT_EQ(Parsed(kHead), ShippedSetup());
  EXPECT_FALSE(Parsed(kHead).HasFunction());
}

TEST(SetupFile, UnknownKeysAreIgnoredWithAWarning) {
  const TSetupRead r =
      ParseSetup(std::string(kHead) + "colour = red\nfunction = 3\nPoints = 9\n", "t.fas");
  ASSERT_TRUE(r.Setup);
  EXPECT_EQ(r.Setup->FuncIndex, 3);
  // Keys are case-sensitive: "Points = 9" is an unknown key, so the shipped number of points
  // stays.
  EXPECT_EQ(r.Setup->Run.Points, ShippedSetup().Run.Points);
  EXPECT_EQ(r.Warning,
            "Задание t.fas\r\nстрока 2: неизвестный ключ \"colour\" пропущен"
            "\r\nстрока 4: неизвестный ключ \"Points\" пропущен");
}

TEST(SetupFile, HostileFilesAreRefusedWithTheKeyAndTheLine) {
  const std::string h = kHead;
  const std::string e = "Ошибка в задании t.fas\r\n";
  const struct {
    std::string text, error;
  } cases[] = {
      {"", e + "строка 1: ожидается \"fourier-approx setup 1\""},
      {"function = 3\n", e + "строка 1: ожидается \"fourier-approx setup 1\""},
      {"fourier-approx setup\n", e + "строка 1: ожидается \"fourier-approx setup 1\""},
      {"fourier-approx setup 1x\n", e + "строка 1: ожидается \"fourier-approx setup 1\""},
      {"fourier-approx setup 2\n",
       e + "строка 1: версия задания 2 не поддерживается (поддерживается 1)"},
      {h + "points\n", e + "строка 2: ожидается \"ключ = значение\": \"points\""},
      {h + " = 5\n", e + "строка 2: нет ключа перед \"=\""},
      {h + "\n\nxb = \xC0\xAF\n", e + "строка 4: текст не в кодировке UTF-8"},
      {h + "method = Simpson\n",
       e + "строка 2: ключ \"method\": недопустимое значение \"Simpson\" (допустимо: trapezoid, "
           "simpson, none)"},
      {h + "coeff = \n",
       e + "строка 2: ключ \"coeff\": недопустимое значение \"\" (допустимо: cn-pn, an-bn, none)"},
      {h + "report = all\n",
       e + "строка 2: ключ \"report\": недопустимое значение \"all\" (допустимо: sums, errors, "
           "none)"},
      {h + "degrees = 1\n",
       e + "строка 2: ключ \"degrees\": недопустимое значение \"1\" (допустимо: no, yes)"},
      {h + "extension = none\n",
       e + "строка 2: ключ \"extension\": недопустимое значение \"none\" (допустимо: periodic, "
           "even, odd)"},
      {h + "summation = cesaro\n",
       e + "строка 2: ключ \"summation\": недопустимое значение \"cesaro\" (допустимо: partial, "
           "fejer, lanczos, hann)"},
      {h + "path = fast\n",
       e + "строка 2: ключ \"path\": недопустимое значение \"fast\" (допустимо: auto, direct, "
           "spectral)"},
      {h + "function = 30\n",
       e + "строка 2: ключ \"function\": недопустимое значение \"30\" (допустимо: 0..29)"},
      {h + "function = -1\n",
       e + "строка 2: ключ \"function\": недопустимое значение \"-1\" (допустимо: 0..29)"},
      {h + "function = 99999999999999999999\n",
       e + "строка 2: ключ \"function\": недопустимое значение \"99999999999999999999\" "
           "(допустимо: 0..29)"},
      {h + "formula = Sin(X\n",
       e + "строка 2: ключ \"formula\": Ошибка в формуле, позиция 6: ожидается ')'"},
      {h + "function = 1\n# two\nformula = X\n",
       e + "строка 4: ключ \"formula\": функция уже задана в строке 2"},
      {h + "data = \"\"\n", e + "строка 2: ключ \"data\": нет имени файла"},
      {h + "xb = 1\nxb = 2\n", e + "строка 3: ключ \"xb\": уже задан в строке 2"},
      {h + "xb = \"1\n", e + "строка 2: ключ \"xb\": нет закрывающей кавычки"},
      {h + "xb = \"1\" 2\n", e + "строка 2: ключ \"xb\": текст после закрывающей кавычки"},
      {h + "xb = \"1\\q\"\n", e + "строка 2: ключ \"xb\": недопустимая последовательность \"\\q\""},
      {h + "separator = 5\n",
       e + "строка 2: ключ \"separator\": недопустимое значение \"5\" (допустимо: один видимый "
           "символ ASCII, не цифра)"},
      {h + "separator = ,,\n",
       e + "строка 2: ключ \"separator\": недопустимое значение \",,\" (допустимо: один видимый "
           "символ ASCII, не цифра)"},
      {h + "data = d.txt\nvalue = 1\nvalue = 1,5\n",
       e + "строка 4: ключ \"value\": недопустимое значение \"1,5\""},
      {h + "data = d.txt\nvalue = 1e99999\n",
       e + "строка 3: ключ \"value\": недопустимое значение \"1e99999\""},
      {h + "function = 2\nvalue = 1\nvalue = 2\n",
       e + "строка 3: ключ \"value\": значения таблицы без ключа \"data\""},
      {h + "data = d.txt\nvalue = 1\n", e + "строка 3: ключ \"value\": В файле меньше двух точек"},
      // What the box shows of the file: no control character, at most 60
      // characters; the key too, when the value is refused before the key is known.
      {h + std::string("form\x01") + '\0' + "ula = \"x\" y\n",
       e + "строка 2: ключ \"form??ula\": текст после закрывающей кавычки"},
      {h + "method = a\x01" + std::string(70, 'b') + "\n",
       e + "строка 2: ключ \"method\": недопустимое значение \"a?" + std::string(58, 'b') +
           "...\" (допустимо: trapezoid, simpson, none)"},
  };
  // The whole message is compared, so a right refusal with the wrong key or line fails as well.
  for (const auto& c : cases) EXPECT_EQ(Refusal(c.text), c.error) << c.text;
}

TEST(SetupFile, FilesAreWrittenThroughTheReplacerAndReadBack) {
  ScratchDir dir;
  TSetup s = ShippedSetup();
  s.FuncIndex = 7;
  const std::string name = dir / "a.fas";
  // The target already exists, so the write must replace its content completely, with nothing of
  // "old" left.
  PutBytes(name, "old");
  ASSERT_TRUE(WriteSetupFile(name, s));
  EXPECT_EQ(ReadBytes(name), SetupText(s));
  const TSetupRead r = ReadSetupFile(name);
  ASSERT_TRUE(r.Setup) << r.Error;
  EXPECT_EQ(r.Setup->FuncIndex, 7);
  // A failed write leaves what was there; a missing file is named.
  EXPECT_FALSE(WriteSetupFile(dir / "no/such/b.fas", s));
  EXPECT_EQ(ReadSetupFile(dir / "none.fas").Error,
            "Не удалось прочитать файл задания " + (dir / "none.fas"));
  // A directory can't be read as a setup and gets the same message as a missing file.
  EXPECT_EQ(ReadSetupFile(dir.path().string()).Error,
            "Не удалось прочитать файл задания " + dir.path().string());
  // Only a.fas may remain: neither write may leave a temporary file behind, and the failed one may
  // not create the "no" folder.
  EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(SetupFile, NamesPathsSeparatorsAndTables) {
  // The ending is matched without regard to case and only at the very end of the name. A name that
  // is nothing but ".fas" counts as having no extension, so it gets one.
  EXPECT_EQ(WithSetupExtension("a"), "a.fas");
  EXPECT_EQ(WithSetupExtension("a.FAS"), "a.FAS");
  EXPECT_EQ(WithSetupExtension("a.fas.txt"), "a.fas.txt.fas");
  EXPECT_EQ(WithSetupExtension("d/.fas"), "d/.fas.fas");
  // A relative data path is taken from the folder of the setup file; without a folder it stays as
  // it is, and an absolute path is never changed.
  EXPECT_EQ(SetupDataPath("/t/lesson.fas", "d.txt"), "/t/d.txt");
  EXPECT_EQ(SetupDataPath("lesson.fas", "d.txt"), "d.txt");
  EXPECT_EQ(SetupDataPath("/t/lesson.fas", "/abs/d.txt"), "/abs/d.txt");

  TSetup s =
      Parsed(std::string(kHead) +
             "separator = .\npoints = 1.5e3\nxb = -3.1\nxe = 2\nparm = 0.5\nharmonics = 4.0\n"
             "data = d.txt\nvalue = 1\nvalue = -2.5\n");
  AdaptSetupSeparator(s, ',');
  // The five texts joined without gaps: "1,5e3", "-3,1", "2", "0,5" and "4,0". Only the separator
  // changes; the exponent, the sign and the trailing zero stay as typed.
  EXPECT_EQ(s.Run.Points + s.Run.XB + s.Run.XE + s.Run.Parm + *s.Run.Harmonics, "1,5e3-3,120,54,0");
  EXPECT_EQ(s.Separator, ',');
  // The values alone make the table, with no X column. The file name stays as written in the
  // setup, not resolved against a folder, and -2.5 is unaffected by the new separator.
  const TDataTable t = SetupTable(s);
  EXPECT_EQ(t.FileName, "d.txt");
  EXPECT_FALSE(t.HasX);
  EXPECT_EQ(t.Y, (fa::base::TD1ArrExt{1.0L, -2.5L}));
  // The line comes from the setup, as the parser noted it: header 1, separator 2, points 3, xb 4,
  // xe 5, parm 6, harmonics 7, data 8.
  EXPECT_EQ(SetupDataErrorText("t.fas", s, "Не удалось прочитать файл d.txt"),
            "Ошибка в задании t.fas\r\nстрока 8: ключ \"data\": Не удалось прочитать файл d.txt");
}

}  // namespace
