// A function given as a table in a text file: one column of Y on the grid of
// the interval in the edits, or two columns X and Y with X increasing by a
// constant step.
//
// File: lines of one or two numbers separated by blanks, tabs, ';' or (when
// the decimal separator is not a comma) ','; numbers with '.' or the decimal
// separator in use and an optional exponent. Empty lines and lines starting
// with '#' are skipped; a first line with no number is a header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/types.h"
#include "core/run.h"

namespace fa::core {

struct TDataTable {
  std::string FileName;  // as it was opened
  base::TD1ArrExt Y;
  bool HasX = false;  // two columns
  // Two columns: the first and the last X of the file, and their shortest
  // texts with the decimal separator in use (what the interval edits get).
  base::Extended Xb = 0, Xe = 0;
  std::string XbText, XeText;
};

// Two columns: every step within this relative distance of the mean step
// h = (X_last - X_first) / (N - 1), ...
inline constexpr base::Extended kTableStepTolerance = 1e-9L;
// ... widened by what the rounding of the X themselves may move a step: this
// much of the largest |X| (a run's X_i = h*i + Xb rounded twice to 64 bits,
// written with 21 significant digits and read back rounded once more, at both
// ends of a step and in the mean step), plus a few of the smallest subnormals.
inline constexpr base::Extended kTableXRounding = 0x1p-60L + 2e-20L;

// The box texts of a refused file (core/texts.h): kTableNoNumbersText,
// kTableOnePointText, kTableReadErrorText (followed by the file name).

// Bytes of memory the reader may still take (AvailableMemoryBytes); 0 when
// nothing is known (no check then).
using TMemoryRoom = std::function<std::uint64_t()>;

// Reads the table of fileName. True with table filled; false with message set
// to the text of the box that says why (table is then not touched).
//
// The file is opened and read once (a pipe or a device is read as it comes); a
// regular file is counted first, by position, to size the values. Before the
// values or a line grow, the bytes they will take are checked against room();
// when they do not fit (or memory runs out) std::bad_alloc is thrown, which the
// callers' top-level handlers show as kOutOfMemoryText.
bool ReadDataTable(const std::string& fileName, TDataTable& table, std::string& message,
                   const TMemoryRoom& room = AvailableMemoryBytes);

// The same from the file's bytes (fileName only goes into table.FileName).
bool ParseDataTable(std::string_view bytes, const std::string& fileName, TDataTable& table,
                    std::string& message, const TMemoryRoom& room = AvailableMemoryBytes);

// What the window shows for a table: TCoreText::TableCaption with the file's
// name, the count of points and the word for them.
std::string DataTableCaption(const TDataTable& table);

}  // namespace fa::core
