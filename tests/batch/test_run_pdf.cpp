// fourier-batch run --pdf: the report of the run, read back as text by
// pdftotext (poppler-utils): its settings, and every statistic, decay line
// and coefficient row digit for digit as the journal prints them; A4 pages,
// numbered, fonts embedded, graphs drawn as vectors (no images); and the
// error box of a file that cannot be written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_tool.h"
#include "common/pdf_text.h"

namespace {

#ifdef FA_BATCH_GRAPHS

// The journal's lines from the one starting with `from` up to the next empty
// one.
std::vector<std::string> Block(const std::vector<std::string>& lines, const std::string& from,
                               std::size_t skip = 0) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < lines.size() && lines[i].rfind(from, 0) != 0) ++i;
  for (i += skip; i < lines.size() && !lines[i].empty(); ++i) out.push_back(lines[i]);
  return out;
}

struct TCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> settings;  // as the report writes them
};

TEST(BatchRunPdf, HoldsTheSettingsAndTheJournalsNumbers) {
  ScratchDir tmp;
  const std::string data = tmp / "t.txt";
  {
    std::string text;
    for (int i = 0; i < 40; ++i)
      text += std::to_string(i * 0.25) + " " + std::to_string(i % 7) + "\n";
    std::FILE* f = std::fopen(data.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  const std::vector<TCase> cases{
      {"catalogue, trapezoids, Fejer after M",
       {"--function", "3", "--points", "257", "--harmonics", "10", "--summation", "fejer",
        "--decay", "--separator", ","},
       {"Функция: 3 : Exp (X)", "Интервал: [-3,14159265358979; 3,14159265358979]", "Parm: 1",
        "Число точек N: 257", "Метод: Метод трапеций", "Число гармоник NHarm: 64",
        "Суммирование: Фейер", "M: 10", "Фаза: в радианах"}},
      {"formula, Simpson, odd extension, degrees, An Bn",
       {"--formula", "Power(X; Parm) + 1", "--parm", "2.5", "--xb", "0", "--xe", "2", "--points",
        "101", "--method", "simpson", "--extension", "odd", "--degrees", "--coeff", "an-bn"},
       {"Функция: формула Power(X; Parm) + 1", "Интервал: [0; 2]", "Parm: 2.5",
        "Число точек N: 101", "Метод: Симпсон M и Симпсон",
        "Продолжение функции: нечётное (ряд по синусам)", "Фаза: в градусах", "M: все гармоники",
        "Столбцы: n, An, Bn"}},
      {"data file",
       {"--data", data},
       {"Функция: таблица из файла " + data + ", точек: 40", "Интервал: [0; 9.75]",
        "Число точек N: 40"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = tmp / "r.pdf";
    std::vector<std::string> args{"run"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--pdf", pdf});
    const TToolResult r = RunTool(args);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string text = Words(PdfText(pdf));
    for (const std::string& s : c.settings) EXPECT_NE(text.find(Words(s)), std::string::npos) << s;

    const std::vector<std::string> journal = SplitLines(r.out);
    const std::vector<std::string> stats = Block(journal, "Индекс макс.абс.ошиб.");
    ASSERT_EQ(stats.size(), 5u);
    for (const std::string& s : stats) EXPECT_NE(text.find(Words(s)), std::string::npos) << s;
    // The decay lines, when the journal has them.
    for (const std::string& s : Block(journal, "Спад амплитуд:"))
      EXPECT_NE(text.find(Words(s)), std::string::npos) << s;
    // The coefficient rows of n = 0 .. 31, in order.
    const std::vector<std::string> rows = Block(journal, "=== ТАБЛИЦА КОЭФФИЦИЕНТОВ", 4);
    ASSERT_GE(rows.size(), 10u);
    // (A page may end between two of them.)
    std::size_t at = text.find("Коэффициенты первых гармоник");
    for (std::size_t n = 0; n < rows.size() && n < 32 && at != std::string::npos; ++n) {
      at = text.find(Words(rows[n]), at);
      EXPECT_NE(at, std::string::npos) << rows[n];
    }

    const std::string info = CommandOutput("pdfinfo " + ShellQuote(pdf));
    EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
    EXPECT_NE(text.find("Страница 1 из "), std::string::npos);
    // Every font embedded ("emb" yes), no picture anywhere.
    const std::vector<std::string> fonts = SplitLines(CommandOutput("pdffonts " + ShellQuote(pdf)));
    ASSERT_GE(fonts.size(), 3u);
    for (std::size_t i = 2; i < fonts.size(); ++i)
      EXPECT_NE(fonts[i].find(" yes "), std::string::npos) << fonts[i];
    EXPECT_EQ(SplitLines(CommandOutput("pdfimages -list " + ShellQuote(pdf))).size(), 2u);
  }
}

// The ten largest amplitudes of a square wave are its first ten odd
// harmonics, in that order; the study's rows come with --convergence.
TEST(BatchRunPdf, LargestHarmonicsAndConvergenceRows) {
  ScratchDir tmp;
  const std::string pdf = tmp / "r.pdf", table = tmp / "c.txt";
  const TToolResult r = RunTool({"run", "--formula", "Sign(Sin(X))", "--points", "1001", "--pdf",
                                 pdf, "--convergence", table});
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::string text = Words(PdfText(pdf));
  const std::vector<std::string> rows = Block(SplitLines(r.out), "=== ТАБЛИЦА КОЭФФИЦИЕНТОВ", 4);
  std::string largest;
  for (int n = 1; n <= 19; n += 2) largest += rows[static_cast<std::size_t>(n)] + " ";
  const std::size_t at = text.find("Гармоники с наибольшими амплитудами");
  ASSERT_NE(at, std::string::npos);
  const std::string columns = "Столбцы: n, Cn, Pn ";
  EXPECT_EQ(text.find(Words(largest), at), text.find(columns, at) + columns.size());
  // The first rows of the table file, its TAB as blanks.
  const std::vector<std::string> lines = SplitLines(ReadBytes(table));
  ASSERT_GT(lines.size(), 40u);
  for (std::size_t i = 1; i <= 32; ++i) {
    std::string line = lines[i];
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_NE(text.find(Words(line)), std::string::npos) << line;
  }
}

TEST(BatchRunPdf, AFileThatCannotBeWrittenIsAnErrorBox) {
  ScratchDir tmp;
  const std::string pdf = tmp / "missing/r.pdf";
  const TToolResult r = RunTool({"run", "--function", "0", "--pdf", pdf});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("Ошибка при сохранении файла: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(pdf), std::string::npos) << r.err;
  // A folder is refused before the run.
  const TToolResult folder = RunTool({"run", "--function", "0", "--pdf", tmp.path().string()});
  EXPECT_EQ(folder.rc, 2);
  EXPECT_NE(folder.err.find("names a folder"), std::string::npos) << folder.err;
}

#else

TEST(BatchRunPdf, RefusedWithoutTheToolkit) {
  const TToolResult r = RunTool({"run", "--function", "0", "--pdf", "/tmp/r.pdf"});
  EXPECT_EQ(r.rc, 2);
}

#endif

}  // namespace
