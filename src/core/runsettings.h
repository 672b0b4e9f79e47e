// A run's settings: every value of the controls that a run reads, in one
// record. The window's controls, the batch tool's options and the tests fill
// it; the run reads it (ReadRunRequest) and nothing else.
#pragma once

#include <optional>
#include <string>

#include "base/edit.h"
#include "dtf/dtf03.h"
#include "dtf/summation.h"

namespace fa::core {

inline constexpr int kShippedMethodIndex = 0;       // the trapezoid rule
inline constexpr int kShippedCoeffStyleIndex = 0;   // "Cn, Pn"
inline constexpr int kShippedReportStyleIndex = 1;  // the absolute errors

struct TRunSettings {
  // The numbers as typed (EditNumP, EditXB, EditXE, EditParm): read with the
  // separator in use when the run starts, in this order, each refused with
  // number entry's box.
  std::string Points, XB, XE, Parm;
  bool OutDeg = false;                              // CheckBoxOutDeg
  int MethodIndex = kShippedMethodIndex;            // CmbBoxDTFMhet, -1 for typed text
  int CoeffStyleIndex = kShippedCoeffStyleIndex;    // ComboBoxDTFCoeffStyle
  int ReportStyleIndex = kShippedReportStyleIndex;  // ComboBoxReportStyle
  // The harmonic count M to truncate the series after, as typed: read
  // against the NHarm of the point count before the coefficients are
  // computed (after them when the engine computes none), with number entry's
  // box and colour; none: every harmonic.
  std::optional<std::string> Harmonics;
  // How the harmonics of the series are summed (with Harmonics: up to M).
  dtf::TSummation Summation = dtf::TSummation::Partial;
  // How the engine computes its sums and series.
  dtf::TDTF03::TEvaluation Evaluation = dtf::TDTF03::TEvaluation::Auto;
  // Which series is computed: the periodic one, or the cosine or sine series
  // of the even or odd extension (the window's extension menu).
  dtf::TDTF03::TExtension Extension = dtf::TDTF03::TExtension::Periodic;

  friend bool operator==(const TRunSettings&, const TRunSettings&) = default;
};

// Calls visit(key, member) for every field of the settings, in the order
// above: its key (the batch tool's option name without its dashes) and its
// pointer to member (&TRunSettings::Points), for code that takes every
// setting from one record into another, or reads or writes them all. A
// field added to TRunSettings is added here too.
template <class Visit>
void ForEachRunSetting(Visit&& visit) {
  visit("points", &TRunSettings::Points);
  visit("xb", &TRunSettings::XB);
  visit("xe", &TRunSettings::XE);
  visit("parm", &TRunSettings::Parm);
  visit("degrees", &TRunSettings::OutDeg);
  visit("method", &TRunSettings::MethodIndex);
  visit("coeff", &TRunSettings::CoeffStyleIndex);
  visit("report", &TRunSettings::ReportStyleIndex);
  visit("harmonics", &TRunSettings::Harmonics);
  visit("summation", &TRunSettings::Summation);
  visit("path", &TRunSettings::Evaluation);
  visit("extension", &TRunSettings::Extension);
}

// The settings as the window ships them (the batch tool's defaults too): the
// interval written with the separator in use.
TRunSettings ShippedRunSettings();

// The edits that show a run's texts: each is coloured as number entry
// colours it when its text is read (cream after a refusal). Null: a text no
// edit shows (the batch tool's, a test's).
struct TRunEdits {
  base::IEdit* Points = nullptr;
  base::IEdit* XB = nullptr;
  base::IEdit* XE = nullptr;
  base::IEdit* Parm = nullptr;
  base::IEdit* Harmonics = nullptr;
};

// The texts the edits show, into their fields of settings (a null edit
// leaves its field as it is).
void TakeEditTexts(const TRunEdits& edits, TRunSettings& settings);

}  // namespace fa::core
