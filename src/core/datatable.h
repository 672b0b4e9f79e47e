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
#include <string>

#include "base/types.h"

struct TDataTable {
  std::string FileName;  // as it was opened
  TD1ArrExt Y;
  bool HasX = false;  // two columns
  // Two columns: the first and the last X of the file, and their shortest
  // texts with the decimal separator in use (what the interval edits get).
  Extended Xb = 0, Xe = 0;
  std::string XbText, XeText;
};

// Two columns: every step within this relative distance of the mean step.
inline constexpr Extended kTableStepTolerance = 1e-9L;

// The box texts of a refused file.
inline constexpr const char* kTableNoNumbersText = "В файле нет чисел";
inline constexpr const char* kTableOnePointText = "В файле меньше двух точек";
inline constexpr const char* kTableReadErrorText = "Не удалось прочитать файл ";  // + the file name

// Reads the table of fileName. True with table filled; false with message set
// to the text of the box that says why (table is then not touched). Memory that
// runs out throws std::bad_alloc.
bool ReadDataTable(const std::string& fileName, TDataTable& table, std::string& message);

// The same from the file's bytes (fileName only goes into table.FileName).
bool ParseDataTable(std::string_view bytes, const std::string& fileName, TDataTable& table,
                    std::string& message);

// What the window shows for a table: "Таблица: data.txt (257 точек)".
std::string DataTableCaption(const TDataTable& table);
