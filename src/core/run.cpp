#include "core/run.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "numtext/numtext.h"
#include "core/approx.h"
#include "core/datatable.h"
#include "base/dialogs.h"
#include "core/reports.h"
#include "core/study.h"
#include "core/tabulate.h"
#include "dtf/dtf03.h"

TShippedRunTexts ShippedRunTexts() {
  const std::string sep(1, DecimalSeparator());
  return {"257", "-3" + sep + "14159265358979", "3" + sep + "14159265358979", "1"};
}

namespace {

// A journal line as held in memory: the string object and its heap block
// (table rows are 55 to 80 characters).
constexpr std::uint64_t kJournalLineBytes = 128;

void ClearPanel(IGraphPanel* g) {
  if (g) g->Clear();
}

// Reads "Key:   123 kB" from /proc/meminfo; 0 when absent.
std::uint64_t MemInfoBytes(const char* key) {
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return 0;
  char line[256];
  std::uint64_t result = 0;
  const std::size_t keyLen = std::strlen(key);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, key, keyLen) == 0 && line[keyLen] == ':') {
      unsigned long long kb = 0;
      if (std::sscanf(line + keyLen + 1, "%llu", &kb) == 1) result = kb * 1024ULL;
      break;
    }
  }
  std::fclose(f);
  return result;
}

// Reads one unsigned number from a file; false when absent or not a number
// (cgroup's "max").
bool ReadNumberFile(const char* path, std::uint64_t& value) {
  std::FILE* f = std::fopen(path, "r");
  if (!f) return false;
  unsigned long long v = 0;
  const bool ok = std::fscanf(f, "%llu", &v) == 1;
  std::fclose(f);
  if (ok) value = v;
  return ok;
}

}  // namespace

std::uint64_t RunMemoryEstimate(std::int32_t n) {
  if (n < 2) return 0;
  const std::uint64_t points = static_cast<std::uint64_t>(n);
  const std::uint64_t harmonics = (points - 1) / 4 + 1;
  const std::uint64_t arrays = points * (sizeof(Extended) + 4 * sizeof(TGraphPoint));
  const std::uint64_t engine = harmonics * sizeof(THarmonic);
  // Function table and approximation table one row per point, the coefficient
  // table one per harmonic, and their headings and statistics.
  const std::uint64_t lines = 2 * points + harmonics + 32;
  return arrays + engine + lines * kJournalLineBytes;
}

std::uint64_t AvailableMemoryBytes() {
  std::uint64_t avail = MemInfoBytes("MemAvailable");
  if (avail == 0) {
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
      avail = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  }
  // Inside a container the control group's limit may be the tighter bound.
  std::uint64_t limit = 0, current = 0;
  if (ReadNumberFile("/sys/fs/cgroup/memory.max", limit) &&
      ReadNumberFile("/sys/fs/cgroup/memory.current", current)) {
    const std::uint64_t room = limit > current ? limit - current : 0;
    if (avail == 0 || room < avail) avail = room;
  }
  return avail;
}

void EnsureRunMemory(std::int32_t n, std::uint64_t available) {
  if (available == 0) return;
  if (RunMemoryEstimate(n) > available) throw std::bad_alloc();
}

void SetEngineInterval(TDTF03& dtf, Extended xb, Extended xe) {
  if (xb < dtf.XE) {
    dtf.SetXB(xb);
    dtf.SetXE(xe);
  } else {
    dtf.SetXE(xe);
    dtf.SetXB(xb);
  }
}

bool RunApproximation(TAppState& s, const TRunInputs& in, IJournal& journal) {
  // 1-2. Empty the journal, clear the graphs.
  s.SeriesReady = false;
  journal.Clear();
  ClearPanel(s.GraphP);
  ClearPanel(s.GraphI);
  ClearPanel(s.GraphD);

  // 3. A function must be selected.
  if (!HasFunction(s)) {
    Dialogs().Message(MsgKind::Information, kNoFunctionText);
    return false;
  }

  // 4. The four numbers, stopping at the first that cannot be read. A table
  //    brings its own values and point count: only the interval is read.
  const TDataTable* table = s.FuncSource == TFuncSource::Table ? s.Table.get() : nullptr;
  Extended count = 0, xb = 0, xe = 0, parm = 0;
  if (!table && !ReadEditFloat(in.EditNumP, count)) return false;
  if (!ReadEditFloat(in.EditXB, xb)) return false;
  if (!ReadEditFloat(in.EditXE, xe)) return false;
  if (!table && !ReadEditFloat(in.EditParm, parm)) return false;

  // 5. The point count, rounded half to even (the default rounding mode).
  //    Counts above the 32-bit range are refused here, before anything is
  //    allocated; counts below it are as much "fewer than two" as any other
  //    negative count and go on to the tabulation's refusal.
  if (table) count = static_cast<Extended>(table->Y.size());
  const Extended rounded = std::nearbyint(count);
  constexpr Extended kMaxCount = std::numeric_limits<std::int32_t>::max();
  constexpr Extended kMinCount = std::numeric_limits<std::int32_t>::min();
  if (!(rounded <= kMaxCount)) {
    Dialogs().Message(MsgKind::Information, kTooManyPointsText);
    return false;
  }
  const std::int32_t n =
      rounded < kMinCount ? std::numeric_limits<std::int32_t>::min() : static_cast<std::int32_t>(rounded);

  // A run that cannot fit in memory fails now rather than part-way through.
  if (n >= 2) EnsureRunMemory(n, AvailableMemoryBytes());

  // 6-7. Tabulation.
  switch (s.FuncSource) {
    case TFuncSource::Catalogue:
      TabulateGenFunc(s, s.SelFuncIndex, n, xb, xe, parm);
      break;
    case TFuncSource::Formula:
      TabulateFormula(s, *s.Formula, n, xb, xe, parm);
      break;
    case TFuncSource::Table:
      TabulateTable(s, *table, xb, xe);
      break;
  }
  if (s.FuncTab.empty()) {
    Dialogs().Message(MsgKind::Information, kSingularPointText);
    return false;
  }

  // 8. The function table.
  ReportFuncTable(s.FuncTab, journal, xb, xe);

  // 9. Engine settings; an unselected method (-1) arrives as 255.
  TDTF03& dtf = *s.Dtf;
  dtf.OutDeg = in.OutDeg;
  dtf.Method = static_cast<std::uint8_t>(in.MethodIndex);

  // 10. The interval.
  SetEngineInterval(dtf, xb, xe);

  // 11. Coefficients, and the harmonic to truncate the series after.
  dtf.CalcCoefficients(s.FuncY);
  std::int32_t lastHarmonic = kAllHarmonics;
  if (in.Harmonics && !ReadHarmonicCount(*in.Harmonics, dtf.NHarm, lastHarmonic)) return false;

  // 12-14. The approximation and the graphs.
  BuildAndPlotApproximation(s, lastHarmonic);

  // 15-16. Coefficient table, then the chosen report.
  ReportCoeffTable(s.Dtf.get(), in.CoeffStyleIndex, journal);
  switch (in.ReportStyleIndex) {
    case 0:
      ReportDtfSums(s.Dtf.get(), journal);
      break;
    case 1:
      ReportApproxTable(s.FuncTab, s.ApproxTab, journal);
      break;
    default:
      break;
  }
  s.SeriesReady = CoefficientsOfTable(s);
  return true;
}
