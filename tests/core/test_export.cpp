/*
 * Builds small coefficient sets by hand and checks how they come out as text, first as a list of
 * lines, then as bytes on disk, then through the save dialog. Answers for the dialogs are queued
 * before a call, and TakeBoxes afterwards gives the boxes shown since it was last asked, so
 * queueing, calling and taking must keep that order. Files go to a scratch directory and are read
 * back and decoded before they are compared. The last test stands apart and checks the date and
 * time text under a fixed locale.
 */
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "common/dialog_fixture.h"
#include "core/export.h"
#include "base/textfile.h"
#include "common/scratch_dir.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::dtf;
using namespace fa::core;

namespace {

using Lines = std::vector<std::string>;

const std::string kFilter = "Spectr files (*.txt)|*.TXT";

// The name is the full path as passed to the writer, on a line of its own between CR LF breaks.
std::string ReplaceText(const std::string& name) {
  return "Уже существует файл с именем:\r\n" + name + "\r\nЗаменить его на новый?";
}

// Splits a file's bytes at CR LF; every line, the last too, must end with it.
Lines FileLines(const std::string& name) {
  // The bytes are decoded first so that the lines can be compared with the UTF-8 literals of the
  // tests.
  const std::string text = Cp1251ToUtf8(ReadBytes(name));
  Lines lines;
  std::size_t from = 0;
  // After the last break, from stands just past it, so it equals the text size only if the text
  // ends with CR LF. An empty file gives no lines and passes that check.
  for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(text.substr(from, at - from));
  EXPECT_EQ(from, text.size()) << "text after the last CR LF";
  return lines;
}

class ExportTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The bounds are read from 15-digit texts rather than taken from pi, so the XB and XE lines
    // must give back these very digits.
    ASSERT_TRUE(TextToFloat("-3,14159265358979", small.XB));
    ASSERT_TRUE(TextToFloat("3,14159265358979", small.XE));
    // NHarm is the highest harmonic number and HarmCount the number of records including harmonic
    // 0, hence 2 and 3.
    small.NHarm = 2;
    small.HarmCount = 3;
    small.Harm.resize(3, THarmonic{});
    small.Harm[0].Cn = 2;
    small.Harm[0].Pn = std::numbers::pi_v<long double> / 2;
    small.Harm[1].Cn = 0.25L;
    small.Harm[1].Pn = std::numbers::pi_v<long double>;
    small.Harm[2].Cn = 12345.5L;
  }
  TDTF03 small;
  ScratchDir dir;
};

TEST_F(ExportTest, HarvexAndLumivarLayouts) {
  const Lines harvex = {
      "// СПЕКТР(Cn,Pn) Harvex",
      "// ФАЙЛ : /data/s.txt",
      "// СПЕКТР Ver 1.01.",
      "// ФАЙЛ СОХРАНЕН : 01.02.2024 10:11:12",
      "// XB -3,14159265358979",
      "// XE 3,14159265358979",
      "// Колонки : Amp,  Phs(rad)",
      "//",
      "2\t1,5707963267949",
      "0,25\t3,14159265358979",
      "12345,5\t0",
      "// ",
      "// КОНЕЦ",
  };
  // Path and date are plain arguments, which keeps the result fixed. Numbers have 15 significant
  // digits without trailing zeros: pi/2 rounds to 1,57079632679490 and is shown as
  // 1,5707963267949.
  EXPECT_EQ(SpectralLines(small, 0, "/data/s.txt", "01.02.2024 10:11:12"), harvex);

  // Layout 1 differs in the title, the column line and the harmonic number put before each row;
  // the other lines must be the same.
  Lines lumivar = harvex;
  lumivar[0] = "// СПЕКТР(Cn,Pn) Lumivar";
  lumivar[6] = "// Колонки :  Num,  Amp,  Phs(rad)";
  lumivar[8] = "0\t2\t1,5707963267949";
  lumivar[9] = "1\t0,25\t3,14159265358979";
  lumivar[10] = "2\t12345,5\t0";
  EXPECT_EQ(SpectralLines(small, 1, "/data/s.txt", "01.02.2024 10:11:12"), lumivar);
}

TEST_F(ExportTest, PhasesStayInRadiansWhenTheEngineGivesDegrees) {
  // These lines are taken before OutDeg is set and serve as the reference.
  const Lines radians = SpectralLines(small, 1, "f", "d");
  small.OutDeg = true;
  EXPECT_EQ(SpectralLines(small, 1, "f", "d"), radians);
}

TEST_F(ExportTest, HarmonicsPast65535ComeFromTheirRecords) {
  TDTF03 big;
  big.NHarm = 65537;
  big.HarmCount = 65538;
  big.Harm.resize(65538, THarmonic{});
  big.Harm[0].Cn = 1;
  big.Harm[65536].Cn = 7;
  big.Harm[65537].Pn = 0.5L;
  const Lines lines = SpectralLines(big, 1, "f", "d");
  // Eight heading lines, 65538 rows and two closing lines make 65548.
  ASSERT_EQ(lines.size(), 65537u + 11u);
  EXPECT_EQ(lines[8], "0\t1\t0");
  // A harmonic number cut to 16 bits would turn 65536 into 0 and show amplitude 1 here instead of
  // 7.
  EXPECT_EQ(lines[8 + 65536], "65536\t7\t0");
  EXPECT_EQ(lines[8 + 65537], "65537\t0\t0,5");
}

TEST_F(ExportTest, ExportWritesThe1251FileUnderTheTxtName) {
  TDTF03 d = small;
  d.NHarm = 64;
  d.HarmCount = 65;
  d.Harm.resize(65, THarmonic{});
  for (int layout = 0; layout < 2; ++layout) {
    const std::string chosen = dir / (layout == 0 ? "harvex" : "lumivar.dat");
    // The ending is appended both to a name without one and to one that ends in .dat, giving
    // lumivar.dat.txt.
    const std::string expectedName = chosen + ".txt";
    dialogs.saveAnswers.push_back(chosen);
    std::string name = "stale";
    ExportSpectral(&d, layout, name, dialogs);
    EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{{TShownBox::Kind::SaveDialog, kFilter}}));
    EXPECT_EQ(name, expectedName);

    const Lines lines = FileLines(expectedName);
    ASSERT_EQ(lines.size(), 75u);
    // Everything but the moment of writing is as SpectralLines builds it.
    const std::string stampPrefix = "// ФАЙЛ СОХРАНЕН : ";
    // The moment of writing can't be known beforehand, so it is cut out of the file's own line and
    // passed to SpectralLines for the comparison.
    ASSERT_EQ(lines[3].rfind(stampPrefix, 0), 0u);
    EXPECT_EQ(lines, SpectralLines(d, layout, expectedName, lines[3].substr(stampPrefix.size())));
    EXPECT_EQ(lines[1], "// ФАЙЛ : " + expectedName);
    EXPECT_EQ(lines[4], "// XB -3,14159265358979");
    for (std::size_t i = 8; i < 8 + 65; ++i)
      EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), '\t'), layout + 1) << lines[i];
    // The bytes themselves: 1251, not UTF-8.
    EXPECT_EQ(ReadBytes(expectedName).rfind("// \xCA\xCE\xCD\xC5\xD6\r\n"),
              ReadBytes(expectedName).size() - 10);
  }
}

TEST_F(ExportTest, ReplaceQuestionNoKeepsTheFileByteForByte) {
  const std::string name = dir / "twice.txt";
  WriteSpectralFile(&small, name, 0, dialogs);
  EXPECT_TRUE(TakeBoxes().empty());
  const std::string first = ReadBytes(name);

  // The changed amplitude and the other layout make the new content differ from the old, so a
  // write despite the answer No would show.
  small.Harm[2].Cn = 1;
  dialogs.yesNoAnswers.push_back(false);
  WriteSpectralFile(&small, name, 1, dialogs);
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{Question(ReplaceText(name))});
  EXPECT_EQ(ReadBytes(name), first);

  dialogs.yesNoAnswers.push_back(true);
  WriteSpectralFile(&small, name, 1, dialogs);
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{Question(ReplaceText(name))});
  // Index 10 is the row of harmonic 2, after eight heading lines and two rows.
  EXPECT_EQ(FileLines(name).at(10), "2\t1\t0");
}

// Without coefficients the dialog still opens and the name still comes back with its ending, but
// no file appears. A cancelled dialog clears the name instead of leaving the stale one.
TEST_F(ExportTest, NothingWithoutCoefficientsOrAfterCancel) {
  TDTF03 fresh;
  const std::vector<const TDTF03*> engines = {nullptr, &fresh};
  for (const TDTF03* e : engines) {
    dialogs.saveAnswers.push_back(dir / "none");
    std::string name;
    ExportSpectral(e, 0, name, dialogs);
    EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{{TShownBox::Kind::SaveDialog, kFilter}}));
    EXPECT_EQ(name, dir / "none.txt");
  }
  dialogs.saveAnswers.push_back(std::nullopt);
  std::string name = "stale";
  ExportSpectral(&small, 1, name, dialogs);
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{{TShownBox::Kind::SaveDialog, kFilter}}));
  EXPECT_EQ(name, "");
  EXPECT_EQ(dir.EntryCount(), 0u);
}

TEST_F(ExportTest, WriteFailureShowsTheErrorBox) {
  std::filesystem::create_directory(dir / "folder.txt");
  // One name lies in a directory that doesn't exist, the other is itself a directory. Both give
  // just the error box, with no question about replacing.
  const std::vector<std::string> bad = {dir / "missing/s.txt", dir / "folder.txt"};
  for (const auto& name : bad) {
    WriteSpectralFile(&small, name, 0, dialogs);
    EXPECT_EQ(TakeBoxes(),
              std::vector<TShownBox>{Error("Ошибка при сохранении файла: \r\n" + name)});
  }
}

TEST(ExportDateTime, ShortDateThenLongTimeOfTheEnvironment) {
  const char* prev = std::getenv("LC_ALL");
  // The value is copied because the pointer from getenv may no longer hold after setenv. The
  // variable is put back before the checks, so a failed check can't leave it changed.
  const std::string saved = prev ? prev : "";
  setenv("LC_ALL", "C", 1);
  const std::string text = NowDateTimeText();
  if (prev)
    setenv("LC_ALL", saved.c_str(), 1);
  else
    unsetenv("LC_ALL");
  // C settings: month/day/year, then the time unless it is exactly midnight.
  const std::string shape = "99/99/99 99:99:99";
  // This also keeps the index into shape within bounds. A text of 8 characters is the date alone
  // and is matched against the start of shape.
  ASSERT_TRUE(text.size() == 8 || text.size() == shape.size()) << text;
  for (std::size_t i = 0; i < text.size(); ++i)
    EXPECT_TRUE(shape[i] == '9' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0
                                : text[i] == shape[i])
        << text;
}

}  // namespace
