// fourier-batch run --csv and --convergence-csv: the files beside an
// unchanged journal, whatever the separator; Python's csv module and NumPy
// read them (NumPy in 80 bits, bit for bit as the project's reader does);
// the refusals and a full disk.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "batch_tool.h"
#include "numtext/numtext.h"

using namespace fa::numtext;

namespace {

// The fields of a CSV file's lines (after the header).
std::vector<std::vector<std::string>> Fields(const std::string& bytes) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : SplitLines(bytes)) {
    std::vector<std::string> f;
    std::size_t from = 0;
    // Each pass cuts the text between two commas, and the part after the last comma is pushed
    // after the loop. So "0,1.5," gives "0", "1.5" and an empty third field, and a line without
    // commas gives one field. Quotes have no special meaning here.
    for (std::size_t c; (c = line.find(',', from)) != std::string::npos; from = c + 1)
      f.push_back(line.substr(from, c - from));
    f.push_back(line.substr(from));
    rows.push_back(std::move(f));
  }
  // An empty file gives no rows, and erasing begin() of an empty vector is undefined.
  if (!rows.empty()) rows.erase(rows.begin());
  return rows;
}

// The ten bytes of each number of the rows, in hexadecimal, as the project's
// exact reader reads them.
std::string HexOfNumbers(const std::vector<std::vector<std::string>>& rows) {
  std::string hex;
  char buf[4];
  for (const auto& row : rows)
    for (const std::string& field : row) {
      long double v = 0;
      // EXPECT, not ASSERT, which would need a void function: a field that can't be read is
      // reported with its text and the loop goes on.
      EXPECT_TRUE(ReadDecimal(field, '.', v)) << field;
      // An x87 long double has 80 significant bits, ten bytes. The rest of its storage is padding
      // with no defined value, so it is left out, as the Python script does with tobytes()[:10].
      unsigned char bytes[10];
      std::memcpy(bytes, &v, sizeof bytes);
      for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        hex += buf;
      }
    }
  return hex;
}

TEST(BatchRunCsv, TablesBesideAnUnchangedJournalWhateverTheSeparator) {
  ScratchDir dir;
  std::vector<std::string> texts;
  for (const char* sep : {".", ",", ":"}) {
    SCOPED_TRACE(sep);
    // "." and "," share the name "runx", so the second run writes over the files of the first.
    // That does no harm, because their bytes are already kept in texts.
    const std::string name = dir / (std::string("run") + (sep[0] == ':' ? "colon" : "x"));
    // This run writes only the text table of convergence. It gives the journal to compare with and
    // the orders that the CSV must repeat.
    const auto plain = RunTool({"run", "--function", "10", "--points", "4097", "--separator", sep,
                                "--convergence", dir / "conv.txt"});
    const auto r = RunTool({"run", "--function", "10", "--points", "4097", "--separator", sep,
                            "--csv", name + ".CSV", "--convergence-csv", name + "-conv.csv"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, plain.out);
    // ".CSV" is dropped from the name: NAME.csv and NAME-coefficients.csv.
    const std::string points = ReadBytes(name + ".csv"),
                      coeffs = ReadBytes(name + "-coefficients.csv");
    const std::string conv = ReadBytes(name + "-conv.csv");
    EXPECT_FALSE(std::filesystem::exists(name + ".CSV.csv"));
    EXPECT_EQ(points.substr(0, points.find('\n')), "i,x,y,series,error");
    EXPECT_EQ(coeffs.substr(0, coeffs.find('\n')), "n,a,b,c,phase");
    EXPECT_EQ(conv.substr(0, conv.find('\n')), "M,emax,erms");
    EXPECT_EQ(Fields(points).size(), 4097u);
    EXPECT_EQ(Fields(coeffs).size(), 1025u);
    // The same orders as the text table.
    const auto text = SplitLines(ReadBytes(dir / "conv.txt"));
    const auto csv = Fields(conv);
    // Fields has dropped the CSV header while text still has its heading line, hence the 1. The
    // check must stop the test, since the loop below reads text[k + 1].
    ASSERT_EQ(csv.size() + 1, text.size());
    for (std::size_t k = 0; k < csv.size(); ++k)
      EXPECT_EQ(csv[k][0], text[k + 1].substr(0, text[k + 1].find('\t')));
    texts.push_back(points);
    texts.back().append(coeffs).append(conv);
  }
  // Each entry joins the three files of one run, so equality with the "." run shows that
  // --separator does not reach the CSV files.
  EXPECT_EQ(texts[1], texts[0]);
  EXPECT_EQ(texts[2], texts[0]);
}

TEST(BatchRunCsv, PythonAndNumpyReadTheFilesAsWritten) {
  const std::string python =
      std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  // The exit status covers both a missing interpreter and one that can't import csv.
  if (std::system((python + " -c 'import csv' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no python3";
  ScratchDir dir;
  const auto r = RunTool(
      {"run", "--function", "22", "--points", "4097", "--method", "simpson", "--csv", dir / "t"});
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::string script = dir / "read.py";
  // A failed assert ends the script with a non-zero status, which the check of rc catches. Without
  // NumPy it has still checked the header, the row count, the five fields and the numbering from
  // 0, then prints a marker and exits with 0.
  PutBytes(script, R"(import csv, sys
for name, header, width in ((sys.argv[1], ['i', 'x', 'y', 'series', 'error'], 4097),
                            (sys.argv[2], ['n', 'a', 'b', 'c', 'phase'], 1025)):
    with open(name, newline='', encoding='utf-8') as f:
        rows = list(csv.reader(f))
    assert rows[0] == header, rows[0]
    assert len(rows) == width + 1, len(rows)
    assert all(len(row) == 5 for row in rows)
    for k, row in enumerate(rows[1:]):
        assert int(row[0]) == k
        [float(v) for v in row]
try:
    import numpy as np
except ImportError:
    print('no numpy')
    sys.exit(0)
for name in sys.argv[1:3]:
    assert np.loadtxt(name, delimiter=',', skiprows=1).shape[1] == 5
    a = np.loadtxt(name, delimiter=',', skiprows=1, dtype=np.longdouble)
    sys.stdout.write(''.join(v.tobytes()[:10].hex() for v in a.ravel()))
)");
  const std::string out = dir / "out";
  const int rc = std::system((python + " " + ShellQuote(script) + " " + ShellQuote(dir / "t.csv") +
                              " " + ShellQuote(dir / "t-coefficients.csv") + " >" + ShellQuote(out))
                                 .c_str());
  ASSERT_EQ(rc, 0);
  const std::string hex = ReadBytes(out);
  // print ends the marker with a line break, while the hexadecimal digits are written without one.
  if (hex == "no numpy\n") GTEST_SKIP() << "Python's csv module read the files; no NumPy";
  // The points come first, then the coefficients, as in the script's arguments. ravel goes row by
  // row, like HexOfNumbers.
  const std::string expected = HexOfNumbers(Fields(ReadBytes(dir / "t.csv"))) +
                               HexOfNumbers(Fields(ReadBytes(dir / "t-coefficients.csv")));
  EXPECT_EQ(hex.size(), expected.size());
  // EXPECT_EQ would print both strings on failure: 5122 rows of 5 numbers at 20 digits make 512200
  // characters each.
  EXPECT_TRUE(hex == expected);
}

TEST(BatchRunCsv, RefusalsAndFailuresEndWithStatusOne) {
  ScratchDir dir;
  const struct {
    std::vector<std::string> args;
    int rc;
    std::string err;
  } cases[] = {
      {{"--points", "5", "--csv", dir / "few"},
       1,
       "fourier-batch run: no tables to write to " + (dir / "few.csv") +
           ": the run computed no coefficients (fewer than 6 points)\n"},
      {{"--points", "5", "--convergence-csv", dir / "few.csv"},
       1,
       "fourier-batch run: no convergence table to write to " + (dir / "few.csv") +
           ": the run computed no coefficients (fewer than 6 points)\n"},
      {{"--csv", dir / "no/t"},
       1,
       "[error] Ошибка при сохранении файла: \\n" + (dir / "no/t.csv") + "\n"},
      {{"--convergence-csv", dir / "no/c.csv"},
       1,
       "[error] Ошибка при сохранении файла: \\n" + (dir / "no/c.csv") + "\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"run", "--function", "10"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = RunTool(args);
    EXPECT_EQ(r.rc, c.rc) << c.args.back();
    // The expected "\\n" is a backslash and the letter n within one line of output, not a line
    // break.
    EXPECT_EQ(r.err, c.err);
  }
  // Checked after all four runs: none of them may leave a file behind, not even an empty or
  // partial one.
  EXPECT_EQ(dir.EntryCount(), 0u);
  EXPECT_EQ(RunTool({"run", "--function", "10", "--csv", ""}).rc, 2);
}

TEST(BatchRunCsv, FullDiskKeepsTheOldFiles) {
  ScratchDir dir;
  const std::string mnt = dir / "mnt";
  std::filesystem::create_directory(mnt);
  // The user is tested first, so mount is not tried without root. The 65536 bytes leave under 16
  // bytes for each of the 4097 rows of five fields, too few for the points table.
  if (geteuid() != 0 || mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "mounting a small file system needs root";
  PutBytes(mnt + "/t.csv", "old points\n");
  PutBytes(mnt + "/t-coefficients.csv", "old coefficients\n");
  const auto r = RunTool({"run", "--function", "10", "--points", "4097", "--csv", mnt + "/t"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "[error] Ошибка при сохранении файла: \\n" + mnt + "/t.csv\n");
  EXPECT_EQ(ReadBytes(mnt + "/t.csv"), "old points\n");
  EXPECT_EQ(ReadBytes(mnt + "/t-coefficients.csv"), "old coefficients\n");
  // The iterator skips "." and "..", so 2 means just the old files, with no partial or temporary
  // one beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mnt),
                          std::filesystem::directory_iterator()),
            2);
  // The checks after the mount are EXPECT, so a failed one does not return early and leave the
  // file system mounted.
  umount(mnt.c_str());
}

}  // namespace
