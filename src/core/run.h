// The approximation run of the window's run button.
#pragma once

#include "calc/edit.h"
#include "core/appstate.h"
#include "core/journal.h"

struct TRunInputs {
  IEdit& EditNumP;
  IEdit& EditXB;
  IEdit& EditXE;
  IEdit& EditParm;
  bool OutDeg = false;
  int MethodIndex = 0;       // CmbBoxDTFMhet, -1 for typed text
  int CoeffStyleIndex = 0;   // ComboBoxDTFCoeffStyle
  int ReportStyleIndex = 1;  // ComboBoxReportStyle
};

inline constexpr const char* kNoFunctionText = "Вначале выберите порождающую функцию ... ";
inline constexpr const char* kSingularPointText =
    "Обнаружена особая точка ... \r\nПостроение табличной функции невозможно";

// Runs steps 1..16. Floating-point failures outside the catalogue and exhausted
// memory propagate (EFloatError, std::bad_alloc) to the caller's top-level handler;
// what was written before stays.
void SpButCalcDTFClick(TAppState& s, const TRunInputs& in, IJournal& journal);
