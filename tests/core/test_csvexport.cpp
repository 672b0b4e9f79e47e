// The CSV tables of a run: what they hold (read back bit for bit, the
// journal's digits), their format whatever the separator, the names, the
// export command's dialogs and what a failed write leaves.
#include "core/csvexport.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/cleanup.h"
#include "base/parallel.h"
#include "common/edited_run.h"
#include "common/dialog_fixture.h"
#include "common/file_size_limit.h"
#include "common/scratch_dir.h"
#include "common/separator_scope.h"
#include "core/reports.h"
#include "core/run.h"
#include "core/study.h"

// The renames that put files in place come through here, so that a test can
// act between the two of a pair: when set (in a forked child only), the hook
// runs after the first rename.
namespace {
std::atomic<int> g_renames{0};
std::function<void()> g_afterFirstRename;
}  // namespace

extern "C" int rename(const char* from, const char* to) noexcept {
  const int rc = ::renameat(AT_FDCWD, from, AT_FDCWD, to);
  if (rc == 0 && g_afterFirstRename && g_renames++ == 0) g_afterFirstRename();
  return rc;
}

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::dtf;
using namespace fa::core;

namespace {

// The whole command "Экспорт таблиц (CSV)...": the files chosen, then written.
void ExportCsvTables(const TAppState& s, TSaveDialog& dialog, IDialogs& dialogs) {
  if (const auto names = ChooseCsvFiles(s, dialog, dialogs)) WriteCsvTables(s, *names, dialogs);
}

using Rows = std::vector<std::vector<std::string>>;

// Compares the ten bytes that hold an 80-bit value; the rest of its storage is padding with no
// defined content. Unlike ==, this tells -0 from 0 and finds a NaN equal to its own copy.
bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

// A file's lines split at LF into fields at ','; the file must end with LF
// and hold no CR.
Rows CsvRows(const std::string& bytes) {
  // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and cannot be
  // used in a function that returns one.
  EXPECT_EQ(bytes.find('\r'), std::string::npos);
  EXPECT_TRUE(!bytes.empty() && bytes.back() == '\n');
  Rows rows;
  std::size_t from = 0;
  // Text behind the last LF would be dropped, hence the check above that the file ends with one.
  // "a,b\nc\n" gives two rows, not a third empty one.
  for (std::size_t at; (at = bytes.find('\n', from)) != std::string::npos; from = at + 1) {
    const std::string line = bytes.substr(from, at - from);
    std::vector<std::string> fields;
    std::size_t f = 0;
    for (std::size_t c; (c = line.find(',', f)) != std::string::npos; f = c + 1)
      fields.push_back(line.substr(f, c - f));
    // The last field has no comma behind it. It is added even when empty, so "0,1," counts as
    // three fields.
    fields.push_back(line.substr(f));
    rows.push_back(std::move(fields));
  }
  return rows;
}

// The '.' is passed explicitly, so the reading does not depend on the comma the fixture sets.
Extended Number(const std::string& field) {
  Extended v = 0;
  EXPECT_TRUE(ReadDecimal(field, '.', v)) << field;
  return v;
}

// Joins the blocks in the order they arrive, so the tests compare whole tables without knowing
// where one block ends.
std::string Text(const std::function<void(const TCsvWriter&)>& make) {
  std::string text;
  make([&text](std::string_view block) { text += block; });
  return text;
}

class CsvTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    OpenAppState(s, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    CloseAppState(s);
    DialogTest::TearDown();
  }
  void Run(const char* points, int method = 0, int coeffStyle = 0, bool degrees = false,
           int function = 10) {
    numP.SetText(points);
    in.MethodIndex = method;
    in.CoeffStyleIndex = coeffStyle;
    in.OutDeg = degrees;
    s.SelFuncIndex = function;  // 10: Sin(X)
    journal.Lines.clear();
    ASSERT_TRUE(RunEdited(s, in, edits, journal, dialogs));
    ASSERT_TRUE(CsvTablesReady(s));
  }
  std::string Points() const {
    return Text([this](const TCsvWriter& w) { CsvPointsText(s, w); });
  }
  std::string Coefficients() const {
    return Text([this](const TCsvWriter& w) { CsvCoefficientsText(*s.Dtf, w); });
  }
  // Writes a file of the pair as it was before, to see whether it is kept.
  TCsvFileNames OldPair(const std::string& name) {
    TCsvFileNames names = CsvFileNames(dir / name);
    PutBytes(names.Points, "old points\n");
    PutBytes(names.Coefficients, "old coefficients\n");
    return names;
  }

  TAppState s;
  TPlainEdit numP{"257"}, xb{"-3,14159265358979"}, xe{"3,14159265358979"}, parm{"1"};
  TRunSettings in;  // the choices; the texts are the edits'
  TRunEdits edits{&numP, &xb, &xe, &parm};
  TJournal journal;
  ScratchDir dir;
};

TEST_F(CsvTest, TablesReadBackBitForBitAndGiveTheJournalsDigits) {
  // Several blocks of rows (made on all cores), both methods, both forms of
  // the coefficient table, phases in degrees in the journal.
  const struct {
    const char* points;
    int method, style;
    bool degrees;
  } runs[] = {{"257", 0, 0, false}, {"9001", 1, 1, false}, {"4096", 1, 0, true}};
  for (const auto& r : runs) {
    SCOPED_TRACE(r.points);
    Run(r.points, r.method, r.style, r.degrees);
    const Rows points = CsvRows(Points()), coeffs = CsvRows(Coefficients());
    // Harmonic 0 has a row too, hence NHarm + 1; the header adds one more row to either table.
    const std::size_t n = s.FuncTab.size(), harmonics = static_cast<std::size_t>(s.Dtf->NHarm) + 1;
    ASSERT_EQ(points.size(), n + 1);
    ASSERT_EQ(coeffs.size(), harmonics + 1);
    EXPECT_EQ(points[0], (std::vector<std::string>{"i", "x", "y", "series", "error"}));
    EXPECT_EQ(coeffs[0], (std::vector<std::string>{"n", "a", "b", "c", "phase"}));

    // The values as the file gives them, checked against the state's.
    TD1ArrT funcTab(n);
    TGraphArr approx(n);
    for (std::size_t i = 0; i < n; ++i) {
      const auto& f = points[i + 1];
      ASSERT_EQ(f.size(), 5u);
      ASSERT_EQ(f[0], std::to_string(i));
      funcTab[i] = {Number(f[1]), Number(f[2])};
      // The file gives x once for both curves, so the series takes it from the function's point.
      approx[i] = {funcTab[i].X, Number(f[3])};
      ASSERT_TRUE(SameBits(funcTab[i].X, s.FuncTab[i].X));
      ASSERT_TRUE(SameBits(funcTab[i].Y, s.FuncTab[i].Y));
      ASSERT_TRUE(SameBits(approx[i].Y, s.ApproxTab[i].Y));
      // Both operands were read back exactly, so the same subtraction in the same type must round
      // to the same bits as the column.
      ASSERT_TRUE(SameBits(Number(f[4]), approx[i].Y - funcTab[i].Y));  // series minus function
    }
    // A bare engine gets just what the coefficient report needs: the harmonics from the file and
    // two settings the file does not hold.
    TDTF03 engine;
    engine.NHarm = s.Dtf->NHarm;
    engine.OutDeg = s.Dtf->OutDeg;
    engine.Harm.resize(harmonics);
    for (std::size_t k = 0; k < harmonics; ++k) {
      const auto& f = coeffs[k + 1];
      ASSERT_EQ(f.size(), 5u);
      ASSERT_EQ(f[0], std::to_string(k));
      THarmonic& h = engine.Harm[k];
      h.An = Number(f[1]);
      h.Bn = Number(f[2]);
      h.Cn = Number(f[3]);
      h.Pn = Number(f[4]);  // radians, whatever the journal shows
      const THarmonic& run = s.Dtf->Harm[k];
      ASSERT_TRUE(SameBits(h.An, run.An) && SameBits(h.Bn, run.Bn) && SameBits(h.Cn, run.Cn) &&
                  SameBits(h.Pn, run.Pn));
    }
    // The journal's tables made from the file's values are the run's journal.
    TJournal fromFile;
    // The reports follow the order in which the run writes them, since the line lists are compared
    // in order. The interval ends come from the run because the file has no field for them.
    ReportFuncTable(funcTab, fromFile, s.Dtf->XB, s.Dtf->XE);
    ReportCoeffTable(&engine, r.style, fromFile);
    ReportApproxTable(funcTab, approx, fromFile);
    EXPECT_EQ(fromFile.Lines, journal.Lines);
  }
}

TEST_F(CsvTest, FormatIsTheSameWhateverTheSeparatorAndTheCores) {
  Run("9001");
  const std::string points = Points(), coefficients = Coefficients();
  // Plain ASCII after the header's first letter (no byte-order mark).
  EXPECT_EQ(points.substr(0, 25), "i,x,y,series,error\n0,-3.1");
  EXPECT_EQ(coefficients.substr(0, 16), "n,a,b,c,phase\n0,");
  for (const std::string* text : {&points, &coefficients})
    for (const char c : *text) ASSERT_TRUE(c == '\n' || (c >= ' ' && c <= '~'));
  // Each scope puts the comma back before the next pass, so the passes do not build on one
  // another.
  for (const char sep : {'.', '#', ';'}) {
    SeparatorScope scope(sep);
    EXPECT_EQ(Points(), points) << sep;
    EXPECT_EQ(Coefficients(), coefficients) << sep;
  }
  // The same bytes must come out with a single worker, so the rows may not depend on how the work
  // is shared out. The limit is not tied to an object that would undo it, hence the call with 0
  // afterwards.
  SetWorkerLimit(1);
  EXPECT_EQ(Points(), points);
  SetWorkerLimit(0);
}

TEST_F(CsvTest, SeriesIsTheOneTruncatedLast) {
  Run("257", 0, 0, false, 0);  // X^2: every harmonic counts
  const Rows whole = CsvRows(Points());
  TPlainEdit m("3");
  ASSERT_TRUE(ApplyHarmonicCount(s, m, journal, dialogs));
  const Rows truncated = CsvRows(Points());
  ASSERT_EQ(truncated.size(), whole.size());
  std::size_t changed = 0;
  // Row 0 is the header, so row i belongs to entry i - 1 of the state's tables.
  for (std::size_t i = 1; i < truncated.size(); ++i) {
    EXPECT_EQ(truncated[i][2], whole[i][2]);  // the function stays
    ASSERT_TRUE(SameBits(Number(truncated[i][3]), s.ApproxTab[i - 1].Y));
    ASSERT_TRUE(SameBits(Number(truncated[i][4]), s.ErrorTab[i - 1].Y));
    if (truncated[i][3] != whole[i][3]) ++changed;
  }
  // Of the 257 rows more than 200 must differ, which shows that the file follows the truncated
  // series; a few points may agree by chance.
  EXPECT_GT(changed, 200u);
}

TEST_F(CsvTest, SpecialValuesAreWrittenAsOtherProgramsReadThem) {
  // The tables are filled by hand, as these values are needed at known places.
  TRunTables t;
  t.FuncTab = {{0, std::numeric_limits<Extended>::infinity()},
               {-0.0L, -std::numeric_limits<Extended>::infinity()},
               {1e-4940L, std::numeric_limits<Extended>::quiet_NaN()}};
  // The new entries are zero, and zero is expected in the error column even beside an infinite y.
  // The column is therefore taken from ErrorTab as it stands, not computed again from the other
  // two.
  t.ApproxTab.resize(3);
  t.ErrorTab.resize(3);
  EXPECT_EQ(Text([&t](const TCsvWriter& w) { CsvPointsText(t, w); }),
            "i,x,y,series,error\n0,0,inf,0,0\n1,-0,-inf,0,0\n2,1e-4940,nan,0,0\n");
  EXPECT_EQ(CsvConvergenceText({{0, 1.5L, 0.25L}, {7, 1e-20L, 0}}),
            "M,emax,erms\n0,1.5,0.25\n7,1e-20,0\n");
}

TEST(CsvFileNames, NameGivesTheTwoFilesAndLosesItsCsvEnding) {
  // Only an ending of the name itself is dropped, in either case of letters: "/d/run.CSV" gives
  // "/d/run.csv". Another ending stays, as in "run.txt.csv", and a folder called "d.csv" is left
  // alone.
  const struct {
    const char* name;
    const char* points;
    const char* coefficients;
  } cases[] = {
      {"/d/run", "/d/run.csv", "/d/run-coefficients.csv"},
      {"/d/run.csv", "/d/run.csv", "/d/run-coefficients.csv"},
      {"/d/run.CSV", "/d/run.csv", "/d/run-coefficients.csv"},
      {"/d/run.txt", "/d/run.txt.csv", "/d/run.txt-coefficients.csv"},
      {"/d.csv/run", "/d.csv/run.csv", "/d.csv/run-coefficients.csv"},
      {"run", "run.csv", "run-coefficients.csv"},
  };
  for (const auto& c : cases) {
    const TCsvFileNames names = CsvFileNames(c.name);
    EXPECT_EQ(names.Points, c.points);
    EXPECT_EQ(names.Coefficients, c.coefficients);
  }
}

TEST_F(CsvTest, ExportAsksBeforeReplacingAndNeedsARunWithCoefficients) {
  const TShownBox save{TShownBox::Kind::SaveDialog, kCsvFilter};
  TSaveDialog dialog;
  // No answer is scripted for this call, so opening the file dialog would fail the test as well.
  ExportCsvTables(s, dialog, dialogs);
  EXPECT_TRUE(TakeBoxes().empty());  // no run yet: nothing at all

  Run("257");
  dialogs.saveAnswers.push_back(std::nullopt);  // Cancel
  ExportCsvTables(s, dialog, dialogs);
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{save});
  EXPECT_EQ(dir.EntryCount(), 0u);

  const TCsvFileNames names = CsvFileNames(dir / "t");
  // The answer carries the ending while the expected names are made from plain "t"; both lead to
  // the same pair.
  dialogs.saveAnswers.push_back(dir / "t.csv");
  ExportCsvTables(s, dialog, dialogs);
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{save});
  EXPECT_EQ(ReadBytes(names.Points), Points());
  EXPECT_EQ(ReadBytes(names.Coefficients), Coefficients());
  // The dialog keeps the name as it was chosen, not the derived name of one of the files.
  EXPECT_EQ(dialog.FileName, dir / "t.csv");

  // One of the two there: the spectral export's question; both: the same
  // for both. "No" keeps them as they are.
  std::filesystem::remove(names.Coefficients);
  // With the coefficients removed only the points file is in the way, so the question is in the
  // singular and names that one.
  const std::string one =
      "Уже существует файл с именем:\r\n" + names.Points + "\r\nЗаменить его на новый?";
  const std::string both = "Уже существуют файлы с именами:\r\n" + names.Points + "\r\n" +
                           names.Coefficients + "\r\nЗаменить их на новые?";
  PutBytes(names.Points, "mine\n");
  dialogs.saveAnswers.push_back(dir / "t");
  dialogs.yesNoAnswers.push_back(false);
  ExportCsvTables(s, dialog, dialogs);
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{save, {TShownBox::Kind::Question, one}}));
  // A refusal covers the pair: the file that was missing is not created either.
  EXPECT_EQ(ReadBytes(names.Points), "mine\n");
  EXPECT_FALSE(std::filesystem::exists(names.Coefficients));

  PutBytes(names.Coefficients, "mine too\n");
  dialogs.saveAnswers.push_back(dir / "t");
  dialogs.yesNoAnswers.push_back(true);
  ExportCsvTables(s, dialog, dialogs);
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{save, {TShownBox::Kind::Question, both}}));
  EXPECT_EQ(ReadBytes(names.Coefficients), Coefficients());
}

TEST_F(CsvTest, FailedWriteKeepsBothOldFilesAndShowsTheBox) {
  Run("9001");
  // The box names the file of the pair that failed, which differs between the two blocks.
  const auto box = [](const std::string& name) {
    return std::vector<TShownBox>{{TShownBox::Kind::Error, kFileSaveErrorText + name}};
  };
  {
    // The points file fails part way, as on a full disk.
    const TCsvFileNames names = OldPair("full");
    // The limit comes after OldPair, so the old files are written without it, and ends with this
    // block. 9001 rows in 100000 bytes would leave about 11 bytes a row, far less than five fields
    // of full precision need, so the write breaks off in the points.
    FileSizeLimit limit(100000);
    ASSERT_TRUE(limit.Set());
    EXPECT_FALSE(WriteCsvTables(s, names, dialogs));
    EXPECT_EQ(TakeBoxes(), box(names.Points));
    EXPECT_EQ(ReadBytes(names.Points), "old points\n");
    EXPECT_EQ(ReadBytes(names.Coefficients), "old coefficients\n");
  }
  {
    // The points are written completely, the coefficients cannot be (a
    // folder of that name): the old points file stays too.
    const TCsvFileNames names = CsvFileNames(dir / "half");
    PutBytes(names.Points, "old points\n");
    // A folder cannot be replaced by a file, so the second half of the pair fails after the first
    // has been written.
    std::filesystem::create_directory(names.Coefficients);
    EXPECT_FALSE(WriteCsvTables(s, names, dialogs));
    EXPECT_EQ(TakeBoxes(), box(names.Coefficients));
    EXPECT_EQ(ReadBytes(names.Points), "old points\n");
  }
  // The four are the two files named "full", the points file named "half" and the folder in place
  // of its coefficients.
  EXPECT_EQ(dir.EntryCount(), 4u);  // no temporary file left
}

// Waits for a forked child; its exit status, -1 when it did not exit.
int ExitStatus(pid_t pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A signal that comes between the two renames ends the program after the
// second: the pair in place is the new one, whole, and no temporary file stays.
TEST_F(CsvTest, SignalBetweenTheRenamesEndsTheProgramAfterTheWholePair) {
  Run("257");
  const TCsvFileNames names = OldPair("t");
  const pid_t pid = fork();
  if (pid == 0) {
    InstallCleanupOnSignals(false);
    g_afterFirstRename = [] { std::raise(SIGTERM); };
    WriteCsvFiles(s, names);
    _exit(0);
  }
  EXPECT_EQ(ExitStatus(pid), 128 + SIGTERM);
  EXPECT_EQ(ReadBytes(names.Points), Points());
  EXPECT_EQ(ReadBytes(names.Coefficients), Coefficients());
  EXPECT_EQ(dir.EntryCount(), 2u);
}

// Two writers of one pair at once: the second waits while the first is
// between its renames, then puts its own pair in place; never one file of each.
TEST_F(CsvTest, TwoWritersOfOnePairPutTheirPairsInPlaceOneAfterTheOther) {
  Run("257");
  const TCsvFileNames names = OldPair("t");
  int paused[2];
  ASSERT_EQ(pipe(paused), 0);
  const pid_t first = fork();
  if (first == 0) {
    g_afterFirstRename = [&paused] {
      (void)!write(paused[1], "p", 1);
      usleep(300000);
    };
    _exit(WriteCsvFiles(s, names).empty() ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(read(paused[0], &c, 1), 1);  // its points are in place, its coefficients not yet
  close(paused[0]);
  close(paused[1]);
  Run("513");
  const pid_t second = fork();
  if (second == 0) _exit(WriteCsvFiles(s, names).empty() ? 0 : 1);
  EXPECT_EQ(ExitStatus(second), 0);
  EXPECT_EQ(ExitStatus(first), 0);
  EXPECT_EQ(ReadBytes(names.Points), Points());
  EXPECT_EQ(ReadBytes(names.Coefficients), Coefficients());
  EXPECT_EQ(dir.EntryCount(), 2u);
}

TEST_F(CsvTest, LinkedNamesKeepPointingWhereTheyDid) {
  Run("257");
  const TCsvFileNames names = CsvFileNames(dir / "link");
  std::filesystem::create_directory(dir / "real");
  // A relative target counts from the folder of the link, so this one leads to real/p.csv, which
  // the export has to create. The other link is absolute and leads to an existing file.
  std::filesystem::create_symlink("real/p.csv", names.Points);  // its target not there yet
  PutBytes(dir / "real/c.csv", "old\n");
  std::filesystem::create_symlink(dir / "real/c.csv", names.Coefficients);
  ASSERT_TRUE(WriteCsvTables(s, names, dialogs));
  // Moving a new file onto the link's own name would turn it into a plain file and leave the
  // target untouched; this check and the reads below notice both.
  EXPECT_TRUE(std::filesystem::is_symlink(names.Points));
  EXPECT_TRUE(std::filesystem::is_symlink(names.Coefficients));
  EXPECT_EQ(ReadBytes(dir / "real/p.csv"), Points());
  EXPECT_EQ(ReadBytes(dir / "real/c.csv"), Coefficients());
}

TEST_F(CsvTest, ConvergenceTableReadsBackAsTheStudy) {
  Run("4097");
  const std::vector<TConvergenceRow> rows = StudyConvergence(s);
  ASSERT_GT(rows.size(), 100u);
  const std::string name = dir / "conv.csv";
  ASSERT_TRUE(WriteConvergenceCsv(name, rows, dialogs));
  const Rows file = CsvRows(ReadBytes(name));
  ASSERT_EQ(file.size(), rows.size() + 1);
  EXPECT_EQ(file[0], (std::vector<std::string>{"M", "emax", "erms"}));
  for (std::size_t k = 0; k < rows.size(); ++k) {
    ASSERT_EQ(file[k + 1].size(), 3u);
    // M is compared as text, the two error measures bit for bit after reading.
    EXPECT_EQ(file[k + 1][0], std::to_string(rows[k].M));
    EXPECT_TRUE(SameBits(Number(file[k + 1][1]), rows[k].EMax));
    EXPECT_TRUE(SameBits(Number(file[k + 1][2]), rows[k].ERms));
  }
  // The folder "no" does not exist, so the file cannot be created. The single box expected next
  // also shows that the successful write above reported nothing.
  EXPECT_FALSE(WriteConvergenceCsv(dir / "no/conv.csv", rows, dialogs));
  EXPECT_EQ(TakeBoxes(), (std::vector<TShownBox>{{TShownBox::Kind::Error,
                                                  kFileSaveErrorText + (dir / "no/conv.csv")}}));
}

}  // namespace
