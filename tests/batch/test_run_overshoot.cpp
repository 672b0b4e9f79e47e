// fourier-batch run --overshoot: the overshoot lines at the end of the
// journal; --frames DIR --harmonics-range A:B: one image of the approximation
// graph per M, named so that they sort.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/textfile.h"
#include "batch_tool.h"

namespace {

const char* const kBareEnv =
    "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR ";

std::vector<std::string> Square(std::vector<std::string> more) {
  std::vector<std::string> args{"run",      "--formula", "Sign(Sin(X))", "--points", "4097",
                                "--report", "none",      "--coeff",      "none"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The number after "label = " in line, as text.
std::string NumberAfter(const std::string& line, const std::string& label) {
  const std::size_t at = line.find(label + " = ");
  if (at == std::string::npos) return {};
  const std::size_t from = at + label.size() + 3;
  return line.substr(from, line.find(' ', from) - from);
}

// The journal is the one without the option, then an empty line and the
// lines of the partial sums, then (with a method) an empty line and the
// method's: the square wave's overshoot with each method.
TEST(BatchRunOvershoot, LinesEndTheJournalForEachMethod) {
  const struct {
    const char* method;
    const char* name;
    const char* top;  // the largest value, its first five digits
  } cases[] = {
      {"partial", "Частичные суммы", "1.1788"},
      {"lanczos", "Ланцош (сигма-множители)", "1.0237"},
      {"hann", "Приподнятый косинус", "1.0126"},
      {"fejer", "Фейер", "0.9903"},
  };
  std::vector<std::string> partialBlock;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    const std::vector<std::string> options{"--harmonics", "64", "--summation", c.method};
    const TToolResult plain = RunTool(Square(options));
    std::vector<std::string> with = options;
    with.emplace_back("--overshoot");
    const TToolResult r = RunTool(Square(with));
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(plain.rc, 0);
    ASSERT_TRUE(r.out.starts_with(plain.out));
    const std::vector<std::string> added = SplitLines(r.out.substr(plain.out.size()));
    const bool partial = std::string(c.method) == "partial";
    ASSERT_EQ(added.size(), partial ? 6u : 12u);
    const std::vector<std::string> first(added.begin(), added.begin() + 6);
    if (partial)
      partialBlock = first;
    else
      EXPECT_EQ(first, partialBlock);  // the partial sums are measured as without a method
    const std::vector<std::string> block(added.end() - 6, added.end());
    EXPECT_EQ(block[0], "");
    EXPECT_EQ(block[1], std::string("Выброс ряда: ") + c.name + ", M = 64");
    EXPECT_TRUE(NumberAfter(block[2], "Наибольшее значение ряда").starts_with(c.top)) << block[2];
    EXPECT_TRUE(
        NumberAfter(block[3], "Наименьшее значение ряда").starts_with(std::string("-") + c.top))
        << block[3];
    EXPECT_EQ(block[5],
              "Окрестность концов и скачков, точек сетки с каждой стороны: 64 ((N - 1)/(M + 1) с "
              "округлением вверх, не менее 2)");
  }
  ASSERT_EQ(partialBlock.size(), 6u);
  EXPECT_TRUE(partialBlock[2].ends_with(
      "; выше наибольшего значения функции на 0.17889829758974, 8.94 % наибольшего скачка 2"))
      << partialBlock[2];
}

TEST(BatchRunOvershoot, EveryHarmonicWithoutMAndTheJournalFile) {
  ScratchDir tmp;
  const std::string journal = tmp / "j.txt";
  const TToolResult r = RunTool({"run", "--formula", "Sign(Sin(X))", "--separator", ",",
                                 "--overshoot", "--journal", journal});
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::vector<std::string> lines = SplitLines(r.out);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[lines.size() - 5],
            "Выброс ряда: Частичные суммы, M = 64");  // NHarm of 257 points
  // The separator in use, and the journal file ends with the same lines.
  EXPECT_NE(lines[lines.size() - 4].find("Наибольшее значение ряда = 1,"), std::string::npos);
  const std::string saved = fa::base::Cp1251ToUtf8(ReadBytes(journal));
  std::string tail;
  for (std::size_t i = lines.size() - 5; i < lines.size(); ++i) tail += lines[i] + "\r\n";
  EXPECT_TRUE(saved.ends_with(tail));

  // The sums report replaces the journal: the lines follow the sums.
  const TToolResult sums =
      RunTool({"run", "--formula", "Sign(Sin(X))", "--report", "sums", "--overshoot"});
  ASSERT_EQ(sums.rc, 0);
  const std::vector<std::string> sumLines = SplitLines(sums.out);
  ASSERT_GE(sumLines.size(), 6u);
  EXPECT_EQ(sumLines[sumLines.size() - 5], "Выброс ряда: Частичные суммы, M = 64");

  // A run without coefficients has no series to measure.
  const TToolResult few = RunTool({"run", "--function", "10", "--points", "5", "--overshoot"});
  EXPECT_EQ(few.rc, 1);
  EXPECT_EQ(few.err,
            "fourier-batch run: no overshoot to print: the run computed no coefficients (fewer "
            "than 6 points)\n");
}

#ifdef FA_BATCH_GRAPHS

std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Width and height from a PNG's header; 0 when it is none.
std::pair<int, int> PngSize(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  const auto word = [&](std::size_t at) {
    int v = 0;
    for (std::size_t i = at; i < at + 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[i]);
    return v;
  };
  return {word(16), word(20)};
}

TEST(BatchRunFrames, OneImagePerOrderNamedSoThatTheySort) {
  ScratchDir tmp;
  const std::string dir = tmp / "frames/sub";  // made with its parent
  const TToolResult r = RunTool(Square({"--harmonics", "64", "--summation", "lanczos", "--frames",
                                        dir, "--harmonics-range", "1:12"}),
                                kBareEnv);
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> expected;
  for (int m = 1; m <= 12; ++m)
    expected.push_back((m < 10 ? "frame-0" : "frame-") + std::to_string(m) + ".png");
  ASSERT_EQ(Names(dir), expected);
  for (const std::string& name : expected) {
    const std::string bytes = ReadBytes(dir + "/" + name);
    EXPECT_EQ(PngSize(bytes), (std::pair<int, int>{557, 501})) << name;
  }
  // Each image is its order's: the same M in another range draws the same.
  EXPECT_NE(ReadBytes(dir + "/frame-09.png"), ReadBytes(dir + "/frame-10.png"));
  const std::string other = tmp / "other";
  ASSERT_EQ(RunTool(Square({"--harmonics", "64", "--summation", "lanczos", "--frames", other,
                            "--harmonics-range", "9:10"}),
                    kBareEnv)
                .rc,
            0);
  EXPECT_EQ(Names(other), (std::vector<std::string>{"frame-09.png", "frame-10.png"}));
  EXPECT_EQ(ReadBytes(other + "/frame-10.png"), ReadBytes(dir + "/frame-10.png"));
  // One order, no padding.
  const std::string one = tmp / "one";
  ASSERT_EQ(RunTool(Square({"--frames", one, "--harmonics-range", "0:0"}), kBareEnv).rc, 0);
  EXPECT_EQ(Names(one), (std::vector<std::string>{"frame-0.png"}));
}

TEST(BatchRunFrames, OrdersBeyondNHarmAndFailedWrites) {
  ScratchDir tmp;
  const std::string dir = tmp / "f";
  const TToolResult beyond = RunTool({"run", "--function", "10", "--report", "none", "--frames",
                                      dir, "--harmonics-range", "60:65"},
                                     kBareEnv);
  EXPECT_EQ(beyond.rc, 1);
  EXPECT_EQ(beyond.err, "[plain] Недопустимое число гармоник ... \\nДопустимо от 0 до 64\n");
  EXPECT_FALSE(std::filesystem::exists(dir));

  // A frame that cannot be written is reported as every file is and ends the
  // frames; what was there stays (a folder in its place), an older frame
  // before it is replaced.
  std::filesystem::create_directories(dir + "/frame-2.png");
  fa::base::WriteFileBytes(dir + "/frame-2.png/kept", "kept");
  fa::base::WriteFileBytes(dir + "/frame-1.png", "old");
  const TToolResult r = RunTool(
      {"run", "--function", "10", "--report", "none", "--frames", dir, "--harmonics-range", "1:3"},
      kBareEnv);
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "[error] Ошибка при сохранении файла: \\n" + dir + "/frame-2.png\n");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"frame-1.png", "frame-2.png"}));
  EXPECT_EQ(PngSize(ReadBytes(dir + "/frame-1.png")), (std::pair<int, int>{557, 501}));
  EXPECT_EQ(ReadBytes(dir + "/frame-2.png/kept"), "kept");
}

#endif

}  // namespace
