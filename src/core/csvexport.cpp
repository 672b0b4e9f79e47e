#include "core/csvexport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <exception>

#include "base/cleanup.h"
#include "base/journal.h"
#include "base/textfile.h"
#include "numtext/numtext.h"

namespace fa::core {

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::dtf;

namespace {

void AppendIndex(std::string& line, std::uint64_t i) {
  // The largest 64-bit value has 20 digits, so the conversion always fits and its error code needs
  // no check.
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, i);
  line.append(buf, res.ptr);
}

void AppendField(std::string& line, Extended v) {
  // The comma goes before the value, so a row has to start with AppendIndex and ends without a
  // trailing comma.
  line += ',';
  AppendRoundTrip(line, v);
}

// Stops the making of a file's rows once writing it has failed.
struct EWriteFailed {};

// Writes a file's text and completes it without putting it in place.
template <class Text>
bool WriteFinished(TFileReplacer& file, const Text& text) {
  if (!file.Open()) return false;
  try {
    text([&file](std::string_view block) {
      // The writer returns nothing, so an exception is the way out of the row maker. EWriteFailed
      // is not a std::exception and has to be caught here; a std::bad_alloc passes on to
      // WriteCsvFiles.
      if (!file.Write(block)) throw EWriteFailed{};
    });
  } catch (const EWriteFailed&) {
    return false;
  }
  return file.Finish();
}

// An exclusive lock on the folder of a file, held while it lives: writers
// of the same pair of files (another run, another window) put their pairs in
// place one after the other, never one file of each. Without a folder that
// can be opened (no read right) the pair goes in place unlocked.
class TPairLock {
 public:
  explicit TPairLock(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : fileName.substr(0, slash + 1);
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~TPairLock() {
    if (fd_ >= 0) ::close(fd_);  // the lock goes with the descriptor
  }
  TPairLock(const TPairLock&) = delete;
  TPairLock& operator=(const TPairLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

TCsvFileNames CsvFileNames(const std::string& name) {
  std::string base = name;
  const std::size_t slash = base.rfind('/');
  const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
  // Keeps size() - 4 from wrapping on a short name. For "out/Run.CSV", from is 4 and the size 11,
  // at least 8; the ending lowers to ".csv" and the base becomes "out/Run", its own case kept.
  if (base.size() >= from + 4) {
    std::string ext = base.substr(base.size() - 4);
    for (auto& c : ext)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ext == ".csv") base.resize(base.size() - 4);
  }
  return {base + ".csv", base + "-coefficients.csv"};
}

bool CsvTablesReady(const TAppState& s) { return s.SeriesReady && s.Dtf != nullptr; }

void CsvPointsText(const TRunTables& s, const TCsvWriter& write) {
  const std::string header = std::string(kCsvPointsHeader) + '\n';
  write(header);
  // The shortest table sets the row count, so no index runs past the end of any of the three.
  const std::size_t count = std::min({s.FuncTab.size(), s.ApproxTab.size(), s.ErrorTab.size()});
  const TGraphPoint* points = s.FuncTab.data();
  // Through the const s this is the const data(), which reads borrowed points in place; the
  // non-const one would copy them first.
  const TGraphPoint* series = s.ApproxTab.data();
  const TGraphPoint* errors = s.ErrorTab.data();
  MakeRowBlocks(
      count,
      [&](std::size_t i, std::string& text) {
        AppendIndex(text, i);
        AppendField(text, points[i].X);
        AppendField(text, points[i].Y);
        AppendField(text, series[i].Y);
        AppendField(text, errors[i].Y);
        text += '\n';
      },
      write);
}

void CsvCoefficientsText(const TDTF03& dtf, const TCsvWriter& write) {
  const std::string header = std::string(kCsvCoefficientsHeader) + '\n';
  write(header);
  // NHarm = 3 gives four rows, n = 0 to 3; a negative NHarm leaves the header alone.
  const std::size_t count = dtf.NHarm >= 0 ? static_cast<std::size_t>(dtf.NHarm) + 1 : 0;
  MakeRowBlocks(
      count,
      [&dtf](std::size_t n, std::string& text) {
        // The record itself: the phase stays in radians whatever the
        // journal's choice of degrees.
        const THarmonic* r = dtf.Record(static_cast<std::int32_t>(n));
        // A harmonic without a record still gets a row, so n stays consecutive in the file.
        const THarmonic none{};
        const THarmonic& h = r ? *r : none;
        AppendIndex(text, n);
        AppendField(text, h.An);
        AppendField(text, h.Bn);
        AppendField(text, h.Cn);
        AppendField(text, h.Pn);
        text += '\n';
      },
      write);
}

std::string CsvConvergenceText(const std::vector<TConvergenceRow>& rows) {
  std::string text = std::string(kCsvConvergenceHeader) + '\n';
  for (const TConvergenceRow& row : rows) {
    // M must not be negative: the cast would turn it into a huge index.
    AppendIndex(text, static_cast<std::uint64_t>(row.M));
    AppendField(text, row.EMax);
    AppendField(text, row.ERms);
    text += '\n';
  }
  return text;
}

std::string WriteCsvFiles(const TRunTables& s, const TCsvFileNames& names) {
  const std::string* failed = &names.Points;
  try {
    TFileReplacer points(names.Points), coefficients(names.Coefficients);
    if (WriteFinished(points, [&s](const TCsvWriter& w) { CsvPointsText(s, w); })) {
      failed = &names.Coefficients;
      if (s.Dtf && WriteFinished(coefficients,
                                 [&s](const TCsvWriter& w) { CsvCoefficientsText(*s.Dtf, w); })) {
        // Both are complete: now they replace the old files, as one step
        // that another writer of the pair and a signal cannot split.
        const TPairLock lock(names.Points);
        const TSignalHold hold;
        failed = &names.Points;
        if (points.Commit()) {
          failed = &names.Coefficients;
          if (coefficients.Commit()) return {};
        }
      }
    }
  } catch (const std::exception&) {
    // No memory for a block of rows: the same failure to write.
  }
  return *failed;
}

bool WriteCsvTables(const TRunTables& s, const TCsvFileNames& names, IDialogs& dialogs) {
  const std::string failed = WriteCsvFiles(s, names);
  if (failed.empty()) return true;
  dialogs.Raise(MakeMessage(MsgKind::Error, TBaseText::FileSaveError, {failed}));
  return false;
}

std::string CsvReplaceQuestion(const TCsvFileNames& names) {
  const bool points = FileExists(names.Points), coefficients = FileExists(names.Coefficients);
  if (points && coefficients)
    return FormatText(Text(TCoreText::ReplaceFiles), {names.Points, names.Coefficients});
  if (points || coefficients)
    return FormatText(Text(TCoreText::ReplaceFile), {points ? names.Points : names.Coefficients});
  return {};
}

std::optional<TCsvFileNames> ChooseCsvFiles(const TAppState& s, TSaveDialog& dialog,
                                            IDialogs& dialogs) {
  if (!CsvTablesReady(s)) return std::nullopt;
  dialog.Filter = kCsvFilter;
  if (!dialogs.ExecuteSave(dialog)) return std::nullopt;
  TCsvFileNames names = CsvFileNames(dialog.FileName);
  // Asked about the derived names: for a typed "run" the files at stake are run.csv and
  // run-coefficients.csv.
  const std::string question = CsvReplaceQuestion(names);
  if (!question.empty() && !dialogs.AskYesNo(question)) return std::nullopt;
  return names;
}

bool WriteConvergenceCsv(const std::string& fileName, const std::vector<TConvergenceRow>& rows,
                         IDialogs& dialogs) {
  bool ok = false;
  try {
    ok = WriteFileBytes(fileName, CsvConvergenceText(rows));
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) dialogs.Raise(MakeMessage(MsgKind::Error, TBaseText::FileSaveError, {fileName}));
  return ok;
}

}  // namespace fa::core
