// The approximation run of the window's run button.
#pragma once

#include <cstdint>
#include <string>

#include "base/edit.h"
#include "core/appstate.h"
#include "base/journal.h"

inline constexpr int kShippedMethodIndex = 0;       // "Метод трапеций"
inline constexpr int kShippedCoeffStyleIndex = 0;   // "Cn, Pn"
inline constexpr int kShippedReportStyleIndex = 1;  // "Абс. ошибки"

struct TRunInputs {
  IEdit& EditNumP;
  IEdit& EditXB;
  IEdit& EditXE;
  IEdit& EditParm;
  bool OutDeg = false;
  int MethodIndex = kShippedMethodIndex;            // CmbBoxDTFMhet, -1 for typed text
  int CoeffStyleIndex = kShippedCoeffStyleIndex;    // ComboBoxDTFCoeffStyle
  int ReportStyleIndex = kShippedReportStyleIndex;  // ComboBoxReportStyle
  // The harmonic count M to truncate the series after (read once the
  // coefficients are known, see ReadHarmonicCount); null: every harmonic.
  IEdit* Harmonics = nullptr;
};

// The run controls as the window ships them (the batch tool's defaults too).
struct TShippedRunTexts {
  std::string Points, XB, XE, Parm;
};
// The interval is written with the separator in use.
TShippedRunTexts ShippedRunTexts();

inline constexpr const char* kNoFunctionText = "Вначале выберите порождающую функцию ... ";
inline constexpr const char* kSingularPointText =
    "Обнаружена особая точка ... \r\nПостроение табличной функции невозможно";
// A point count whose rounded value does not fit the 32-bit count of points.
inline constexpr const char* kTooManyPointsText =
    "Слишком большое число точек ... \r\nДопустимо не более 2147483647";
// What the top-level handlers (window and batch tool) show for std::bad_alloc.
inline constexpr const char* kOutOfMemoryText = "Недостаточно памяти для выполнения операции";

// Runs steps 1..16; s.SeriesReady tells afterwards whether the run went
// through with coefficients computed from its table. With in.Harmonics the
// series of steps 12 to 16 is truncated after the harmonic read there, and a
// refused count ends the run after step 11. Floating-point failures outside the catalogue and
// exhausted memory propagate (EFloatError, std::bad_alloc) to the caller's top-level handler; what
// was written before stays. True when the run went through to its last step; false when it ended
// early with a message box.
bool RunApproximation(TAppState& s, const TRunInputs& in, IJournal& journal);

// What the memory of a run depends on besides its point count.
struct TRunMemoryShape {
  // Bytes the journal keeps per line (IJournal::HeldLineBytes).
  std::uint64_t JournalLineBytes = IJournal::kHeldLineBytes;
  // Graph panels draw FuncGraph (and take a copy of it when they limit it).
  bool Panels = true;
  // Simpson's rule: two weightings transformed at once (else the trapezoids' one).
  bool Simpson = true;
  // ApproxTab and ErrorTab of an earlier run, held while the sums are formed.
  std::uint64_t HeldOutputBytes = 0;
};

// Bytes a run on n points adds to the program at its peak: FuncY, FuncTab,
// FuncGraph's copy, the engine's harmonic table, the journal's lines, and the
// larger of the two steps of the engine: the sums (on the spectral path the
// transforms' input and output arrays, beside the earlier outputs) and the
// series (ApproxTab and ErrorTab, in which the transform works, or beside them
// the direct path's values and errors); and on the spectral path FFTW's
// workspace. Calibrated against the measured peaks of runs of the batch tool
// and the window (within 25 % from 262,144 to 4,194,304 points). 0 for n < 2.
std::uint64_t RunMemoryEstimate(std::int32_t n, const TRunMemoryShape& shape = {});
// Bytes of memory a run can still have: the least of the memory the system
// can still give (MemAvailable of /proc/meminfo, else the free physical pages),
// the room under the address-space limit (AddressSpaceRoom) and the room under
// the control groups' limits (CgroupMemoryRoom). 0 when nothing is known (no
// check then); at least 1 when a limit is known.
std::uint64_t AvailableMemoryBytes();

inline constexpr std::uint64_t kNoMemoryLimit = ~std::uint64_t{0};
// RLIMIT_AS minus the address space the process holds (VmSize of
// /proc/self/status) and the stacks of the worker threads a run starts;
// kNoMemoryLimit when the limit is unlimited.
std::uint64_t AddressSpaceRoom();
// The least room under the memory limits of the process's control groups, its
// own and every one above it: cgroup v1 memory.limit_in_bytes minus
// memory.usage_in_bytes, cgroup v2 memory.max minus memory.current, the
// inactive file cache not counted as used. cgroupRoot is where the hierarchies
// are mounted ("/sys/fs/cgroup"), selfCgroup the text of /proc/self/cgroup.
// kNoMemoryLimit when no limit applies.
std::uint64_t CgroupMemoryRoom(const std::string& cgroupRoot, const std::string& selfCgroup);
// Throws std::bad_alloc when a run on n points clearly cannot fit in
// `available` bytes (0 = unknown: no check).
void EnsureRunMemory(std::int32_t n, std::uint64_t available, const TRunMemoryShape& shape = {});
